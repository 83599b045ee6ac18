// Wayland without layer-shell but with XWayland (weston): the shell runs as an X client, so its
// widgets ask for their place and for staying above as they do on X11, and move by the window
// manager's drag. weston itself places X windows where it likes and keeps none above others
// (GNOME's compositor honours both), so here the route, the drag and the menu are checked.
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

test('a popped-out widget opens through XWayland at the size of its slot', { skip }, async () => {
  await app.switchTo('main');
  await app.session.execute(
    `[...document.querySelectorAll('.orb-wrapper')]
       .find((w) => w.querySelector('.orb-title')?.textContent.trim() === 'CLAUDE')
       .querySelector('.orb-popout-btn').click();`);
  await app.switchTo('widget-claude');
  const widget = await widgetWindow();
  assert.equal(widget.geometry.depth, 32, 'transparent');
  // The slot is taken from the X screen (weston itself then places X windows where it likes
  // and keeps none above others; GNOME's compositor honours both).
  assert.equal(await app.session.execute('return screen.availWidth;'), 1920);
  assert.deepEqual(widgetSlot('claude'), { x: 1514, y: 30, width: 240, height: 300 });
});

// A point of the widget on the screen: X coordinates under weston are not the screen's, so the
// pointer looks for it, in steps smaller than the widget.
async function pointOnWidget() {
  await app.switchTo('widget-claude');
  for (let y = 75; y < 1080; y += 150) {
    for (let x = 100; x < 1920; x += 200) {
      await weston.input('mousemove', String(x), String(y));
      await sleep(30);
      if (await app.session.execute("return document.querySelector('.widget-container').matches(':hover');")) return { x, y };
    }
  }
  throw new Error('the widget is nowhere on the screen');
}

async function hovered(point) {
  await weston.input('mousemove', String(point.x), String(point.y));
  await sleep(100);
  return app.session.execute("return document.querySelector('.widget-container').matches(':hover');");
}

let widgetPoint = null;

test('a drag by the orb moves the widget', { skip }, async () => {
  const from = await pointOnWidget();
  const to = { x: from.x + DRAG.x, y: from.y + DRAG.y };
  await weston.input('mousedown', '1');
  await sleep(300);
  for (let i = 1; i <= 20; i++) {
    await weston.input('mousemove', String(Math.round(from.x + (DRAG.x * i) / 20)), String(Math.round(from.y + (DRAG.y * i) / 20)));
    await sleep(20);
  }
  await sleep(200);
  await weston.input('mouseup', '1');
  // Further from where it was than the widget is wide: it moved.
  await waitFor('the widget under the pointer where the drag ended', () => hovered(to), { timeoutMs: 10_000, intervalMs: 200 });
  widgetPoint = to;
});

test('the context menu opens, closes on Escape and closes the widget', { skip }, async () => {
  await app.switchTo('widget-claude');
  const point = widgetPoint ?? await pointOnWidget();
  const menuItems = () => app.session.execute(
    `return [...document.querySelectorAll('.widget-context-menu button')].map((b) => b.textContent.trim());`);
  await weston.input('mousemove', String(point.x), String(point.y), 'click', '3');
  assert.deepEqual(await waitFor('the menu', async () => {
    const items = await menuItems();
    return items.length ? items : null;
  }), ['⤢ Open dashboard', '✕ Close widget']);
  await waitFor('the widget to have the keyboard', () => app.session.execute('return document.hasFocus();'));
  await weston.input('key', 'Escape');
  await waitFor('Escape to close the menu', async () => (await menuItems()).length === 0);

  await weston.input('click', '3');
  await waitFor('the menu again', async () => (await menuItems()).length > 0);
  // The menu opens at the pointer: its item lies that far from it.
  const [dx, dy] = await app.session.execute(
    `const menu = document.querySelector('.widget-context-menu').getBoundingClientRect();
     const b = [...document.querySelectorAll('.widget-context-menu button')].find((b) => b.textContent.includes('Close widget'));
     const box = b.getBoundingClientRect();
     return [Math.round(box.left + box.width / 2 - menu.left), Math.round(box.top + box.height / 2 - menu.top)];`);
  await weston.input('mousemove', String(point.x + dx), String(point.y + dy), 'click', '1');
  await waitFor('the widget to close', async () => !(await labels()).includes('widget-claude'));
  assert.deepEqual(await labels(), ['main']);
});
