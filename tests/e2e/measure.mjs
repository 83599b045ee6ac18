#!/usr/bin/env node
// Start-up, memory and window-creation figures of the real app on a private desktop.
//   node tests/e2e/measure.mjs [--runs N] [--backend none|demo]
// With `demo` the real sorvane-server runs on 127.0.0.1:8000 and the orbs stream and animate;
// with `none` (the default) nothing listens there and the pages stay offline.
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { openApp, openDesktop } from './lib/harness.mjs';
import { descendantsOf, readStat, waitFor } from './lib/processes.mjs';

const { values: options } = parseArgs({
  options: { runs: { type: 'string', default: '5' }, backend: { type: 'string', default: 'none' } },
});
const runs = Number(options.runs);
const IDLE_SETTLE_MS = 5_000;
const TICKS_PER_SECOND = 100; // USER_HZ on Linux

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A process's exec moment in wall-clock milliseconds (10 ms resolution).
function execTimeMs(pid) {
  const uptimeMs = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  const bootMs = Date.now() - uptimeMs;
  return bootMs + (readStat(pid).startTicks * 1000) / TICKS_PER_SECOND;
}

function memoryKb(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
  return { rss: field('Rss'), pss: field('Pss') };
}

// The app and its web and network processes, not the backend (the stand-in is a `sleep`).
function appMemory(pid) {
  const processes = [readStat(pid), ...descendantsOf(pid)].filter((stat) => stat && stat.comm !== 'sleep');
  const each = processes.map((stat) => ({ name: stat.comm, ...memoryKb(stat.pid) }));
  const total = each.reduce((sum, p) => ({ rss: sum.rss + p.rss, pss: sum.pss + p.pss }), { rss: 0, pss: 0 });
  return { total, each };
}

async function pageTiming(session) {
  await waitFor('the load event', () => session.execute('return performance.timing.loadEventEnd > 0;'), { timeoutMs: 60_000 });
  return session.execute(`const t = performance.timing;
    return { navigationStart: t.navigationStart, domContentLoaded: t.domContentLoadedEventStart, load: t.loadEventStart };`);
}

async function startSample(desktop, { measureCreation }) {
  const app = await openApp({ backend: options.backend === 'demo' ? 'demo' : 'none', desktop });
  try {
    const exec = execTimeMs(app.pid);
    const timing = await pageTiming(app.session);
    await new Promise((resolve) => setTimeout(resolve, IDLE_SETTLE_MS));
    const memory = appMemory(app.pid);

    const creations = [];
    for (let run = 0; measureCreation && run < runs; run += 1) {
      await app.switchTo('main');
      const requested = await app.session.execute('return Date.now();');
      const answer = await app.session.invoke('window:create', {
        label: 'widget-codex', url: 'widget.html?orb=codex', width: 240, height: 300, decorations: false,
        transparent: true, shadow: false, alwaysOnTop: true, skipTaskbar: true, focus: false, x: 1514, y: 262,
      });
      if (!answer.ok) throw new Error(`window:create: ${answer.error}`);
      await app.switchTo('widget-codex', { timeoutMs: 30_000 });
      creations.push((await pageTiming(app.session)).load - requested);
      await app.switchTo('main');
      await app.session.invoke('window:close', { label: 'widget-codex' });
      await waitFor('the widget to close', async () => !(await app.session.invoke('window:list')).value.includes('widget-codex'));
    }
    return {
      execToNavigation: timing.navigationStart - exec,
      execToDomContentLoaded: timing.domContentLoaded - exec,
      execToLoad: timing.load - exec,
      memory,
      creations,
    };
  } finally {
    await app.close();
  }
}

const desktop = await openDesktop();
const samples = [];
try {
  for (let run = 0; run < runs; run += 1) {
    // Window creation is measured `runs` times within the first start.
    samples.push(await startSample(desktop, { measureCreation: run === 0 }));
    process.stderr.write(`start ${run + 1}/${runs}: exec→load ${samples.at(-1).execToLoad} ms\n`);
  }
} finally {
  await desktop.close();
}

const first = samples[0];
const mb = (kb) => Math.round(kb / 102.4) / 10;
const summary = {
  backend: options.backend,
  runs,
  execToNavigationMs: median(samples.map((s) => s.execToNavigation)),
  execToDomContentLoadedMs: median(samples.map((s) => s.execToDomContentLoaded)),
  execToLoadMs: median(samples.map((s) => s.execToLoad)),
  execToLoadSamplesMs: samples.map((s) => s.execToLoad),
  idleMemoryMb: {
    rss: median(samples.map((s) => mb(s.memory.total.rss))),
    pss: median(samples.map((s) => mb(s.memory.total.pss))),
    processes: first.memory.each.map((p) => ({ name: p.name, rssMb: mb(p.rss), pssMb: mb(p.pss) })),
  },
  createToLoadMs: median(samples.flatMap((s) => s.creations)),
  createToLoadSamplesMs: samples.flatMap((s) => s.creations),
};
console.log(JSON.stringify(summary, null, 2));
