// What each window adds to our app's memory: PSS with the dashboard alone, then after each widget
// opens, every step measured `--settle` seconds later (past one of the engine's memory releases):
//   node bench/shell/memory_per_window.mjs [--settle 70] [--reduced-motion]
// Run it inside a private network namespace (it starts sorvane-server on port 8000).
import { readdirSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { openSide, sleep } from '../lib/sides.mjs';
import { restingSnapshot } from '../lib/snapshots.mjs';
import { memoryOf, pssByMapping } from '../lib/usage.mjs';

const { values: flags } = parseArgs({
  options: {
    settle: { type: 'string', default: '70' },
    'reduced-motion': { type: 'boolean', default: false },
  },
});
const mb = (kb) => ((kb ?? 0) / 1024).toFixed(1);
const threadCount = (pid) => {
  try {
    return readdirSync(`/proc/${pid}/task`).length;
  } catch {
    return 0;
  }
};

let previousKinds = {};

function report(step, side) {
  const memory = memoryOf(side.processes());
  const web = memory.each.find((p) => p.name.startsWith('WebKitWebProces'));
  const ui = memory.each.find((p) => p.name === 'quenbry');
  const kinds = (web && pssByMapping(web.pid)) ?? {};
  console.log(
    `${step.padEnd(14)} total ${mb(memory.pssKb)} MB | web ${mb(web?.pssKb)} (anonymous ${mb(kinds.anonymous)}, ` +
      `heap ${mb(kinds.heap)}, GL ${mb(kinds['GL (Mesa, llvmpipe)'])}, threads ${web ? threadCount(web.pid) : 0}) | ` +
      `UI ${mb(ui?.pssKb)} (threads ${ui ? threadCount(ui.pid) : 0})`,
  );
  console.log(`${''.padEnd(14)} by process: ${memory.each.map((p) => `${p.name} ${mb(p.pssKb)}`).join(', ')}`);
  // What moved in the web process since the last step, by kind of mapping.
  const moved = Object.keys({ ...previousKinds, ...kinds })
    .map((kind) => [kind, (kinds[kind] ?? 0) - (previousKinds[kind] ?? 0)])
    .filter(([, kb]) => Math.abs(kb) >= 1024)
    .sort((a, b) => Math.abs(b[1]) - Math.abs(a[1]));
  console.log(`${''.padEnd(14)} web moved: ${moved.map(([kind, kb]) => `${kind} ${kb > 0 ? '+' : ''}${mb(kb)}`).join(', ')}`);
  previousKinds = kinds;
}

await withMeasureLock(async () => {
  const backend = await openSnapshotBackend({ snapshot: restingSnapshot() });
  try {
    const side = await openSide('ours', null, { reducedMotion: flags['reduced-motion'] });
    try {
      await sleep(Number(flags.settle) * 1000);
      report('dashboard', side);
      for (const widget of ['claude', 'codex', 'antigravity']) {
        await side.openWidget(widget);
        await sleep(Number(flags.settle) * 1000);
        report(`+ ${widget}`, side);
      }
    } finally {
      await side.close();
    }
  } finally {
    await backend.stop();
  }
});
