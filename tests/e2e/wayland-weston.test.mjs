// Wayland without layer-shell but with XWayland (weston): the shell runs as an X client, so its
// widgets ask for their place and for staying above as they do on X11, and move by the window
// manager's drag. weston itself places X windows where it likes and keeps none above others
// (GNOME's compositor honours both): what it does with them is checked where it acts.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { centreOf, widgetSlot, waitForStatus } from './lib/pages.mjs';
import { missingPrograms, waitFor } from './lib/processes.mjs';
import { startWeston, xWindowsOf } from './lib/weston.mjs';
import { openAppOnCompositor } from './lib/wayland-app.mjs';

const DRAG = { x: -300, y: 200 };
const skip = missingPrograms(['weston', 'Xwayland', 'Xvfb', 'xdotool', 'import']);
let app;
let weston;
before(async () => {
  if (skip) return;
  app = await openAppOnCompositor(async (scope) => {
    weston = await startWeston(scope);
    return weston;
  });
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
}, { timeout: 120_000 });
after(() => app?.close(), { timeout: 60_000 });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function labels() {
  await app.switchTo('main');
  return (await app.session.invoke('window:list')).value;
}

async function widgetWindow() {
  return waitFor('the widget as an X window', async () => {
    const windows = await xWindowsOf(weston.x11, app.pid);
    return windows.find((window) => window.geometry.width === 240 && window.geometry.height === 300 && window.geometry.mapped);
  }, { timeoutMs: 15_000, intervalMs: 200 });
}

test('the dashboard runs through XWayland', { skip }, async () => {
  const [main] = await waitFor('the dashboard as an X window', async () => {
    const windows = await xWindowsOf(weston.x11, app.pid);
    return windows.some((window) => window.geometry.mapped) ? windows : null;
  }, { timeoutMs: 15_000 });
  assert.ok(main.geometry.width >= 860 && main.geometry.height >= 470, JSON.stringify(main.geometry));
});

test('a popped-out widget asks XWayland for its slot and to stay above', { skip }, async () => {
  await app.switchTo('main');
  await app.session.execute(
    `[...document.querySelectorAll('.orb-wrapper')]
       .find((w) => w.querySelector('.orb-title')?.textContent.trim() === 'CLAUDE')
       .querySelector('.orb-popout-btn').click();`);
  await app.switchTo('widget-claude');
  const widget = await widgetWindow();
  const slot = widgetSlot('claude');
  assert.match(widget.properties._NET_WM_STATE ?? '', /_NET_WM_STATE_ABOVE/);
  assert.match(widget.properties._NET_WM_STATE ?? '', /_NET_WM_STATE_SKIP_TASKBAR/);
  // The place the window manager is given (weston itself cascades X windows instead).
  const hints = await weston.x11.xprop(['-id', String(widget.id), 'WM_NORMAL_HINTS']);
  assert.match(hints, /user specified location: 1514, 30|program specified location: 1514, 30/, hints);
  assert.deepEqual([slot.x, slot.y], [1514, 30]);
});

test('a drag by the orb moves the widget', { skip }, async () => {
  await app.switchTo('widget-claude');
  const before = (await widgetWindow()).geometry;
  const [x, y] = await centreOf(app.session, await app.session.findElement('.orb-glass'));
  const from = { x: before.x + x, y: before.y + y };
  await weston.input('mousemove', String(from.x), String(from.y));
  await sleep(200);
  await weston.input('mousedown', '1');
  await sleep(300);
  for (let i = 1; i <= 20; i++) {
    await weston.input('mousemove', String(Math.round(from.x + (DRAG.x * i) / 20)), String(Math.round(from.y + (DRAG.y * i) / 20)));
    await sleep(20);
  }
  await sleep(200);
  await weston.input('mouseup', '1');
  const after = await waitFor('the widget at its new place', async () => {
    const now = (await widgetWindow()).geometry;
    return Math.abs(now.x - before.x - DRAG.x) <= 4 && Math.abs(now.y - before.y - DRAG.y) <= 4 ? now : null;
  }, { timeoutMs: 10_000, intervalMs: 200 }).catch(async (error) => {
    error.message += `; from ${JSON.stringify(before)} to ${JSON.stringify((await widgetWindow()).geometry)}`;
    throw error;
  });
  assert.ok(after);
});

test('the context menu opens, closes on Escape and closes the widget', { skip }, async () => {
  await app.switchTo('widget-claude');
  const menuItems = () => app.session.execute(
    `return [...document.querySelectorAll('.widget-context-menu button')].map((b) => b.textContent.trim());`);
  const place = (await widgetWindow()).geometry;
  const [x, y] = await centreOf(app.session, await app.session.findElement('.orb-glass'));
  await weston.input('mousemove', String(place.x + x), String(place.y + y), 'click', '3');
  assert.deepEqual(await waitFor('the menu', async () => {
    const items = await menuItems();
    return items.length ? items : null;
  }), ['⤢ Open dashboard', '✕ Close widget']);
  await waitFor('the widget to have the keyboard', () => app.session.execute('return document.hasFocus();'));
  await weston.input('key', 'Escape');
  await waitFor('Escape to close the menu', async () => (await menuItems()).length === 0);

  await weston.input('click', '3');
  await waitFor('the menu again', async () => (await menuItems()).length > 0);
  const [ix, iy] = await app.session.execute(
    `const b = [...document.querySelectorAll('.widget-context-menu button')].find((b) => b.textContent.includes('Close widget'));
     const box = b.getBoundingClientRect();
     return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`);
  await weston.input('mousemove', String(place.x + ix), String(place.y + iy), 'click', '1');
  await waitFor('the widget to close', async () => !(await labels()).includes('widget-claude'));
  assert.deepEqual(await labels(), ['main']);
});
