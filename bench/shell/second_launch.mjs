// How long a second launch takes to hand over to the running app and end, and until the hidden
// dashboard is on screen again: on a private session bus and through the lock without one.
//   node bench/shell/second_launch.mjs [runs]      (needs build/quenbry; prints medians in ms)
import { startSessionBus } from '../../tests/e2e/lib/bus.mjs';
import { launchApp, openDesktop } from '../../tests/e2e/lib/harness.mjs';
import { waitFor } from '../../tests/e2e/lib/processes.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { median } from '../lib/stats.mjs';

const runs = Number(process.argv[2] ?? 10);
const desktop = await openDesktop();
const scope = new Scope();
const results = {};
try {
  for (const withBus of [true, false]) {
    const busEnv = withBus ? (await startSessionBus(scope)).env : {};
    const first = await launchApp(desktop, { env: busEnv });
    const mapped = async () => (await desktop.x11.geometry(first.mainWindow)).mapped;
    const exits = [];
    const shown = [];
    try {
      for (let run = 0; run < runs; run += 1) {
        await desktop.x11.xdotool('windowactivate', '--sync', String(first.mainWindow));
        await desktop.x11.xdotool('key', '--clearmodifiers', 'ctrl+w');
        await waitFor('main to be hidden', async () => !(await mapped()), { intervalMs: 5 });
        const started = performance.now();
        const second = await launchApp(desktop, { home: first.home, env: busEnv, backend: first.fake.env, waitForWindow: false });
        await Promise.all([
          second.app.exited.then(() => exits.push(performance.now() - started)),
          waitFor('main to be shown', mapped, { intervalMs: 5, timeoutMs: 20_000 }).then(() => shown.push(performance.now() - started)),
        ]);
        await second.close();
      }
    } finally {
      await first.close();
    }
    results[withBus ? 'session bus' : 'lock'] = { exit: median(exits), shown: median(shown), runs };
  }
} finally {
  await scope.close();
  await desktop.close();
}
for (const [way, figures] of Object.entries(results)) {
  console.log(`${way}: second launch ends after ${figures.exit.toFixed(0)} ms, dashboard shown after ${figures.shown.toFixed(0)} ms (median of ${figures.runs})`);
}
