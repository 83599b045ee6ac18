// The orbs breathe on one clock. A stepped animation asks for a frame of the whole page at each
// of its steps; orbs whose breathing started at different moments (figures that arrived apart,
// an orb back from the heartbeat) step at different moments and ask for a frame each.
import { type RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

const BREATHING = new Set(['orb-breathe', 'orb-heartbeat']);

/** The part of a CSS animation that aligning it reads and writes. */
export interface BreathingAnimation {
  animationName?: string;
  playState: string;
  startTime: number | CSSNumberish | null;
}

/**
 * Starts every running breathing at the timeline's origin, so that equal breathings step
 * together. Paused ones are left alone: giving them a start time would set them running.
 */
export function alignBreathing(animations: Iterable<BreathingAnimation>): void {
  for (const animation of animations) {
    if (!animation.animationName || !BREATHING.has(animation.animationName)) continue;
    if (animation.playState !== 'running' || animation.startTime === 0) continue;
    animation.startTime = 0;
  }
}

/** Aligns the breathing under `root` after each render (a state class may have restarted one). */
export function useAlignedBreathing(root: RefObject<HTMLElement>): void {
  useEffect(() => {
    const element = root.current;
    if (!element || typeof element.getAnimations !== 'function') return;
    alignBreathing(element.getAnimations({ subtree: true }) as BreathingAnimation[]);
  });
}
