import { useEffect, useRef } from 'preact/hooks';
import { CONCRETE_GRAIN, concreteGrain, type GrainParams } from './concreteGrain';

/** Fills the canvas, at the size it is shown, with the grain tile repeated. */
export function paintGrain(canvas: HTMLCanvasElement, tile: ImageData): void {
  const width = Math.max(1, Math.round(canvas.clientWidth));
  const height = Math.max(1, Math.round(canvas.clientHeight));
  // Drawn by the CPU, the canvas is painted into the page's own layer like an image; a canvas
  // of the GPU kind would be a layer of its own under every other, composited on every frame.
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  for (let y = 0; y < height; y += tile.height) {
    for (let x = 0; x < width; x += tile.width) context.putImageData(tile, x, y);
  }
}

/**
 * The concrete overlay: the plate's colour with its grain. The grain is computed once, after the
 * page has loaded, and repainted only when the window's size changes.
 */
export function ConcreteOverlay({ grain = CONCRETE_GRAIN }: { grain?: GrainParams }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const target = canvas.current;
    if (!target) return;
    let tile: ImageData | null = null;
    const paint = () => {
      tile ??= new ImageData(concreteGrain(grain), grain.width, grain.height);
      paintGrain(target, tile);
    };
    // After the load event, which a task of this length would otherwise hold back.
    let first: ReturnType<typeof setTimeout> | undefined;
    const schedule = () => {
      first = setTimeout(paint, 0);
    };
    if (document.readyState === 'complete') schedule();
    else window.addEventListener('load', schedule, { once: true });
    const resized = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => tile && paint());
    resized?.observe(target);
    return () => {
      window.removeEventListener('load', schedule);
      clearTimeout(first);
      resized?.disconnect();
    };
  }, [grain]);
  return (
    <div class="concrete-overlay">
      <canvas class="concrete-grain" ref={canvas} aria-hidden="true" />
    </div>
  );
}
