// The themes in real Chromium: "System" follows the engine's colour-scheme preference, and the
// light theme draws a pale frame and panel whose texts outside the orbs keep at least 4.5:1
// against what is really drawn behind them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { join } from 'node:path';
import { contrastRatio, luminance } from './contrast.mjs';
import { buildPages, launchChromium, loopbackOnly, pixelsIn, removeDir, serveStatic, tempDir } from './support.mjs';

const work = tempDir('quenbry-theme-');
let site;
let browser;

before(async () => {
  const dist = join(work, 'dist');
  buildPages(dist);
  site = await serveStatic(dist);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await site?.close();
  removeDir(work);
});

// No service here: the orbs say NO DATA, the badge OFFLINE, the Data Source tab that the service
// is not running; texts of every kind are on the page.
async function openDashboard(choice, colorScheme) {
  const page = await browser.newPage({ viewport: { width: 860, height: 470 }, colorScheme });
  await loopbackOnly(page);
  await page.addInitScript((stored) => localStorage.setItem('sorvane_theme', JSON.stringify(stored)), choice);
  await page.goto(`${site.origin}/index.html`, { waitUntil: 'load' });
  await page.waitForSelector('.orb-title');
  return page;
}

/** The median of each colour channel of flat RGBA pixels. */
function medianColour(data) {
  const channels = [[], [], []];
  for (let p = 0; p < data.length; p += 4) for (let c = 0; c < 3; c++) channels[c].push(data[p + c]);
  return channels.map((values) => values.sort((m, n) => m - n)[values.length >> 1]);
}

/**
 * Each visible text's colour (with its own alpha and its ancestors' opacity) over the median
 * pixel of its box as drawn with every text made transparent: its contrast as the eye gets it.
 */
async function textContrasts(page, selectors) {
  await page.evaluate(() => document.getAnimations()
    .filter((animation) => animation.effect?.getTiming().iterations !== Infinity)
    .forEach((animation) => animation.finish()));
  const texts = await page.evaluate((list) => {
    const parse = (text) => text.match(/[\d.]+/g).map(Number);
    const found = [];
    for (const selector of list) {
      for (const el of document.querySelectorAll(selector)) {
        const box = el.getBoundingClientRect();
        if (!el.textContent.trim() || box.width === 0 || box.height === 0) continue;
        let opacity = 1;
        for (let node = el; node; node = node.parentElement) opacity *= Number(getComputedStyle(node).opacity);
        const [r, g, b, a = 1] = parse(getComputedStyle(el).color);
        found.push({ selector, text: el.textContent.trim().slice(0, 40), colour: [r, g, b], alpha: a * opacity,
          box: { x: box.x, y: box.y, width: box.width, height: box.height } });
      }
    }
    return found;
  }, selectors);
  const hidden = await page.addStyleTag({ content: '* { color: transparent !important; text-shadow: none !important; }' });
  const png = await page.screenshot();
  await hidden.evaluate((style) => style.remove());
  const rects = texts.map(({ box }) => ({
    x: Math.round(box.x), y: Math.round(box.y),
    width: Math.max(1, Math.round(box.width)), height: Math.max(1, Math.round(box.height)),
  }));
  const backgrounds = (await pixelsIn(browser, png, rects)).map(medianColour);
  return texts.map((text, i) => {
    const drawn = text.colour.map((c, k) => c * text.alpha + backgrounds[i][k] * (1 - text.alpha));
    return { selector: text.selector, text: text.text, ratio: contrastRatio(drawn, backgrounds[i]) };
  });
}

function assertLegible(measured, least) {
  if (process.env.QUENBRY_CONTRAST_REPORT) {
    for (const m of measured) console.log(`${m.ratio.toFixed(2)}  ${m.selector}  ${m.text}`);
  }
  assert.ok(measured.length > 0);
  const poor = measured.filter((m) => m.ratio < least);
  assert.deepEqual(poor, [], `texts under ${least}:1`);
}

const plateGrey = async (page) => {
  const colour = await page.$eval('.concrete-overlay', (el) => getComputedStyle(el).backgroundColor);
  return luminance(colour.match(/\d+/g).map(Number));
};

test('"System" follows the engine\'s colour scheme; "Dark" and "Light" do not', async () => {
  for (const [choice, scheme, drawn] of [
    ['auto', 'light', 'light'],
    ['auto', 'dark', 'dark'],
    ['dark', 'light', 'dark'],
    ['light', 'dark', 'light'],
  ]) {
    const page = await openDashboard(choice, scheme);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), drawn, `${choice} under ${scheme}`);
    await page.close();
  }
  const page = await openDashboard('auto', 'dark');
  await page.emulateMedia({ colorScheme: 'light' });
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
  await page.close();
});

test('the light theme draws light, with legible texts on the dashboard, the panels and their tabs', async () => {
  const page = await openDashboard('light', 'dark');
  assert.ok((await plateGrey(page)) > 0.6);
  await page.waitForFunction(() => document.querySelector('.credits-readout')?.textContent !== '');
  const frame = await textContrasts(page, [
    '.orb-title', '.orb-subtitle', '.popover-title', '.status-text', '.credits-readout', '.branding-readout',
  ]);
  assertLegible(frame, 4.5);

  const panel = [
    '.settings-header h2', '.tab-label', '.section-title', '.section-desc', '.radio-title', '.radio-desc',
    '.setting-group label', '.slider-value', '.theme-btn span', '.checkbox-option span', '.quarl-btn', '.quarl-input',
  ];
  // Tall enough that no tab scrolls: every text is measured where it is drawn.
  await page.setViewportSize({ width: 860, height: 1000 });
  await page.click('[aria-label="Settings"]');
  await page.waitForSelector('text=The service is not running');
  const measured = [...await textContrasts(page, panel)];
  for (const tab of ['ALERTS', 'APPEARANCE', 'GENERAL']) {
    await page.click(`text=${tab}`);
    measured.push(...await textContrasts(page, panel));
  }
  await page.click('.close-btn');
  await page.click('[aria-label="History"]');
  await page.waitForSelector('[role="status"]');
  measured.push(...await textContrasts(page, panel));
  assertLegible(measured, 4.5);
  await page.close();
});
