import { useEffect, useRef } from 'preact/hooks';

/** The countdowns' period; the ticks fall on its whole multiples of the page's timeline. */
export const TICK_MS = 1000;

/** Milliseconds on the page's timeline: 0 is when the page started loading. */
const pageTime = (): number => performance.now();

/**
 * A repeating timer started once at mount, ticking on whole periods of the page's timeline
 * (1 s, 2 s, … after the page started), where the orbs' stepped breathing also steps: a tick
 * then shares the breathing's frame instead of asking for one of its own. It always calls the
 * latest callback, so a re-render never restarts it, and it does not drift.
 */
export function useTicker(callback: () => void, periodMs = TICK_MS, now: () => number = pageTime): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    // The next whole period; a timer that fires a little early or late still counts as that one.
    const nextAfter = (time: number) => (Math.floor(time / periodMs + 0.5) + 1) * periodMs;
    let due = (Math.floor(now() / periodMs) + 1) * periodMs;
    let id: ReturnType<typeof setTimeout>;
    const arm = () => {
      id = setTimeout(fire, Math.max(0, due - now()));
    };
    const fire = () => {
      due = nextAfter(now());
      arm();
      latest.current();
    };
    arm();
    return () => clearTimeout(id);
    // The period is read once on purpose: the ticker is never restarted.
  }, []);
}
