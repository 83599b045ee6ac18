// Popped-out widgets against the real sorvane-server: live orb, context menu.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openApp } from './lib/harness.mjs';
import { clickMenuItem, clickPopOut, openContextMenu, waitForStatus, widgetSlot } from './lib/pages.mjs';
import { waitFor } from './lib/processes.mjs';

let app;
before(async () => {
  app = await openApp({ backend: 'demo' });
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
  await clickPopOut(app, 'claude');
  await clickPopOut(app, 'codex');
  await app.switchTo('widget-claude');
  await app.switchTo('widget-codex');
}, { timeout: 90_000 });
after(() => app?.close(), { timeout: 60_000 });

async function labels() {
  await app.switchTo('main');
  return (await app.session.invoke('window:list')).value;
}

test('a popped-out widget draws its orb from the live stream', async () => {
  const { session } = app;
  await app.switchTo('widget-codex');
  // Before any event the widget shows its placeholder: no figures, so no shares and no countdown.
  const orb = await waitFor('the codex orb to show streamed figures', async () => {
    const shown = await session.execute(
      `const glass = document.querySelector('.orb-glass');
       return glass && {
         title: document.querySelector('.orb-title')?.textContent,
         caption: document.querySelector('.orb-subtitle')?.textContent,
         timer: document.querySelector('.orb-timer')?.textContent,
       };`);
    return shown && /REMAINING \d{1,2}%$/.test(shown.caption) && /^\d{2}:\d{2}:\d{2}$/.test(shown.timer) ? shown : null;
  });
  assert.equal(orb.title, 'CODEX');
  assert.match(orb.caption, /^CODEX REMAINING \d{1,2}%$/);
  assert.match(orb.timer, /^\d{2}:\d{2}:\d{2}$/);
});

test('"⤢ Open dashboard" brings a hidden main back to the front', async () => {
  const { session, x11 } = app;
  await app.switchTo('main');
  await session.invoke('window:close', { label: 'main' });
  await waitFor('main to be hidden', async () => !(await app.isMapped(app.mainWindow)));

  await app.switchTo('widget-codex');
  assert.deepEqual(await openContextMenu(app), ['⤢ Open dashboard', '✕ Close widget']);
  await clickMenuItem(app, '⤢ Open dashboard');
  await waitFor('main to be shown and focused', async () =>
    (await app.isMapped(app.mainWindow)) && (await x11.activeWindow()) === app.mainWindow);
  assert.deepEqual(await session.execute('return document.querySelectorAll(".widget-context-menu").length;'), 0,
    'the menu closed after its item');
});

test('"✕ Close widget" closes only its own widget', async () => {
  const { session } = app;
  await app.switchTo('widget-codex');
  await openContextMenu(app);
  await clickMenuItem(app, '✕ Close widget');
  await waitFor('the codex widget to close', async () => !(await labels()).includes('widget-codex'));
  assert.deepEqual(await labels(), ['main', 'widget-claude']);
  const windows = await app.clientWindows();
  assert.equal(windows.length, 2, 'main and the claude widget stay');
  assert.ok(windows.every((window) => window.geometry.mapped));
});

test('a widget with the focus opens its menu on the Menu key or Shift+F10, and the keys work it', async () => {
  const { session, x11 } = app;
  const claude = (await app.clientWindows()).find((window) => window.geometry.y === widgetSlot('claude').y);
  assert.ok(claude, 'the claude widget window');
  await x11.xdotool('windowactivate', '--sync', String(claude.id));
  await app.switchTo('widget-claude');
  // Where the menu sits and which item has the focus; null while it is closed.
  const menu = () => session.execute(
    `const menu = document.querySelector('[role="menu"]');
     return menu && [menu.style.left, menu.style.top, document.activeElement.textContent.trim()];`);

  await x11.xdotool('key', '--clearmodifiers', 'Menu');
  // In the middle of the window: the page's own menu, not one the engine placed at a point.
  assert.deepEqual(await waitFor('the Menu key to open the menu', menu), ['35px', '108px', '⤢ Open dashboard']);
  await x11.xdotool('key', 'Down');
  await waitFor('Down to reach the second item', async () => (await menu())?.[2] === '✕ Close widget');
  await x11.xdotool('key', 'Escape');
  await waitFor('Escape to close the menu', async () => (await menu()) === null);

  await x11.xdotool('key', '--clearmodifiers', 'shift+F10');
  await waitFor('Shift+F10 to open the menu', menu);
  await x11.xdotool('key', '--delay', '100', 'End', 'Return');
  await waitFor('Enter on "Close widget" to close the widget', async () => !(await labels()).includes('widget-claude'));
  assert.deepEqual(await labels(), ['main']);
});
