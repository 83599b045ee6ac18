// PSS of our app with the dashboard and three widgets open, for several shell binaries in
// interleaved rounds (each round and binary under the measurement lock on a fresh desktop):
//   node bench/shell/memory_ab.mjs --binaries a=PATH,b=PATH [--rounds 3] [--settle 20]
// Run it inside a private network namespace (it starts sorvane-server on port 8000).
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { binaries as binaries_ } from '../../tests/e2e/lib/binaries.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { openSide, sleep } from '../lib/sides.mjs';
import { restingSnapshot } from '../lib/snapshots.mjs';
import { median } from '../lib/stats.mjs';
import { memoryOf, pssByMapping } from '../lib/usage.mjs';

const { values: flags } = parseArgs({
  options: {
    binaries: { type: 'string' },
    rounds: { type: 'string', default: '3' },
    settle: { type: 'string', default: '20' },
  },
});
const binaries = flags.binaries.split(',').map((entry) => {
  const [name, path] = entry.split('=');
  return { name, path, total: [], web: [] };
});
const mb = (kb) => kb / 1024;

for (let round = 0; round < Number(flags.rounds); round += 1) {
  for (const binary of round % 2 ? [...binaries].reverse() : binaries) {
    await withMeasureLock(async () => {
      binaries_.quenbry = binary.path;
      const backend = await openSnapshotBackend({ snapshot: restingSnapshot() });
      try {
        const side = await openSide('ours', null);
        try {
          for (const widget of ['claude', 'codex', 'antigravity']) await side.openWidget(widget);
          await sleep(Number(flags.settle) * 1000);
          const memory = memoryOf(side.processes());
          const web = memory.each.find((p) => p.name.startsWith('WebKitWebProces'));
          const kinds = (web && pssByMapping(web.pid)) ?? {};
          binary.total.push(mb(memory.pssKb));
          binary.web.push(mb(web?.pssKb ?? 0));
          console.log(`round ${round + 1} ${binary.name}: total ${mb(memory.pssKb).toFixed(1)} MB, web ${mb(web?.pssKb ?? 0).toFixed(1)} MB ` +
            `(anonymous ${mb(kinds.anonymous ?? 0).toFixed(1)}, heap ${mb(kinds.heap ?? 0).toFixed(1)})`);
        } finally {
          await side.close();
        }
      } finally {
        await backend.stop();
      }
    });
  }
}
for (const binary of binaries) {
  console.log(`${binary.name.padEnd(12)} PSS median ${median(binary.total).toFixed(1)} MB (web ${median(binary.web).toFixed(1)}) of ${binary.total.map((v) => v.toFixed(1)).join(', ')}`);
}
