// One instance per user: a second launch shows the running dashboard and ends at once, on the
// session bus and, without one, through the lock in the runtime folder.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { startSessionBus } from './lib/bus.mjs';
import { sharedDesktop } from './lib/fixtures.mjs';
import { appWindows, launchApp, readPid } from './lib/harness.mjs';
import { waitFor, within } from './lib/processes.mjs';

const shared = sharedDesktop();

const mapped = async (id) => (await shared.desktop.x11.geometry(id)).mapped;

for (const withBus of [true, false]) {
  test(`a second launch ${withBus ? 'on the session bus' : 'without a session bus'} shows the hidden dashboard and exits 0`, { timeout: 90_000 }, async () => {
    const busEnv = withBus ? (await startSessionBus(shared.scope)).env : {};
    const first = await launchApp(shared.desktop, { env: busEnv });
    try {
      await shared.desktop.x11.xdotool('windowactivate', '--sync', String(first.mainWindow));
      await shared.desktop.x11.xdotool('key', '--clearmodifiers', 'ctrl+w');
      await waitFor('main to be hidden', async () => !(await mapped(first.mainWindow)));

      const second = await launchApp(shared.desktop, { home: first.home, env: busEnv, backend: first.fake.env, waitForWindow: false });
      try {
        const { code, signal } = await within(second.app.exited, 20_000, 'the second launch to end');
        assert.deepEqual({ code, signal }, { code: 0, signal: null }, second.app.output());
        await waitFor('main to be shown again', () => mapped(first.mainWindow));
        await waitFor('main to have the focus', async () => (await shared.desktop.x11.activeWindow()) === first.mainWindow);
        assert.equal(await readPid(first.fake.pidFile), first.backendPid, 'no second backend was started');
        assert.deepEqual(await appWindows(shared.desktop.x11, second.pid), []);
        assert.doesNotMatch(second.app.output(), /Started Sorvane backend/);
      } finally {
        await second.close();
      }
    } finally {
      await first.close();
    }
  });
}
