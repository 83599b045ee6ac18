// Shots: what the screen shows of one of our pages in a plain WebKitGTK window, for each variant
// of the layers section (by default the page as built, on each build of `--builds`), every shot
// compared with the first (`compare -metric AE -fuzz 2%`: pixels that differ). Animations are
// held still so that shots taken at different moments show the same step; `--at S` holds each
// at S seconds from its start instead (a phase of a motion). Not timed: no measurement lock.
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { pageFor, runPlainWindow } from '../lib/plainWindow.mjs';
import { log } from '../lib/sides.mjs';
import { BUILD_DIR, serveBuilds } from '../lib/site.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';
import { figure } from '../lib/stats.mjs';
import { layerVariants } from './layers.mjs';

const holdStill = (at) => (at === undefined
  ? '*{animation:none!important;transition:none!important}'
  : `*{transition:none!important;animation-play-state:paused!important;animation-delay:-${Number(at)}s!important}`);

function differingPixels(a, b) {
  const result = spawnSync('compare', ['-metric', 'AE', '-fuzz', '2%', a, b, 'null:'], { encoding: 'utf8' });
  const pixels = Number.parseFloat(result.stderr);
  if (Number.isNaN(pixels)) throw new Error(`compare ${a} ${b}: ${result.stderr.trim()}`);
  return pixels;
}

export async function shots({ options }) {
  const page = pageFor(options.page, options.orb);
  const { builds, variants } = layerVariants(options, 'asBuilt');
  const out = options.shots ?? join(BUILD_DIR, 'bench', 'shots');
  mkdirSync(out, { recursive: true });
  const taken = [];
  const scope = new Scope();
  try {
    const sites = await serveBuilds(builds, scope);
    const snapshot = options.moving ? criticalSnapshot() : restingSnapshot();
    const backend = await openSnapshotBackend({ snapshot, allowedOrigins: [...sites.values()] });
    scope.defer('stop the backend', backend.stop);
    for (const [index, variant] of variants.entries()) {
      const file = join(out, `${options.page}-${index}-${variant.name.replace(/[^\w-]+/g, '_').slice(0, 60)}.png`);
      // A desktop of its own for each shot: on a shared one, a later window sometimes showed
      // nothing where it was placed.
      const desktopScope = new Scope();
      try {
        const desktop = await startDesktop(desktopScope);
        // A widget's liquid is held only once its opening boost is over: give it 50 s or more.
        await runPlainWindow(desktop.display, sites.get(variant.build) + page.path, page, [
          '--wait', String(options.wait ?? 15), '--seconds', '1', '--still-liquid',
          '--css', (options.moving ? '' : holdStill(options.at)) + variant.css, '--shot', file,
          ...(variant.flags ?? []), ...options.flags, ...(options.script ? ['--script', options.script] : []),
        ], variant.env);
      } finally {
        await desktopScope.close();
      }
      taken.push({ name: variant.name || 'as built', file });
    }
  } finally {
    await scope.close();
  }
  const figures = taken.map((shot, index) => {
    const pixels = differingPixels(taken[0].file, shot.file);
    log(`shot ${shot.name}: ${shot.file}, ${pixels} pixels differ from the first`);
    return figure({ key: `shots.${index}`, label: `${shot.name}: pixels unlike the first shot`, unit: 'pixels', ours: [pixels] });
  });
  return { figures, details: { shots: taken } };
}
