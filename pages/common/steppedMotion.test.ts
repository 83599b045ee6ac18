import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { easeInOut, keyframesCss, levelSwitches, steppedScale, stepsForTravel, switchWindow } from './steppedMotion';

// Both pages draw the sphere 160 CSS pixels wide (the widget's 160 px; the dashboard's 200 px
// at zoom 0.8), up to 1.02 times that while hovered; twice as many device pixels on a 2x screen.
const SPHERE_RADIUS_PX = 80 * 1.02;
const HIGH_DENSITY = 2;
const ORB_MOTIONS = [
  { name: 'orb-breathe', from: 1, to: 1.04 },
  { name: 'orb-heartbeat', from: 1, to: 1.08 },
];

function keyframesIn(file: string, name: string, indent = ''): string | undefined {
  const text = readFileSync(resolve(__dirname, file), 'utf8');
  return text.match(new RegExp(`^${indent}@keyframes ${name} \\{\\n(?:${indent}  .*\\n)*${indent}\\}`, 'm'))?.[0];
}

describe('stepped ease-in-out', () => {
  it('follows the CSS curve and switches level where it crosses halfway between levels', () => {
    expect(easeInOut(0)).toBeCloseTo(0, 12);
    expect(easeInOut(1)).toBeCloseTo(1, 12);
    expect(easeInOut(0.5)).toBeCloseTo(0.5, 12);
    // A point of cubic-bezier(0.42, 0, 0.58, 1) worked out by hand: s = 0.25.
    expect(easeInOut(3 * 0.42 * 0.25 * 0.75 ** 2 + 3 * 0.58 * 0.25 ** 2 * 0.75 + 0.25 ** 3)).toBeCloseTo(
      3 * 0.25 ** 2 * 0.75 + 0.25 ** 3,
      9,
    );
    for (const steps of [3, 7]) {
      levelSwitches(steps).forEach((at, i) => {
        expect(easeInOut(at)).toBeCloseTo((i + 0.5) / steps, 9);
        const [from, to] = switchWindow(steps, i);
        expect(from).toBeLessThan(at);
        expect(to).toBeGreaterThan(at);
      });
    }
    // Fewer steps where the curve is slow: the first and last intervals are the longest.
    const [first, second] = levelSwitches(7);
    expect(first).toBeGreaterThan(second - first);
  });

  it('keeps both extremes and moves the sphere edge by about a device pixel per step', () => {
    for (const { from, to } of ORB_MOTIONS) {
      const steps = stepsForTravel(SPHERE_RADIUS_PX * (to - from));
      const frames = steppedScale(from, to, steps);
      const scales = frames.map((frame) => Number(/scale\(([\d.]+)\)/.exec(frame.declarations)?.[1]));
      expect(scales[0]).toBe(from);
      expect(scales.at(-1)).toBe(to);
      expect(frames[0].offset).toBe(0);
      expect(frames.at(-1)?.offset).toBe(100);
      for (let i = 1; i < scales.length - 1; i++) {
        const edgeStepPx = (scales[i] - scales[i - 1]) * SPHERE_RADIUS_PX;
        expect(edgeStepPx).toBeGreaterThan(0.8);
        expect(edgeStepPx).toBeLessThan(1.2);
      }
    }
  });

  it.each(ORB_MOTIONS)('is what orb-gauge.css writes for $name, on ordinary and 2x screens', ({ name, from, to }) => {
    const written = (density: number, indent: string) =>
      keyframesCss(name, steppedScale(from, to, stepsForTravel(density * SPHERE_RADIUS_PX * (to - from))), indent);
    expect(keyframesIn('orb-gauge.css', name)).toBe(written(1, ''));
    expect(keyframesIn('orb-gauge.css', name, '  ')).toBe(written(HIGH_DENSITY, '  '));
  });
});
