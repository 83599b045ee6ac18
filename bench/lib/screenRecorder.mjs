// What the screen of a private desktop showed, frame by frame with the wall-clock time of each:
// ffmpeg grabs a rectangle of the X screen as grey pixels. Only what reached the screen counts,
// so a frame the engine skipped or drew blank is seen as the user would see it.
import { spawn } from 'node:child_process';

// `rect`: { x, y, width, height } on the screen of `display`.
export function recordScreen(display, rect, { fps = 30, maxFrames = 300 } = {}) {
  const args = [
    '-hide_banner', '-nostdin', '-loglevel', 'info', '-copyts',
    '-f', 'x11grab', '-framerate', String(fps), '-video_size', `${rect.width}x${rect.height}`,
    '-i', `${display}+${rect.x},${rect.y}`,
    '-frames:v', String(maxFrames), '-vf', 'showinfo', '-f', 'rawvideo', '-pix_fmt', 'gray', 'pipe:1',
  ];
  const child = spawn('ffmpeg', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const chunks = [];
  let log = '';
  child.stdout.on('data', (chunk) => chunks.push(chunk));
  child.stderr.on('data', (chunk) => {
    log += chunk;
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const started = new Promise((resolve, reject) => {
    const check = () => (log.includes(' pts:') ? resolve() : null);
    child.stderr.on('data', check);
    child.once('exit', (code) => reject(new Error(`ffmpeg ended (${code}) before its first frame: ${log.slice(-500)}`)));
  });
  started.catch(() => {}); // a grab nobody waits to start for reports its failure in stop()
  return {
    started,
    // Stops the grab (or, `waitForEnd`, lets it grab its frames); answers [{ atMs, pixels }] in
    // screen order, `pixels` one byte per pixel.
    async stop({ waitForEnd = false } = {}) {
      if (!waitForEnd && child.exitCode === null) child.kill('SIGINT');
      await exited;
      const data = Buffer.concat(chunks);
      // With -copyts, x11grab's time stamps are wall-clock microseconds.
      const times = [...log.matchAll(/ pts:\s*(\d+)/g)].map((m) => Number(m[1]) / 1000);
      const size = rect.width * rect.height;
      const frames = [];
      for (let i = 0; i < times.length && (i + 1) * size <= data.length; i += 1) {
        frames.push({ atMs: times[i], pixels: data.subarray(i * size, (i + 1) * size) });
      }
      return frames;
    },
  };
}

export async function grabFrame(display, rect) {
  const [frame] = await recordScreen(display, rect, { maxFrames: 1 }).stop({ waitForEnd: true });
  return frame ?? null;
}

// Mean and standard deviation of the pixels of `frame` inside `box` (relative to the grab).
export function boxStats(pixels, width, box) {
  let sum = 0;
  let squares = 0;
  let count = 0;
  for (let y = box.y; y < box.y + box.height; y += 1) {
    for (let x = box.x; x < box.x + box.width; x += 1) {
      const value = pixels[y * width + x];
      sum += value;
      squares += value * value;
      count += 1;
    }
  }
  const mean = sum / count;
  return { mean, sd: Math.sqrt(Math.max(0, squares / count - mean * mean)) };
}

// Mean absolute difference of two frames inside `box`.
export function boxDifference(a, b, width, box) {
  let total = 0;
  for (let y = box.y; y < box.y + box.height; y += 1) {
    for (let x = box.x; x < box.x + box.width; x += 1) total += Math.abs(a[y * width + x] - b[y * width + x]);
  }
  return total / (box.width * box.height);
}
