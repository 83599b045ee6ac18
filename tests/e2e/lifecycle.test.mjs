// How the app ends: every way of quitting ends the backend child with it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp, openDesktop } from './lib/harness.mjs';
import { childrenOf, isAlive, waitFor, within } from './lib/processes.mjs';

let desktop;
before(async () => { desktop = await openDesktop(); }, { timeout: 30_000 });
after(() => desktop?.close(), { timeout: 30_000 });

async function withApp(body) {
  const launched = await launchApp(desktop);
  try {
    await body(launched);
  } finally {
    await launched.close();
  }
}

for (const signal of ['SIGTERM', 'SIGINT']) {
  test(`${signal} asks the app to exit, which kills the backend child`, { timeout: 60_000 }, () => withApp(async (launched) => {
    await waitFor('the launch report', () => launched.app.output().includes('Started Sorvane backend'));
    assert.match(launched.app.output(), new RegExp(`^Started Sorvane backend \\(pid ${launched.backendPid}\\)$`, 'm'));
    assert.ok(isAlive(launched.backendPid));

    process.kill(launched.pid, signal);
    await waitFor('the app to end', () => !isAlive(launched.pid));
    await waitFor('the backend child to be killed', () => !isAlive(launched.backendPid), { timeoutMs: 5_000 });
  }));
}

test('Ctrl+Q quits the app and ends the backend child', { timeout: 60_000 }, () => withApp(async (launched) => {
  await desktop.x11.xdotool('windowactivate', '--sync', String(launched.mainWindow));
  await desktop.x11.xdotool('key', '--clearmodifiers', 'ctrl+q');
  const { code, signal } = await within(launched.app.exited, 10_000, 'the app to end');
  assert.deepEqual({ code, signal }, { code: 0, signal: null });
  await waitFor('the backend child to be killed', () => !isAlive(launched.backendPid), { timeoutMs: 5_000 });
}));

// The app's web processes (the shell's children, named after their binary).
const webProcesses = (pid) => childrenOf(pid).filter((stat) => stat.comm.startsWith('WebKitWebProces') && isAlive(stat.pid));

test('a wedged web process is ended and a crashed one replaced: the page comes back either way', { timeout: 90_000 }, () => withApp(async (launched) => {
  const [wedged] = await waitFor('a web process', () => webProcesses(launched.pid).length === 1 && webProcesses(launched.pid));
  process.kill(wedged.pid, 'SIGSTOP'); // answers nothing from now on, like a deadlocked page
  let nudge = 0;
  const [successor] = await waitFor('the wedged process to be ended and a new one to load the page', async () => {
    // Input waits for the page's answer: that is how the engine notices a process that gives none.
    nudge = (nudge + 1) % 20;
    await desktop.x11.xdotool('mousemove', '--window', String(launched.mainWindow), String(100 + nudge), '100');
    const now = webProcesses(launched.pid);
    return !isAlive(wedged.pid) && now.length === 1 && now;
  }, { timeoutMs: 40_000, intervalMs: 200 });
  assert.match(launched.app.output(), /web process unresponsive for \d+ s; ending it/);

  process.kill(successor.pid, 'SIGKILL');
  await waitFor('a crashed process to be replaced', () => {
    const now = webProcesses(launched.pid);
    return now.length === 1 && now[0].pid !== successor.pid;
  }, { timeoutMs: 20_000, intervalMs: 200 });
  assert.equal(launched.app.output().match(/loading its page again/g)?.length, 2);
  assert.ok(isAlive(launched.pid), 'the app stays');
}));
