// Wayland with layer-shell (sway, headless): the dashboard is an ordinary window, a widget is a
// layer surface that lands at its slot, stays above a window opened after it, follows a drag
// and takes the keyboard only while its menu is open.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { centreOf, widgetSlot, waitForStatus } from './lib/pages.mjs';
import { missingPrograms, waitFor } from './lib/processes.mjs';
import { startSway } from './lib/sway.mjs';
import { BUTTON_RIGHT } from './lib/wayland-pointer.mjs';
import { openAppOnCompositor } from './lib/wayland-app.mjs';
import { drawnBox, inside, startCover } from './lib/widget-on-screen.mjs';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
// Right of the dashboard's tile and around every place the widget takes here.
const WATCHED = { x: 1100, y: 0, width: 820, height: 700 };
const DRAG = { x: -300, y: 200 };
// Where the widget's window stands now, as the tests move it.
let widgetPlace = null;

const skip = missingPrograms(['sway', 'swaymsg', 'grim', 'wtype', 'setpriv']);
let app;
let sway;
before(async () => {
  if (skip) return;
  app = await openAppOnCompositor(async (scope) => {
    sway = await startSway(scope);
    return { env: { WAYLAND_DISPLAY: sway.waylandDisplay }, sway };
  });
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
}, { timeout: 120_000 });
after(() => app?.close(), { timeout: 60_000 });

// Straight to the dashboard's page: looking through every page would wait on one that closes.
let mainHandle = null;
async function labels() {
  mainHandle ??= await app.switchTo('main');
  await app.session.switchToWindow(mainHandle);
  return (await app.session.invoke('window:list')).value;
}

// The pointer rests on the dashboard, away from what is measured.
async function widgetBox(what) {
  await sway.pointer.moveTo(5, 500);
  return waitFor(what, async () => {
    const { box, coverSeen } = drawnBox(await sway.screenshot(), WATCHED);
    return coverSeen > 1000 && box ? box : null;
  }, { timeoutMs: 15_000, intervalMs: 300 });
}

const centre = (box) => ({ x: (box.left + box.right) / 2, y: (box.top + box.bottom) / 2 });

test('the dashboard is an ordinary window of the compositor', { skip }, async () => {
  const views = await sway.views();
  const own = views.filter((view) => view.pid === app.pid);
  assert.equal(own.length, 1, JSON.stringify(views));
  assert.equal(own[0].shell, 'xdg_shell', 'GTK stayed on Wayland');
});

test('a popped-out widget lands at its slot above a window opened after it', { skip }, async () => {
  await app.switchTo('main');
  await app.session.execute(
    `[...document.querySelectorAll('.orb-wrapper')]
       .find((w) => w.querySelector('.orb-title')?.textContent.trim() === 'CLAUDE')
       .querySelector('.orb-popout-btn').click();`);
  await app.switchTo('widget-claude');
  await app.waitForLoad();
  // A layer surface: not a window that sway tiles.
  assert.equal((await sway.views()).filter((view) => view.pid === app.pid).length, 1);

  await startCover(app.scope, { ...process.env, ...app.home.env, WAYLAND_DISPLAY: sway.waylandDisplay, GDK_BACKEND: 'wayland' });
  await waitFor('the cover window to be mapped', async () =>
    (await sway.views()).some((view) => view.name === 'quenbry-e2e-cover'), { timeoutMs: 15_000 });
  const slot = widgetSlot('claude');
  const box = await widgetBox('the widget to show over the cover');
  assert.ok(inside(box, slot), `drawn at ${JSON.stringify(box)}, slot ${JSON.stringify(slot)}`);
  assert.ok(box.right - box.left > 120 && box.bottom - box.top > 120, `the orb is drawn: ${JSON.stringify(box)}`);
});

