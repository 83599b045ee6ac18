// A liquid that no page-wide scheduler wakes (a widget alone on the desktop) wakes itself.
import type { LiquidPlayback } from './liquidPlayback';

const MINUTE_MS = 60000;

/** Runs beside a started playback for its life; answers the schedule's stop. */
export type LiquidSchedule = (playback: Pick<LiquidPlayback, 'boost'>) => () => void;

/**
 * Moves the liquid for 30 s at once, then 8 to 15 s at a time, each pulse starting 20 to 40
 * minutes after the start of the previous one.
 */
export const pulseOnItsOwn: LiquidSchedule = (playback) => {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const waitForNext = () => {
    timer = setTimeout(
      () => {
        playback.boost((8 + 7 * Math.random()) * 1000);
        waitForNext();
      },
      (20 + 20 * Math.random()) * MINUTE_MS,
    );
  };
  playback.boost();
  waitForNext();
  return () => clearTimeout(timer);
};
