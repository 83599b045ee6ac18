import { useRef } from 'preact/hooks';
import { NO_FIGURES_TIMER, orbStatus, paceLines } from '../common/figureTexts';
import { captionLines, DASHBOARD_RINGS, orbShares } from '../common/orbDerived';
import { OrbGauge } from '../common/OrbGauge';
import { ORB_SPECS } from '../common/orbSpec';
import { PROVIDER_KEYS, type ProviderKey } from '../common/providers';
import { codexResetCredits, orbPercentages, type UsageSnapshot } from '../common/snapshot';
import { useAlignedBreathing } from '../common/alignedBreathing';
import { ORB_COUNTDOWN_KEYS, type CountdownTexts } from './countdownTexts';

interface SpheresGridProps {
  snapshot: UsageSnapshot;
  countdowns: CountdownTexts;
  /** The time of the last tick: the age of stale figures and the pace read against it. */
  now: number;
  streamDown: boolean;
  ambientProvider: ProviderKey | null;
  motionFactor: number;
  onPopOut: (provider: ProviderKey) => void;
}

/** The pace of each quota and, while the captions say STALE, the shares they would show and why. */
function tooltipOf(snapshot: UsageSnapshot, provider: ProviderKey, now: number, stale: boolean): string | undefined {
  const lines = paceLines(snapshot, provider, now);
  if (stale) {
    const { percentage, secondaryPercentage } = orbPercentages(snapshot, provider);
    const spec = ORB_SPECS[provider];
    const reason = snapshot[provider].reason;
    lines.unshift(
      captionLines(orbShares(percentage, secondaryPercentage), spec.primaryLabel, spec.secondaryLabel).join(' · '),
      ...(typeof reason === 'string' && reason ? [`Not renewed: ${reason}`] : []),
    );
  }
  return lines.join('\n') || undefined;
}

export function SpheresGrid({ snapshot, countdowns, now, streamDown, ambientProvider, motionFactor, onPopOut }: SpheresGridProps) {
  const grid = useRef<HTMLElement>(null);
  useAlignedBreathing(grid);
  return (
    <main class="spheres-grid" ref={grid}>
      {PROVIDER_KEYS.map((provider) => {
        const timers = ORB_COUNTDOWN_KEYS[provider];
        const { noFigures, ...status } = orbStatus(snapshot, provider, now, streamDown, false);
        const countdown = (key: keyof CountdownTexts) => (noFigures ? NO_FIGURES_TIMER : countdowns[key]);
        return (
          <OrbGauge
            key={provider}
            rings={DASHBOARD_RINGS}
            {...ORB_SPECS[provider]}
            {...orbPercentages(snapshot, provider)}
            timer={countdown(timers.timer)}
            {...(timers.secondaryTimer && { secondaryTimer: countdown(timers.secondaryTimer) })}
            {...(provider === 'codex' && { resetCredits: codexResetCredits(snapshot) })}
            {...status}
            tooltip={tooltipOf(snapshot, provider, now, status.staleCaption !== undefined)}
            ambientPulse={ambientProvider === provider}
            motionFactor={motionFactor}
            onPopOut={() => onPopOut(provider)}
          />
        );
      })}
    </main>
  );
}
