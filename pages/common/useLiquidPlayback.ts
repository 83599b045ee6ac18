import { useEffect, useRef, useState } from 'preact/hooks';
import { createLiquidPlayback, type LiquidPlayback } from './liquidPlayback';
import type { OrbVariant } from './orbDerived';

/**
 * Owns one gauge's playback for the gauge's life: created once, torn down at unmount. `resting`:
 * the liquid stands still on its frame.
 */
export function useLiquidPlayback(
  variant: OrbVariant,
  critical: boolean,
  ambientPulse: boolean,
  speedFactor = 1,
): { playback: LiquidPlayback; resting: boolean } {
  const ref = useRef<LiquidPlayback>();
  const [resting, setResting] = useState(false);
  const playback = (ref.current ??= createLiquidPlayback({
    variant,
    critical,
    ambient: ambientPulse,
    speedFactor,
    onRestChange: setResting,
  }));

  useEffect(() => {
    playback.start();
    return playback.stop;
  }, []);
  useEffect(() => playback.setCritical(critical), [critical]);
  useEffect(() => playback.setAmbient(ambientPulse), [ambientPulse]);
  useEffect(() => playback.setSpeedFactor(speedFactor), [speedFactor]);

  return { playback, resting };
}
