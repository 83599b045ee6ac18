import { useRef } from 'preact/hooks';
import { quotaLines } from '../common/figureTexts';
import { orbAccessibleName } from '../common/orbAccessibleName';
import { DASHBOARD_RINGS } from '../common/orbDerived';
import { orbInputs, type SnapshotCountdowns } from '../common/orbFigures';
import { OrbGauge } from '../common/OrbGauge';
import { ORB_SPECS } from '../common/orbSpec';
import { PROVIDER_KEYS, type ProviderKey } from '../common/providers';
import type { UsageSnapshot } from '../common/snapshot';
import { useAlignedBreathing } from '../common/alignedBreathing';
import { useOrbFit } from './orbFit';

interface SpheresGridProps {
  snapshot: UsageSnapshot;
  countdowns: SnapshotCountdowns;
  /** The time of the last tick: the age of stale figures, resets and the pace read against it. */
  now: number;
  streamDown: boolean;
  ambientProvider: ProviderKey | null;
  motionFactor: number;
  onPopOut: (provider: ProviderKey) => void;
}

/** Every quota with its share, reset and pace; while the captions say STALE, first why. */
function tooltipOf(snapshot: UsageSnapshot, provider: ProviderKey, now: number, stale: boolean): string | undefined {
  const lines = quotaLines(snapshot, provider, now);
  const reason = snapshot[provider].reason;
  if (stale && typeof reason === 'string' && reason) lines.unshift(`Not renewed: ${reason}`);
  return lines.join('\n') || undefined;
}

export function SpheresGrid({ snapshot, countdowns, now, streamDown, ambientProvider, motionFactor, onPopOut }: SpheresGridProps) {
  const grid = useRef<HTMLElement>(null);
  useAlignedBreathing(grid);
  useOrbFit(grid);
  return (
    <main class="spheres-grid" ref={grid}>
      {PROVIDER_KEYS.map((provider) => {
        const inputs = orbInputs(snapshot, provider, countdowns[provider], now, streamDown, false);
        return (
          <OrbGauge
            key={provider}
            rings={DASHBOARD_RINGS}
            {...ORB_SPECS[provider]}
            {...inputs}
            tooltip={tooltipOf(snapshot, provider, now, inputs.staleCaption !== undefined)}
            accessibleName={orbAccessibleName(snapshot, provider, now, streamDown, false)}
            ambientPulse={ambientProvider === provider}
            motionFactor={motionFactor}
            onPopOut={() => onPopOut(provider)}
          />
        );
      })}
    </main>
  );
}
