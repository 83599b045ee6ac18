// A live view switched between composited and painted, as the shell does when the desktop's
// animation setting changes: the screen is recorded around the switch and every frame is checked
// for a blank (the window's contrast gone) or a picture that differs from both the one before
// and the one after. Not timed; run inside a private network namespace (port 8000):
//
//   unshare -n sh -c 'ip link set lo up && node bench/layers/switch.mjs --page dashboard --to painted'
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';
import { boxDifference, boxStats, recordScreen } from '../lib/screenRecorder.mjs';
import { serveSite } from '../lib/site.mjs';
import { restingSnapshot } from '../lib/snapshots.mjs';
import { pageFor } from './pages.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    page: { type: 'string', default: 'dashboard' },
    orb: { type: 'string', default: 'claude' },
    to: { type: 'string', default: 'painted' },
    'switch-at': { type: 'string', default: '8' },
    after: { type: 'string', default: '4' },
  },
});

const page = pageFor(options.page, options.orb);
const toPainted = options.to === 'painted';
const switchAt = Number(options['switch-at']);
const scope = new Scope();
try {
  const desktop = await startDesktop(scope);
  const site = await serveSite();
  scope.defer('stop the site', site.close);
  const backend = await openSnapshotBackend({ snapshot: restingSnapshot(), allowedOrigins: [site.origin] });
  scope.defer('stop the backend', backend.stop);
  const args = [join(HERE, 'frame_cost.py'), site.origin + page.path, '--size', page.size, '--still-liquid',
    '--wait', String(switchAt + Number(options.after)), '--seconds', '1', '--switch-at', String(switchAt),
    ...(page.transparent ? ['--transparent'] : []), ...(toPainted ? [] : ['--reduced-motion', '--compositing', 'never'])];
  const child = spawn('/usr/bin/python3', args, { env: { ...process.env, DISPLAY: desktop.display } });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  let recording = null;
  let switchedAtMs = null;
  let rect = null;
  let buffered = '';
  child.stdout.on('data', (chunk) => {
    buffered += chunk;
    const lines = buffered.split('\n');
    buffered = lines.pop();
    for (const line of lines) {
      const message = JSON.parse(line);
      if (message.window) {
        rect = message.window;
        recording = recordScreen(desktop.display, rect, { fps: 30, maxFrames: 30 * (switchAt + 10) });
      }
      if (message.switched_at_ms) switchedAtMs = message.switched_at_ms;
    }
  });
  await exited;
  const frames = await recording.stop();
  const box = { x: 0, y: 0, width: rect.width, height: rect.height };
  const before = frames.filter((frame) => frame.atMs < switchedAtMs).at(-1);
  const settled = frames.at(-1);
  const reference = boxStats(before.pixels, rect.width, box);
  const rows = frames.filter((frame) => frame.atMs >= switchedAtMs - 200).map((frame) => {
    const stats = boxStats(frame.pixels, rect.width, box);
    return {
      ms: Math.round(frame.atMs - switchedAtMs),
      sd: Number(stats.sd.toFixed(1)),
      mean: Number(stats.mean.toFixed(1)),
      fromBefore: Number(boxDifference(frame.pixels, before.pixels, rect.width, box).toFixed(2)),
      fromSettled: Number(boxDifference(frame.pixels, settled.pixels, rect.width, box).toFixed(2)),
    };
  });
  const blank = rows.filter((row) => row.sd < reference.sd * 0.5);
  const strange = rows.filter((row) => row.fromBefore > 2 && row.fromSettled > 2);
  const lastChange = rows.filter((row) => row.fromSettled > 0.5).at(-1);
  console.log(JSON.stringify({
    page: options.page, to: options.to, frames: rows.length, before: { sd: reference.sd, mean: reference.mean },
    beforeToSettled: boxDifference(before.pixels, settled.pixels, rect.width, box),
    blankFrames: blank.length, framesUnlikeBothSides: strange.length, lastChangeMs: lastChange?.ms ?? null,
  }));
  if (blank.length || strange.length) console.log(JSON.stringify({ blank, strange }));
} finally {
  await scope.close();
}
