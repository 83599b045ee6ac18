// Start-up: from the exec of the program to the dashboard document's load event.
import { restingSnapshot } from '../lib/snapshots.mjs';
import { log, measureRound } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';

export async function startup({ site, options }) {
  const samples = { ours: [], peer: [] };
  for (let index = 0; index < options.startupRuns; index += 1) {
    const round = await measureRound({ site, index, snapshot: restingSnapshot() }, async (side) => side.loadMs - side.execMs);
    for (const name of Object.keys(round)) samples[name].push(round[name]);
    log(`start-up ${index + 1}/${options.startupRuns}: ours ${round.ours} ms, peer ${round.peer} ms`);
  }
  return {
    figures: [figure({ key: 'startup.execToLoad', label: 'exec → dashboard load event', unit: 'ms', ...samples })],
  };
}
