import { describe, expect, it } from 'vitest';
import { orbFit } from './orbFit';

// The designed grid: 812 × 333 of content, the tallest orb 228 high with its captions, so the
// designed layout leaves 105 px below the orbs.
const DESIGNED = { width: 812, height: 333 };
const BLOCK = 228;
const grown = (dw: number, dh: number) => ({ width: DESIGNED.width + dw, height: DESIGNED.height + dh });

describe('orbFit', () => {
  it.each([
    ['the designed size: nothing moves', grown(0, 0), 1, 0],
    ['much wider only: they grow until they fill the height', grown(400, 0), 333 / 228, 0],
    ['a little wider only: they grow with the width and stay up', grown(100, 0), 912 / 812, 0],
    ['a little taller: they leave their place by what is gained', grown(0, 20), 1, 20],
    ['much taller: in the middle of the height', grown(0, 400), 1, (733 - 228) / 2],
    ['larger (1600 × 900): grown by the width, in the middle', grown(740, 430), 1552 / 812, (763 - 228 * (1552 / 812)) / 2],
    ['narrower: they shrink with the width and come down by what they freed', grown(-200, 0), 612 / 812, 333 - 228 * (612 / 812) - 105],
  ])('%s', (_, area, scale, lift) => {
    const designedArea = { width: DESIGNED.width, height: DESIGNED.height };
    const fit = orbFit(area, designedArea, BLOCK);
    expect(fit.scale).toBeCloseTo(scale, 6);
    expect(fit.lift).toBeCloseTo(lift, 6);
  });

  it('grows without a jump: the lift follows the height continuously', () => {
    const lifts = Array.from({ length: 300 }, (_, dh) => orbFit(grown(0, dh), DESIGNED, BLOCK).lift);
    const steps = lifts.slice(1).map((lift, i) => lift - lifts[i]);
    expect(Math.max(...steps)).toBeLessThanOrEqual(1);
    expect(Math.min(...steps)).toBeGreaterThanOrEqual(0);
  });

  it('keeps the designed layout when there is nothing to measure yet', () => {
    expect(orbFit({ width: 0, height: 0 }, DESIGNED, BLOCK)).toEqual({ scale: 1, lift: 0 });
    expect(orbFit(DESIGNED, DESIGNED, 0)).toEqual({ scale: 1, lift: 0 });
  });
});
