import { recordingContext } from './fakeCanvasContext';
import { drawInsetShadow, drawOuterShadow, shadowCss, type BoxShadow } from './shadowCanvas';

describe('shadows drawn into a canvas', () => {
  it.each<[string, BoxShadow, number]>([
    ['the sphere’s inner shadow at twice its size', { offsetX: 0, offsetY: -50, blur: 80, color: '#000000f2' }, 2],
    ['an offset to the side, one canvas pixel a pixel', { offsetX: 12, offsetY: 5, blur: 10, color: '#fff3' }, 1],
  ])('an inset shadow is cast from outside the circle, moved by the offset, over the whole canvas: %s', (_, shadow, scale) => {
    const size = 198 * scale;
    const { ctx, fills } = recordingContext();
    drawInsetShadow(ctx, size, shadow, scale);

    expect(fills).toHaveLength(1);
    const [{ rule, rects, arcs, shadow: cast }] = fills;
    expect(rule).toBe('evenodd');
    expect(cast).toMatchObject({ blur: shadow.blur * scale, color: shadow.color });
    // Where the hole's shadow lands: the circle that fills the canvas, moved by the offset.
    const [[holeX, holeY, holeRadius]] = arcs;
    expect([holeX + cast.offsetX, holeY + cast.offsetY, holeRadius]).toEqual([
      size / 2 + shadow.offsetX * scale,
      size / 2 + shadow.offsetY * scale,
      size / 2,
    ]);
    // The shape itself stays off the canvas; its shadow covers the canvas and the blur's reach.
    const [[x, y, width, height]] = rects;
    expect(x + width).toBeLessThan(0);
    const reach = 1.5 * shadow.blur * scale;
    expect(x + cast.offsetX).toBeLessThanOrEqual(-reach);
    expect(y + cast.offsetY).toBeLessThanOrEqual(-reach);
    expect(x + cast.offsetX + width).toBeGreaterThanOrEqual(size + reach);
    expect(y + cast.offsetY + height).toBeGreaterThanOrEqual(size + reach);
  });

  it.each<[string, BoxShadow, number, number]>([
    ['the sphere’s outer shadow', { offsetX: 0, offsetY: 20, blur: 40, color: '#000c' }, 200, 2],
    ['an offset to the side', { offsetX: -6, offsetY: 3, blur: 8, color: '#123' }, 50, 1],
  ])('an outer shadow lands around the circle, moved by the offset, and never under it: %s', (_, shadow, diameter, scale) => {
    const size = 360 * scale;
    const { ctx, fills } = recordingContext();
    drawOuterShadow(ctx, size, diameter, shadow, scale);

    const radius = (diameter * scale) / 2;
    const [cast, cutOut] = fills;
    const [[x, y, r]] = cast.arcs;
    expect(x + r).toBeLessThan(0);
    expect(cast.shadow).toMatchObject({ blur: shadow.blur * scale, color: shadow.color });
    expect([x + cast.shadow.offsetX, y + cast.shadow.offsetY, r]).toEqual([
      size / 2 + shadow.offsetX * scale,
      size / 2 + shadow.offsetY * scale,
      radius,
    ]);
    // Then the circle itself is cleared, with no shadow of its own.
    expect(cutOut).toMatchObject({ composite: 'destination-out', arcs: [[size / 2, size / 2, radius]] });
    expect(cutOut.shadow.blur).toBe(0);
  });

  it.each<[BoxShadow, boolean, string]>([
    [{ offsetX: 0, offsetY: -20, blur: 40, color: '#ffffff26' }, true, 'inset 0 -20px 40px #ffffff26'],
    [{ offsetX: 0, offsetY: 20, blur: 40, color: '#000c' }, false, '0 20px 40px #000c'],
  ])('writes %o as a style sheet does', (shadow, inset, css) => {
    expect(shadowCss(shadow, inset)).toBe(css);
  });
});
