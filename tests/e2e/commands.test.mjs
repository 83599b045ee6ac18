// Window commands from pages, checked against what the X server and the window manager see.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openApp } from './lib/harness.mjs';
import { waitFor } from './lib/processes.mjs';

const CODEX_WIDGET = {
  label: 'widget-codex', url: 'widget.html?orb=codex', width: 240, height: 300,
  decorations: false, transparent: true, shadow: false, alwaysOnTop: true, skipTaskbar: true,
  focus: false, center: false, x: 1514, y: 262,
};

let app;
let widget; // the widget's X window
before(async () => { app = await openApp(); }, { timeout: 60_000 });
after(() => app?.close(), { timeout: 60_000 });

const states = (window) => (window.properties._NET_WM_STATE ?? '').split(',').map((s) => s.trim()).filter(Boolean);

async function widgetWindow() {
  const found = (await app.clientWindows()).filter((window) => window.id !== app.mainWindow);
  assert.equal(found.length, 1, `one window besides main, found ${found.length}`);
  return found[0];
}

test('a page-created widget window has exactly the requested settings', async () => {
  const { session, x11 } = app;
  await app.switchTo('main');
  const active = await x11.activeWindow();
  assert.deepEqual(await session.invoke('window:create', CODEX_WIDGET), { ok: true, value: null });
  const created = await waitFor('the widget window to be mapped', async () => {
    const found = (await app.clientWindows()).find((window) => window.id !== app.mainWindow);
    return found?.geometry.mapped ? found : null;
  });
  widget = created.id;

  assert.deepEqual(created.geometry, { x: 1514, y: 262, width: 240, height: 300, depth: 32, mapped: true });
  assert.deepEqual(states(created).sort(),
    ['_NET_WM_STATE_ABOVE', '_NET_WM_STATE_SKIP_PAGER', '_NET_WM_STATE_SKIP_TASKBAR']);
  // No frame from the window manager and none drawn by the client: the page fills the window.
  assert.match(created.properties._MOTIF_WM_HINTS, /^0x2, 0x0,/);
  assert.equal(created.properties._NET_FRAME_EXTENTS, '0, 0, 0, 0');
  assert.equal(await x11.activeWindow(), active, 'the widget did not take the focus');

  await app.switchTo('widget-codex');
  assert.deepEqual(
    await session.execute('return [location.href, innerWidth, innerHeight, window.__shell.label];'),
    ['quenbry://localhost/widget.html?orb=codex', 240, 300, 'widget-codex']);
});

test('a second window under a label in use is refused and the first one stays', async () => {
  const { session } = app;
  await app.switchTo('main');
  const handles = await session.windowHandles();
  await app.switchTo('widget-codex');
  await session.execute('window.__marker = "first";');

  await app.switchTo('main');
  const answer = await session.invoke('window:create', { ...CODEX_WIDGET, x: 100, y: 100 });
  assert.equal(answer.ok, false);
  assert.match(answer.error, /widget-codex/);

  assert.deepEqual(await session.invoke('window:list'), { ok: true, value: ['main', 'widget-codex'] });
  assert.deepEqual((await session.windowHandles()).sort(), handles.sort());
  const still = await widgetWindow();
  assert.equal(still.id, widget);
  assert.deepEqual([still.geometry.x, still.geometry.y, still.geometry.mapped], [1514, 262, true]);
  await app.switchTo('widget-codex');
  assert.equal(await session.execute('return window.__marker;'), 'first');
});

test('a hidden main is found by label, shown and focused from a widget', async () => {
  const { session, x11 } = app;
  // The widget holds the focus first, so that main's coming to the front shows.
  await x11.xdotool('windowactivate', '--sync', String(widget));
  await app.switchTo('widget-codex');
  assert.deepEqual(await session.invoke('window:hide', { label: 'main' }), { ok: true, value: null });
  await waitFor('main to be hidden', async () => !(await app.isMapped(app.mainWindow)));
  assert.equal(await x11.activeWindow(), widget);

  const listed = await session.invoke('window:list');
  assert.ok(listed.value.includes('main'), `window:list answered ${JSON.stringify(listed)}`);
  assert.deepEqual(await session.invoke('window:show', { label: 'main' }), { ok: true, value: null });
  assert.deepEqual(await session.invoke('window:focus', { label: 'main' }), { ok: true, value: null });
  await waitFor('main to be mapped and active', async () =>
    (await app.isMapped(app.mainWindow)) && (await x11.activeWindow()) === app.mainWindow);
});

test('keep-above and position change on request', async () => {
  const { session } = app;
  await app.switchTo('main');
  assert.deepEqual(await session.invoke('window:set_always_on_top', { label: 'widget-codex', value: false }),
    { ok: true, value: null });
  assert.deepEqual(await session.invoke('window:set_position', { label: 'widget-codex', x: 700, y: 400 }),
    { ok: true, value: null });
  await waitFor('the widget to move and drop keep-above', async () => {
    const moved = await widgetWindow();
    return moved.geometry.x === 700 && moved.geometry.y === 400 && !states(moved).includes('_NET_WM_STATE_ABOVE');
  });
  await session.invoke('window:set_always_on_top', { label: 'widget-codex', value: true });
  await waitFor('keep-above back', async () => states(await widgetWindow()).includes('_NET_WM_STATE_ABOVE'));
});

test('start_dragging moves the window while the pointer button is held', async () => {
  const { session, x11 } = app;
  const start = (await widgetWindow()).geometry;
  const from = { x: start.x + 120, y: start.y + 150 };
  await x11.xdotool('mousemove', '--sync', String(from.x), String(from.y));
  await x11.xdotool('mousedown', '1');
  try {
    await app.switchTo('widget-codex');
    assert.deepEqual(await session.invoke('window:start_dragging', {}), { ok: true, value: null });
    for (let step = 1; step <= 10; step += 1) {
      await x11.xdotool('mousemove', '--sync', String(from.x - 30 * step), String(from.y + 20 * step));
    }
  } finally {
    await x11.xdotool('mouseup', '1');
  }
  await waitFor('the widget to follow the pointer', async () => {
    const { x, y } = (await widgetWindow()).geometry;
    return x === start.x - 300 && y === start.y + 200;
  }, { timeoutMs: 5_000 });
});
