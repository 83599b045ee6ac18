// The orbs breathe on one clock, the page's timeline. A stepped animation asks for a frame of the
// whole page at each of its steps; orbs whose breathing started at different moments (figures
// that arrived apart, an orb back from the heartbeat) step at different moments and ask for a
// frame each. The breathing steps on every odd second of the timeline, where the countdowns tick
// (useTicker.ts), and the dashboard's header emblem steps on the breathing's steps and the ticks
// (emblemSteps.ts): all of which holds only while they start at the same origin.
import { type RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

const BREATHING = new Set(['orb-breathe', 'orb-heartbeat']);
export const ON_THE_BREATHING_CLOCK = new Set([...BREATHING, 'fluid-pixel-pulse']);

/** The part of a CSS animation that aligning it reads and writes. */
export interface BreathingAnimation {
  animationName?: string;
  playState: string;
  startTime: number | CSSNumberish | null;
}

/**
 * Starts every running breathing (or other animation named in `names`) at the timeline's
 * origin, so that equal breathings step together. Paused ones are left alone: giving them a
 * start time would set them running.
 */
export function alignBreathing(animations: Iterable<BreathingAnimation>, names: ReadonlySet<string> = BREATHING): void {
  for (const animation of animations) {
    if (!animation.animationName || !names.has(animation.animationName)) continue;
    if (animation.playState !== 'running' || animation.startTime === 0) continue;
    animation.startTime = 0;
  }
}

/**
 * Aligns the breathing under `root`, and the header emblem, after each render (a state class
 * may have restarted one; a pause beneath the settings panel shifted both).
 */
export function useAlignedBreathing(root: RefObject<HTMLElement>): void {
  useEffect(() => {
    const document = root.current?.ownerDocument;
    if (!document || typeof document.getAnimations !== 'function') return;
    alignBreathing(document.getAnimations() as BreathingAnimation[], ON_THE_BREATHING_CLOCK);
  });
}
