// Screenshots of one page, as built or with style rules injected, for before/after comparisons:
// every shot is compared with the first (`compare -metric AE -fuzz 2%`, pixels that differ).
// Animations are held still so that shots taken at different moments show the same step;
// `--at S` holds each one instead at S seconds from its start (a phase of a motion), e.g. to
// compare a stepped motion with its continuous curve injected by `--css`.
// Not timed, so no measurement lock; run inside a private network namespace (port 8000):
//
//   unshare -n sh -c 'ip link set lo up && node bench/layers/shots.mjs --page dashboard \
//     --builds before=DIR,after=DIR [--css RULES ...]'
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { parseBuilds, serveBuilds } from '../lib/site.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';
import { pageFor } from './pages.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    page: { type: 'string', default: 'dashboard' },
    css: { type: 'string', multiple: true, default: [''] },
    builds: { type: 'string' },
    moving: { type: 'boolean', default: false },
    at: { type: 'string' },
    orb: { type: 'string', default: 'claude' },
    // A widget's liquid is held only once its opening boost is over: 50 s or more.
    wait: { type: 'string', default: '15' },
    out: { type: 'string', default: join(HERE, '..', '..', 'build', 'bench', 'shots') },
    // A script run in the page at document end, e.g. a click that opens the settings panel.
    script: { type: 'string' },
    // `--flags=--compositing never`: more options of frame_cost.py for every shot.
    flags: { type: 'string', default: '' },
  },
});

const HOLD_STILL = options.at === undefined
  ? '*{animation:none!important;transition:none!important}'
  : `*{transition:none!important;animation-play-state:paused!important;animation-delay:-${Number(options.at)}s!important}`;

function shoot(display, url, page, css, file) {
  const args = [join(HERE, 'frame_cost.py'), url, '--size', page.size, '--wait', options.wait, '--seconds', '1',
    '--still-liquid', '--css', (options.moving ? '' : HOLD_STILL) + css, '--shot', file,
    ...(page.transparent ? ['--transparent'] : []), ...(options.script ? ['--script', options.script] : []),
    ...options.flags.split(' ').filter(Boolean)];
  return new Promise((resolve) => {
    const child = spawn('nice', ['-n', '10', '/usr/bin/python3', ...args], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
    child.on('exit', resolve);
  });
}

function differingPixels(a, b) {
  const result = spawnSync('compare', ['-metric', 'AE', '-fuzz', '2%', a, b, 'null:'], { encoding: 'utf8' });
  return result.stderr.trim();
}

const page = pageFor(options.page, options.orb);
const builds = parseBuilds(options.builds, 'built');
mkdirSync(options.out, { recursive: true });
const scope = new Scope();
const shots = [];
try {
  const sites = await serveBuilds(builds, scope);
  const backend = await openSnapshotBackend({ snapshot: options.moving ? criticalSnapshot() : restingSnapshot(), allowedOrigins: [...sites.values()] });
  scope.defer('stop the backend', backend.stop);
  for (const build of builds) {
    for (const [index, css] of options.css.entries()) {
      const file = join(options.out, `${options.page}-${build.name}-${index}.png`);
      // A desktop of its own for each shot: on a shared one, a later window sometimes showed
      // nothing where it was placed.
      const desktopScope = new Scope();
      try {
        const desktop = await startDesktop(desktopScope);
        await shoot(desktop.display, sites.get(build) + page.path, page, css, file);
      } finally {
        await desktopScope.close();
      }
      shots.push({ name: `${build.name} ${css ? `css ${index}` : ''}`.trim(), file });
    }
  }
} finally {
  await scope.close();
}
for (const shot of shots) {
  console.log(`${shot.name.padEnd(24)} ${shot.file}  differs from the first in ${differingPixels(shots[0].file, shot.file)} pixels`);
}
