// The sphere's inner shadow (above the liquid), drawn once: see shadowCanvas.ts.
import { cssCanvasContext, drawInsetShadow, type BoxShadow } from './shadowCanvas';

/** `inset 0 -50px 80px #000000f2`, the style sheet's own shadow for `.orb-inner-shadow`. */
export const INNER_SHADOW: BoxShadow = { offsetX: 0, offsetY: -50, blur: 80, color: '#000000f2' };
/** The shadow element's box: the sphere's inside, 200 px less its 1 px border. */
export const INNER_SHADOW_BOX = 198;
export const INNER_SHADOW_CANVAS = 'orb-inner-shadow';
export const INNER_SHADOW_BAKED_CLASS = 'inner-shadow-baked';
// Twice the box: the dashboard shows the sphere at 0.8 of its size, so this stays sharp up to
// 2.5 device pixels a pixel.
export const SHADOW_CANVAS_SCALE = 2;

/**
 * Draws the inner shadow once and switches the style sheet over to it; where the engine has no
 * CSS canvases (Chromium) the live shadow stays. Says whether it switched.
 */
export function bakeInnerShadow(doc: Document = document): boolean {
  const size = INNER_SHADOW_BOX * SHADOW_CANVAS_SCALE;
  const ctx = cssCanvasContext(doc, INNER_SHADOW_CANVAS, size, size);
  if (!ctx) return false;
  drawInsetShadow(ctx, size, INNER_SHADOW, SHADOW_CANVAS_SCALE);
  doc.documentElement.classList.add(INNER_SHADOW_BAKED_CLASS);
  return true;
}
