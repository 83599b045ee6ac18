// Frames that reach a private desktop's screen, counted from outside both engines (X DAMAGE on
// the root window, where the compositing manager draws): a counter inside a page would itself be
// an animation and make frames of its own.
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const COUNTER = join(dirname(fileURLToPath(import.meta.url)), 'screen_frames.py');

/** Counts the frames drawn on `display` over `seconds`; resolves with the count. */
export function countScreenFrames(display, seconds) {
  return new Promise((resolve, reject) => {
    const child = spawn('/usr/bin/python3', [COUNTER, String(seconds)], { env: { ...process.env, DISPLAY: display } });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('error', reject);
    child.on('exit', (code) => {
      const frames = Number.parseInt(out, 10);
      if (code === 0 && Number.isFinite(frames)) resolve(frames);
      else reject(new Error(`screen frame counter failed (${code}): ${err.trim()}`));
    });
  });
}
