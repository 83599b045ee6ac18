import { useEffect, useRef } from 'preact/hooks';
import { createLiquidPlayback, type LiquidPlayback } from './liquidPlayback';
import type { OrbVariant } from './orbDerived';

/** Owns one gauge's playback for the gauge's life: created once, torn down at unmount. */
export function useLiquidPlayback(variant: OrbVariant, critical: boolean, ambientPulse: boolean): LiquidPlayback {
  const ref = useRef<LiquidPlayback>();
  const playback = (ref.current ??= createLiquidPlayback({ variant, critical, ambient: ambientPulse }));

  useEffect(() => {
    playback.start();
    return playback.stop;
  }, []);
  useEffect(() => playback.setCritical(critical), [critical]);
  useEffect(() => playback.setAmbient(ambientPulse), [ambientPulse]);

  return playback;
}
