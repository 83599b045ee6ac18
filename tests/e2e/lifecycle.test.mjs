// How the app ends: every way of quitting ends the backend child with it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchApp, openDesktop } from './lib/harness.mjs';
import { isAlive, waitFor, within } from './lib/processes.mjs';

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
