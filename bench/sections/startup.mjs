// Start-up: from the exec of the program to the dashboard document's load event, with the
// milestones on the way.
import { restingSnapshot } from '../lib/snapshots.mjs';
import { log, measureRound } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';

const MILESTONES = [
  { key: 'navigationStart', label: 'exec → dashboard navigation start' },
  { key: 'domContentLoaded', label: 'exec → dashboard DOMContentLoaded' },
  { key: 'load', label: 'exec → dashboard load event' },
];

export async function startup({ site, options }) {
  const samples = { ours: [], peer: [] };
  for (let index = 0; index < options.startupRuns; index += 1) {
    const round = await measureRound({ site, index, snapshot: restingSnapshot() }, async (side) => {
      const since = {};
      for (const { key } of MILESTONES) since[key] = side.timing[key] - side.execMs;
      return since;
    });
    for (const name of Object.keys(round)) samples[name].push(round[name]);
    log(`start-up ${index + 1}/${options.startupRuns}: exec → load: ours ${round.ours.load} ms, peer ${round.peer.load} ms`);
  }
  return {
    figures: MILESTONES.map(({ key, label }) => figure({
      key: `startup.${key}`, label, unit: 'ms',
      ours: samples.ours.map((s) => s[key]), peer: samples.peer.map((s) => s[key]),
    })),
  };
}
