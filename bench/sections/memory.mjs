// Memory: PSS and RSS of every process of each side, with the dashboard alone and with the
// dashboard plus three widgets; and the time from a widget's request to its load event.
import { memoryOf, pssByMapping } from '../lib/usage.mjs';
import { restingSnapshot } from '../lib/snapshots.mjs';
import { log, measureRound, sleep } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';

const PROVIDERS = ['claude', 'codex', 'antigravity'];
const mb = (kb) => kb / 1024;

function withMappings(memory) {
  for (const process of memory.each) process.mappings = pssByMapping(process.pid);
  return memory;
}

// The biggest processes of a side, each with its largest kinds of mapping (MB).
function describe(memory) {
  return [...memory.each]
    .sort((a, b) => b.pssKb - a.pssKb)
    .slice(0, 3)
    .map((p) => {
      const kinds = Object.entries(p.mappings ?? {})
        .sort((a, b) => b[1] - a[1])
        .slice(0, 5)
        .map(([kind, kb]) => `${kind} ${mb(kb).toFixed(1)}`);
      return `${p.name} ${mb(p.pssKb).toFixed(1)} (${kinds.join(', ')})`;
    })
    .join('; ');
}

export async function memory({ site, options }) {
  const runs = [];
  for (let index = 0; index < options.runs; index += 1) {
    const round = await measureRound({ site, index, snapshot: restingSnapshot() }, async (side) => {
      await sleep(options.settleMs);
      const alone = memoryOf(side.processes());
      const creations = [];
      for (const provider of PROVIDERS) creations.push(await side.openWidget(provider));
      await sleep(options.settleMs);
      const withWidgets = withMappings(memoryOf(side.processes()));
      // Once the widgets' opening boosts are over and their liquids have rested.
      let rested;
      if (options.memoryRestMs) {
        await sleep(options.memoryRestMs);
        rested = withMappings(memoryOf(side.processes()));
      }
      return { alone, withWidgets, rested, creations };
    });
    runs.push(round);
    const line = (r) => `${mb(r.alone.pssKb).toFixed(1)} / ${mb(r.withWidgets.pssKb).toFixed(1)} MB`;
    log(`memory ${index + 1}/${options.runs}: PSS alone / with widgets: ours ${line(round.ours)}, peer ${line(round.peer)}`);
    for (const side of ['ours', 'peer']) log(`  ${side} with widgets: ${describe(round[side].withWidgets)}`);
    if (options.memoryRestMs) {
      const rested = (r) => mb(r.rested.pssKb).toFixed(1);
      log(`  rested: ours ${rested(round.ours)} MB, peer ${rested(round.peer)} MB`);
      for (const side of ['ours', 'peer']) log(`  ${side} rested: ${describe(round[side].rested)}`);
    }
  }
  const each = (pick) => ({ ours: runs.map((r) => pick(r.ours)), peer: runs.map((r) => pick(r.peer)) });
  const processesOf = (r) =>
    r.each.map((p) => ({ name: p.name, rssMb: mb(p.rssKb), pssMb: mb(p.pssKb), mappingsKb: p.mappings }));
  const restedFigures = options.memoryRestMs
    ? [figure({ key: 'memory.rested.pss', label: 'PSS, dashboard + 3 widgets, liquids rested', unit: 'MB', ...each((r) => mb(r.rested.pssKb)) })]
    : [];
  return {
    figures: [
      figure({ key: 'memory.dashboard.pss', label: 'PSS, dashboard alone', unit: 'MB', ...each((r) => mb(r.alone.pssKb)) }),
      figure({ key: 'memory.widgets.pss', label: 'PSS, dashboard + 3 widgets', unit: 'MB', ...each((r) => mb(r.withWidgets.pssKb)) }),
      ...restedFigures,
      figure({ key: 'memory.dashboard.rss', label: 'RSS, dashboard alone', unit: 'MB', ...each((r) => mb(r.alone.rssKb)) }),
      figure({ key: 'memory.widgets.rss', label: 'RSS, dashboard + 3 widgets', unit: 'MB', ...each((r) => mb(r.withWidgets.rssKb)) }),
      figure({
        key: 'window.createToLoad', label: 'widget request → widget load event', unit: 'ms',
        ours: runs.flatMap((r) => r.ours.creations), peer: runs.flatMap((r) => r.peer.creations),
      }),
    ],
    details: {
      processes: {
        ours: { dashboard: processesOf(runs[0].ours.alone), widgets: processesOf(runs[0].ours.withWidgets) },
        peer: { dashboard: processesOf(runs[0].peer.alone), widgets: processesOf(runs[0].peer.withWidgets) },
      },
      rounds: runs.map((r) => ({
        ours: { widgets: processesOf(r.ours.withWidgets), rested: r.ours.rested && processesOf(r.ours.rested) },
        peer: { widgets: processesOf(r.peer.withWidgets), rested: r.peer.rested && processesOf(r.peer.rested) },
      })),
    },
  };
}
