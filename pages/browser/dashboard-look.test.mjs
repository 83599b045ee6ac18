// The dashboard's look in real Chromium, fed by the real sorvane-server: every text in and under
// the orbs reads against whatever the liquid shows beneath it, and the orbs fill a larger window.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { contrastRatio, textContrasts, worstContrast } from './contrast.mjs';
import { liquidExtremes } from './liquidFrames.mjs';
import {
  buildPages,
  copyLiquidStills,
  launchChromium,
  loopbackOnly,
  pixelsIn,
  removeDir,
  serveStatic,
  startBackend,
  tempDir,
} from './support.mjs';
import { SERVED_VIDEO } from '../../tests/e2e/lib/backend.mjs';

const hoursFromNow = (hours) => new Date(Date.now() + hours * 3600_000).toISOString();

/** Every orb at one share, with both countdowns running (Codex's small line is its credits). */
function snapshotAt(usedPercent) {
  return {
    claude: { rate_limit_pct: usedPercent, rate_limit_pct_secondary: usedPercent, resetsAt: hoursFromNow(100), resetsAt_secondary: hoursFromNow(3) },
    codex: { rate_limit_pct: usedPercent, resetsAt: hoursFromNow(2), reset_credits: 3 },
    antigravity: { rate_limit_pct: usedPercent, rate_limit_pct_secondary: usedPercent, resetsAt: hoursFromNow(5), resetsAt_secondary: hoursFromNow(4) },
  };
}
const FILLS = [
  { name: 'full', used: 0 },
  { name: 'nearly empty', used: 97 },
];
const TEXTS = '.orb-timer, .orb-timer-secondary, .orb-title, .orb-subtitle';
const MINIMUM_CONTRAST = 4.5;
const STILL_COUNT = 8;
const VIDEO_PATH = '/liquid-loop-orb.mp4';

const work = tempDir('quenbry-look-');
const artifacts = process.env.QUENBRY_TEST_ARTIFACTS ?? work;
const replaced = new Map();
let site;
let backend;
let browser;

before(async () => {
  const dist = join(work, 'dist');
  buildPages(dist);
  copyLiquidStills(dist);
  // Read by the test alone, to find the liquid's lightest and darkest frames.
  copyFileSync(SERVED_VIDEO, join(dist, VIDEO_PATH));
  site = await serveStatic(dist, replaced);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await backend?.stop();
  await site?.close();
  if (artifacts !== work) removeDir(work);
});

async function serveSnapshot(snapshot) {
  await backend?.stop();
  backend = await startBackend({ dir: work, snapshot, allowedOrigin: site.origin });
}

/** The dashboard with its liquids held still (animation speed 0), loaded and settled. */
async function openDashboard(viewport) {
  const page = await browser.newPage({ viewport });
  await loopbackOnly(page);
  await page.addInitScript(() => localStorage.setItem('sorvane_animationSpeed', '0'));
  await page.goto(`${site.origin}/index.html`, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => document.querySelector('.status-text')?.textContent === 'LIVE_SYNC', null, { timeout: 15_000 });
  await page.waitForFunction(() => document.querySelectorAll('.liquid-frame-shown').length === 3, null, { timeout: 15_000 });
  await page.waitForFunction(() => document.querySelector('.orb-timer')?.textContent !== '00:00:00', null, { timeout: 5_000 });
  await page.evaluate(async () => {
    await document.fonts.ready;
    document.getAnimations().forEach((animation) => (animation instanceof CSSTransition ? animation.finish() : animation.pause()));
  });
  return page;
}

test('contrast ratios as WCAG 2 defines them', () => {
  const cases = [
    [[255, 255, 255], [0, 0, 0], 21],
    [[255, 255, 255], [255, 255, 255], 1],
    [[0x76, 0x76, 0x76], [255, 255, 255], 4.54],
  ];
  for (const [a, b, ratio] of cases) assert.equal(contrastRatio(a, b).toFixed(2), ratio.toFixed(2));
  // A half-transparent white over black is the grey between them.
  assert.equal(worstContrast([255, 255, 255, 0.5], [0, 0, 0, 255]).toFixed(2), contrastRatio([127.5, 127.5, 127.5], [0, 0, 0]).toFixed(2));
});

