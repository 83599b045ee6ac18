// Endless motions drawn only when they move by a visible step. Each stepped animation keeps its
// ease-in-out curve and its period: it moves through equal levels, one device pixel of its
// farthest-moving edge apart, and switches to the next level where the eased curve crosses
// halfway to it (so it is never more than half a step off the curve). Between switches nothing
// changes, and this engine asks for no frame. The keyframes in the style sheets are written from
// these functions (steppedMotion.test.ts holds them to it and prints the expected text).

// CSS `ease-in-out`: cubic-bezier(0.42, 0, 0.58, 1).
const P1X = 0.42;
const P2X = 0.58;

function bezier(p1: number, p2: number, s: number): number {
  return 3 * p1 * s * (1 - s) ** 2 + 3 * p2 * s * s * (1 - s) + s ** 3;
}

function solveMonotonic(f: (s: number) => number, value: number): number {
  let low = 0;
  let high = 1;
  for (let i = 0; i < 60; i++) {
    const middle = (low + high) / 2;
    if (f(middle) < value) low = middle;
    else high = middle;
  }
  return (low + high) / 2;
}

/** The eased progress at time fraction `x` (0..1). */
export function easeInOut(x: number): number {
  return bezier(0, 1, solveMonotonic((s) => bezier(P1X, P2X, s), x));
}

/** The time fraction at which the eased progress reaches `y` (0..1). */
export function easeInOutInverse(y: number): number {
  return bezier(P1X, P2X, solveMonotonic((s) => bezier(0, 1, s), y));
}

/** Levels for an edge that travels `travelPx` device pixels: about one pixel a step. */
export function stepsForTravel(travelPx: number): number {
  return Math.max(1, Math.round(travelPx));
}

/** Time fractions (0..1) of the switches from level i to i + 1 of `steps` equal levels. */
export function levelSwitches(steps: number): number[] {
  return Array.from({ length: steps }, (_, i) => easeInOutInverse((i + 0.5) / steps));
}

/** The time fractions between which the curve lies between levels i and i + 1. */
export function switchWindow(steps: number, i: number): [number, number] {
  return [easeInOutInverse(i / steps), easeInOutInverse((i + 1) / steps)];
}

export interface Keyframe {
  /** Percent of the animation's duration. */
  offset: number;
  declarations: string;
}

/** A number written with at most `digits` decimals, without trailing zeros. */
export const trim = (value: number, digits: number) => String(Number(value.toFixed(digits)));

/** A percentage precise to microseconds at the durations used here. */
export const formatOffset = (fraction: number) => `${trim(fraction * 100, 4)}%`;

/** A scale from `from` to `to` in `steps` levels, held with `step-end`. */
export function steppedScale(from: number, to: number, steps: number): Keyframe[] {
  const scale = (level: number) => `transform: scale(${trim(from + ((to - from) * level) / steps, 5)});`;
  return [
    { offset: 0, declarations: scale(0) },
    ...levelSwitches(steps).map((at, i) => ({ offset: at * 100, declarations: scale(i + 1) })),
    { offset: 100, declarations: scale(steps) },
  ];
}

/**
 * The `@keyframes` rule as the style sheets write it (`indent` inside a media query): keyframes
 * that hold the same look share one rule, which keeps a long cycle of few levels small.
 */
export function keyframesCss(name: string, frames: Keyframe[], indent = ''): string {
  const offsets = new Map<string, string[]>();
  for (const frame of frames) {
    const list = offsets.get(frame.declarations) ?? [];
    list.push(formatOffset(frame.offset / 100));
    offsets.set(frame.declarations, list);
  }
  const lines = [...offsets].map(([declarations, at]) => `${indent}  ${at.join(', ')} { ${declarations} }`);
  return [`${indent}@keyframes ${name} {`, ...lines, `${indent}}`].join('\n');
}
