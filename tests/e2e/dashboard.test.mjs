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

test('from the keyboard: Tab reaches an orb by its name and Enter pops it out and in', async () => {
  const { session, x11 } = app;
  await app.switchTo('main');
  await x11.xdotool('windowactivate', '--sync', String(app.mainWindow));
  await session.execute('document.activeElement?.blur();');
  // History, Settings, then the first orb.
  await x11.xdotool('key', '--delay', '100', 'Tab', 'Tab', 'Tab');
  const name = await waitFor('the Claude orb to have the focus', () =>
    session.execute(`const el = document.activeElement;
      return el.classList.contains('orb-glass') && getComputedStyle(el).outlineStyle === 'solid' ? el.getAttribute('aria-label') : null;`));
  assert.match(name, /^Claude: \d{1,3} % of the 5-hour quota left/);

  await x11.xdotool('key', 'Return');
  await waitFor('the claude widget to open', async () => (await otherWindows()).some((window) => window.geometry.mapped));
  assert.deepEqual(await session.invoke('window:list'), { ok: true, value: ['main', 'widget-claude'] });
  // The new widget does not take the focus: the next Enter still reaches the orb.
  await x11.xdotool('key', 'Return');
  await waitFor('the claude widget to close', async () => (await otherWindows()).length === 0);
});

test('the dashboard shows OFFLINE once the backend is gone', async () => {
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
  await stopProcess(app.server.pid);
  await waitForStatus(app.session, 'OFFLINE');
});
