import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { bakeInnerShadow, drawInsetShadow, INNER_SHADOW, INNER_SHADOW_BAKED_CLASS, type InsetShadow } from './innerShadow';

// What a 2D context was asked to draw: the casting shape's outer rectangle and round hole, and the
// shadow's state at the fill.
function recordingContext() {
  const drawn = {
    rect: [] as number[],
    hole: [] as number[],
    fill: null as null | { rule: string; offsetX: number; offsetY: number; blur: number; color: string },
  };
  const ctx = {
    shadowColor: '',
    shadowBlur: 0,
    shadowOffsetX: 0,
    shadowOffsetY: 0,
    fillStyle: '',
    save() {},
    restore() {},
    beginPath() {},
    rect: (...args: number[]) => (drawn.rect = args),
    arc: (...args: number[]) => (drawn.hole = args),
    fill(rule: string) {
      drawn.fill = { rule, offsetX: ctx.shadowOffsetX, offsetY: ctx.shadowOffsetY, blur: ctx.shadowBlur, color: ctx.shadowColor };
    },
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, drawn };
}

describe('the inner shadow drawn once', () => {
  it.each<[string, InsetShadow, number]>([
    ['the sphere’s inner shadow at twice its size', { offsetX: 0, offsetY: -50, blur: 80, color: '#000000f2' }, 2],
    ['an offset to the side, one canvas pixel a pixel', { offsetX: 12, offsetY: 5, blur: 10, color: '#fff3' }, 1],
  ])('casts from outside the circle, moved by the offset, over the whole canvas: %s', (_, shadow, scale) => {
    const size = 198 * scale;
    const { ctx, drawn } = recordingContext();
    drawInsetShadow(ctx, size, shadow, scale);

    const fill = drawn.fill!;
    expect(fill).toMatchObject({ rule: 'evenodd', blur: shadow.blur * scale, color: shadow.color });
    // Where the hole's shadow lands: the circle that fills the canvas, moved by the offset.
    const [holeX, holeY, holeRadius] = drawn.hole;
    expect([holeX + fill.offsetX, holeY + fill.offsetY, holeRadius]).toEqual([
      size / 2 + shadow.offsetX * scale,
      size / 2 + shadow.offsetY * scale,
      size / 2,
    ]);
    // The shape itself stays off the canvas; its shadow covers the canvas and the blur's reach.
    const [x, y, width, height] = drawn.rect;
    expect(x + width).toBeLessThan(0);
    const reach = 1.5 * shadow.blur * scale;
    expect(x + fill.offsetX).toBeLessThanOrEqual(-reach);
    expect(y + fill.offsetY).toBeLessThanOrEqual(-reach);
    expect(x + fill.offsetX + width).toBeGreaterThanOrEqual(size + reach);
    expect(y + fill.offsetY + height).toBeGreaterThanOrEqual(size + reach);
  });

  it('draws the shadow the style sheet gives the element', () => {
    const { offsetX, offsetY, blur, color } = INNER_SHADOW;
    const css = readFileSync(resolve(__dirname, '../common/orb-gauge.css'), 'utf8');
    const rule = css.match(/\.orb-inner-shadow \{[^}]*box-shadow: ([^;]+);/)?.[1];
    expect(rule).toBe(`inset ${offsetX} ${offsetY}px ${blur}px ${color}`);
  });

  it('leaves the live shadow where the engine has no CSS canvases', () => {
    expect(bakeInnerShadow(document)).toBe(false);
    expect(document.documentElement.classList.contains(INNER_SHADOW_BAKED_CLASS)).toBe(false);
  });

  it('switches the page over once the canvas is drawn', () => {
    const { ctx, drawn } = recordingContext();
    const asked: unknown[] = [];
    const supports = vi.spyOn(CSS, 'supports').mockReturnValue(true);
    const doc = Object.assign(document, {
      getCSSCanvasContext: (...args: unknown[]) => (asked.push(args), ctx),
    });
    try {
      expect(bakeInnerShadow(doc)).toBe(true);
      expect(asked).toEqual([['2d', 'orb-inner-shadow', 396, 396]]);
      expect(drawn.fill).not.toBeNull();
      expect(document.documentElement.classList.contains(INNER_SHADOW_BAKED_CLASS)).toBe(true);
    } finally {
      supports.mockRestore();
      delete (doc as { getCSSCanvasContext?: unknown }).getCSSCanvasContext;
      document.documentElement.classList.remove(INNER_SHADOW_BAKED_CLASS);
    }
  });
});
