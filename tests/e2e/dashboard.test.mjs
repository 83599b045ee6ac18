// The dashboard against the real sorvane-server: live badge and pop-out toggling.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openApp } from './lib/harness.mjs';
import { clickPopOut, waitForStatus, widgetSlot } from './lib/pages.mjs';
import { stopProcess, waitFor } from './lib/processes.mjs';

let app;
before(async () => { app = await openApp({ backend: 'demo' }); }, { timeout: 60_000 });
after(() => app?.close(), { timeout: 60_000 });

async function otherWindows() {
  return (await app.clientWindows()).filter((window) => window.id !== app.mainWindow);
}

test('the dashboard goes LIVE_SYNC on the demo stream', async () => {
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
});

test('an orb\'s pop-out opens its widget at its slot and a second pop-out closes it', async () => {
  const { session } = app;
  await app.switchTo('main');
  await waitForStatus(session, 'LIVE_SYNC');

  await clickPopOut(app, 'codex');
  const [widget] = await waitFor('the codex widget window', async () => {
    const found = await otherWindows();
    return found.length === 1 && found[0].geometry.mapped ? found : null;
  });
  const { x, y, width, height } = widget.geometry;
  assert.deepEqual({ x, y, width, height }, widgetSlot('codex'));
  assert.deepEqual(await session.invoke('window:list'), { ok: true, value: ['main', 'widget-codex'] });

  await clickPopOut(app, 'codex');
  await waitFor('the codex widget to close', async () => (await otherWindows()).length === 0);
  assert.deepEqual(await session.invoke('window:list'), { ok: true, value: ['main'] });

  // Closed for good: a third pop-out creates it anew.
  await clickPopOut(app, 'codex');
  await waitFor('the codex widget again', async () => (await otherWindows()).length === 1);
  await clickPopOut(app, 'codex');
  await waitFor('the codex widget to close again', async () => (await otherWindows()).length === 0);
});

test('the dashboard shows OFFLINE once the backend is gone', async () => {
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
  await stopProcess(app.server.pid);
  await waitForStatus(app.session, 'OFFLINE');
});
