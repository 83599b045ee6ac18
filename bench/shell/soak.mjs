// Does the dashboard keep answering while everything that makes it paint happens at once? The
// real shell with every orb critical (all liquids moving without end) and a widget popped out;
// then, in cycles, the pointer over each orb, the settings panel opened and closed, the page asked
// for the time every 250 ms. Prints each cycle's slowest answer and, at the end, the slowest of all.
//   node bench/shell/soak.mjs [--minutes M] [--reduced-motion]
// Run it inside a private network namespace (it starts sorvane-server on port 8000). Extra
// environment for the shell passes through (e.g. the engine's painting switches).
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { criticalSnapshot } from '../lib/snapshots.mjs';
import { openSide, sleep } from '../lib/sides.mjs';

const { values: flags } = parseArgs({
  options: {
    minutes: { type: 'string', default: '10' },
    'reduced-motion': { type: 'boolean', default: false },
  },
});

const PROBE_EVERY_MS = 250;

// Asks the page for the time until `ms` have passed; answers the slowest answer's milliseconds.
async function probeFor(ours, ms) {
  let slowest = 0;
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const asked = Date.now();
    await ours.inDashboard('return Date.now();');
    slowest = Math.max(slowest, Date.now() - asked);
    await sleep(PROBE_EVERY_MS);
  }
  return slowest;
}

async function soak(ours) {
  await ours.openWidget('codex');
  const stopAt = Date.now() + Number(flags.minutes) * 60_000;
  let cycle = 0;
  let slowestOfAll = 0;
  while (Date.now() < stopAt) {
    cycle += 1;
    const slowest = [];
    for (let orb = 0; orb < 3; orb++) {
      await ours.pointerOverInDashboard('.orb-glass', orb);
      slowest.push(await probeFor(ours, 1_000));
    }
    const opened = await ours.clickInDashboard('.settings-icon-btn');
    slowest.push(Date.now() - opened, await probeFor(ours, 3_000));
    const closed = await ours.clickInDashboard('.close-btn');
    slowest.push(Date.now() - closed, await probeFor(ours, 2_000));
    const worst = Math.max(...slowest);
    slowestOfAll = Math.max(slowestOfAll, worst);
    console.log(`cycle ${cycle}: slowest answer ${worst} ms (hovers, open, panel, close, after: ${slowest.join(' ')})`);
  }
  console.log(`${cycle} cycles; slowest answer of all: ${slowestOfAll} ms`);
}

await withMeasureLock(async () => {
  const backend = await openSnapshotBackend({ snapshot: criticalSnapshot() });
  try {
    const ours = await openSide('ours', null, { reducedMotion: flags['reduced-motion'] });
    try {
      await soak(ours);
    } finally {
      await ours.close();
    }
  } finally {
    await backend.stop();
  }
});
