// The liquid's still frames, embedded beside the pages (resources/tools/extract-liquid-stills):
// evenly spaced frames of the loop, each the centred square an orb shows. A resting orb shows one
// without loading its video; when the liquid moves, the video is loaded and starts on that frame.
import { fadeLiquidEdge } from './liquidEdge';

/** As many as the resources build makes, taken every FRAMES_PER_STILL frames of the 24 fps loop. */
export const STILL_COUNT = 8;
const FRAMES_PER_STILL = 480 / STILL_COUNT;
const FRAMES_PER_SECOND = 24;

export const stillUrl = (index: number): string => `/liquid-still-${index}.png`;

/** A position inside the still's frame (its middle), so that a seek lands on that very frame. */
export const stillPosition = (index: number): number => (index * FRAMES_PER_STILL + 0.5) / FRAMES_PER_SECOND;

/** Each orb starts on a frame of its own, as a random start position gave it. */
export const pickStill = (random: number = Math.random()): number =>
  Math.min(STILL_COUNT - 1, Math.floor(random * STILL_COUNT));

/**
 * Paints the centred square of `source` (what `object-fit: cover` keeps in the orb's square box)
 * into the canvas, faded to its round edge; false if it could not.
 */
export function paintCentredSquare(source: CanvasImageSource, width: number, height: number, canvas: HTMLCanvasElement): boolean {
  const side = Math.min(width, height);
  if (!side) return false;
  try {
    // A canvas drawn by the CPU is painted into its parent's layer like an image, instead of
    // becoming a layer of its own.
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (!context) return false;
    if (canvas.width !== side) canvas.width = side;
    if (canvas.height !== side) canvas.height = side;
    context.clearRect(0, 0, side, side);
    context.drawImage(source, (width - side) / 2, (height - side) / 2, side, side, 0, 0, side, side);
    fadeLiquidEdge(context, side);
    return true;
  } catch {
    return false;
  }
}

/** Paints the still into the canvas the way a captured video frame is painted; false if it could not. */
export function paintStill(image: CanvasImageSource & { width: number; height: number }, canvas: HTMLCanvasElement): boolean {
  return paintCentredSquare(image, image.width, image.height, canvas);
}

/** Loads and decodes a still; resolves to null when it cannot be had (the canvas then waits for the video). */
export async function loadStill(index: number): Promise<HTMLImageElement | null> {
  const image = new Image();
  image.decoding = 'async';
  image.src = stillUrl(index);
  try {
    await image.decode();
    return image;
  } catch {
    return null;
  }
}
