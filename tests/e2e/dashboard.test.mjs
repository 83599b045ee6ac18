// The dashboard against the real sorvane-server: live badge and pop-out toggling.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { openApp } from './lib/harness.mjs';
import { clickPopOut, waitForStatus, widgetSlot } from './lib/pages.mjs';
import { stopProcess, waitFor } from './lib/processes.mjs';
import { shootScreen } from './lib/screen.mjs';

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

// Pixels of the main window's screen area that differ by more than 10 % between two shots.
async function pixelsChanged(shoot) {
  const run = promisify(execFile);
  const dir = await mkdtemp(join(tmpdir(), 'quenbry-veil-'));
  try {
    const { x, y, width, height } = await app.x11.geometry(app.mainWindow);
    const shot = async (name) => {
      const file = join(dir, `${name}.png`);
      await shootScreen(app.display, { x, y, width, height }, file);
      return file;
    };
    const files = await shoot(shot);
    // `compare` answers the count on stderr, and exits 1 when the pictures differ at all.
    const answer = await run('compare', ['-metric', 'AE', '-fuzz', '10%', ...files, 'null:']).catch((error) => error);
    return { changed: Number(answer.stderr.trim()), of: width * height };
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

test("the settings panel's veil lies on the dashboard's blurred still, which looks as the live blur does", async () => {
  const { session } = app;
  await app.switchTo('main');
  await waitForStatus(session, 'LIVE_SYNC');
  // The liquids move on their own beneath the veil: out of both pictures, so that only the blur
  // is compared; so does an orb's focus ring, which the still keeps from before the click.
  await session.execute(`document.activeElement?.blur();
    const style = document.createElement('style');
    style.id = 'no-liquid';
    style.textContent = '.video-hover-wrapper { visibility: hidden !important; }';
    document.head.appendChild(style);`);
  await new Promise((resolve) => setTimeout(resolve, 500));
  await session.click(await session.findElement('.settings-icon-btn'));
  const still = await waitFor('the still beneath the veil', () => session.execute(`
    const canvas = document.querySelector('canvas.veil-still');
    if (!canvas || !document.querySelector('.settings-modal-overlay')) return null;
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let drawn = 0;
    for (let i = 3; i < data.length; i += 4) if (data[i] > 0) drawn += 1;
    return { size: [canvas.width, canvas.height], window: [innerWidth, innerHeight], drawn: drawn / (data.length / 4),
      liveHidden: getComputedStyle(document.querySelector('.spheres-grid')).visibility === 'hidden' };`));
  assert.deepEqual(still.size, still.window.map((side) => Math.ceil(side / 8)));
  assert.ok(still.drawn > 0.9, `only ${still.drawn} of the still is drawn`);
  assert.equal(still.liveHidden, true);

  // The same panel over the live dashboard blurred by the page: nearly nothing differs (the still
  // keeps each orb's breathing glow as it was at the click). The still drawn 8 px aside would
  // change about 6 % of the window.
  const { changed, of } = await pixelsChanged(async (shot) => {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const withStill = await shot('still');
    await session.execute(`document.querySelector('canvas.veil-still').remove();
      document.documentElement.classList.remove('veil-still-shown');`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    return [withStill, await shot('live')];
  });
  assert.ok(changed < of * 0.015, `${changed} of ${of} pixels differ`);

  await session.click(await session.findElement('.close-btn'));
  await session.execute("document.getElementById('no-liquid').remove();");
  await waitFor('the panel to close', () => session.execute(
    "return !document.querySelector('.settings-modal-overlay') && !document.documentElement.classList.contains('settings-open');"));
});

test('the dashboard shows OFFLINE once the backend is gone', async () => {
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
  await stopProcess(app.server.pid);
  await waitForStatus(app.session, 'OFFLINE');
});
