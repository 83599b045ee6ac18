// The pages from the keyboard and through their accessible tree, in real Chromium fed by the real
// sorvane-server: the orbs are named buttons in Tab order that pop out on Enter or Space, the
// panels keep the focus while open, and the widget's menu answers the menu keys.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { buildPages, launchChromium, loopbackOnly, removeDir, serveStatic, startBackend, tempDir } from './support.mjs';

const quota = (id, label, used_pct, resets_at, window_minutes) => ({ id, label, used_pct, resets_at, window_minutes, pace: null });
/** Resets counted from the moment the backend starts: the names below hold for 50 s after it. */
function snapshot() {
  const hours = (h) => new Date(Date.now() + h * 3600_000 + 50_000).toISOString();
  return {
    claude: { quotas: [quota('five_hour', '5-hour', 40, hours(3), 300), quota('seven_day', 'Weekly', 50, hours(52), 10080)] },
    codex: { quotas: [quota('five_hour', '5-hour', 40, null, 300)] },
    antigravity: { available: false, reason: 'open Antigravity', quotas: [quota('gemini', 'Gemini', 10, null, null)] },
  };
}
const ORB_NAMES = [
  'Claude: 60 % of the 5-hour quota left, resets in 3 h 1 min; 50 % of the Weekly quota left, resets in 2 d 4 h',
  'Codex: 60 % of the 5-hour quota left',
  'Antigravity: offline, open Antigravity',
];

const work = tempDir('quenbry-keys-');
let site;
let backend;
let browser;

before(async () => {
  const dist = join(work, 'dist');
  buildPages(dist);
  site = await serveStatic(dist);
  backend = await startBackend({ dir: work, snapshot: snapshot(), allowedOrigin: site.origin });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await backend?.stop();
  await site?.close();
  removeDir(work);
});

/** A page with a stand-in for the shell's command channel that records every request. */
async function openPage(path, label, viewport) {
  const page = await browser.newPage({ viewport });
  await loopbackOnly(page);
  await page.addInitScript((label) => {
    window.__requests = [];
    window.__shell = {
      label,
      invoke: (cmd, args) => {
        window.__requests.push([cmd, args?.label]);
        return Promise.resolve(cmd === 'window:list' ? ['main', label] : null);
      },
    };
  }, label);
  await page.goto(`${site.origin}/${path}`, { waitUntil: 'domcontentloaded' });
  return page;
}

const requests = (page, command) =>
  page.evaluate((command) => window.__requests.filter(([cmd]) => cmd === command).map(([, label]) => label), command);

/** What has the focus: its role and accessible label, or its text. */
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    return `${el.getAttribute('role') ?? el.tagName.toLowerCase()} ${el.getAttribute('aria-label') ?? el.textContent.trim()}`;
  });

