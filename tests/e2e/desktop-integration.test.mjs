// The app on a desktop with a status-icon host and a notification server (our own fakes on a
// private session bus), against the real sorvane-server reading a snapshot file.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { SERVED_VIDEO, writeSnapshotConfig } from './lib/backend.mjs';
import { openApp } from './lib/harness.mjs';
import { makeHome } from './lib/home.mjs';
import { waitForStatus } from './lib/pages.mjs';
import { waitFor } from './lib/processes.mjs';
import { Scope } from './lib/scope.mjs';
import { startDesktopServices } from './lib/session-bus.mjs';

const inMinutes = (m) => new Date(Date.now() + m * 60_000).toISOString();
// Codex is down to 8 %, resetting in 42 minutes; the rest is full.
const SNAPSHOT = {
  claude: { rate_limit_pct: 30, rate_limit_pct_secondary: 10, resetsAt: inMinutes(200), resetsAt_secondary: inMinutes(5000) },
  codex: { rate_limit_pct: 92, resetsAt: inMinutes(42.5) },
  antigravity: { rate_limit_pct: 0, rate_limit_pct_secondary: 0, resetsAt: inMinutes(300), resetsAt_secondary: inMinutes(300) },
};

let scope;
let services;
let app;
before(async () => {
  scope = new Scope();
  const serverConfig = await writeSnapshotConfig((await makeHome(scope)).dir, SNAPSHOT, { video: SERVED_VIDEO });
  const bus = await startDesktopServices(scope);
  services = bus.services;
  app = await openApp({ backend: 'demo', serverConfig, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
}, { timeout: 90_000 });
after(async () => {
  await app?.close();
  await scope?.close();
}, { timeout: 60_000 });

const hasWindow = async (label) => (await app.session.invoke('window:list')).value.includes(label);

test('the status icon shows the lowest share and each provider\'s figures', async () => {
  const item = await waitFor('the status item to show the figures', async () => {
    if (!services.events.some((e) => e.event === 'item')) return null;
    const props = await services.item();
    return props.Title.includes('Codex: 8 % left') ? props : null;
  }, { timeoutMs: 15_000 });
  assert.equal(item.IconName, 'quenbry-status-low');
  assert.ok(existsSync(join(item.IconThemePath, 'quenbry-status-low.png')), item.IconThemePath);
  // Each provider's line, then each of its quotas, indented.
  assert.deepEqual(item.Title.split('\n'), [
    'Quenbry',
    'Claude: 70 % left · resets in 3 h 20 min',
    '  5-hour: 70 % left · resets in 3 h 20 min',
    '  Weekly: 90 % left · resets in 3 d 11 h',
    'Codex: 8 % left · resets in 43 min',
    '  5-hour: 8 % left · resets in 43 min',
    'Antigravity: 100 % left · resets in 5 h',
    '  Gemini: 100 % left · resets in 5 h',
    '  Claude: 100 % left · resets in 5 h',
  ]);
  const visible = item.menu.filter((entry) => entry.visible).map((entry) => entry.label);
  assert.deepEqual(visible, [
    ...item.Title.split('\n').slice(1).filter((line) => !line.startsWith('  ')),
    'Open dashboard', 'Claude widget', 'Codex widget', 'Antigravity widget', 'Quit',
  ]);
  assert.ok(item.menu.slice(0, 3).every((entry) => !entry.enabled), 'the figures are not actions');
});

test('the status menu pops a widget out and in, and brings the dashboard back', async () => {
  await app.switchTo('main');
  await services.click('Codex widget');
  await waitFor('the codex widget to open', () => hasWindow('widget-codex'));
  await app.switchTo('main');
  await services.click('Codex widget');
  await waitFor('the codex widget to close', async () => !(await hasWindow('widget-codex')));

  await app.session.invoke('window:close', { label: 'main' });
  await waitFor('main to be hidden', async () => !(await app.isMapped(app.mainWindow)));
  await services.click('Open dashboard');
  await waitFor('main to be shown and focused', async () =>
    (await app.isMapped(app.mainWindow)) && (await app.x11.activeWindow()) === app.mainWindow);
});

test('a low quota is announced once, and a click on the notification opens the dashboard', async () => {
  const [notice] = await waitFor('the notification', () => {
    const found = services.notifications();
    return found.length > 0 ? found : null;
  }, { timeoutMs: 15_000 });
  assert.equal(notice.summary, 'Codex · 5-hour: 8 % left, resets in 43 min');
  assert.equal(notice.body, 'Below your alert limit of 20 %.');
  assert.ok(notice.actions.includes('default'), `a click does something: ${notice.actions}`);
  assert.match(notice.hints['image-path'] ?? notice.app_icon, /quenbry/);

  await app.switchTo('main');
  await app.session.invoke('window:close', { label: 'main' });
  await waitFor('main to be hidden', async () => !(await app.isMapped(app.mainWindow)));
  await services.invoke(notice.id, 'default');
  await waitFor('main to be shown after the click', () => app.isMapped(app.mainWindow));
  assert.equal(services.notifications().length, 1, 'one notification for one crossing');
});

test('"Quit" in the status menu ends the app', async () => {
  await services.click('Quit');
  await waitFor('the app to exit', () => {
    try {
      process.kill(app.pid, 0);
      return false;
    } catch {
      return true;
    }
  }, { timeoutMs: 10_000 });
});
