// Windows: what each window adds to our app's memory. PSS with the dashboard alone, then after
// each widget opens, every step read `--settle` seconds later (past one of the engine's memory
// releases when it is 60 s or more), by process and, for the web process, by kind of mapping.
import { restingSnapshot } from '../lib/snapshots.mjs';
import { log, measureOurs, sleep } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';
import { memoryOf, pssByMapping } from '../lib/usage.mjs';

const PROVIDERS = ['claude', 'codex', 'antigravity'];
const mb = (kb) => (kb ?? 0) / 1024;

function read(side) {
  const memory = memoryOf(side.processes());
  const web = memory.each.find((p) => p.name.startsWith('WebKitWebProces'));
  return { memory, web, kinds: (web && pssByMapping(web.pid)) ?? {} };
}

// What moved in the web process since the step before, by kind of mapping (1 MB or more).
function moved(kinds, previous) {
  return Object.keys({ ...previous, ...kinds })
    .map((kind) => [kind, (kinds[kind] ?? 0) - (previous[kind] ?? 0)])
    .filter(([, kb]) => Math.abs(kb) >= 1024)
    .sort((a, b) => Math.abs(b[1]) - Math.abs(a[1]))
    .map(([kind, kb]) => `${kind} ${kb > 0 ? '+' : ''}${mb(kb).toFixed(1)}`)
    .join(', ');
}

export async function windows({ options }) {
  const steps = ['dashboard alone', ...PROVIDERS.map((provider) => `+ ${provider} widget`)];
  const runs = [];
  for (let index = 0; index < options.runs; index += 1) {
    runs.push(await measureOurs({ snapshot: restingSnapshot() }, async (side) => {
      const readings = [];
      let previous = {};
      for (const [step, name] of steps.entries()) {
        if (step > 0) await side.openWidget(PROVIDERS[step - 1]);
        await sleep(options.windowSettleMs);
        const reading = read(side);
        log(`windows ${index + 1}/${options.runs} ${name}: total ${mb(reading.memory.pssKb).toFixed(1)} MB; ` +
          reading.memory.each.map((p) => `${p.name} ${mb(p.pssKb).toFixed(1)}`).join(', '));
        log(`  web process moved: ${moved(reading.kinds, previous)}`);
        previous = reading.kinds;
        readings.push({ totalMb: mb(reading.memory.pssKb), webMb: mb(reading.web?.pssKb), webKindsKb: reading.kinds });
      }
      return readings;
    }));
  }
  return {
    figures: steps.flatMap((name, step) => [
      figure({ key: `windows.${step}.pss`, label: `PSS, ${name}`, unit: 'MB', ours: runs.map((r) => r[step].totalMb) }),
      figure({ key: `windows.${step}.web`, label: `  of it the web process`, unit: 'MB', ours: runs.map((r) => r[step].webMb) }),
    ]),
    details: { settleMs: options.windowSettleMs, runs },
  };
}
