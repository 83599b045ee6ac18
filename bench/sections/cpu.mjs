// CPU: every process of each side, and its X server and compositor apart, over a window of
// time with the dashboard and one widget open: once at rest, once with all four liquids moving.
import { cpuPercent, cpuSample } from '../lib/processes.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';
import { log, measureRound, sleep } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';

const WIDGET = 'claude';
// The widget's liquid moves for its first 30 s whatever the snapshot says, then slows to a stop.
const WIDGET_OPENING_BOOST_MS = 30_000;
const DECELERATION_MS = 5_000;

const SCENARIOS = [
  { key: 'rest', label: 'at rest', snapshot: restingSnapshot, criticalOrbs: 0 },
  { key: 'moving', label: '4 liquids moving', snapshot: criticalSnapshot, criticalOrbs: 4 },
];

// Counts the dashboard's animation frames: when both sides use every core they have, the
// frames they manage tell their costs apart.
const COUNT_FRAMES = `window.__benchFrames = 0;
  const tick = () => { window.__benchFrames += 1; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  return true;`;

async function measureWindow(side, seconds) {
  await side.inDashboard(COUNT_FRAMES);
  const before = { app: cpuSample(side.processes()), display: cpuSample(side.displayPids) };
  const started = Date.now();
  await sleep(seconds * 1000);
  const elapsed = (Date.now() - started) / 1000;
  const after = { app: cpuSample(side.processes()), display: cpuSample(side.displayPids) };
  const frames = await side.inDashboard('return window.__benchFrames;');
  return {
    app: cpuPercent(before.app, after.app, elapsed),
    display: cpuPercent(before.display, after.display, elapsed),
    fps: frames / ((Date.now() - started) / 1000),
  };
}

export async function cpu({ site, options }) {
  const figures = [];
  for (const scenario of SCENARIOS) {
    const runs = [];
    for (let index = 0; index < options.runs; index += 1) {
      const round = await measureRound({ site, index, snapshot: scenario.snapshot() }, async (side) => {
        await side.openWidget(WIDGET);
        await sleep(WIDGET_OPENING_BOOST_MS + DECELERATION_MS);
        const critical = await side.criticalOrbs();
        if (critical !== scenario.criticalOrbs) {
          throw new Error(`${side.name}: ${critical} critical orbs ${scenario.label}, expected ${scenario.criticalOrbs}`);
        }
        return measureWindow(side, options.cpuSeconds);
      });
      runs.push(round);
      const line = (r) => `${r.app.toFixed(1)} % (+ X ${r.display.toFixed(1)} %), ${r.fps.toFixed(1)} frames/s`;
      log(`CPU ${scenario.label} ${index + 1}/${options.runs}: ours ${line(round.ours)}, peer ${line(round.peer)}`);
    }
    const each = (pick) => ({ ours: runs.map((r) => pick(r.ours)), peer: runs.map((r) => pick(r.peer)) });
    figures.push(
      figure({ key: `cpu.${scenario.key}.app`, label: `CPU ${scenario.label}, app`, unit: '% core', ...each((r) => r.app) }),
      figure({ key: `cpu.${scenario.key}.display`, label: `CPU ${scenario.label}, X server + wm + compositor`, unit: '% core', ...each((r) => r.display) }),
      figure({ key: `cpu.${scenario.key}.fps`, label: `dashboard frames ${scenario.label}`, unit: 'frames/s', ...each((r) => r.fps) }),
    );
  }
  return { figures, details: { cpuSeconds: options.cpuSeconds, widget: WIDGET } };
}
