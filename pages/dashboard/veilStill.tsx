// The picture beneath a panel's veil: the dashboard as it stood when the panel opened, blurred
// once by the shell. Drawn in its place, the live dashboard is hidden and nothing beneath the
// veil is painted or blurred again; without a still, the live dashboard is blurred instead.
import { useLayoutEffect, useRef } from 'preact/hooks';
import { COMMANDS } from '../common/commands';
import { invoke } from '../common/shell';

/** A source of stills: a request answering null when it has none, or null when none can be had at all. */
export type StillSource = () => Promise<ImageData | null> | null;

/** A still asked for as a panel's button was pressed, and when. */
export interface PressedStill {
  request: ReturnType<StillSource>;
  at: number;
}

/** A press held longer than this makes a still too old for the click that ends it. */
export const PRESSED_STILL_MAX_AGE_MS = 1000;

/** Marks the document while a still lies beneath the veil, so that the live dashboard hides. */
export const STILL_SHOWN_CLASS = 'veil-still-shown';

/** Longer than this, and the panel opens over the live dashboard blurred. */
export const STILL_WAIT_MS = 80;

/** The shell's answer as pixels, or null for anything but a whole picture. */
export function readStill(answer: unknown): ImageData | null {
  const { width, height, rgba } = (answer ?? {}) as Record<string, unknown>;
  if (!Number.isInteger(width) || !Number.isInteger(height) || typeof rgba !== 'string') return null;
  const w = width as number;
  const h = height as number;
  if (w <= 0 || h <= 0 || w * h > 1 << 22) return null;
  let bytes: string;
  try {
    bytes = atob(rgba);
  } catch {
    return null;
  }
  if (bytes.length !== w * h * 4) return null;
  const pixels = new Uint8ClampedArray(bytes.length);
  for (let i = 0; i < bytes.length; i += 1) pixels[i] = bytes.charCodeAt(i);
  return new ImageData(pixels, w, h);
}

/** The shell's still of this window, when the page runs in the shell. */
export const shellStill: StillSource = () =>
  window.__shell ? invoke<unknown>(COMMANDS.blurredStill).then(readStill, () => null) : null;

/**
 * Asks `source` for a still and calls `open` with it, or with null once `waitMs` has passed
 * without one; with no source at all, at once.
 */
export function openWithStill(source: StillSource, open: (still: ImageData | null) => void, waitMs = STILL_WAIT_MS) {
  const request = source();
  if (!request) {
    open(null);
    return;
  }
  let opened = false;
  const openOnce = (still: ImageData | null) => {
    if (opened) return;
    opened = true;
    clearTimeout(timer);
    open(still);
  };
  const timer = setTimeout(() => openOnce(null), waitMs);
  void request.then(openOnce, () => openOnce(null));
}

/** The still, stretched over the window (smoothly: it was made small), beneath the veil. */
export function VeilStill({ still }: { still: ImageData }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useLayoutEffect(() => {
    const target = canvas.current;
    // A canvas drawn by the CPU is painted into the page like an image.
    target?.getContext('2d', { willReadFrequently: true })?.putImageData(still, 0, 0);
    const root = document.documentElement;
    root.classList.add(STILL_SHOWN_CLASS);
    return () => root.classList.remove(STILL_SHOWN_CLASS);
  }, [still]);
  return <canvas class="veil-still" aria-hidden="true" width={still.width} height={still.height} ref={canvas} />;
}
