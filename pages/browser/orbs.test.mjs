// The three dashboard orbs in real Chromium, fed by the real sorvane-server: captions, countdowns
// and credits follow the snapshot, and a screenshot shows each arc drawn where its share says.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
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

// Every orb shows 60 % on its outer arc and, where it has one, 50 % on its inner arc, so each
// arc covers 5 o'clock, and the outer arc leaves 8 o'clock, the inner 7 o'clock to its track
// alone: below the countdowns' plate, which lies across 3 and 9 o'clock, and the highlight above.
// Antigravity's fields are crossed: its outer arc is the Gemini quota (`_secondary`).
const SNAPSHOT = {
  claude: { rate_limit_pct: 40, rate_limit_pct_secondary: 50, resetsAt: new Date(Date.now() + 100 * 3600_000).toISOString(), resetsAt_secondary: '' },
  codex: { rate_limit_pct: 40, resetsAt: '', reset_credits: 3 },
  antigravity: { rate_limit_pct: 50, rate_limit_pct_secondary: 40, resetsAt: '', resetsAt_secondary: '' },
};
const ORBS = [
  { label: 'CLAUDE', color: [0xff, 0x8c, 0x00], inner: [0xfa, 0xcc, 0x15] },
  { label: 'CODEX', color: [0xef, 0x44, 0x44] },
  { label: 'ANTIGRAVITY', color: [0x06, 0xb6, 0xd4], inner: [0xfb, 0x92, 0x3c] },
];
const OUTER_RADIUS = 65 / 200;
const INNER_RADIUS = 47 / 200;

const work = tempDir('quenbry-orbs-');
const artifacts = process.env.QUENBRY_TEST_ARTIFACTS ?? work;
let site;
let backend;
let browser;

before(async () => {
  const dist = join(work, 'dist');
  buildPages(dist);
  copyLiquidStills(dist);
  site = await serveStatic(dist);
  backend = await startBackend({ dir: work, snapshot: SNAPSHOT, allowedOrigin: site.origin });
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await backend?.stop();
  await site?.close();
  if (artifacts !== work) removeDir(work);
});

/** RGBA pixels of a PNG at the given points. */
async function pixelsAt(png, points) {
  const rects = points.map(([x, y]) => ({ x: Math.round(x), y: Math.round(y), width: 1, height: 1 }));
  return pixelsIn(browser, png, rects);
}

/** Closeness of a pixel to a ring colour: how strongly it carries that colour's hue. */
function strength(pixel, color) {
  const length = Math.hypot(...color);
  return color.reduce((sum, channel, i) => sum + pixel[i] * (channel / length), 0);
}

test('dashboard orbs follow the stream and draw their arcs', { timeout: 90_000 }, async () => {
  const page = await browser.newPage({ viewport: { width: 860, height: 470 } });
  await loopbackOnly(page);
  await page.goto(`${site.origin}/index.html`, { waitUntil: 'domcontentloaded' });

  const captions = ['CLAUDE REMAINING 60%', 'WEEKLY REMAINING 50%', 'CODEX REMAINING 60%', 'GEMINI REMAINING 60%', 'CLAUDE REMAINING 50%'];
  await page.waitForFunction(
    (expected) => JSON.stringify([...document.querySelectorAll('.orb-subtitle')].map((e) => e.textContent)) === JSON.stringify(expected),
    captions,
    { timeout: 15_000 },
  );
  // After the first tick: a reset 100 h away in the days form, nothing pending reads READY.
  await page.waitForFunction(() => document.querySelector('.orb-timer')?.textContent !== '00:00:00', null, { timeout: 5_000 });
  const texts = await page.$$eval('.orb-timer, .orb-timer-secondary', (els) => els.map((e) => e.textContent));
  assert.match(texts[0], /^4d:0[34]:[0-5]\d$/);
  assert.deepEqual(texts.slice(1), ['READY', 'READY', '↺ 3 LEFT', 'READY', 'READY']);

  // Let the arcs finish easing from full to their share, then hold every animation still.
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll('.orb-rings-svg circle[stroke-dasharray]')].every((arc) => {
        const length = Number(arc.getAttribute('stroke-dasharray'));
        const target = Number.parseFloat(arc.style.strokeDashoffset);
        return Math.abs(Number.parseFloat(getComputedStyle(arc).strokeDashoffset) - target) < 0.5 && target < length * 0.6;
      }),
    null,
    { timeout: 10_000 },
  );
  await page.evaluate(() => document.getAnimations().forEach((animation) => animation.pause()));
  // The arcs are read against an empty sphere: this backend serves no video, but a resting orb
  // shows its still frame all the same, and a bright one shows through the tracks.
  await page.addStyleTag({ content: '.video-liquid-container{display:none!important}' });
  const boxes = await page.$$eval('.orb-rings-svg', (svgs) =>
    svgs.map((svg) => {
      const { x, y, width, height } = svg.getBoundingClientRect();
      return { x, y, width, height };
    }),
  );
  assert.equal(boxes.length, 3);

  const png = await page.screenshot({ omitBackground: true });
  mkdirSync(artifacts, { recursive: true });
  const shot = join(artifacts, 'dashboard-orbs.png');
  writeFileSync(shot, png);

  const at = (box, radius, clock) => {
    const angle = (clock / 12) * 2 * Math.PI;
    const r = radius * box.width;
    return [box.x + box.width / 2 + r * Math.sin(angle), box.y + box.height / 2 - r * Math.cos(angle)];
  };
  const points = boxes.flatMap((box) => [at(box, OUTER_RADIUS, 5), at(box, OUTER_RADIUS, 8), at(box, INNER_RADIUS, 5), at(box, INNER_RADIUS, 7)]);
  const pixels = await pixelsAt(png, points);

  ORBS.forEach((orb, index) => {
    const [outerArc, outerTrack, innerArc, innerTrack] = pixels.slice(index * 4, index * 4 + 4);
    const why = `${orb.label} in ${shot}: ${JSON.stringify({ outerArc, outerTrack, innerArc, innerTrack })}`;
    assert.ok(strength(outerArc, orb.color) > 180, `outer arc not drawn at 5 o'clock, ${why}`);
    assert.ok(strength(outerArc, orb.color) > strength(outerTrack, orb.color) + 40, `outer arc also at 8 o'clock, ${why}`);
    if (orb.inner) {
      assert.ok(strength(innerArc, orb.inner) > strength(innerTrack, orb.inner) + 25, `inner arc not drawn, ${why}`);
    }
  });

  // The frame's rounded corners leave the transparent page showing; its edges do not.
  const corners = [[1, 1], [858, 1], [1, 468], [858, 468]];
  const edges = [[430, 1], [1, 235], [858, 235], [430, 468]];
  const alpha = (await pixelsAt(png, [...corners, ...edges])).map((pixel) => pixel[3]);
  assert.deepEqual(alpha, [0, 0, 0, 0, 255, 255, 255, 255], `frame corners or edges wrong in ${shot}`);
  await page.close();
});

