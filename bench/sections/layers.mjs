// Layers: one of our pages in a plain WebKitGTK window, opened again and again with style rules
// injected (a set of `bench/lib/layerSets.mjs`, or `--css` rules of one's own), on one or several
// builds of the pages, in interleaved rounds. Per variant: the CPU of the window's process tree,
// the frames GTK drew and the CPU per drawn frame. Ours only; the peer has no part in it.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { SETS } from '../lib/layerSets.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { pageFor, runPlainWindow } from '../lib/plainWindow.mjs';
import { log } from '../lib/sides.mjs';
import { parseBuilds, serveBuilds } from '../lib/site.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';
import { figure } from '../lib/stats.mjs';

/** The variants to measure: the set's style rules (or `--css`), on each build of the pages. */
// `--css` alone: one variant per rule; with `--set`: the rules added to every variant of the set.
export function layerVariants(options, defaultSet) {
  const setName = options.set ?? defaultSet;
  const set = SETS[setName];
  if ((!options.css || options.set) && !set) throw new Error(`unknown set ${setName}; known: ${Object.keys(SETS)}`);
  const styles = options.css && !options.set
    ? options.css.map((css, index) => ({ name: `css ${index}: ${css.slice(0, 60)}`, css }))
    : set(options.page).map((style) => ({ ...style, css: style.css + (options.css ?? []).join('') }));
  const builds = parseBuilds(options.builds, '');
  return {
    builds,
    variants: builds.flatMap((build) => styles.map((style) => ({
      ...style, build, name: build.name ? `${build.name}: ${style.name}` : style.name,
    }))),
  };
}

function measure(display, url, page, variant, round, options) {
  const shot = options.shots
    ? ['--shot', join(options.shots, `${variant.name.replace(/[^\w-]+/g, '_').slice(0, 60)}-${round + 1}.png`)]
    : [];
  return runPlainWindow(display, url, page, [
    '--wait', String(options.wait ?? 6), '--seconds', String(options.windowSeconds),
    // A moving liquid must be free to move; at rest, ignoring its position writes holds it.
    ...(options.moving ? [] : ['--still-liquid']), '--css', variant.css,
    ...(variant.flags ?? []), ...options.flags, ...shot,
    ...(options.probe ? ['--probe', options.probe] : []), ...(options.script ? ['--script', options.script] : []),
  ], variant.env);
}

export async function layers({ options }) {
  const page = pageFor(options.page, options.orb);
  const { builds, variants } = layerVariants(options, 'strip');
  if (options.shots) mkdirSync(options.shots, { recursive: true });
  const samples = variants.map(() => []);
  const scope = new Scope();
  try {
    const desktop = await startDesktop(scope);
    const sites = await serveBuilds(builds, scope);
    const snapshot = options.moving ? criticalSnapshot() : restingSnapshot();
    const backend = await openSnapshotBackend({ snapshot, allowedOrigins: [...sites.values()] });
    scope.defer('stop the backend', backend.stop);
    for (let round = 0; round < options.runs; round++) {
      const order = variants.map((_, index) => index);
      if (round % 2) order.reverse();
      for (const index of order) {
        const variant = variants[index];
        const result = await withMeasureLock(() =>
          measure(desktop.display, sites.get(variant.build) + page.path, page, variant, round, options));
        if (!('cpu' in result)) throw new Error(`no measurement for ${variant.name}: ${result.error}`);
        samples[index].push(result);
        log(`layers ${round + 1}/${options.runs} ${variant.name}: ${JSON.stringify(result)}`);
      }
    }
  } finally {
    await scope.close();
  }
  const known = (index, key) => samples[index].map((s) => s[key]).filter((v) => v !== null);
  return {
    figures: variants.flatMap((variant, index) => [
      figure({ key: `layers.${index}.cpu`, label: `${variant.name}: CPU`, unit: '% core', ours: known(index, 'cpu') }),
      figure({ key: `layers.${index}.fps`, label: `${variant.name}: frames drawn`, unit: 'frames/s', ours: known(index, 'fps') }),
      figure({ key: `layers.${index}.msPerFrame`, label: `${variant.name}: CPU per drawn frame`, unit: 'ms', ours: known(index, 'ms_per_frame') }),
    ]),
    details: { page: options.page, set: options.css && !options.set ? 'css' : options.set ?? 'strip', samples: variants.map((v, i) => ({ name: v.name, samples: samples[i] })) },
  };
}
