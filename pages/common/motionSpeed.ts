// The Animation Speed preference, shared by the dashboard (which edits it) and the widgets
// (which follow it through storage events: both pages share one origin and one local storage).
import { useEffect, useState } from 'preact/hooks';

export const ANIMATION_SPEED_KEY = 'sorvane_animationSpeed';
export const DEFAULT_ANIMATION_SPEED = 100;
const MAX_ANIMATION_SPEED = 200;
const STILL_CLASS = 'orb-motion-still';

/** Percent 0..200 from either stored form (a number, or the slider's text); else the default. */
export function animationSpeedPercent(value: unknown): number {
  const number = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof number !== 'number' || !Number.isFinite(number)) return DEFAULT_ANIMATION_SPEED;
  return Math.min(MAX_ANIMATION_SPEED, Math.max(0, number));
}

/** The factor motion speeds are multiplied by (durations divided by): 1 at 100 %. */
export const motionFactor = (value: unknown): number => animationSpeedPercent(value) / 100;

/** The breathing and heartbeat read the factor from the root; at 0 they are held still. */
export function applyMotionFactor(root: HTMLElement, factor: number): void {
  if (factor > 0) root.style.setProperty('--orb-motion-speed', String(factor));
  else root.style.removeProperty('--orb-motion-speed');
  root.classList.toggle(STILL_CLASS, factor <= 0);
}

export function useRootMotionFactor(factor: number): void {
  useEffect(() => applyMotionFactor(document.documentElement, factor), [factor]);
}

function readStoredFactor(): number {
  try {
    const text = window.localStorage.getItem(ANIMATION_SPEED_KEY);
    return motionFactor(text === null ? undefined : JSON.parse(text));
  } catch {
    return motionFactor(undefined);
  }
}

/** The stored preference's factor, following changes made in another window. */
export function useStoredMotionFactor(): number {
  const [factor, setFactor] = useState(readStoredFactor);
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === ANIMATION_SPEED_KEY || event.key === null) setFactor(readStoredFactor());
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);
  return factor;
}
