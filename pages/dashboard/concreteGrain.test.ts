import { CONCRETE_GRAIN, concreteGrain, fractalNoise } from './concreteGrain';

const SMALL = { ...CONCRETE_GRAIN, width: 48, height: 40 };

describe('concrete grain', () => {
  it('repeats without a seam: where the next tile begins, the noise goes on as the tile does', () => {
    // Stitched noise wraps onto the tile's own lattice past its edge (the last cell aside).
    const tile = fractalNoise(SMALL);
    for (const origin of [{ x: SMALL.width, y: 0 }, { x: 0, y: SMALL.height }]) {
      const next = fractalNoise(SMALL, origin);
      let largest = 0;
      for (let y = 0; y < SMALL.height - 2; y++) {
        for (let x = 0; x < SMALL.width - 2; x++) {
          for (let c = 0; c < 4; c++) {
            const i = (y * SMALL.width + x) * 4 + c;
            largest = Math.max(largest, Math.abs(next[i] - tile[i]));
          }
        }
      }
      expect(largest).toBeLessThan(1e-4);
    }
  });

  it('is fractal noise centred on one half, differing in every channel', () => {
    const noise = fractalNoise(SMALL);
    const channel = (c: number) => noise.filter((_, i) => i % 4 === c);
    const means = [0, 1, 2, 3].map((c) => channel(c).reduce((a, b) => a + b) / (noise.length / 4));
    means.forEach((mean) => expect(mean).toBeCloseTo(0.5, 1));
    expect(channel(0)).not.toEqual(channel(1));
    expect(Math.min(...noise)).toBeGreaterThanOrEqual(0);
    expect(Math.max(...noise)).toBeLessThanOrEqual(1);
  });

  it('only darkens the plate, by at most the noise alpha, and stays opaque', () => {
    const pixels = concreteGrain(SMALL);
    let darkened = 0;
    for (let p = 0; p < pixels.length; p += 4) {
      SMALL.base.forEach((base, c) => {
        expect(pixels[p + c]).toBeLessThanOrEqual(base);
        expect(pixels[p + c]).toBeGreaterThanOrEqual(Math.floor(base * (1 - SMALL.noiseAlpha)));
        if (pixels[p + c] < base) darkened++;
      });
      expect(pixels[p + 3]).toBe(255);
    }
    expect(darkened).toBeGreaterThan(0);
  });
});
