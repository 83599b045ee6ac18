// The layer-cost map: a page (widget or dashboard) opened again and again in a plain WebKitGTK
// window with style rules injected, measured in interleaved rounds under the measurement lock.
// Not a test; run inside a private network namespace (it starts a backend on port 8000):
//
//   unshare -n sh -c 'ip link set lo up && node bench/layers/run.mjs --set strip --page widget'
//
// --probe JS: a script evaluated in the page after each measurement, its answer kept with it.
// --moving serves the snapshot in which every orb is critical and lets the liquids move (the
// written positions are no longer ignored). --orb picks the widget's provider; --shots DIR writes what each run showed at its end.
// --script JS runs a script in the page at document end (e.g. a click that opens the settings panel).
// --builds NAME=DIR,... measures each variant on each of several page builds (e.g. before and
// after a change), interleaved. --reduced-motion turns GTK's animations off in the window.
//
// Prints, per variant, the medians of CPU (% of one core), frames drawn per second and CPU ms
// per frame, and writes the samples to build/bench/layers-<page>-<set>.json.
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { parseBuilds, serveBuilds } from '../lib/site.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';
import { median } from '../lib/stats.mjs';
import { pageFor } from './pages.mjs';
import { SETS } from './variants.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    page: { type: 'string', default: 'widget' },
    set: { type: 'string', default: 'strip' },
    rounds: { type: 'string', default: '3' },
    seconds: { type: 'string', default: '8' },
    css: { type: 'string', multiple: true },
    flags: { type: 'string', default: '' },
    builds: { type: 'string' },
    'still-liquid': { type: 'boolean', default: true },
    wait: { type: 'string', default: '6' },
    orb: { type: 'string', default: 'claude' },
    moving: { type: 'boolean', default: false },
    shots: { type: 'string' },
    probe: { type: 'string' },
    script: { type: 'string' },
  },
});

function measure(display, url, page, variant, round) {
  const shot = options.shots
    ? ['--shot', join(options.shots, `${variant.name.replace(/[^\w-]+/g, '_').slice(0, 60)}-${round + 1}.png`)]
    : [];
  const args = [join(HERE, 'frame_cost.py'), url, '--size', page.size, '--wait', options.wait, '--seconds', options.seconds,
    ...(options['still-liquid'] && !options.moving ? ['--still-liquid'] : []), '--css', variant.css, ...(page.transparent ? ['--transparent'] : []),
    ...(variant.flags ?? []), ...options.flags.split(' ').filter(Boolean), ...shot,
    ...(options.probe ? ['--probe', options.probe] : []), ...(options.script ? ['--script', options.script] : [])];
  return new Promise((resolve, reject) => {
    const child = spawn('nice', ['-n', '10', '/usr/bin/python3', ...args], { env: { ...process.env, ...variant.env, DISPLAY: display } });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.stderr.on('data', () => {});
    child.on('exit', () => {
      // The measurement, then the probe's answer when one was asked for.
      const lines = out.trim().split('\n').flatMap((line) => {
        try {
          return [JSON.parse(line)];
        } catch {
          return [];
        }
      });
      if (lines.some((line) => 'cpu' in line)) resolve(Object.assign({}, ...lines));
      else reject(new Error(`no measurement for ${variant.name}: ${out}`));
    });
  });
}

const page = pageFor(options.page, options.orb);
const styles = options.css
  ? options.css.map((css, index) => ({ name: `css ${index}: ${css.slice(0, 60)}`, css }))
  : SETS[options.set](options.page);
const builds = parseBuilds(options.builds, '');
const variants = builds.flatMap((build) => styles.map((style) => ({
  ...style, build, name: build.name ? `${build.name}: ${style.name}` : style.name,
})));
if (options.shots) mkdirSync(options.shots, { recursive: true });
const scope = new Scope();
const samples = variants.map(() => []);
try {
  const desktop = await startDesktop(scope);
  const sites = await serveBuilds(builds, scope);
  const backend = await openSnapshotBackend({ snapshot: options.moving ? criticalSnapshot() : restingSnapshot(), allowedOrigins: [...sites.values()] });
  scope.defer('stop the backend', backend.stop);
  for (let round = 0; round < Number(options.rounds); round++) {
    const order = variants.map((_, index) => index);
    if (round % 2) order.reverse();
    for (const index of order) {
      const result = await withMeasureLock(() =>
        measure(desktop.display, sites.get(variants[index].build) + page.path, page, variants[index], round));
      samples[index].push(result);
      process.stderr.write(`round ${round + 1} ${variants[index].name}: ${JSON.stringify(result)}\n`);
    }
  }
} finally {
  await scope.close();
}

const rows = variants.map((variant, index) => {
  const pick = (key) => median(samples[index].map((s) => s[key]).filter((v) => v !== null));
  return { name: variant.name, cpu: pick('cpu'), fps: pick('fps'), msPerFrame: pick('ms_per_frame'), samples: samples[index] };
});
for (const row of rows) {
  console.log(`${row.name.padEnd(52)} ${String(row.cpu).padStart(6)} %  ${String(row.fps).padStart(6)} fps  ${String(row.msPerFrame).padStart(6)} ms/frame`);
}
const out = join(HERE, '..', '..', 'build', 'bench', `layers-${options.page}-${options.css ? 'custom' : options.set}.json`);
mkdirSync(dirname(out), { recursive: true });
writeFileSync(out, JSON.stringify(rows, null, 2));