test('dashboard: named orbs in Tab order pop out on Enter and Space; the panels hold the focus', { timeout: 90_000 }, async (t) => {
  const page = await openPage('index.html', 'main', { width: 860, height: 470 });
  try {
    await page.getByRole('button', { name: ORB_NAMES[0] }).waitFor({ timeout: 15_000 });

    await t.test('the accessible tree names each orb by its figures, once', async () => {
      const names = await page.getByRole('button').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label')));
      assert.deepEqual(names, ['History', 'Settings', ...ORB_NAMES]);
      const tree = await page.locator('main').ariaSnapshot();
      assert.equal((tree.match(/Pop out/g) ?? []).length, 0, `the title-row buttons are not in the tree:\n${tree}`);
    });

    await t.test('Tab reaches the header buttons, then the orbs, each with a ring in its colour', async () => {
      const stops = [];
      for (let i = 0; i < 5; i++) {
        await page.keyboard.press('Tab');
        stops.push(await focused(page));
      }
      assert.deepEqual(stops, ['button History', 'button Settings', ...ORB_NAMES.map((name) => `button ${name}`)]);
      const ring = await page.evaluate(() => {
        const style = getComputedStyle(document.activeElement);
        return [style.outlineStyle, style.outlineColor, Number.parseFloat(style.outlineWidth) > 0];
      });
      assert.deepEqual(ring, ['solid', 'rgb(6, 182, 212)', true]);
    });

    await t.test('Enter and Space pop an orb out, a held key once', async () => {
      await page.getByRole('button', { name: ORB_NAMES[0] }).focus();
      await page.keyboard.down('Enter');
      await page.keyboard.down('Enter'); // a repeat while held
      await page.keyboard.up('Enter');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Space');
      assert.deepEqual(await requests(page, 'window:create'), ['widget-claude', 'widget-codex']);
    });

    for (const name of ['Settings', 'History']) {
      await t.test(`the ${name} panel takes the focus, keeps Tab inside and gives it back`, async () => {
        await page.getByRole('button', { name, exact: true }).focus();
        await page.keyboard.press('Enter');
        const dialog = page.getByRole('dialog', { name });
        await dialog.waitFor();
        assert.equal(await dialog.getAttribute('aria-modal'), 'true');
        assert.equal(await focused(page), `button Close ${name.toLowerCase()}`);
        const count = await dialog.locator('button, input, select').count();
        // Round the dialog and past its end, each way.
        for (const key of ['Tab', 'Shift+Tab']) {
          for (let i = 0; i <= count; i++) {
            await page.keyboard.press(key);
            assert.ok(await dialog.evaluate((d) => d.contains(document.activeElement)), `${key} ${i + 1} left the dialog`);
          }
        }
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
        assert.equal(await focused(page), `button ${name}`);
      });
    }
  } finally {
    await page.close();
  }
});

test('widget: a named orb, and a menu the keys open, walk and activate', { timeout: 60_000 }, async (t) => {
  const page = await openPage('widget.html?orb=codex', 'widget-codex', { width: 240, height: 300 });
  try {
    await page.getByRole('img', { name: ORB_NAMES[1] }).waitFor({ timeout: 15_000 });
    const menu = page.getByRole('menu');

    for (const key of ['Shift+F10', 'ContextMenu']) {
      await t.test(`${key} opens the menu in the middle with its first item focused; Escape closes it`, async () => {
        await page.keyboard.press(key);
        await menu.waitFor();
        // Chromium may follow the key with a contextmenu event at the focused item: the menu stays put.
        assert.deepEqual(await menu.evaluate((m) => [m.style.left, m.style.top]), ['35px', '108px']);
        assert.deepEqual(await page.getByRole('menuitem').allTextContents(), ['⤢ Open dashboard', '✕ Close widget']);
        // The glyphs are drawn, not read.
        for (const name of ['Open dashboard', 'Close widget']) assert.equal(await page.getByRole('menuitem', { name, exact: true }).count(), 1);
        assert.equal(await focused(page), 'menuitem ⤢ Open dashboard');
        await page.keyboard.press('Escape');
        await menu.waitFor({ state: 'detached' });
      });
    }

    await t.test('the arrows light the item they reach; Enter activates it', async () => {
      await page.keyboard.press('Shift+F10');
      await page.keyboard.press('ArrowDown');
      assert.equal(await focused(page), 'menuitem ✕ Close widget');
      // The light fades in: wait for it rather than reading the first frame of the fade.
      await page.waitForFunction(() => getComputedStyle(document.activeElement).backgroundColor !== 'rgba(0, 0, 0, 0)');
      await page.keyboard.press('Home');
      await page.keyboard.press('Enter');
      await menu.waitFor({ state: 'detached' });
      await page.waitForFunction(() => window.__requests.some(([cmd]) => cmd === 'dashboard:show'));

      await page.keyboard.press('ContextMenu');
      await page.keyboard.press('End');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.__requests.some(([cmd]) => cmd === 'window:close'));
      assert.deepEqual(await requests(page, 'window:close'), ['widget-codex']);
    });
  } finally {
    await page.close();
  }
});
