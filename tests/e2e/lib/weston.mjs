// weston with XWayland and without layer-shell, on one 1920×1080 output. Its headless backend
// has no input device at all, so it runs on its X11 backend inside a private Xvfb instead: the
// pointer and keys that xdotool gives Xvfb are weston's own seat, and the Xvfb screen is the
// output as a user sees it.
import { execFile } from 'node:child_process';
import { chmod, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { guardian, waitFor } from './processes.mjs';
import { readPpm } from './sway.mjs';
import { X11 } from './x11.mjs';

const run = promisify(execFile);
export const OUTPUT = { width: 1920, height: 1080 };

async function startXvfb(scope) {
  const xvfb = await scope.spawn('Xvfb (for weston)', 'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${OUTPUT.width}x${OUTPUT.height}x24`, '-nolisten', 'tcp', '-noreset'],
    { extraStdio: ['pipe'] });
  let text = '';
  xvfb.child.stdio[3].on('data', (chunk) => { text += chunk.toString(); });
  const display = await waitFor('Xvfb to report its display', () => {
    if (xvfb.child.exitCode !== null) throw new Error(`Xvfb exited: ${xvfb.output()}`);
    return text.includes('\n') ? `:${text.trim()}` : null;
  }, { timeoutMs: 15_000 });
  xvfb.child.stdio[3].destroy();
  return display;
}

// The X windows of process `pid` at any depth (weston's window manager puts its own frame
// around each client window and keeps no client list), with their properties and geometry.
export async function xWindowsOf(x11, pid) {
  const tree = await x11.xwininfo(['-root', '-tree']);
  const found = [];
  for (const match of tree.matchAll(/^\s*(0x[0-9a-f]+) "/gim)) {
    const id = Number.parseInt(match[1], 16);
    const properties = await x11.properties(id).catch(() => null);
    if (!properties || Number(properties._NET_WM_PID) !== pid) continue;
    found.push({ id, properties, geometry: await x11.geometry(id) });
  }
  return found;
}

export async function startWeston(scope) {
  const host = await startXvfb(scope);
  const dir = await mkdtemp(join(tmpdir(), 'quenbry-weston-'));
  guardian.registerFolder(dir);
  scope.defer(`remove ${dir}`, () => rm(dir, { recursive: true, force: true }));
  await chmod(dir, 0o700);
  const config = join(dir, 'weston.ini');
  await writeFile(config, ['[core]', 'idle-time=0', '[shell]', 'panel-position=none', 'background-color=0xff202020', ''].join('\n'));
  const weston = await scope.spawn('weston', 'weston',
    ['--backend=x11-backend.so', '--use-pixman', `--width=${OUTPUT.width}`, `--height=${OUTPUT.height}`,
      '--xwayland', '--socket=wayland-q', `--config=${config}`],
    { env: { ...process.env, DISPLAY: host, XDG_RUNTIME_DIR: dir } });
  const display = await waitFor('weston to offer XWayland', () => {
    if (weston.child.exitCode !== null) throw new Error(`weston exited: ${weston.output()}`);
    return weston.output().match(/xserver listening on display (:\d+)/)?.[1] ?? null;
  }, { timeoutMs: 20_000 });
  const hostX = new X11(host);
  return {
    pid: weston.pid,
    env: { WAYLAND_DISPLAY: join(dir, 'wayland-q'), DISPLAY: display },
    // The X clients under XWayland.
    x11: new X11(display),
    host,
    // Pointer and keys, as weston's seat gets them.
    input: (...args) => hostX.xdotool(...args),
    async screenshot() {
      const file = join(tmpdir(), `quenbry-weston-${process.pid}-${Date.now()}.ppm`);
      try {
        await run('import', ['-window', 'root', `ppm:${file}`], { env: { ...process.env, DISPLAY: host }, timeout: 10_000 });
        return await readPpm(file);
      } finally {
        await rm(file, { force: true });
      }
    },
  };
}
