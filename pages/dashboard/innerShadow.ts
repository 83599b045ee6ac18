// The sphere's inner shadow, drawn once into a CSS canvas (a WebKit feature) and shown as the
// shadow element's background. As a live box shadow, a painted view blurs it again for every
// repaint of the liquid beneath it: 24 times a second and more for each moving orb.

export interface InsetShadow {
  offsetX: number;
  offsetY: number;
  blur: number;
  color: string;
}

/** `inset 0 -50px 80px #000000f2`, the style sheet's own shadow for `.orb-inner-shadow`. */
export const INNER_SHADOW: InsetShadow = { offsetX: 0, offsetY: -50, blur: 80, color: '#000000f2' };
/** The shadow element's box: the sphere's inside, 200 px less its 1 px border. */
const INNER_SHADOW_BOX = 198;
const INNER_SHADOW_CANVAS = 'orb-inner-shadow';
export const INNER_SHADOW_BAKED_CLASS = 'inner-shadow-baked';
// Twice the box: the dashboard shows the sphere at 0.8 of its size, so this stays sharp up to
// 2.5 device pixels a pixel.
const SCALE = 2;

type CssCanvasDocument = Document & {
  getCSSCanvasContext?: (type: '2d', name: string, width: number, height: number) => CanvasRenderingContext2D | null;
};

/**
 * Draws, into a `size` square canvas, the inset shadow of the circle that fills it, as CSS draws
 * an inset box shadow inside a round box: the outside of the circle casts it. Not clipped to the
 * circle: the box's own rounded clip does that, with the same edge as a live shadow's. Lengths
 * are CSS pixels, drawn `scale` canvas pixels each; the canvas's blur has the same meaning as
 * CSS's (a Gaussian of half the blur radius).
 */
export function drawInsetShadow(ctx: CanvasRenderingContext2D, size: number, shadow: InsetShadow, scale: number): void {
  const radius = size / 2;
  const margin = Math.ceil(1.5 * shadow.blur * scale + Math.hypot(shadow.offsetX, shadow.offsetY) * scale);
  // The casting shape is drawn this far to the left, off the canvas; only its shadow lands.
  const away = size + 2 * margin;
  ctx.save();
  ctx.shadowColor = shadow.color;
  ctx.shadowBlur = shadow.blur * scale;
  ctx.shadowOffsetX = away + shadow.offsetX * scale;
  ctx.shadowOffsetY = shadow.offsetY * scale;
  ctx.beginPath();
  ctx.rect(-away - margin, -margin, size + 2 * margin, size + 2 * margin);
  ctx.arc(radius - away, radius, radius, 0, 2 * Math.PI);
  ctx.fillStyle = '#000';
  ctx.fill('evenodd');
  ctx.restore();
}

/**
 * Draws the inner shadow once and switches the style sheet over to it; where the engine has no
 * CSS canvases (Chromium) the live shadow stays. Says whether it switched.
 */
export function bakeInnerShadow(doc: CssCanvasDocument = document): boolean {
  if (!doc.getCSSCanvasContext || !CSS.supports('background-image', `-webkit-canvas(${INNER_SHADOW_CANVAS})`)) {
    return false;
  }
  const size = INNER_SHADOW_BOX * SCALE;
  const ctx = doc.getCSSCanvasContext('2d', INNER_SHADOW_CANVAS, size, size);
  if (!ctx) return false;
  drawInsetShadow(ctx, size, INNER_SHADOW, SCALE);
  doc.documentElement.classList.add(INNER_SHADOW_BAKED_CLASS);
  return true;
}
