import { useEffect, useRef, useState } from 'preact/hooks';
import { createLiquidPlayback, type LiquidPlayback } from './liquidPlayback';
import type { LiquidSchedule } from './ownPulses';

export interface LiquidInputs {
  critical: boolean;
  /** A page-wide scheduler picked this orb. */
  ambient: boolean;
  speedFactor?: number;
  /** Wakes the liquid on a timetable of its own, from the start for the gauge's life. */
  schedule?: LiquidSchedule;
  /** The video's source, loaded only while the liquid moves (see `PlaybackOptions.videoUrl`). */
  videoUrl?: string;
  /** Where the video starts when first loaded: the frame of the still shown before it. */
  startPosition?: number;
}

/**
 * Owns one gauge's playback for the gauge's life: created once, torn down at unmount. `resting`:
 * the liquid stands still on its frame.
 */
export function useLiquidPlayback({
  critical,
  ambient,
  speedFactor = 1,
  schedule,
  videoUrl,
  startPosition,
}: LiquidInputs): {
  playback: LiquidPlayback;
  resting: boolean;
} {
  const ref = useRef<LiquidPlayback>();
  const [resting, setResting] = useState(false);
  const playback = (ref.current ??= createLiquidPlayback({
    critical,
    ambient,
    speedFactor,
    onRestChange: setResting,
    videoUrl,
    startPosition,
  }));

  useEffect(() => {
    playback.start();
    const stopSchedule = schedule?.(playback);
    return () => {
      stopSchedule?.();
      playback.stop();
    };
  }, []);
  useEffect(() => playback.setCritical(critical), [critical]);
  useEffect(() => playback.setAmbient(ambient), [ambient]);
  useEffect(() => playback.setSpeedFactor(speedFactor), [speedFactor]);

  return { playback, resting };
}