test('a drag by the orb moves the widget with the pointer', { skip }, async () => {
  await app.switchTo('widget-claude');
  const slot = widgetSlot('claude');
  const before = await widgetBox('the widget before the drag');
  const [x, y] = await centreOf(app.session, await app.session.findElement('.orb-glass'));
  const from = { x: slot.x + x, y: slot.y + y };
  await sway.pointer.drag(from, { x: from.x + DRAG.x, y: from.y + DRAG.y });
  await sway.pointer.moveTo(5, 500);
  const moved = { x: slot.x + DRAG.x, y: slot.y + DRAG.y, width: slot.width, height: slot.height };
  const box = await waitFor('the widget at its new place', async () => {
    const { box: now } = drawnBox(await sway.screenshot(), WATCHED);
    return now && inside(now, moved) ? now : null;
  }, { timeoutMs: 10_000, intervalMs: 300 }).catch(async (error) => {
    error.message += `; drawn at ${JSON.stringify(drawnBox(await sway.screenshot(), WATCHED).box)}`;
    throw error;
  });
  // It moved with the pointer, to the pixel or two. Centres, not edges: the orb's glow breathes.
  const movedBy = { x: centre(box).x - centre(before).x, y: centre(box).y - centre(before).y };
  assert.ok(Math.abs(movedBy.x - DRAG.x) <= 4 && Math.abs(movedBy.y - DRAG.y) <= 4,
    `from ${JSON.stringify(before)} to ${JSON.stringify(box)}`);
  widgetPlace = { x: slot.x + Math.round(movedBy.x), y: slot.y + Math.round(movedBy.y) };
});

test('the context menu opens, takes the keyboard until Escape or a click closes it, and closes the widget', { skip }, async () => {
  await app.switchTo('widget-claude');
  const menuItems = () => app.session.execute(
    `return [...document.querySelectorAll('.widget-context-menu button')].map((b) => b.textContent.trim());`);
  const { x: windowLeft, y: windowTop } = widgetPlace ?? widgetSlot('claude');
  const [x, y] = await centreOf(app.session, await app.session.findElement('.orb-glass'));
  await sway.pointer.click(windowLeft + x, windowTop + y, BUTTON_RIGHT);
  assert.deepEqual(await waitFor('the menu', async () => {
    const items = await menuItems();
    return items.length ? items : null;
  }), ['⤢ Open dashboard', '✕ Close widget']);

  // The keyboard reaches the widget while its menu is open: Escape closes it.
  await waitFor('the widget to have the keyboard', () => app.session.execute('return document.hasFocus();'));
  await run('wtype', ['-k', 'Escape'], { env: { ...process.env, WAYLAND_DISPLAY: sway.waylandDisplay }, timeout: 5_000 });
  await waitFor('Escape to close the menu', async () => (await menuItems()).length === 0);
  await waitFor('the widget to give the keyboard back', async () => !(await app.session.execute('return document.hasFocus();')));

  // A click beside the menu closes it, and the page's word gives the keyboard back.
  await sway.pointer.click(windowLeft + x, windowTop + y, BUTTON_RIGHT);
  await waitFor('the menu again', async () => (await menuItems()).length > 0);
  await waitFor('the widget to have the keyboard again', () => app.session.execute('return document.hasFocus();'));
  await sway.pointer.click(windowLeft + x, windowTop + y);
  await waitFor('the click to close the menu', async () => (await menuItems()).length === 0);
  await waitFor('the keyboard back after the click', async () => !(await app.session.execute('return document.hasFocus();')));

  await sway.pointer.click(windowLeft + x, windowTop + y, BUTTON_RIGHT);
  await waitFor('the menu again', async () => (await menuItems()).length > 0);
  const [ix, iy] = await centreOf(app.session, await app.session.execute(
    `return [...document.querySelectorAll('.widget-context-menu button')].find((b) => b.textContent.includes('Close widget'));`)
    .then((reference) => Object.values(reference)[0]));
  await sway.pointer.click(windowLeft + ix, windowTop + iy);
  await waitFor('the widget to close', async () => !(await labels()).includes('widget-claude'));
  assert.deepEqual(await labels(), ['main']);
});
