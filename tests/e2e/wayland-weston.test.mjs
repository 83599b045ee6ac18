// Wayland without layer-shell but with XWayland (weston): the shell runs as an X client, so its
// widgets ask for their place and for staying above as they do on X11, and move by the window
// manager's drag. weston itself places X windows where it likes and keeps none above others
// (GNOME's compositor honours both), so here the route, the drag and the menu are checked.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { centreOf, widgetSlot, waitForStatus } from './lib/pages.mjs';
import { missingPrograms, waitFor } from './lib/processes.mjs';
import { binaries } from './lib/binaries.mjs';
import { makeHome } from './lib/home.mjs';
import { building } from './lib/scope.mjs';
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

// Straight to the dashboard's page: looking through every page would wait on one that closes.
let mainHandle = null;
async function labels() {
  mainHandle ??= await app.switchTo('main');
  await app.session.switchToWindow(mainHandle);
  return (await app.session.invoke('window:list')).value;
}

async function widgetWindow() {
  return waitFor('the widget as an X window', async () => {
    const windows = await xWindowsOf(weston.x11, app.pid);
    return windows.find((window) => window.geometry.width === 240 && window.geometry.height === 300 && window.geometry.mapped);
  }, { timeoutMs: 15_000, intervalMs: 200 });
}

test('the dashboard runs through XWayland', { skip }, async () => {
  const main = await waitFor('the dashboard as an X window', async () => {
    const windows = await xWindowsOf(weston.x11, app.pid);
    return windows.find((window) => window.geometry.mapped && window.geometry.width > 240);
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
  // weston puts the widget anywhere: the drag goes towards the middle of the screen.
  const drag = { x: from.x > 960 ? DRAG.x : -DRAG.x, y: from.y > 540 ? -DRAG.y : DRAG.y };
  const to = { x: from.x + drag.x, y: from.y + drag.y };
  await weston.input('mousedown', '1');
  await sleep(300);
  for (let i = 1; i <= 20; i++) {
    await weston.input('mousemove', String(Math.round(from.x + (drag.x * i) / 20)), String(Math.round(from.y + (drag.y * i) / 20)));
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

  // Where the pointer is within the page: the menu is kept inside the window, not always at it.
  await app.session.execute(
    "document.addEventListener('contextmenu', (e) => { window.__pressedAt = [e.clientX, e.clientY]; }, true);");
  await weston.input('click', '3');
  await waitFor('the menu again', async () => (await menuItems()).length > 0);
  const [ix, iy] = await app.session.execute(
    `const b = [...document.querySelectorAll('.widget-context-menu button')].find((b) => b.textContent.includes('Close widget'));
     const box = b.getBoundingClientRect();
     return [Math.round(box.left + box.width / 2 - window.__pressedAt[0]), Math.round(box.top + box.height / 2 - window.__pressedAt[1])];`);
  await weston.input('mousemove', String(point.x + ix), String(point.y + iy), 'click', '1');
  await waitFor('the widget to close', async () => !(await labels()).includes('widget-claude'));
  assert.deepEqual(await labels(), ['main']);
});

test('without X11 compatibility the shell runs on Wayland and says once why widgets cannot stay on top', { skip }, async () => {
  const run = await building(async (scope) => {
    const home = await makeHome(scope);
    const env = { PATH: process.env.PATH, ...home.env, WAYLAND_DISPLAY: weston.env.WAYLAND_DISPLAY, NO_AT_BRIDGE: '1',
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${home.dir}/no-bus`,
      SORVANE_PYTHON: `${home.dir}/no-backend`, SORVANE_SERVER: `${home.dir}/no-backend` };
    const shell = await scope.spawn('quenbry (Wayland only)', binaries.quenbry, [], { env });
    return { shell, close: () => scope.close() };
  });
  try {
    const notice = /widgets open as ordinary windows: this Wayland compositor offers no layer-shell/;
    await waitFor('the notice', () => notice.test(run.shell.output()), { timeoutMs: 15_000 });
    // Still running: the dashboard is an ordinary Wayland window.
    await sleep(1_000);
    assert.equal(run.shell.child.exitCode, null, run.shell.output());
    assert.equal(run.shell.output().split('\n').filter((line) => notice.test(line)).length, 1);
  } finally {
    await run.close();
  }
});
