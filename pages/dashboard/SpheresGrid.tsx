import { OrbGauge } from '../common/OrbGauge';
import { ORB_SPECS } from '../common/orbSpec';
import { PROVIDER_KEYS, type ProviderKey } from '../common/providers';
import { codexResetCredits, isAntigravityOffline, orbPercentages, type UsageSnapshot } from '../common/snapshot';
import { ORB_COUNTDOWN_KEYS, type CountdownTexts } from './countdownTexts';

interface SpheresGridProps {
  snapshot: UsageSnapshot;
  countdowns: CountdownTexts;
  ambientProvider: ProviderKey | null;
  motionFactor: number;
  onPopOut: (provider: ProviderKey) => void;
}

export function SpheresGrid({ snapshot, countdowns, ambientProvider, motionFactor, onPopOut }: SpheresGridProps) {
  return (
    <main class="spheres-grid">
      {PROVIDER_KEYS.map((provider) => {
        const timers = ORB_COUNTDOWN_KEYS[provider];
        return (
          <OrbGauge
            key={provider}
            variant="dashboard"
            {...ORB_SPECS[provider]}
            {...orbPercentages(snapshot, provider)}
            timer={countdowns[timers.timer]}
            {...(timers.secondaryTimer && { secondaryTimer: countdowns[timers.secondaryTimer] })}
            {...(provider === 'codex' && { resetCredits: codexResetCredits(snapshot) })}
            offline={provider === 'antigravity' && isAntigravityOffline(snapshot)}
            ambientPulse={ambientProvider === provider}
            motionFactor={motionFactor}
            onPopOut={() => onPopOut(provider)}
          />
        );
      })}
    </main>
  );
}