test('every orb text reads against the liquid at its lightest and darkest', { timeout: 600_000 }, async (t) => {
  await serveSnapshot(snapshotAt(FILLS[0].used));
  const probe = await openDashboard({ width: 860, height: 470 });
  const filters = await probe.$$eval('.liquid-still-frame', (stills) => stills.map((still) => still.style.filter || 'none'));
  assert.equal(filters.length, 3);
  // An empty page of the site's origin, where the video's pixels can be read back.
  replaced.set('/empty.html', '');
  await probe.goto(`${site.origin}/empty.html`);
  const { extremes, pictures } = await liquidExtremes(probe, VIDEO_PATH, filters);
  await probe.close();
  const frames = [...new Set(extremes.flatMap((e) => [e.lightest.time, e.darkest.time]))];
  mkdirSync(artifacts, { recursive: true });
  const report = [];
  for (const fill of FILLS) {
    await serveSnapshot(snapshotAt(fill.used));
    for (const time of frames) {
      // Every orb shows this frame, whichever still it picks.
      const png = Buffer.from(pictures[time], 'base64');
      for (let index = 0; index < STILL_COUNT; index += 1) replaced.set(`/liquid-still-${index}.png`, png);
      const page = await openDashboard({ width: 860, height: 470 });
      try {
        const { png: shot, texts } = await textContrasts(page, TEXTS, (png, rects) => pixelsIn(browser, png, rects));
        const file = join(artifacts, `contrast-${fill.name.replace(' ', '-')}-${time.toFixed(2)}s.png`);
        writeFileSync(file, shot);
        for (const text of texts) report.push({ fill: fill.name, time, file, ...text });
      } finally {
        await page.close();
      }
    }
  }
  replaced.clear();
  const worst = new Map();
  for (const entry of report) {
    if (!worst.has(entry.name) || entry.ratio < worst.get(entry.name).ratio) worst.set(entry.name, entry);
  }
  t.diagnostic(`frames: ${JSON.stringify(extremes)}`);
  for (const [name, entry] of worst) t.diagnostic(`${name} "${entry.text}": ${entry.ratio.toFixed(2)} (${entry.fill}, ${entry.time.toFixed(2)} s)`);
  const failing = [...worst].filter(([, entry]) => entry.ratio < MINIMUM_CONTRAST);
  assert.deepEqual(
    failing.map(([name, entry]) => `${name} "${entry.text}": ${entry.ratio.toFixed(2)} in ${entry.file}`),
    [],
    `texts below ${MINIMUM_CONTRAST}:1`,
  );
});

/** Where the grid, its orbs' spheres and their caption blocks stand, in CSS pixels. */
function orbLayout(page) {
  return page.evaluate(() => {
    const rect = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    const grid = document.querySelector('.spheres-grid');
    const style = getComputedStyle(grid);
    return {
      grid: rect(grid),
      padding: { top: Number.parseFloat(style.paddingTop), bottom: Number.parseFloat(style.paddingBottom) },
      headerBottom: document.querySelector('.popover-header-section').getBoundingClientRect().bottom,
      spheres: [...grid.querySelectorAll('.orb-glass')].map(rect),
      wrappers: [...grid.querySelectorAll('.orb-wrapper')].map(rect),
    };
  });
}

const round = (box) => Object.fromEntries(Object.entries(box).map(([key, value]) => [key, Math.round(value)]));

test('the orbs keep their place at the designed size and fill a larger window', { timeout: 120_000 }, async () => {
  await serveSnapshot(snapshotAt(40));
  const page = await openDashboard({ width: 860, height: 470 });
  try {
    // The designed layout, as the window opens.
    const designed = await orbLayout(page);
    assert.deepEqual(designed.spheres.map(round), [
      { x: 71, y: 78, width: 160, height: 160 },
      { x: 350, y: 78, width: 160, height: 160 },
      { x: 629, y: 78, width: 160, height: 160 },
    ]);
    assert.deepEqual(designed.wrappers.map((box) => round(box).height), [228, 212, 228]);

    await page.setViewportSize({ width: 1600, height: 900 });
    await page.waitForFunction(() => document.querySelector('.orb-glass').getBoundingClientRect().width > 200, null, { timeout: 5_000 });
    await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
    const large = await orbLayout(page);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, 'dashboard-1600x900.png'), await page.screenshot());
    const scale = 1552 / 812;
    for (const sphere of large.spheres) assert.ok(Math.abs(sphere.width - 160 * scale) < 1, `sphere ${sphere.width} wide`);
    // The tallest orb with its captions in the middle of the grid's height inside its designed padding.
    const top = Math.min(...large.wrappers.map((box) => box.y));
    const bottom = Math.max(...large.wrappers.map((box) => box.y + box.height));
    const above = top - (large.grid.y + designed.padding.top);
    const below = large.grid.y + large.grid.height - large.padding.bottom - bottom;
    assert.ok(Math.abs(above - below) <= 2, `orbs not in the middle: ${above} px above, ${below} px below`);
    // Side by side within the window.
    large.spheres.forEach((sphere, i) => {
      assert.ok(sphere.x >= 0 && sphere.x + sphere.width <= 1600, `sphere ${i} outside the window`);
      if (i) assert.ok(sphere.x > large.spheres[i - 1].x + large.spheres[i - 1].width, `spheres ${i - 1} and ${i} overlap`);
    });

    // Back at the designed size, the designed layout again.
    await page.setViewportSize({ width: 860, height: 470 });
    await page.waitForFunction(() => document.querySelector('.orb-glass').getBoundingClientRect().width === 160, null, { timeout: 5_000 });
    assert.deepEqual((await orbLayout(page)).spheres.map(round), designed.spheres.map(round));
  } finally {
    await page.close();
  }
});
