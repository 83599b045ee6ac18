// The header emblem's pulse (1.8 s, ease-in-out, alternating, three key frames), stepped on the
// orbs' breathing clock. Every step asks for a frame of the whole window, and the motions'
// periods differ (1.8 s against the breathing's 2 s and the countdowns' 1 s), so stepped apart
// they asked for about eight frames a second. A step of the emblem that can land on a step of the
// breathing or on a tick while the emblem's curve still lies between the two levels it steps
// between is moved there, so that one frame carries both. The pattern repeats after 18 s (all
// start at the timeline's origin: alignedBreathing.ts, useTicker.ts), so the emblem is written
// as one 18 s animation with its alternation unrolled.
import { levelSwitches, switchWindow, trim, type Keyframe } from '../common/steppedMotion';
import { TICK_MS } from '../common/useTicker';

interface EmblemLook {
  radius: number;
  scale: number;
  rotate: number;
  glow: number;
  alpha: number;
}

// The pulse's key frames at 0 %, 50 % and 100 % of an iteration.
const LOOKS: EmblemLook[] = [
  { radius: 40, scale: 0.8, rotate: 0, glow: 6, alpha: 0x99 },
  { radius: 20, scale: 1.1, rotate: 45, glow: 14, alpha: 0xe6 },
  { radius: 45, scale: 0.9, rotate: 90, glow: 8, alpha: 0xb3 },
];
export const EMBLEM_HALF_MS = 900;
// The 6 px emblem's corners travel about 3 px in each half (the turn of 45° and the scale).
export const EMBLEM_STEPS_PER_HALF = 3;
// The breathing: 2 s halves, three steps each (see orb-gauge.css).
export const BREATHING_HALF_MS = 2000;
export const BREATHING_STEPS = 3;
export const EMBLEM_CYCLE_MS = 18000;

/** Times (ms from the origin, within one cycle) at which the breathing steps. */
export function breathingStepTimes(): number[] {
  const switches = levelSwitches(BREATHING_STEPS);
  const halves = EMBLEM_CYCLE_MS / BREATHING_HALF_MS;
  // Alternating halves mirror each other and ease-in-out is symmetric: same times in each half.
  return Array.from({ length: halves }, (_, half) => switches.map((at) => (half + at) * BREATHING_HALF_MS)).flat();
}

/** Times (ms from the origin, within one cycle) at which the countdowns tick (useTicker.ts). */
export function tickTimes(): number[] {
  return Array.from({ length: EMBLEM_CYCLE_MS / TICK_MS - 1 }, (_, i) => (i + 1) * TICK_MS);
}

/** Every time within one cycle at which a frame is drawn anyway: a breathing step or a tick. */
export function sharedFrameTimes(): number[] {
  return [...new Set([...breathingStepTimes(), ...tickTimes()])].sort((a, b) => a - b);
}

export interface EmblemStep {
  /** Where the stepped curve alone would switch. */
  ideal: number;
  /** Where it switches: on a frame drawn anyway when one lies in its window. */
  at: number;
  window: [number, number];
  /** The level after the step, 0 (first key frame) to 2 × steps (last). */
  level: number;
}

/** The emblem's steps over one cycle, in time order. */
export function emblemSteps(hosts: number[] = sharedFrameTimes()): EmblemStep[] {
  const switches = levelSwitches(EMBLEM_STEPS_PER_HALF);
  const steps: EmblemStep[] = [];
  for (let half = 0; half < EMBLEM_CYCLE_MS / EMBLEM_HALF_MS; half++) {
    const forward = Math.floor(half / 2) % 2 === 0;
    const start = half * EMBLEM_HALF_MS;
    switches.forEach((switchAt, i) => {
      const [from, to] = switchWindow(EMBLEM_STEPS_PER_HALF, i);
      const window: [number, number] = [start + from * EMBLEM_HALF_MS, start + to * EMBLEM_HALF_MS];
      const ideal = start + switchAt * EMBLEM_HALF_MS;
      const inWindow = hosts.filter((time) => time >= window[0] && time < window[1]);
      const at = inWindow.reduce((best, time) => (Math.abs(time - ideal) < Math.abs(best - ideal) ? time : best), inWindow[0] ?? ideal);
      const inIteration = (half % 2) * EMBLEM_STEPS_PER_HALF + i + 1;
      steps.push({ ideal, at, window, level: forward ? inIteration : 2 * EMBLEM_STEPS_PER_HALF - inIteration });
    });
  }
  return steps;
}

function lookAt(level: number): EmblemLook {
  const half = Math.min(1, Math.floor(level / EMBLEM_STEPS_PER_HALF));
  const progress = level / EMBLEM_STEPS_PER_HALF - half;
  const [a, b] = [LOOKS[half], LOOKS[half + 1]];
  const mix = (key: keyof EmblemLook) => a[key] + (b[key] - a[key]) * progress;
  return { radius: mix('radius'), scale: mix('scale'), rotate: mix('rotate'), glow: mix('glow'), alpha: mix('alpha') };
}

function declarations(level: number): string {
  const look = lookAt(level);
  const alpha = Math.round(look.alpha).toString(16).padStart(2, '0');
  return (
    `border-radius: ${trim(look.radius, 2)}%; transform: scale(${trim(look.scale, 4)}) rotate(${trim(look.rotate, 2)}deg); ` +
    `box-shadow: 0 0 ${trim(look.glow, 2)}px #10b981${alpha};`
  );
}

/** The `fluid-pixel-pulse` key frames: one 18 s cycle, held with `step-end`. */
export function emblemKeyframes(steps: EmblemStep[] = emblemSteps()): Keyframe[] {
  return [
    { offset: 0, declarations: declarations(0) },
    ...steps.map((step) => ({ offset: (step.at / EMBLEM_CYCLE_MS) * 100, declarations: declarations(step.level) })),
    { offset: 100, declarations: declarations(0) },
  ];
}
