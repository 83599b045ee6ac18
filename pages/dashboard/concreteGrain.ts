// The concrete overlay's grain, computed once instead of filtered on every repaint. The filter
// (`ConcreteNoiseFilter`) runs fractal Perlin noise over the whole overlay each time anything
// above it is repainted; the same noise is computed here, by the reference algorithm of
// feTurbulence (seed 0), and blended the same way into a tile that repeats seamlessly.

const LATTICE = 0x100;
const MASK = 0xff;
const PERLIN_OFFSET = 0x1000;
const RAND_M = 2147483647;
const RAND_A = 16807;
const RAND_Q = 127773;
const RAND_R = 2836;

interface Lattice {
  selector: Int32Array;
  /** Four channels of unit gradients, x and y interleaved. */
  gradients: Float64Array[];
}

function nextRandom(seed: number): number {
  const result = RAND_A * (seed % RAND_Q) - RAND_R * Math.trunc(seed / RAND_Q);
  return result <= 0 ? result + RAND_M : result;
}

function buildLattice(initialSeed: number): Lattice {
  let seed = initialSeed <= 0 ? -(initialSeed % (RAND_M - 1)) + 1 : Math.min(initialSeed, RAND_M - 1);
  const size = LATTICE + LATTICE + 2;
  const selector = new Int32Array(size);
  const gradients = [0, 1, 2, 3].map(() => new Float64Array(size * 2));
  for (const gradient of gradients) {
    for (let i = 0; i < LATTICE; i++) {
      selector[i] = i;
      for (let j = 0; j < 2; j++) {
        seed = nextRandom(seed);
        gradient[i * 2 + j] = ((seed % (LATTICE + LATTICE)) - LATTICE) / LATTICE;
      }
      const length = Math.hypot(gradient[i * 2], gradient[i * 2 + 1]);
      gradient[i * 2] /= length;
      gradient[i * 2 + 1] /= length;
    }
  }
  for (let i = LATTICE - 1; i > 0; i--) {
    seed = nextRandom(seed);
    const j = seed % LATTICE;
    [selector[i], selector[j]] = [selector[j], selector[i]];
  }
  for (let i = 0; i < LATTICE + 2; i++) {
    selector[LATTICE + i] = selector[i];
    for (const gradient of gradients) {
      gradient[(LATTICE + i) * 2] = gradient[i * 2];
      gradient[(LATTICE + i) * 2 + 1] = gradient[i * 2 + 1];
    }
  }
  return { selector, gradients };
}

interface Stitch {
  width: number;
  height: number;
  wrapX: number;
  wrapY: number;
}

const sCurve = (t: number) => t * t * (3 - 2 * t);
const lerp = (t: number, a: number, b: number) => a + t * (b - a);

function noise2(selector: Int32Array, gradient: Float64Array, x: number, y: number, stitch: Stitch): number {
  const tx = x + PERLIN_OFFSET;
  const ty = y + PERLIN_OFFSET;
  const ix = Math.trunc(tx);
  const iy = Math.trunc(ty);
  // Wrapped before they are masked, or the wrap never applies.
  let bx0 = ix;
  let bx1 = ix + 1;
  let by0 = iy;
  let by1 = iy + 1;
  const rx0 = tx - ix;
  const ry0 = ty - iy;
  const rx1 = rx0 - 1;
  const ry1 = ry0 - 1;
  if (bx0 >= stitch.wrapX) bx0 -= stitch.width;
  if (bx1 >= stitch.wrapX) bx1 -= stitch.width;
  if (by0 >= stitch.wrapY) by0 -= stitch.height;
  if (by1 >= stitch.wrapY) by1 -= stitch.height;
  const i = selector[bx0 & MASK];
  const j = selector[bx1 & MASK];
  const b00 = selector[i + (by0 & MASK)] * 2;
  const b10 = selector[j + (by0 & MASK)] * 2;
  const b01 = selector[i + (by1 & MASK)] * 2;
  const b11 = selector[j + (by1 & MASK)] * 2;
  const sx = sCurve(rx0);
  const sy = sCurve(ry0);
  const a = lerp(sx, rx0 * gradient[b00] + ry0 * gradient[b00 + 1], rx1 * gradient[b10] + ry0 * gradient[b10 + 1]);
  const b = lerp(sx, rx0 * gradient[b01] + ry1 * gradient[b01 + 1], rx1 * gradient[b11] + ry1 * gradient[b11 + 1]);
  return lerp(sy, a, b);
}

