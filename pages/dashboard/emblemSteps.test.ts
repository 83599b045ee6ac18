import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { keyframesCss } from '../common/steppedMotion';
import { breathingStepTimes, EMBLEM_CYCLE_MS, EMBLEM_HALF_MS, emblemKeyframes, emblemSteps, sharedFrameTimes } from './emblemSteps';

function keyframesIn(file: string, name: string): string | undefined {
  const text = readFileSync(resolve(__dirname, file), 'utf8');
  return text.match(new RegExp(`@keyframes ${name} \\{\\n(?:  .*\\n)*\\}`))?.[0];
}

describe('the emblem stepped on the breathing and the ticks', () => {
  const steps = emblemSteps();
  const breathing = breathingStepTimes();

  it('shares a frame with every step of the breathing and never leaves its own curve by a level', () => {
    const emblemTimes = new Set(steps.map((step) => step.at));
    expect(breathing.filter((time) => !emblemTimes.has(time))).toEqual([]);
    for (const step of steps) {
      expect(step.at).toBeGreaterThanOrEqual(step.window[0]);
      expect(step.at).toBeLessThan(step.window[1]);
    }
    // A step whose window holds a frame drawn anyway (a breathing step, a tick) is drawn in it.
    const shared = sharedFrameTimes();
    const alone = steps.filter((step) => !shared.includes(step.at));
    for (const step of alone) expect(shared.filter((time) => time >= step.window[0] && time < step.window[1])).toEqual([]);
    expect(shared).toEqual(expect.arrayContaining([1000, 2000, 17000]));
    // In time order, one step at a time: no level skipped, none drawn twice.
    expect(steps.map((step) => step.at)).toEqual([...emblemTimes].sort((a, b) => a - b));
  });

  it('keeps the pulse: three key frames per 1.8 s, alternating, extremes included', () => {
    const levels = steps.map((step) => step.level);
    const iteration = [1, 2, 3, 4, 5, 6];
    const back = [5, 4, 3, 2, 1, 0];
    expect(levels).toEqual(Array.from({ length: EMBLEM_CYCLE_MS / EMBLEM_HALF_MS / 4 }, () => [...iteration, ...back]).flat());
    const frames = emblemKeyframes(steps);
    const first = 'border-radius: 40%; transform: scale(0.8) rotate(0deg); box-shadow: 0 0 6px #10b98199;';
    expect(frames[0].declarations).toBe(first);
    expect(frames.at(-1)?.declarations).toBe(first);
    expect(frames[3].declarations).toBe('border-radius: 20%; transform: scale(1.1) rotate(45deg); box-shadow: 0 0 14px #10b981e6;');
    expect(frames[6].declarations).toBe('border-radius: 45%; transform: scale(0.9) rotate(90deg); box-shadow: 0 0 8px #10b981b3;');
    // Each step sits where the pulse's own stepped curve would put it, or within a level of it.
    for (const step of steps) expect(Math.abs(step.at - step.ideal)).toBeLessThan(EMBLEM_HALF_MS / 3);
  });

  it('is what frame.css writes', () => {
    expect(keyframesIn('frame.css', 'fluid-pixel-pulse')).toBe(keyframesCss('fluid-pixel-pulse', emblemKeyframes()));
  });
});
