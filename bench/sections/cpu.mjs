// CPU: every process of each side, and its X server and compositor apart, over a window of
// time: the dashboard alone at rest, the dashboard and one widget at rest and with all four
// liquids moving, the widget alone, nothing visible, and the dashboard with three widgets under
// reduced motion.
import { cpuPercent, cpuSample } from '../lib/usage.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';
import { log, measureRound, sleep } from '../lib/sides.mjs';
import { countScreenFrames } from '../lib/screenFrames.mjs';
import { figure } from '../lib/stats.mjs';

const WIDGET = 'claude';
const ALL_WIDGETS = ['claude', 'codex', 'antigravity'];
// The widget's liquid moves for its first 30 s whatever the snapshot says, then slows to a stop.
const WIDGET_OPENING_BOOST_MS = 30_000;
const DECELERATION_MS = 5_000;

// `widgets` opened, then the dashboard hidden when `hideDashboard`. `reducedMotion`: the desktop
// asks for less motion (GTK's animations off for ours, Chromium's --force-prefers-reduced-motion
// for the peer). `onRequest`: run only when named in --cpu-scenarios.
export const SCENARIOS = [
  { key: 'dashboard', label: 'dashboard alone at rest', snapshot: restingSnapshot, criticalOrbs: 0, widgets: [] },
  { key: 'rest', label: 'at rest', snapshot: restingSnapshot, criticalOrbs: 0, widgets: [WIDGET] },
  { key: 'moving', label: '4 liquids moving', snapshot: criticalSnapshot, criticalOrbs: 4, widgets: [WIDGET] },
  { key: 'widget', label: 'one widget alone at rest (dashboard hidden)', snapshot: restingSnapshot, criticalOrbs: 0, widgets: [WIDGET], hideDashboard: true },
  { key: 'hidden', label: 'nothing visible', snapshot: restingSnapshot, criticalOrbs: 0, widgets: [], hideDashboard: true },
  // The moving row without the composited widget: what the painted dashboard alone costs.
  { key: 'movingDashboard', label: '3 liquids moving, dashboard alone', snapshot: criticalSnapshot, criticalOrbs: 3, widgets: [], onRequest: true },
  // The widget's share of the moving row: its liquid moving, the dashboard hidden.
  { key: 'movingWidget', label: 'one widget moving alone (dashboard hidden)', snapshot: criticalSnapshot, criticalOrbs: 4, widgets: [WIDGET], hideDashboard: true, onRequest: true },
  { key: 'reduced', label: 'reduced motion, dashboard + 3 widgets at rest', snapshot: restingSnapshot, criticalOrbs: 0, widgets: ALL_WIDGETS, reducedMotion: true },
];

// Frames are those that reach the screen, every window's, counted from outside the engines. When
// both sides use every core they have, the frames they manage tell their costs apart.
async function measureWindow(side, seconds) {
  const before = { app: cpuSample(side.processes()), display: cpuSample(side.displayPids) };
  const started = Date.now();
  const [frames] = await Promise.all([countScreenFrames(side.display, seconds), sleep(seconds * 1000)]);
  const elapsed = (Date.now() - started) / 1000;
  const after = { app: cpuSample(side.processes()), display: cpuSample(side.displayPids) };
  const app = cpuPercent(before.app, after.app, elapsed);
  const fps = frames / seconds;
  return {
    app,
    display: cpuPercent(before.display, after.display, elapsed),
    fps,
    // % of one core is CPU ms per 10 ms; per frame, beside the CPU figure it explains.
    msPerFrame: fps > 0 ? (app * 10) / fps : null,
  };
}

/** The scenarios named by --cpu-scenarios, or every one that is not on request only. */
export function chosenScenarios(options) {
  const unknown = options.cpuScenarios?.filter((key) => !SCENARIOS.some((scenario) => scenario.key === key));
  if (unknown?.length) throw new Error(`unknown CPU scenario ${unknown}; known: ${SCENARIOS.map((s) => s.key)}`);
  return SCENARIOS.filter((scenario) =>
    options.cpuScenarios ? options.cpuScenarios.includes(scenario.key) : !scenario.onRequest,
  );
}

/** Brings a side into the scenario's state, ready to be measured. */
export async function setUpScenario(side, scenario) {
  for (const widget of scenario.widgets) await side.openWidget(widget);
  // Every scenario waits as long as a widget's opening boost lasts: the first frames' work
  // (software rasteriser shaders compiled, videos decoded) outlasts the load event by seconds.
  await sleep(WIDGET_OPENING_BOOST_MS + DECELERATION_MS);
  const critical = await side.criticalOrbs();
  if (critical !== scenario.criticalOrbs) {
    throw new Error(`${side.name}: ${critical} critical orbs ${scenario.label}, expected ${scenario.criticalOrbs}`);
  }
  if (scenario.hideDashboard) {
    await side.hideDashboard();
    await sleep(2_000);
  }
}

export async function cpu({ site, options }) {
  const figures = [];
  for (const scenario of chosenScenarios(options)) {
    const runs = [];
    for (let index = 0; index < options.runs; index += 1) {
      const sideOptions = { reducedMotion: !!scenario.reducedMotion };
      const round = await measureRound({ site, index, snapshot: scenario.snapshot(), sideOptions }, async (side) => {
        await setUpScenario(side, scenario);
        return measureWindow(side, options.cpuSeconds);
      });
      runs.push(round);
      const line = (r) => `${r.app.toFixed(1)} % (+ X ${r.display.toFixed(1)} %), ` +
        `${r.fps.toFixed(1)} frames/s, ${r.msPerFrame?.toFixed(1) ?? '-'} ms/frame`;
      log(`CPU ${scenario.label} ${index + 1}/${options.runs}: ours ${line(round.ours)}, peer ${line(round.peer)}`);
    }
    const known = (values) => values.filter((value) => value !== null);
    const each = (pick) => ({ ours: known(runs.map((r) => pick(r.ours))), peer: known(runs.map((r) => pick(r.peer))) });
    figures.push(
      figure({ key: `cpu.${scenario.key}.app`, label: `CPU ${scenario.label}, app`, unit: '% core', ...each((r) => r.app) }),
      figure({ key: `cpu.${scenario.key}.msPerFrame`, label: `CPU per screen frame ${scenario.label}`, unit: 'ms', ...each((r) => r.msPerFrame) }),
      figure({ key: `cpu.${scenario.key}.fps`, label: `screen frames ${scenario.label}`, unit: 'frames/s', ...each((r) => r.fps) }),
      figure({ key: `cpu.${scenario.key}.display`, label: `CPU ${scenario.label}, X server + wm + compositor`, unit: '% core', ...each((r) => r.display) }),
    );
  }
  return { figures, details: { cpuSeconds: options.cpuSeconds, widget: WIDGET } };
}
