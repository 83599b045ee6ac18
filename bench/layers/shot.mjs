// What one page shows in a plain WebKitGTK window (no timing, so no measurement lock): the same
// desktop, backend and window as run.mjs. Run inside a private network namespace:
//
//   unshare -n sh -c 'ip link set lo up && node bench/layers/shot.mjs --out shot.png [--dir DIST] [--page widget] [--orb codex] [--wait 6] [--moving]'
//
// Extra frame_cost.py arguments follow `--`; WEBKIT_SHOW_COMPOSITING_DEBUG_VISUALS=1 in the
// environment outlines every composited layer.
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { startBackend } from '../lib/backend.mjs';
import { serveSite } from '../lib/site.mjs';
import { criticalSnapshot, restingSnapshot } from '../lib/snapshots.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const { values: options, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    out: { type: 'string' },
    dir: { type: 'string' },
    page: { type: 'string', default: 'widget' },
    orb: { type: 'string', default: 'claude' },
    wait: { type: 'string', default: '6' },
    moving: { type: 'boolean', default: false },
  },
});
const PAGES = {
  widget: { path: `/widget.html?orb=${options.orb}`, size: '240x300' },
  dashboard: { path: '/index.html', size: '860x470' },
};
const page = PAGES[options.page];
const scope = new Scope();
try {
  const desktop = await startDesktop(scope);
  const site = await serveSite(options.dir);
  scope.defer('stop the site', site.close);
  const backend = await startBackend({ snapshot: options.moving ? criticalSnapshot() : restingSnapshot(), allowedOrigins: [site.origin] });
  scope.defer('stop the backend', backend.stop);
  const args = [join(HERE, 'frame_cost.py'), site.origin + page.path, '--size', page.size, '--transparent', '--wait', options.wait,
    '--seconds', '1', '--shot', options.out, ...positionals];
  await new Promise((resolve) => {
    const child = spawn('/usr/bin/python3', args, { env: { ...process.env, DISPLAY: desktop.display }, stdio: 'inherit' });
    child.on('exit', resolve);
  });
} finally {
  await scope.close();
}
