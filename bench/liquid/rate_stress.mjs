// Can a drive wedge the web engine? Runs the rate-stress page (several liquids ramping up and down
// without pause, through the real playback rules) in a plain WebKitGTK window against the real
// backend's video, for each drive in turn, and counts the runs whose page stopped answering
// (bench/liquid/rate_stress_probe.py). Not a timing: no measurement lock. The video is the
// built orb rendition if there is one (build/served), else a clip encoded the same way:
//
//   node bench/liquid/rate_stress.mjs --drives shipped,native-anytime [--runs 10] [--seconds 30]
//     [--videos 4] [--period 2500] [--toggle]
//
// A wedged run leaves the web process's threads (gdb) in /tmp/rate-stress-DRIVE-RUN.bt.
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { SERVED_VIDEO } from '../../tests/e2e/lib/backend.mjs';
import { startDesktop } from '../../tests/e2e/lib/desktop.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const PAGES = join(HERE, '..', '..', 'pages');
const { values: options } = parseArgs({
  options: {
    drives: { type: 'string', default: 'shipped' },
    runs: { type: 'string', default: '10' },
    seconds: { type: 'string', default: '30' },
    videos: { type: 'string', default: '4' },
    period: { type: 'string', default: '2500' },
    toggle: { type: 'boolean', default: false },
  },
});

function buildPage(dir) {
  const built = spawnSync(join(PAGES, 'node_modules', '.bin', 'esbuild'),
    [join(HERE, 'rate-stress.ts'), '--bundle', '--format=esm', `--outfile=${join(dir, 'rate-stress.js')}`],
    { cwd: PAGES, encoding: 'utf8' });
  if (built.status !== 0) throw new Error(`esbuild failed: ${built.stderr}`);
  writeFileSync(join(dir, 'rate-stress.html'),
    '<!doctype html><body style="background:#000;margin:0"><script type="module" src="rate-stress.js"></script>');
}

// The orb rendition's encoding (resources/tools/encode-orb-rendition) on a test picture.
function videoFile(dir) {
  if (existsSync(SERVED_VIDEO)) return SERVED_VIDEO;
  const clip = join(dir, 'clip.mp4');
  const made = spawnSync('ffmpeg', ['-nostdin', '-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc2=size=640x360:rate=24', '-t', '20',
    '-c:v', 'libx264', '-preset', 'medium', '-crf', '26', '-g', '1', '-pix_fmt', 'yuv420p', '-movflags', '+faststart', '-an', clip]);
  if (made.status !== 0) throw new Error(`ffmpeg failed: ${made.stderr}`);
  return clip;
}

// The page, and the video with byte ranges as the backend serves it.
async function serve(dir, video) {
  const size = statSync(video).size;
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1);
    if (name === 'liquid.mp4') {
      const range = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range ?? '');
      const start = range ? Number(range[1]) : 0;
      const end = range && range[2] ? Math.min(Number(range[2]), size - 1) : size - 1;
      response.writeHead(range ? 206 : 200, {
        'Content-Type': 'video/mp4', 'Accept-Ranges': 'bytes', 'Content-Length': end - start + 1,
        ...(range ? { 'Content-Range': `bytes ${start}-${end}/${size}` } : {}),
      });
      return createReadStream(video, { start, end }).pipe(response);
    }
    if (!['rate-stress.html', 'rate-stress.js'].includes(name)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': name.endsWith('.js') ? 'text/javascript' : 'text/html' });
    response.end(readFileSync(join(dir, name)));
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

function probe(display, url, bt) {
  const args = [join(HERE, 'rate_stress_probe.py'), url, '--seconds', options.seconds, '--bt', bt];
  if (options.toggle) args.push('--toggle');
  const child = spawn('/usr/bin/python3', args, { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  return new Promise((resolve) => child.on('exit', () => {
    try {
      resolve(JSON.parse(out.trim().split('\n').at(-1)));
    } catch {
      resolve({ error: out });
    }
  }));
}

const drives = options.drives.split(',');
const tally = new Map(drives.map((drive) => [drive, { runs: 0, hung: 0, crashed: 0 }]));
const scope = new Scope();
const dir = mkdtempSync(join(tmpdir(), 'rate-stress-'));
scope.defer('remove the page', () => rmSync(dir, { recursive: true, force: true }));
try {
  buildPage(dir);
  const site = await serve(dir, videoFile(dir));
  scope.defer('stop the site', site.close);
  const desktop = await startDesktop(scope);
  const video = encodeURIComponent(`${site.origin}/liquid.mp4`);
  for (let run = 1; run <= Number(options.runs); run++) {
    for (const drive of drives) {
      const bt = `/tmp/rate-stress-${drive}-${run}.bt`;
      const url = `${site.origin}/rate-stress.html?drive=${drive}&videos=${options.videos}&period=${options.period}&src=${video}`;
      const result = await probe(desktop.display, url, bt);
      const count = tally.get(drive);
      count.runs += 1;
      if (result.hung) count.hung += 1;
      else rmSync(bt, { force: true });
      if (result.crashed) count.crashed += 1;
      console.log(`run ${run} ${drive}: ${JSON.stringify(result)}${result.hung ? ` threads in ${bt}` : ''}`);
    }
  }
} finally {
  await scope.close();
}
for (const [drive, { runs, hung, crashed }] of tally) {
  console.log(`${drive.padEnd(24)} wedged ${hung} of ${runs} runs; web process ended in ${crashed}`);
}
