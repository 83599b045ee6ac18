// Our app's web process over time with the dashboard and three widgets open: its PSS by kind of
// mapping, its media threads and which dashboard orbs hold a loaded video. Shows when the liquids'
// videos are let go and what that returns.
//   node bench/shell/memory_timeline.mjs [--seconds 150] [--every 10]
// Run it inside a private network namespace (it starts sorvane-server on port 8000); QUENBRY_BIN
// picks the shell.
import { readFileSync, readdirSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { readStat } from '../../tests/e2e/lib/processes.mjs';
import { withMeasureLock } from '../lib/lock.mjs';
import { openSide, sleep } from '../lib/sides.mjs';
import { restingSnapshot } from '../lib/snapshots.mjs';
import { pssByMapping } from '../lib/usage.mjs';

const { values: flags } = parseArgs({
  options: { seconds: { type: 'string', default: '150' }, every: { type: 'string', default: '10' } },
});

// GStreamer's streaming threads are named after their element's pad ("qtdemux0:sink"); libav's
// decoding threads start with "av:".
const isMediaThread = (name) => name.includes(':') || name.startsWith('av') || name.startsWith('gst');

function threadNames(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).map((tid) => {
      try {
        return readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
      } catch {
        return '';
      }
    });
  } catch {
    return [];
  }
}

await withMeasureLock(async () => {
  const backend = await openSnapshotBackend({ snapshot: restingSnapshot() });
  try {
    const side = await openSide('ours', null);
    try {
      const started = Date.now();
      for (const widget of ['claude', 'codex', 'antigravity']) await side.openWidget(widget);
      const web = side.processes().find((pid) => readStat(pid)?.comm.startsWith('WebKitWebProces'));
      for (let at = 0; at <= Number(flags.seconds); at += Number(flags.every)) {
        await sleep(Math.max(0, started + at * 1000 - Date.now()));
        const kinds = pssByMapping(web) ?? {};
        const total = Object.values(kinds).reduce((a, b) => a + b, 0);
        const media = threadNames(web).filter(isMediaThread);
        const sources = await side.inDashboard(
          'return [...document.querySelectorAll("video.video-blob")].map((v) => (v.getAttribute("src") ? "loaded" : "none")).join(",");');
        const mb = (kb) => (kb / 1024).toFixed(1);
        console.log(`${String(at).padStart(4)} s: web PSS ${mb(total)} MB (anonymous ${mb(kinds.anonymous ?? 0)}, heap ${mb(kinds.heap ?? 0)}), ` +
          `${media.length} media threads, dashboard videos ${sources}`);
        if (at === 0) console.log(`       media threads: ${[...new Set(media)].join(' ')}`);
      }
    } finally {
      await side.close();
    }
  } finally {
    await backend.stop();
  }
});
