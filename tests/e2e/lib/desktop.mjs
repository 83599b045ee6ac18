// A private X desktop: Xvfb, openbox (window states, positions) and xcompmgr (transparency).
import { join } from 'node:path';

import { makeHome } from './home.mjs';
import { waitFor } from './processes.mjs';
import { selectionOwner } from './x11-selection.mjs';
import { X11 } from './x11.mjs';

async function readDisplayNumber(xvfb) {
  let text = '';
  xvfb.child.stdio[3].on('data', (chunk) => { text += chunk.toString(); });
  return waitFor('Xvfb to report its display', () => {
    if (xvfb.child.exitCode !== null) throw new Error(`Xvfb exited: ${xvfb.output()}`);
    return text.includes('\n') ? `:${text.trim()}` : null;
  }, { timeoutMs: 15_000 });
}

// Starts the three programs; `scope` stops them.
export async function startDesktop(scope) {
  const xvfb = await scope.spawn('Xvfb', 'Xvfb',
    ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-noreset'],
    { extraStdio: ['pipe'] });
  const display = await readDisplayNumber(xvfb);
  xvfb.child.stdio[3].destroy();
  const home = await makeHome(scope);
  const env = { ...process.env, ...home.env, DISPLAY: display };
  const x11 = new X11(display);

  const openbox = await scope.spawn('openbox', 'openbox', ['--sm-disable'], { env });
  await waitFor('openbox to manage the screen', async () => {
    const text = await x11.xprop(['-root', '_NET_SUPPORTING_WM_CHECK']);
    return /window id #/.test(text);
  }, { timeoutMs: 10_000 });

  const xcompmgr = await scope.spawn('xcompmgr', 'xcompmgr', [], { env });
  // GTK decides on transparency and frame shadows by this selection when a window is made.
  await waitFor('xcompmgr to take the compositing selection',
    async () => (await selectionOwner(display, '_NET_WM_CM_S0')) !== 0, { timeoutMs: 10_000 });

  // The pids let benchmarks count what drawing costs the X server and the compositor.
  return { display, x11, pids: [xvfb.pid, openbox.pid, xcompmgr.pid] };
}

// What a program started on `display` sees: the private `home`, and nothing of the caller's own
// desktop, session or app settings. No session bus unless the caller brings its own: nothing may
// auto-launch a bus daemon that would outlive the run.
export function desktopEnvironment(display, home) {
  const env = { ...process.env };
  for (const name of Object.keys(env)) {
    if (/^(QUENBRY_|SORVANE_|WAYLAND_|DBUS_|XDG_)|^DISPLAY$/.test(name)) delete env[name];
  }
  return { ...env, ...home.env, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home.dir, 'no-bus')}` };
}
