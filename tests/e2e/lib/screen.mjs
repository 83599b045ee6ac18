// What the X screen shows in a rectangle, as a picture or as grey levels (0–255): what reached
// the screen, as a user sees it, whatever the engine drew it with.
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

// Writes what the screen shows in `rect` ({ x, y, width, height }) to `file`, a PNG.
export async function shootScreen(display, rect, file) {
  await run('import', ['-window', 'root', '-crop', `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, '+repage', file],
    { env: { ...process.env, DISPLAY: display }, timeout: 10_000 });
}

// Mean and standard deviation of the grey levels in `rect` on the screen.
export async function screenStats(display, rect) {
  const dir = await mkdtemp(join(tmpdir(), 'quenbry-screen-'));
  try {
    const file = join(dir, 'shot.png');
    await shootScreen(display, rect, file);
    const { stdout } = await run('convert', [file, '-colorspace', 'Gray', '-format', '%[fx:255*mean] %[fx:255*standard_deviation]', 'info:'],
      { timeout: 10_000 });
    const [mean, sd] = stdout.trim().split(/\s+/).map(Number);
    return { mean, sd };
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