/** The frequency nearest to `frequency` that fits a whole number of periods into `tile`. */
function stitchedFrequency(frequency: number, tile: number): number {
  const low = Math.floor(tile * frequency) / tile;
  const high = Math.ceil(tile * frequency) / tile;
  return frequency / low < high / frequency ? low : high;
}

export interface TurbulenceParams {
  baseFrequency: number;
  octaves: number;
  /** The tile the noise wraps around (stitched tiles), in pixels. */
  width: number;
  height: number;
}

/**
 * Fractal noise of every pixel of the tile, RGBA in [0, 1] as feTurbulence defines it (values
 * in the filter's working colour space, not premultiplied), sampled at pixel centres.
 */
export function fractalNoise(
  { baseFrequency, octaves, width, height }: TurbulenceParams,
  origin = { x: 0, y: 0 },
): Float32Array {
  const lattice = buildLattice(0);
  const frequencyX = stitchedFrequency(baseFrequency, width);
  const frequencyY = stitchedFrequency(baseFrequency, height);
  // The lattice wraps at each octave's own period, so the tile's edges meet.
  const stitches: Stitch[] = [];
  let stitch: Stitch = { width: Math.trunc(width * frequencyX + 0.5), height: Math.trunc(height * frequencyY + 0.5), wrapX: 0, wrapY: 0 };
  stitch.wrapX = PERLIN_OFFSET + stitch.width;
  stitch.wrapY = PERLIN_OFFSET + stitch.height;
  for (let octave = 0; octave < octaves; octave++) {
    stitches.push(stitch);
    stitch = {
      width: stitch.width * 2,
      height: stitch.height * 2,
      wrapX: 2 * stitch.wrapX - PERLIN_OFFSET,
      wrapY: 2 * stitch.wrapY - PERLIN_OFFSET,
    };
  }
  const out = new Float32Array(width * height * 4);
  for (let channel = 0; channel < 4; channel++) {
    const gradient = lattice.gradients[channel];
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        let sum = 0;
        for (let octave = 0, scale = 1; octave < octaves; octave++, scale *= 2) {
          sum += noise2(lattice.selector, gradient, (origin.x + x + 0.5) * frequencyX * scale, (origin.y + y + 0.5) * frequencyY * scale, stitches[octave]) / scale;
        }
        out[(y * width + x) * 4 + channel] = Math.min(1, Math.max(0, (sum + 1) / 2));
      }
    }
  }
  return out;
}

const toLinear = (c: number) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
const toSrgb = (c: number) => (c <= 0.0031308 ? c * 12.92 : 1.055 * c ** (1 / 2.4) - 0.055);

export interface GrainParams extends TurbulenceParams {
  /** The overlay's own colour, the filter's source graphic. */
  base: [number, number, number];
  /** The colour matrix's alpha scale. */
  noiseAlpha: number;
}

/**
 * The overlay's colour after the filter, as opaque sRGB pixels: the noise, its alpha scaled,
 * kept where the overlay is drawn, and multiplied onto the overlay, all in linear RGB (the
 * filter's default working space).
 */
export function concreteGrain(params: GrainParams): Uint8ClampedArray<ArrayBuffer> {
  const noise = fractalNoise(params);
  const base = params.base.map((c) => toLinear(c / 255));
  const pixels = new Uint8ClampedArray(params.width * params.height * 4);
  for (let p = 0; p < params.width * params.height; p++) {
    const alpha = params.noiseAlpha * noise[p * 4 + 3];
    for (let c = 0; c < 3; c++) {
      pixels[p * 4 + c] = Math.round(255 * toSrgb(base[c] * (1 - alpha + alpha * noise[p * 4 + c])));
    }
    pixels[p * 4 + 3] = 255;
  }
  return pixels;
}

/** The grain of the dashboard's overlay: the filter's values over a tile that repeats. */
export const CONCRETE_GRAIN: GrainParams = {
  baseFrequency: 0.9,
  octaves: 4,
  width: 64,
  height: 64,
  base: [0x17, 0x18, 0x1c],
  noiseAlpha: 0.085,
};

/** Per theme, on the overlay's colour of each palette (`--concrete-overlay`). */
export const CONCRETE_GRAINS: Record<'dark' | 'light', GrainParams> = {
  dark: CONCRETE_GRAIN,
  light: { ...CONCRETE_GRAIN, base: [0xe2, 0xe0, 0xdb] },
};
