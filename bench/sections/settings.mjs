// Click on the gear → settings panel drawn: what the screen shows from the click on, grabbed
// from the X screen, for the first opening after start and for a second one.
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';

import { boxDifference, boxStats, grabFrame, recordScreen } from '../lib/screenRecorder.mjs';
import { restingSnapshot } from '../lib/snapshots.mjs';
import { log, measureRound, sleep } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';

const GEAR = '.settings-icon-btn';
const CLOSE = '.close-btn';
// Both dashboards sit in the middle of the 1920×1080 screen (ours 860×470 of page; the peer's
// window is that size with its title bar): a rectangle that holds either page.
const GRAB = { x: 460, y: 230, width: 1000, height: 620 };
// Inside GRAB: the middle of the panel (480 px wide, centred), and two strips of the dashboard
// that the panel never covers, over the outer orbs.
const PANEL_BOX = { x: 320, y: 210, width: 360, height: 200 };
const SIDE_BOXES = [
  { x: 120, y: 210, width: 120, height: 200 },
  { x: 760, y: 210, width: 120, height: 200 },
];
// Grey levels of standard deviation: the empty desktop has none, the orbs plenty.
const DRAWN_CONTRAST = 8;
const WATCH_MS = 8_000;
const BEFORE_MS = 600;
// Half-way from the picture before the click to the settled panel: the panel is there to see.
const SHOWN_FRACTION = 0.5;
// The strips beside the panel hold the orbs (dimmed by the panel's veil): far less contrast than
// both the picture before and the settled one means the dashboard was drawn empty.
const BLANK_CONTRAST = 0.25;

const sideContrast = (pixels) =>
  SIDE_BOXES.reduce((sum, box) => sum + boxStats(pixels, GRAB.width, box).sd, 0) / SIDE_BOXES.length;

// What was grabbed, to look at (PGM): for each opening, the picture before the click, the last
// one and the first blank one, when BENCH_DUMP_FRAMES names a file prefix.
function dump(name, frame) {
  if (!process.env.BENCH_DUMP_FRAMES) return;
  const header = Buffer.from(`P5 ${GRAB.width} ${GRAB.height} 255\n`);
  writeFileSync(`${process.env.BENCH_DUMP_FRAMES}-${name}.pgm`, Buffer.concat([header, frame.pixels]));
}

// From the frames grabbed around a click: when the panel was first shown, and how many frames
// after the click showed an empty dashboard or lost the panel again.
export function analyseOpening(frames, clickedAt, label = 'opening') {
  const before = frames.filter((f) => f.atMs < clickedAt).at(-1);
  const after = frames.filter((f) => f.atMs >= clickedAt);
  const final = after.at(-1);
  if (!before || !final) throw new Error(`too few frames around the click (${frames.length})`);
  dump(`${label}-before`, before);
  dump(`${label}-final`, final);
  const span = boxDifference(before.pixels, final.pixels, GRAB.width, PANEL_BOX);
  const grabbedFps = after.length / ((final.atMs - after[0].atMs) / 1000 || 1);
  // Open in the page (checked by the caller) but not on the screen for the whole watch.
  if (span < 5) return { shownMs: null, blankFrames: 0, lostFrames: 0, grabbedFps };
  const progress = (f) => 1 - boxDifference(f.pixels, final.pixels, GRAB.width, PANEL_BOX) / span;
  const floor = BLANK_CONTRAST * Math.min(sideContrast(before.pixels), sideContrast(final.pixels));
  // BENCH_SETTINGS_TRACE: each grabbed frame's time after the click and how far it had got.
  if (process.env.BENCH_SETTINGS_TRACE) {
    after.slice(0, 10).forEach((f) => dump(`${label}-${Math.round(f.atMs - clickedAt)}ms`, f));
    log(`${label}: ${after.slice(0, 12).map((f) => `${Math.round(f.atMs - clickedAt)}:${progress(f).toFixed(2)}`).join(' ')}`);
  }
  let shownAt = null;
  let blankFrames = 0;
  let lostFrames = 0;
  for (const f of after) {
    if (sideContrast(f.pixels) < floor) {
      if (blankFrames === 0) dump(`${label}-blank-${Math.round(f.atMs - clickedAt)}ms`, f);
      blankFrames += 1;
    }
    const shown = progress(f) >= SHOWN_FRACTION;
    if (shown && shownAt === null) shownAt = f.atMs;
    else if (!shown && shownAt !== null) lostFrames += 1;
  }
  return { shownMs: shownAt === null ? null : shownAt - clickedAt, blankFrames, lostFrames, grabbedFps };
}

// A loaded machine may take many seconds to put the dashboard on the screen after its load event.
async function waitUntilDrawn(side) {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    const frame = await grabFrame(side.display, GRAB);
    if (frame && sideContrast(frame.pixels) > DRAWN_CONTRAST) return;
    await sleep(500);
  }
  throw new Error(`${side.name}: the dashboard was not drawn within 60 s`);
}

// In the page: the wall-clock time at which the click reached the gear, and of each animation
// frame for a second after it, to tell the driver's and the screen's share from the page's.
const PAGE_PROBE = `
  window.__settingsProbe = { clickAt: null, panelAt: null, frames: [] };
  const panelSeen = new MutationObserver(() => {
    if (!document.querySelector('.settings-modal-overlay')) return;
    window.__settingsProbe.panelAt = Date.now();
    panelSeen.disconnect();
  });
  panelSeen.observe(document.body, { childList: true, subtree: true });
  document.querySelector('${GEAR}').addEventListener('click', () => {
    const probe = window.__settingsProbe;
    probe.clickAt = Date.now();
    const step = () => {
      probe.frames.push(Date.now());
      if (Date.now() - probe.clickAt < 1000) requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }, { capture: true, once: true });
  return true;`;

