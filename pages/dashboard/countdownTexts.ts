import { formatCountdown } from '../common/countdown';
import { PROVIDER_KEYS, type ProviderKey } from '../common/providers';
import { orbResetInstants, type UsageSnapshot } from '../common/snapshot';

export type CountdownKey = 'claude' | 'claude_secondary' | 'codex' | 'antigravity' | 'antigravity_claude';
export type CountdownTexts = Record<CountdownKey, string>;

/** Which countdown texts feed each orb's large and small countdown. */
export const ORB_COUNTDOWN_KEYS: Record<ProviderKey, { timer: CountdownKey; secondaryTimer?: CountdownKey }> = {
  claude: { timer: 'claude', secondaryTimer: 'claude_secondary' },
  codex: { timer: 'codex' },
  antigravity: { timer: 'antigravity', secondaryTimer: 'antigravity_claude' },
};

export const INITIAL_COUNTDOWN_TEXTS: CountdownTexts = {
  claude: '00:00:00',
  claude_secondary: '00:00:00',
  codex: '00:00:00',
  antigravity: '00:00:00',
  antigravity_claude: '00:00:00',
};

export function computeCountdownTexts(snapshot: UsageSnapshot, now: number): CountdownTexts {
  const texts = { ...INITIAL_COUNTDOWN_TEXTS };
  for (const provider of PROVIDER_KEYS) {
    const keys = ORB_COUNTDOWN_KEYS[provider];
    const instants = orbResetInstants(snapshot, provider);
    texts[keys.timer] = formatCountdown(instants.timer, now);
    if (keys.secondaryTimer) texts[keys.secondaryTimer] = formatCountdown(instants.secondaryTimer, now);
  }
  return texts;
}
