import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { recordingContext } from './fakeCanvasContext';
import { bakeInnerShadow, INNER_SHADOW, INNER_SHADOW_BAKED_CLASS } from './innerShadow';
import { shadowCss } from './shadowCanvas';

describe('the inner shadow drawn once', () => {
  it('draws the shadow the style sheet gives the element', () => {
    const css = readFileSync(resolve(__dirname, '../common/orb-gauge.css'), 'utf8');
    const rule = css.match(/\.orb-inner-shadow \{[^}]*box-shadow: ([^;]+);/)?.[1];
    expect(rule).toBe(shadowCss(INNER_SHADOW, true));
  });

  it('leaves the live shadow where the engine has no CSS canvases', () => {
    expect(bakeInnerShadow(document)).toBe(false);
    expect(document.documentElement.classList.contains(INNER_SHADOW_BAKED_CLASS)).toBe(false);
  });

  it('switches the page over once the canvas is drawn', () => {
    const { ctx, fills } = recordingContext();
    const asked: unknown[] = [];
    const supports = vi.spyOn(CSS, 'supports').mockReturnValue(true);
    const doc = Object.assign(document, {
      getCSSCanvasContext: (...args: unknown[]) => (asked.push(args), ctx),
    });
    try {
      expect(bakeInnerShadow(doc)).toBe(true);
      expect(asked).toEqual([['2d', 'orb-inner-shadow', 396, 396]]);
      expect(fills).toHaveLength(1);
      expect(document.documentElement.classList.contains(INNER_SHADOW_BAKED_CLASS)).toBe(true);
    } finally {
      supports.mockRestore();
      delete (doc as { getCSSCanvasContext?: unknown }).getCSSCanvasContext;
      document.documentElement.classList.remove(INNER_SHADOW_BAKED_CLASS);
    }
  });
});
