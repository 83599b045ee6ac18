// What the X server says about our windows, through xprop, xwininfo and xdotool.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

export class X11 {
  constructor(display) {
    this.env = { ...process.env, DISPLAY: display };
  }

  async #tool(command, args) {
    const { stdout } = await run(command, args, { env: this.env, timeout: 5_000 });
    return stdout;
  }

  xdotool(...args) {
    return this.#tool('xdotool', args);
  }

  xprop(args) {
    return this.#tool('xprop', args);
  }

  xwininfo(args) {
    return this.#tool('xwininfo', args);
  }

  // Top-level windows the window manager manages, in mapping order.
  async clientWindows() {
    return parseWindowIds(await this.#tool('xprop', ['-root', '_NET_CLIENT_LIST']));
  }

  async activeWindow() {
    const [id] = parseWindowIds(await this.#tool('xprop', ['-root', '_NET_ACTIVE_WINDOW']));
    return id ?? null;
  }

  async geometry(id) {
    return parseWindowInfo(await this.#tool('xwininfo', ['-id', String(id)]));
  }

  async properties(id) {
    return parseProperties(await this.#tool('xprop', ['-id', String(id)]));
  }
}

export function parseWindowIds(text) {
  const value = text.split('#')[1] ?? '';
  return [...value.matchAll(/0x[0-9a-f]+/gi)].map((match) => Number.parseInt(match[0], 16)).filter((id) => id !== 0);
}

export function parseWindowInfo(text) {
  const field = (name) => {
    const match = text.match(new RegExp(`${name}:\\s+(-?\\d+)`));
    return match ? Number(match[1]) : undefined;
  };
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
    depth: field('Depth'),
    mapped: /Map State:\s+IsViewable/.test(text),
  };
}

// Property name (without its type) → raw value text, for the one-line properties xprop prints.
export function parseProperties(text) {
  const properties = {};
  for (const line of text.split('\n')) {
    const match = line.match(/^([A-Za-z_0-9]+)(?:\([A-Za-z_0-9]+\))?(?:\s*=\s*|:\s*)(.*)$/);
    if (match) properties[match[1]] = match[2].trim();
  }
  return properties;
}

export function numbers(value) {
  return (value ?? '').split(',').map((part) => Number(part.trim())).filter((n) => !Number.isNaN(n));
}
