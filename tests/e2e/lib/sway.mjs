// A headless sway (wlroots' headless backend, pixman renderer) with one 1920×1080 output, run
// as an unprivileged user as sway demands, a virtual pointer, and what it shows (swaymsg, grim).
import { execFile } from 'node:child_process';
import { chmod, chown, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { guardian, waitFor } from './processes.mjs';
import { VirtualPointer } from './wayland-pointer.mjs';

const run = promisify(execFile);
const NOBODY = 65534;
export const OUTPUT = { width: 1920, height: 1080 };

function asNobody(command, args, env) {
  return ['/usr/bin/setpriv', ['--reuid', String(NOBODY), '--regid', String(NOBODY), '--clear-groups',
    '/usr/bin/env', '-i', 'HOME=/nonexistent', 'PATH=/usr/bin:/bin', ...Object.entries(env).map(([k, v]) => `${k}=${v}`),
    command, ...args]];
}

async function swaymsgAs(dir, ipc, ...message) {
  const [cmd, cmdArgs] = asNobody('swaymsg', message, { SWAYSOCK: join(dir, ipc) });
  const { stdout } = await run(cmd, cmdArgs, { timeout: 5_000, env: {} });
  return stdout;
}

// Starts sway; `scope` stops it. Answers what clients need to reach it and what tests read.
export async function startSway(scope) {
  const dir = await mkdtemp(join(tmpdir(), 'quenbry-sway-'));
  guardian.registerFolder(dir);
  scope.defer(`remove ${dir}`, () => rm(dir, { recursive: true, force: true }));
  await chown(dir, NOBODY, NOBODY);
  await chmod(dir, 0o700);
  const config = join(tmpdir(), `${dir.split('/').pop()}.conf`);
  scope.defer(`remove ${config}`, () => rm(config, { force: true }));
  await writeFile(config, [
    `output HEADLESS-1 resolution ${OUTPUT.width}x${OUTPUT.height} position 0 0 bg #202020 solid_color`,
    'xwayland disable',
    'default_border none',
    '',
  ].join('\n'), { mode: 0o644 });
  const [command, args] = asNobody('sway', ['-c', config], {
    XDG_RUNTIME_DIR: dir, WLR_BACKENDS: 'headless', WLR_LIBINPUT_NO_DEVICES: '1', WLR_RENDERER: 'pixman',
  });
  const sway = await scope.spawn('sway', command, args, { env: {} });
  const ipc = await waitFor('sway to open its sockets', async () => {
    if (sway.child.exitCode !== null) throw new Error(`sway exited: ${sway.output()}`);
    const names = await readdir(dir);
    return names.includes('wayland-1') ? names.find((name) => /^sway-ipc\..*\.sock$/.test(name)) : null;
  }, { timeoutMs: 15_000 });
  const socket = join(dir, 'wayland-1');
  const pointer = await VirtualPointer.connect(socket, OUTPUT);
  scope.defer('close the virtual pointer', () => pointer.close());
  // A keyboard for the seat while the test runs (a headless output has none): without one no
  // surface can have the keyboard focus. Keys are typed by further short-lived wtype calls.
  const keyboard = await scope.spawn('wtype keyboard', 'wtype', ['-s', '3600000'], { env: { ...process.env, WAYLAND_DISPLAY: socket } });
  await waitFor('the seat to have a keyboard', async () => {
    if (keyboard.child.exitCode !== null) throw new Error(`wtype exited: ${keyboard.output()}`);
    return /"keyboard"/.test(await swaymsgAs(dir, ipc, '-r', '-t', 'get_inputs'));
  }, { timeoutMs: 10_000 });

  const swaymsg = (...message) => swaymsgAs(dir, ipc, ...message);
  return {
    pid: sway.pid,
    waylandDisplay: socket,
    pointer,
    swaymsg,
    // Every toplevel sway manages (layer surfaces are not among them), with its place.
    async views() {
      const tree = JSON.parse(await swaymsg('-r', '-t', 'get_tree'));
      const found = [];
      const walk = (node) => {
        if (node.pid && (node.type === 'con' || node.type === 'floating_con')) {
          found.push({ pid: node.pid, shell: node.shell, appId: node.app_id, name: node.name, rect: node.rect, focused: node.focused });
        }
        for (const child of [...(node.nodes ?? []), ...(node.floating_nodes ?? [])]) walk(child);
      };
      walk(tree);
      return found;
    },
    // The output as a user sees it, as RGB pixels.
    async screenshot() {
      const file = join(tmpdir(), `quenbry-grim-${process.pid}-${Date.now()}.ppm`);
      try {
        await run('grim', ['-t', 'ppm', file], { env: { ...process.env, WAYLAND_DISPLAY: socket }, timeout: 10_000 });
        return await readPpm(file);
      } finally {
        await rm(file, { force: true });
      }
    },
  };
}

// A binary PPM (P6, 8 bits) as { width, height, pixel(x, y) → [r, g, b] }.
export async function readPpm(file) {
  const data = await readFile(file);
  const header = data.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!header) throw new Error(`${file}: not a binary PPM`);
  const [text, width, height] = header;
  const offset = text.length;
  return {
    width: Number(width),
    height: Number(height),
    pixel: (x, y) => {
      const at = offset + (y * Number(width) + x) * 3;
      return [data[at], data[at + 1], data[at + 2]];
    },
  };
}
