// What the screen shows of a widget over a window of one flat colour, the same on every
// compositor: where its drawn pixels lie, and where to press on its orb.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const COVER_COLOUR = [0, 255, 0];
const COVER_SCRIPT = join(dirname(fileURLToPath(import.meta.url)), 'cover-window.py');

// Starts the cover window on the compositor (`env` reaches it: its display variables).
export function startCover(scope, env) {
  return scope.spawn('cover window', '/usr/bin/python3', [COVER_SCRIPT, `rgb(${COVER_COLOUR.join(',')})`], { env });
}

const isCover = ([r, g, b]) => Math.abs(r - COVER_COLOUR[0]) + Math.abs(g - COVER_COLOUR[1]) + Math.abs(b - COVER_COLOUR[2]) < 12;

// The box of the pixels inside `area` that are not the cover's colour, or null when the cover
// fills `area` alone. `coverSeen`: how many of its pixels show the cover (it must be there).
export function drawnBox(image, area) {
  let box = null;
  let coverSeen = 0;
  for (let y = area.y; y < area.y + area.height; y += 2) {
    for (let x = area.x; x < area.x + area.width; x += 2) {
      if (isCover(image.pixel(x, y))) {
        coverSeen++;
        continue;
      }
      box ??= { left: x, top: y, right: x, bottom: y };
      box.left = Math.min(box.left, x);
      box.top = Math.min(box.top, y);
      box.right = Math.max(box.right, x);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  return { box, coverSeen };
}

export function inside(box, rect) {
  return box.left >= rect.x && box.top >= rect.y && box.right < rect.x + rect.width && box.bottom < rect.y + rect.height;
}

