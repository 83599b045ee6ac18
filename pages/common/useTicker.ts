import { useEffect, useRef } from 'preact/hooks';

/** The countdowns' period; while the page is shown, ticks fall on its whole multiples. */
export const TICK_MS = 1000;

/** Milliseconds on the page's timeline: 0 is when the page started loading. */
const pageTime = (): number => performance.now();

/**
 * A repeating timer started once at mount that always calls the latest callback, so a re-render
 * never restarts it. While the page is shown each tick is set for its own whole period of the
 * page's timeline (1 s, 2 s, … after the page started), where the orbs' stepped breathing also
 * steps: the tick shares the breathing's frame instead of asking for one of its own, and it does
 * not drift as the engine's repeating timer does. While the page is hidden nothing is drawn, and
 * the engine's repeating timer is the cheaper one there: it throttles it.
 */
export function useTicker(callback: () => void, periodMs = TICK_MS, now: () => number = pageTime): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    let repeating: ReturnType<typeof setInterval> | undefined;
    // The whole period after `time`; a timer that fires a little early or late counts as its own.
    const nextAfter = (time: number) => (Math.floor(time / periodMs + 0.5) + 1) * periodMs;
    const onTime = (due: number) => {
      timer = setTimeout(() => {
        onTime(nextAfter(now()));
        latest.current();
      }, Math.max(0, due - now()));
    };
    const stop = () => {
      clearTimeout(timer);
      clearInterval(repeating);
    };
    const follow = () => {
      stop();
      if (document.visibilityState === 'hidden') repeating = setInterval(() => latest.current(), periodMs);
      else onTime((Math.floor(now() / periodMs) + 1) * periodMs);
    };
    follow();
    document.addEventListener('visibilitychange', follow);
    return () => {
      document.removeEventListener('visibilitychange', follow);
      stop();
    };
    // The period is read once on purpose: the ticker is never restarted.
  }, []);
}
