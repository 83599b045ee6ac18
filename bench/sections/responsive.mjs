// Responsive: does the dashboard keep answering while everything that makes it paint happens at
// once? Every orb critical (every liquid moving without end) and a widget popped out; then, in
// cycles of about 9 s, the pointer over each orb, the settings panel opened, left open and closed,
// and the page asked for the time every 250 ms. Each cycle's slowest answer is a sample.
import { criticalSnapshot } from '../lib/snapshots.mjs';
import { log, measureOurs, sleep } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';

const PROBE_EVERY_MS = 250;

// Asks the page for the time until `ms` have passed; answers the slowest answer's milliseconds.
async function probeFor(side, ms) {
  let slowest = 0;
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const asked = Date.now();
    await side.inDashboard('return Date.now();');
    slowest = Math.max(slowest, Date.now() - asked);
    await sleep(PROBE_EVERY_MS);
  }
  return slowest;
}

async function cycles(side, minutes) {
  await side.openWidget('codex');
  const stopAt = Date.now() + minutes * 60_000;
  const slowest = [];
  while (Date.now() < stopAt) {
    const answers = [];
    for (let orb = 0; orb < 3; orb++) {
      await side.pointerOverInDashboard('.orb-glass', orb);
      answers.push(await probeFor(side, 1_000));
    }
    const opened = await side.clickInDashboard('.settings-icon-btn');
    answers.push(Date.now() - opened, await probeFor(side, 3_000));
    const closed = await side.clickInDashboard('.close-btn');
    answers.push(Date.now() - closed, await probeFor(side, 2_000));
    slowest.push(Math.max(...answers));
    log(`responsive cycle ${slowest.length}: slowest answer ${slowest.at(-1)} ms (hovers, open, panel, close, after: ${answers.join(' ')})`);
  }
  return slowest;
}

export async function responsive({ options }) {
  const slowest = await measureOurs({ snapshot: criticalSnapshot() }, (side) => cycles(side, options.responsiveMinutes));
  return {
    figures: [
      figure({ key: 'responsive.cycle', label: 'slowest answer of the dashboard in a cycle', unit: 'ms', ours: slowest }),
      figure({ key: 'responsive.worst', label: 'slowest answer of the dashboard, all cycles', unit: 'ms', ours: [Math.max(...slowest)] }),
    ],
  };
}
