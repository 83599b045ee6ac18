// Box shadows drawn once into CSS canvases (a WebKit feature: `document.getCSSCanvasContext` and
// `background-image: -webkit-canvas(NAME)`). A painted view blurs a live box shadow again for
// every repaint of what lies in it, 24 times a second and more for each moving liquid; a canvas
// is only copied.

export interface BoxShadow {
  offsetX: number;
  offsetY: number;
  blur: number;
  color: string;
}

type CssCanvasDocument = Document & {
  getCSSCanvasContext?: (type: '2d', name: string, width: number, height: number) => CanvasRenderingContext2D | null;
};

/** The named CSS canvas, or null where the engine has none (Chromium): there the live shadows stay. */
export function cssCanvasContext(doc: Document, name: string, width: number, height: number): CanvasRenderingContext2D | null {
  const { getCSSCanvasContext } = doc as CssCanvasDocument;
  if (!getCSSCanvasContext || !CSS.supports('background-image', `-webkit-canvas(${name})`)) return null;
  return getCSSCanvasContext.call(doc, '2d', name, width, height);
}

const length = (px: number) => (px ? `${px}px` : '0');

/** The shadow as a style sheet writes it. */
export function shadowCss({ offsetX, offsetY, blur, color }: BoxShadow, inset = false): string {
  return `${inset ? 'inset ' : ''}${length(offsetX)} ${length(offsetY)} ${length(blur)} ${color}`;
}

/** How far past its shape a shadow reaches: its offset, and its blur's visible tail. */
export function shadowReach({ offsetX, offsetY, blur }: BoxShadow): number {
  return Math.ceil(1.5 * blur + Math.hypot(offsetX, offsetY));
}

/**
 * Draws, into a `size` square canvas, the inset shadow of the circle that fills it, as CSS draws
 * an inset box shadow inside a round box: the outside of the circle casts it. Not clipped to the
 * circle: the box's own rounded clip does that, with the same edge as a live shadow's. Lengths
 * are CSS pixels, drawn `scale` canvas pixels each; the canvas's blur has the same meaning as
 * CSS's (a Gaussian of half the blur radius).
 */
export function drawInsetShadow(ctx: CanvasRenderingContext2D, size: number, shadow: BoxShadow, scale: number): void {
  const radius = size / 2;
  const margin = shadowReach(shadow) * scale;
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
 * Draws, into a `size` square canvas, the outer shadow of a circle `diameter` CSS pixels across
 * at its centre, and only outside the circle, as CSS draws an outer box shadow.
 */
export function drawOuterShadow(ctx: CanvasRenderingContext2D, size: number, diameter: number, shadow: BoxShadow, scale: number): void {
  const centre = size / 2;
  const radius = (diameter * scale) / 2;
  const away = size + 2 * radius;
  ctx.save();
  ctx.shadowColor = shadow.color;
  ctx.shadowBlur = shadow.blur * scale;
  ctx.shadowOffsetX = away + shadow.offsetX * scale;
  ctx.shadowOffsetY = shadow.offsetY * scale;
  ctx.beginPath();
  ctx.arc(centre - away, centre, radius, 0, 2 * Math.PI);
  ctx.fillStyle = '#000';
  ctx.fill();
  ctx.restore();
  ctx.save();
  ctx.globalCompositeOperation = 'destination-out';
  ctx.beginPath();
  ctx.arc(centre, centre, radius, 0, 2 * Math.PI);
  ctx.fill();
  ctx.restore();
}
