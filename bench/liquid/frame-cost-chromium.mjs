// Main-thread time of one animation frame on the dashboard with all three orbs moving, from a
// Chromium performance trace. Not a test: run by hand, prints the medians.
//
//   node bench/liquid/frame-cost-chromium.mjs [--drive NAME (drives.ts)] [--video FILE] [--seconds N] [--runs N]
//
// Without --video the built liquid video is used, else a generated all-intra test clip.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import {
  launchChromium,
  loopbackOnly,
  removeDir,
  REPO_DIR,
  serveStatic,
  startBackend,
  tempDir,
} from '../../pages/browser/support.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));

const { values: options } = parseArgs({
  options: {
    drive: { type: 'string', default: 'shipped' },
    video: { type: 'string' },
    seconds: { type: 'string', default: '5' },
    runs: { type: 'string', default: '3' },
  },
});

// Every orb under 10 % remaining: critical, so every liquid moves without end.
const SNAPSHOT = {
  claude: { rate_limit_pct: 95, rate_limit_pct_secondary: 20, resetsAt: '', resetsAt_secondary: '' },
  codex: { rate_limit_pct: 95, resetsAt: '' },
  antigravity: { rate_limit_pct: 20, rate_limit_pct_secondary: 95, resetsAt: '', resetsAt_secondary: '' },
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function videoFile(work) {
  if (options.video) return options.video;
  const built = join(REPO_DIR, 'build', 'served', 'liquid-loop-orb.mp4');
  if (existsSync(built)) return built;
  const clip = join(work, 'clip.mp4');
  const made = spawnSync('ffmpeg', ['-nostdin', '-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc2=size=1280x720:rate=24',
    '-t', '20', '-c:v', 'libx264', '-g', '1', '-pix_fmt', 'yuv420p', '-movflags', '+faststart', clip], { timeout: 300_000 });
  if (made.status !== 0) throw new Error(`ffmpeg failed: ${made.stderr}`);
  return clip;
}

/** Per display frame: main-thread busy time (top-level tasks) between two frame starts. */
function frameTimes(trace) {
  const events = JSON.parse(trace).traceEvents;
  const main = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain' &&
    events.some((f) => f.pid === e.pid && f.name === 'BeginMainThreadFrame'));
  if (!main) throw new Error('no renderer main thread with frames in the trace');
  const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
  const starts = onMain.filter((e) => e.name === 'BeginMainThreadFrame').map((e) => e.ts).sort((a, b) => a - b);
  const tasks = onMain.filter((e) => e.ph === 'X' && (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask'));
  const times = [];
  for (let i = 1; i < starts.length; i++) {
    const [from, to] = [starts[i - 1], starts[i]];
    let busy = 0;
    for (const task of tasks) busy += Math.max(0, Math.min(to, task.ts + task.dur) - Math.max(from, task.ts));
    times.push(busy / 1000);
  }
  return times;
}

const work = tempDir('quenbry-frame-cost-');
let site;
let backend;
let browser;
try {
  const dist = join(work, 'dist');
  const built = spawnSync(process.execPath, [join(HERE, 'build-with-drive.mjs'), options.drive, dist], { encoding: 'utf8' });
  if (built.status !== 0) throw new Error(`page build failed:\n${built.stderr}`);
  site = await serveStatic(dist);
  backend = await startBackend({ dir: work, snapshot: SNAPSHOT, allowedOrigin: site.origin, video: videoFile(work) });
  browser = await launchChromium();
  const perRun = [];
  const frameCounts = [];
  for (let run = 0; run < Number(options.runs); run++) {
    const page = await browser.newPage({ viewport: { width: 860, height: 470 } });
    await loopbackOnly(page);
    await page.goto(`${site.origin}/index.html`, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(
      // Stepping seeks on every frame, which holds the ready state at metadata: wait for durations.
      () => [...document.querySelectorAll('video.video-blob')].filter((v) => v.duration > 0).length === 3,
      null,
      { timeout: 30_000 },
    );
    await page.waitForTimeout(2000); // the rates settle
    await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline.frame', 'toplevel'] });
    await page.waitForTimeout(Number(options.seconds) * 1000);
    const times = frameTimes((await browser.stopTracing()).toString());
    perRun.push(median(times));
    frameCounts.push(times.length);
    await page.close();
  }
  console.log(JSON.stringify({ drive: options.drive, medianFrameMs: perRun.map((t) => +t.toFixed(3)), median: +median(perRun).toFixed(3), frames: frameCounts }));
} finally {
  await browser?.close();
  await backend?.stop();
  await site?.close();
  removeDir(work);
}