const INJECT_CSS = (css) => `
  const style = document.createElement('style');
  style.textContent = ${JSON.stringify(css)};
  document.head.appendChild(style);
  return true;`;

async function pageTimes(side, clickedAt) {
  const probe = await side.inDashboard('return window.__settingsProbe;');
  if (!probe?.clickAt) return { clickReachedMs: null, panelMs: null, longestFrameMs: null, firstFramesMs: [] };
  const frames = probe.frames.map((at) => at - clickedAt);
  const gaps = frames.slice(1).map((at, i) => at - frames[i]);
  const panelMs = probe.panelAt === null ? null : probe.panelAt - clickedAt;
  return { clickReachedMs: probe.clickAt - clickedAt, panelMs, longestFrameMs: Math.max(0, ...gaps), firstFramesMs: frames.slice(0, 4) };
}

async function openPanel(side, label, { hoverMs, pressMs }) {
  await side.inDashboard(PAGE_PROBE);
  const recorder = recordScreen(side.display, GRAB, { maxFrames: 400 });
  await recorder.started;
  await sleep(BEFORE_MS);
  if (hoverMs > 0) {
    await side.pointerOverInDashboard(GEAR);
    await sleep(hoverMs);
  }
  // BENCH_SETTINGS_PERF=PREFIX: the whole machine's samples for 2 s around our click (perf).
  let perf = null;
  if (process.env.BENCH_SETTINGS_PERF && side.name === 'ours') {
    perf = spawn('perf', ['record', '-a', '-o', `${process.env.BENCH_SETTINGS_PERF}-${label}.data`, '--', 'sleep', '2'], { stdio: 'ignore' });
    await sleep(300);
  }
  // `--settings-press MS`: a click as a hand makes it, the button held down MS, timed from the
  // release; otherwise the driver's click, down and up at once.
  const clickedAt = pressMs > 0 ? await side.pressInDashboard(GEAR, pressMs) : await side.clickInDashboard(GEAR);
  if (perf) await new Promise((resolve) => perf.once('exit', resolve));
  await sleep(WATCH_MS);
  const frames = await recorder.stop();
  if (!(await side.inDashboard('return !!document.querySelector(".settings-modal-overlay");'))) {
    throw new Error(`${side.name}: the click on the gear did not open the panel`);
  }
  return { ...analyseOpening(frames, clickedAt, `${side.name}-${label}`), ...(await pageTimes(side, clickedAt)) };
}

export async function settings({ site, options }) {
  const gesture = { hoverMs: options.settingsHoverMs, pressMs: options.settingsPressMs };
  const runs = [];
  for (let index = 0; index < options.runs; index += 1) {
    const round = await measureRound({ site, index, snapshot: restingSnapshot() }, async (side) => {
      await waitUntilDrawn(side);
      // `--css`: rules of one's own added to the dashboard, to take the opening's cost apart.
      if (options.css) await side.inDashboard(INJECT_CSS(options.css.join('\n')));
      await sleep(options.settleMs);
      const first = await openPanel(side, `${index + 1}-first`, gesture);
      await side.clickInDashboard(CLOSE);
      await sleep(2_000);
      const again = await openPanel(side, `${index + 1}-again`, gesture);
      return { first, again };
    });
    runs.push(round);
    const line = (r) => `${r.shownMs === null ? `not drawn in ${WATCH_MS}` : Math.round(r.shownMs)} ms, ${r.blankFrames} blank, ${r.lostFrames} lost (${r.grabbedFps.toFixed(0)} grabs/s; ` +
      `in the page: click at ${r.clickReachedMs} ms, panel in at ${r.panelMs} ms, frames at ${r.firstFramesMs.join(', ')} ms, longest ${r.longestFrameMs} ms)`;
    log(`settings ${index + 1}/${options.runs}: first: ours ${line(round.ours.first)}, peer ${line(round.peer.first)}; ` +
      `again: ours ${line(round.ours.again)}, peer ${line(round.peer.again)}`);
  }
  const each = (pick) => ({ ours: runs.map((r) => pick(r.ours)).filter((v) => v !== null), peer: runs.map((r) => pick(r.peer)).filter((v) => v !== null) });
  const figures = [];
  for (const [which, label] of [['first', 'first opening'], ['again', 'second opening']]) {
    figures.push(
      figure({ key: `settings.${which}.shown`, label: `click on the gear → panel drawn, ${label}`, unit: 'ms', ...each((r) => r[which].shownMs) }),
      figure({ key: `settings.${which}.notShown`, label: `openings not drawn within ${WATCH_MS / 1000} s, ${label}`, unit: 'count', ...each((r) => (r[which].shownMs === null ? 1 : 0)) }),
      figure({ key: `settings.${which}.blank`, label: `frames with the dashboard blank, ${label}`, unit: 'frames', ...each((r) => r[which].blankFrames + r[which].lostFrames) }),
    );
  }
  return { figures, details: { grab: GRAB, watchMs: WATCH_MS } };
}