/**
 * Pixels of the widget's sphere across the sides of the liquid's square box, with the liquid and
 * without it (same page, the liquid hidden), and a few well inside the liquid's circle.
 */
async function liquidEdgePixels(page) {
  // A moving liquid's video has loaded; a resting one shows its still and loads none.
  await page.waitForFunction(
    () => {
      const video = document.querySelector('video.video-blob');
      return video && (video.videoWidth > 0 || video.closest('.liquid-held'));
    },
    null,
    { timeout: 15_000 },
  );
  // A moving video is always seeking: wait until it has drawn a frame.
  await page.evaluate(async () => {
    const video = document.querySelector('video.video-blob');
    if (getComputedStyle(video).display !== 'none') await new Promise((drawn) => video.requestVideoFrameCallback(() => drawn()));
  });
  // The opening scale transition done and the breathing paused where it is.
  await page.evaluate(() =>
    document.getAnimations().forEach((animation) => (animation instanceof CSSTransition ? animation.finish() : animation.pause())),
  );
  const { x, y, width } = await page.$eval('.orb-glass', (sphere) => {
    const { x, y, width } = sphere.getBoundingClientRect();
    return { x, y, width };
  });
  const centre = [x + width / 2, y + width / 2];
  // The video's box: 140 % of the sphere, scaled with the share (60 %).
  const half = (1.4 * width * 0.6) / 2;
  const around = (radius, count) =>
    Array.from({ length: count }, (_, i) => {
      const angle = (i / count) * 2 * Math.PI;
      return [centre[0] + radius * Math.cos(angle), centre[1] + radius * Math.sin(angle)];
    });
  // On the box's four sides, and just outside its inscribed circle towards its corners.
  const outside = [...around(half - 1, 4), ...around(half + 2, 8).filter(([px, py]) => Math.abs(px - centre[0]) < half && Math.abs(py - centre[1]) < half)];
  const inside = around(half * 0.3, 8);
  const withLiquid = await page.screenshot({ omitBackground: true });
  await page.addStyleTag({ content: '.video-liquid-container{display:none!important}' });
  const withoutLiquid = await page.screenshot({ omitBackground: true });
  const points = [...outside, ...inside];
  const [a, b] = [await pixelsAt(withLiquid, points), await pixelsAt(withoutLiquid, points)];
  const difference = a.map((pixel, i) => Math.max(...pixel.map((channel, c) => Math.abs(channel - b[i][c]))));
  return { outside: difference.slice(0, outside.length), inside: difference.slice(outside.length), shot: withLiquid };
}

test('only round liquid shows in the glass, moving or held still', { timeout: 90_000 }, async (t) => {
  // The same snapshot, now with the orbs' video served.
  await backend.stop();
  backend = await startBackend({ dir: work, snapshot: SNAPSHOT, allowedOrigin: site.origin, video: SERVED_VIDEO });
  // Speed 0 holds the liquid still from the start: its resting copy is what shows.
  for (const [name, speed] of [['moving', undefined], ['held', 0]]) {
    await t.test(name, async () => {
      const page = await browser.newPage({ viewport: { width: 240, height: 300 } });
      try {
        await loopbackOnly(page);
        if (speed !== undefined) await page.addInitScript((value) => localStorage.setItem('sorvane_animationSpeed', JSON.stringify(value)), speed);
        await page.goto(`${site.origin}/widget.html?orb=codex`, { waitUntil: 'domcontentloaded' });
        await page.waitForFunction(() => document.querySelector('.orb-subtitle')?.textContent === 'CODEX REMAINING 60%', null, { timeout: 15_000 });
        if (speed === 0) {
          await page.waitForSelector('.video-liquid-container.liquid-held', { timeout: 15_000 });
        }
        const { outside, inside, shot } = await liquidEdgePixels(page);
        mkdirSync(artifacts, { recursive: true });
        const file = join(artifacts, `widget-liquid-${name}.png`);
        writeFileSync(file, shot);
        assert.ok(Math.max(...inside) > 30, `no liquid drawn at all in ${file}: ${inside}`);
        assert.ok(Math.max(...outside) <= 12, `liquid outside its circle (the box shows) in ${file}: ${outside}`);
      } finally {
        await page.close();
      }
    });
  }
});
