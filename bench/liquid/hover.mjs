// Hover on a resting dashboard orb → its liquid moving on screen, for several builds of the pages
// in interleaved rounds under the measurement lock, each in a plain WebKitGTK window on a private
// desktop against the real backend (bench/liquid/hover_probe.py). Run inside a private network
// namespace (port 8000):
//
//   unshare -n sh -c 'ip link set lo up && node bench/liquid/hover.mjs --builds before=DIR,after=DIR [--rounds 3] [--wait 20]'
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { parseBuilds, serveBuilds } from '../lib/site.mjs';
import { restingSnapshot } from '../lib/snapshots.mjs';
import { median } from '../lib/stats.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    builds: { type: 'string' },
    rounds: { type: 'string', default: '3' },
    // Long enough for the start-up's work to be over; the dashboard's liquids rest from the start.
    wait: { type: 'string', default: '20' },
  },
});

function probe(display, url) {
  return new Promise((resolve) => {
    const child = spawn('nice', ['-n', '10', '/usr/bin/python3', join(HERE, 'hover_probe.py'), url, '--wait', options.wait],
      { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.on('exit', () => {
      try {
        resolve(JSON.parse(out.trim().split('\n').at(-1)));
      } catch {
        resolve({ error: out });
      }
    });
  });
}

const builds = parseBuilds(options.builds, 'built').map((build) => ({ ...build, results: [] }));
const scope = new Scope();
try {
  const sites = await serveBuilds(builds, scope);
  const backend = await openSnapshotBackend({ snapshot: restingSnapshot(), allowedOrigins: [...sites.values()] });
  scope.defer('stop the backend', backend.stop);
  for (let round = 0; round < Number(options.rounds); round++) {
    const order = round % 2 ? [...builds].reverse() : builds;
    for (const build of order) {
      await withMeasureLock(async () => {
        const desktopScope = new Scope();
        try {
          const desktop = await startDesktop(desktopScope);
          const result = await probe(desktop.display, `${sites.get(build)}/index.html`);
          build.results.push(result);
          console.log(`round ${round + 1} ${build.name}: ${JSON.stringify(result)}`);
        } finally {
          await desktopScope.close();
        }
      });
    }
  }
} finally {
  await scope.close();
}
for (const build of builds) {
  const times = build.results.map((r) => r.hover_to_motion_ms).filter((t) => typeof t === 'number');
  const empty = build.results.map((r) => r.empty_frames ?? 0);
  console.log(`${build.name.padEnd(10)} hover → moving: median ${median(times)} ms of ${JSON.stringify(times)}; empty frames ${JSON.stringify(empty)}`);
}
