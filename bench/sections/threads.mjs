// Threads: where our app's CPU goes in the CPU section's scenarios, per process and per thread
// (`/proc/PID/task/*/stat`) over the same window, each scenario set up as the CPU section does.
// `--perf FILE` records the web process (`--perf-all`: every process of the app) meanwhile.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

import { readStat } from '../../tests/e2e/lib/processes.mjs';
import { log, measureOurs, sleep } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';
import { chosenScenarios, setUpScenario } from './cpu.mjs';

const TICKS_PER_SECOND = 100; // USER_HZ on Linux
const THREADS_SHOWN = 12;

function threadsOf(pid) {
  let tids = [];
  try {
    tids = readdirSync(`/proc/${pid}/task`);
  } catch {
    return [];
  }
  return tids.flatMap((tid) => {
    try {
      const text = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const close = text.lastIndexOf(')');
      const fields = text.slice(close + 2).split(' ');
      return [{ key: `${pid}/${tid}`, pid, thread: text.slice(text.indexOf('(') + 1, close), ticks: Number(fields[11]) + Number(fields[12]) }];
    } catch {
      return []; // threads come and go
    }
  });
}

const sample = (pids) => new Map(pids.flatMap(threadsOf).map((t) => [t.key, t]));

// % of one core per process and per thread between two samples.
function shares(before, after, seconds) {
  const processes = new Map();
  const threads = [];
  for (const [key, t] of after) {
    const percent = (100 * (t.ticks - (before.get(key)?.ticks ?? 0))) / TICKS_PER_SECOND / seconds;
    const process = readStat(t.pid)?.comm ?? '?';
    processes.set(process, (processes.get(process) ?? 0) + percent);
    if (percent > 0) threads.push({ process, thread: t.thread, percent });
  }
  threads.sort((a, b) => b.percent - a.percent);
  return { processes: Object.fromEntries(processes), threads };
}

async function recordPerf(pids, file) {
  const recorder = spawn('perf', ['record', '-q', '-g', '-p', pids.join(','), '-o', file], { stdio: 'inherit' });
  return async () => {
    recorder.kill('SIGINT');
    await new Promise((resolve) => recorder.once('exit', resolve));
  };
}

export async function threads({ options }) {
  const figures = [];
  const details = {};
  for (const scenario of chosenScenarios(options)) {
    const runs = [];
    for (let index = 0; index < options.runs; index += 1) {
      const sideOptions = { reducedMotion: !!scenario.reducedMotion };
      const run = await measureOurs({ snapshot: scenario.snapshot(), sideOptions }, async (side) => {
        await setUpScenario(side, scenario);
        const pids = side.processes();
        const web = pids.find((pid) => readStat(pid)?.comm.startsWith('WebKitWebProces'));
        const recorded = options.perfAll ? pids : [web].filter(Boolean);
        const perfFile = options.perf && `${options.perf}-${scenario.key}-${index + 1}.data`;
        const stopPerf = perfFile && recorded.length ? await recordPerf(recorded, perfFile) : null;
        const before = sample(pids);
        const started = Date.now();
        await sleep(options.cpuSeconds * 1000);
        const after = sample(pids);
        const seconds = (Date.now() - started) / 1000;
        await stopPerf?.();
        return { ...shares(before, after, seconds), perfFile };
      });
      runs.push(run);
      const total = Object.values(run.processes).reduce((a, b) => a + b, 0);
      log(`threads ${scenario.label} ${index + 1}/${options.runs}: ${total.toFixed(2)} % of a core; ` +
        Object.entries(run.processes).map(([name, percent]) => `${name} ${percent.toFixed(2)} %`).join(', '));
      for (const t of run.threads.slice(0, THREADS_SHOWN)) log(`  ${t.process} / ${t.thread}: ${t.percent.toFixed(2)} %`);
      if (run.perfFile) log(`  perf record: ${run.perfFile}`);
    }
    const names = [...new Set(runs.flatMap((r) => Object.keys(r.processes)))];
    figures.push(
      figure({ key: `threads.${scenario.key}.total`, label: `CPU ${scenario.label}, every process`, unit: '% core',
        ours: runs.map((r) => Object.values(r.processes).reduce((a, b) => a + b, 0)) }),
      ...names.map((name) => figure({ key: `threads.${scenario.key}.${name}`, label: `  of it ${name}`, unit: '% core',
        ours: runs.map((r) => r.processes[name] ?? 0) })),
    );
    details[scenario.key] = runs;
  }
  return { figures, details };
}
