// Where our app's CPU goes, per process and per thread, in one of the quiet scenarios:
//   node bench/shell/threads.mjs [--scenario NAME] [--seconds S] [--settle S] [--rounds N] [--perf FILE [--perf-all]]
// NAME: hidden, reduced, widget, rest, moving, movingDashboard, movingWidget (SCENARIOS below).
// Run it inside a private network namespace (it starts sorvane-server on port 8000).
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { readStat } from '../../tests/e2e/lib/processes.mjs';
import { openSide, sleep } from '../lib/sides.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';

const TICKS_PER_SECOND = 100;
const WIDGET_SETTLE_MS = 35_000;

const SCENARIOS = {
  hidden: { widgets: [], hideDashboard: true },
  widget: { widgets: ['claude'], hideDashboard: true },
  reduced: { widgets: ['claude', 'codex', 'antigravity'], reducedMotion: true },
  rest: { widgets: [] },
  // Every orb critical: the dashboard's three liquids and the widget's move without end.
  moving: { widgets: ['claude'], snapshot: criticalSnapshot },
  movingDashboard: { widgets: [], snapshot: criticalSnapshot },
  movingWidget: { widgets: ['claude'], snapshot: criticalSnapshot, hideDashboard: true },
};

const { values: flags } = parseArgs({
  options: {
    scenario: { type: 'string', default: 'hidden' },
    seconds: { type: 'string', default: '30' },
    rounds: { type: 'string', default: '1' },
    // seconds between hiding (or opening the widgets) and the window
    settle: { type: 'string', default: '3' },
    // perf record -g of the web process over the window, into this file
    perf: { type: 'string' },
    // with --perf: record every process of the app (UI, web, network), not only the web process
    'perf-all': { type: 'boolean', default: false },
  },
});
const scenario = SCENARIOS[flags.scenario];
if (!scenario) throw new Error(`unknown scenario ${flags.scenario}; known: ${Object.keys(SCENARIOS).join(', ')}`);

function threadsOf(pid) {
  let tids = [];
  try {
    tids = readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
  return tids.map((tid) => {
    try {
      const text = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const close = text.lastIndexOf(')');
      const fields = text.slice(close + 2).split(' ');
      return { key: `${pid}/${tid}`, comm: text.slice(text.indexOf('(') + 1, close), ticks: Number(fields[11]) + Number(fields[12]) };
    } catch {
      return null;
    }
  }).filter(Boolean);
}

function sample(pids) {
  const threads = new Map();
  for (const pid of pids) for (const t of threadsOf(pid)) threads.set(t.key, { ...t, pid });
  return threads;
}

function report(before, after, seconds) {
  const perProcess = new Map();
  const perThread = [];
  for (const [key, t] of after) {
    const ticks = t.ticks - (before.get(key)?.ticks ?? 0);
    const percent = (100 * ticks) / TICKS_PER_SECOND / seconds;
    const name = readStat(t.pid)?.comm ?? '?';
    perProcess.set(`${t.pid} ${name}`, (perProcess.get(`${t.pid} ${name}`) ?? 0) + percent);
    if (percent > 0) perThread.push({ process: name, thread: t.comm, percent });
  }
  const total = [...perProcess.values()].reduce((a, b) => a + b, 0);
  console.log(`total ${total.toFixed(2)} % of a core over ${seconds.toFixed(1)} s`);
  for (const [name, percent] of perProcess) console.log(`  process ${name}: ${percent.toFixed(2)} %`);
  perThread.sort((a, b) => b.percent - a.percent);
  for (const t of perThread.slice(0, 25)) console.log(`    ${t.process} / ${t.thread}: ${t.percent.toFixed(2)} %`);
}

for (let round = 0; round < Number(flags.rounds); round += 1) {
  await withMeasureLock(async () => {
    const backend = await openSnapshotBackend({ snapshot: (scenario.snapshot ?? restingSnapshot)() });
    try {
      const side = await openSide('ours', null, { reducedMotion: !!scenario.reducedMotion });
      try {
        for (const widget of scenario.widgets) await side.openWidget(widget);
        if (scenario.widgets.length) await sleep(WIDGET_SETTLE_MS);
        if (scenario.hideDashboard) await side.hideDashboard();
        await sleep(Number(flags.settle) * 1000);
        const pids = side.processes();
        const before = sample(pids);
        const started = Date.now();
        const web = pids.find((pid) => readStat(pid)?.comm.startsWith('WebKitWebProces'));
        const recorded = flags['perf-all'] ? pids : [web].filter(Boolean);
        const recorder = flags.perf && recorded.length
          ? spawn('perf', ['record', '-q', '-g', '-p', recorded.join(','), '-o', flags.perf], { stdio: 'inherit' })
          : null;
        await sleep(Number(flags.seconds) * 1000);
        if (recorder) {
          recorder.kill('SIGINT');
          await new Promise((resolve) => recorder.once('exit', resolve));
        }
        report(before, sample(pids), (Date.now() - started) / 1000);
        const state = await side.inDashboard(
          'return [document.visibilityState, document.documentElement.className].join(" ");');
        console.log(`dashboard page: ${state}`);
      } finally {
        await side.close();
      }
    } finally {
      await backend.stop();
    }
  });
}
