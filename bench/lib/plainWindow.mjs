// One page of ours in a plain WebKitGTK window (plain_window.py), shown as the shell shows it:
// the dashboard painted without compositing, a widget composited, painting on the CPU when the
// machine has no GPU render node. Variants add style rules, switches and environment on top.
import { spawn } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const PLAIN_WINDOW = join(dirname(fileURLToPath(import.meta.url)), 'plain_window.py');

// Both windows are transparent, as the shell's are (the dashboard's frame rounds its own corners).
const PAGES = {
  widget: { path: '/widget.html?orb=claude', size: '240x300', flags: ['--transparent'] },
  dashboard: { path: '/index.html', size: '860x470', flags: ['--transparent', '--compositing', 'never'] },
};

/** The page by name; the widget shows `orb`'s provider. */
export function pageFor(name, orb = 'claude') {
  const page = PAGES[name];
  if (!page) throw new Error(`unknown page ${name}; known: ${Object.keys(PAGES)}`);
  return name === 'widget' ? { ...page, path: `/widget.html?orb=${orb}` } : page;
}

function hasRenderNode() {
  try {
    return readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
  } catch {
    return false;
  }
}

// The shell turns the engine's CPU painting on when there is no GPU; a value already set is kept.
const ENGINE_ENV = hasRenderNode() || process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING !== undefined
  ? {} : { WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' };

/**
 * Runs plain_window.py on `display` for `url` with the page's own flags, then `args` (later flags
 * win), niced below the machine's other work; resolves with its JSON lines merged into one object.
 */
export function runPlainWindow(display, url, page, args, env = {}) {
  const command = ['-n', '10', '/usr/bin/python3', PLAIN_WINDOW, url, '--size', page.size, ...page.flags, ...args];
  return new Promise((resolve, reject) => {
    const child = spawn('nice', command, { env: { ...process.env, ...ENGINE_ENV, ...env, DISPLAY: display } });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('error', reject);
    child.on('exit', () => {
      const lines = out.trim().split('\n').flatMap((line) => {
        try {
          return [JSON.parse(line)];
        } catch {
          return [];
        }
      });
      resolve({ ...Object.assign({}, ...lines), ...(lines.length ? {} : { error: (err || out).trim().slice(-400) }) });
    });
  });
}
