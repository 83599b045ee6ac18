// What an orb shows of its provider's quotas, the same on the dashboard and on a widget: the
// rings' shares and captions, which quota each countdown counts down to, and a used-up quota
// the rings do not show.
import { formatCountdown } from './countdown';
import { formatSpan, NO_FIGURES_TIMER, orbStatus, type OrbStatus } from './figureTexts';
import { PROVIDER_KEYS, type ProviderKey } from './providers';
import { ringCaption, ringQuotas, type Quota } from './quotaTable';
import { codexResetCredits, type ProviderUsage, type UsageSnapshot } from './snapshot';

/** What a countdown reads before the first tick. */
export const NOT_YET_TICKED = '00:00:00';

export interface OrbFigures {
  /** Remaining shares (100 minus used), unclamped: the gauge clamps. */
  percentage: number;
  /** Given exactly when there is a second ring. */
  secondaryPercentage?: number;
  primaryLabel?: string;
  secondaryLabel?: string;
  /** Ids of the quotas behind the large and the small countdown. */
  timerQuota?: string;
  secondaryTimerQuota?: string;
  /** "WEEKLY · SONNET USED UP · RESETS IN 2 D": a quota that is out while the rings show room. */
  usedUpCaption?: string;
}

export const isUsedUp = (quota: Quota) => quota.used_pct >= 100;

/** A quota that is used up while the rings it shows (`rings`) all have room. */
export function usedUpBesideRings(quotas: readonly Quota[], rings: readonly Quota[]): Quota | undefined {
  return rings.some(isUsedUp) ? undefined : quotas.find(isUsedUp);
}

function usedUpCaption(quota: Quota, now: number): string {
  const reset = quota.resets_at === null ? Number.NaN : Date.parse(quota.resets_at);
  const when = reset > now ? ` · RESETS IN ${formatSpan(reset - now).toUpperCase()}` : '';
  return `${quota.label.toUpperCase()} USED UP${when}`;
}

/** The orb's inputs from its provider's quota list; without a ring quota, a full ring and no labels. */
export function orbFigures(provider: ProviderKey, record: ProviderUsage, now: number): OrbFigures {
  const { main, second } = ringQuotas(provider, record.quotas);
  if (!main) return { percentage: 100 };
  const figures: OrbFigures = {
    percentage: 100 - main.used_pct,
    primaryLabel: ringCaption(provider, main),
    timerQuota: main.id,
  };
  if (second) {
    figures.secondaryPercentage = 100 - second.used_pct;
    figures.secondaryLabel = ringCaption(provider, second);
    figures.secondaryTimerQuota = second.id;
  }
  const usedUp = usedUpBesideRings(record.quotas, second ? [main, second] : [main]);
  if (usedUp) figures.usedUpCaption = usedUpCaption(usedUp, now);
  return figures;
}

/** Each quota's countdown text, by quota id. */
export type QuotaCountdowns = Readonly<Record<string, string>>;
export type SnapshotCountdowns = Readonly<Record<ProviderKey, QuotaCountdowns>>;

export const NO_COUNTDOWNS: SnapshotCountdowns = { claude: {}, codex: {}, antigravity: {} };

export function quotaCountdowns(record: ProviderUsage | undefined, now: number): QuotaCountdowns {
  return Object.fromEntries((record?.quotas ?? []).map((quota) => [quota.id, formatCountdown(quota.resets_at, now)]));
}

export function snapshotCountdowns(snapshot: UsageSnapshot, now: number): SnapshotCountdowns {
  return Object.fromEntries(PROVIDER_KEYS.map((key) => [key, quotaCountdowns(snapshot[key], now)])) as SnapshotCountdowns;
}

export interface OrbTimers {
  timer: string;
  secondaryTimer?: string;
}

/**
 * The countdowns of the orb's rings from the last tick's texts; a second countdown only beside a
 * second ring. `unknown` (no figures were ever received) replaces every text.
 */
export function orbTimers(figures: OrbFigures, countdowns: QuotaCountdowns, unknown?: string): OrbTimers {
  const text = (quota: string | undefined) => unknown ?? (quota === undefined ? undefined : countdowns[quota]) ?? NOT_YET_TICKED;
  const timer = text(figures.timerQuota);
  return figures.secondaryPercentage === undefined ? { timer } : { timer, secondaryTimer: text(figures.secondaryTimerQuota) };
}

/** Everything an orb draws from the snapshot, as the gauge takes it. */
export type OrbInputs = Omit<OrbFigures, 'timerQuota' | 'secondaryTimerQuota'> &
  OrbTimers &
  Omit<OrbStatus, 'noFigures'> & { resetCredits: number | string | null };

/**
 * One orb's inputs on either page. `offlineWhenDown`: a stream that is down greys the orb (the
 * widget, which has no badge).
 */
export function orbInputs(
  snapshot: UsageSnapshot,
  provider: ProviderKey,
  countdowns: QuotaCountdowns,
  now: number,
  streamDown: boolean,
  offlineWhenDown: boolean,
): OrbInputs {
  const { noFigures, ...status } = orbStatus(snapshot, provider, now, streamDown, offlineWhenDown);
  const figures = orbFigures(provider, snapshot[provider], now);
  const { timerQuota: _timer, secondaryTimerQuota: _secondary, ...shown } = figures;
  return {
    ...shown,
    ...orbTimers(figures, countdowns, noFigures ? NO_FIGURES_TIMER : undefined),
    ...status,
    resetCredits: provider === 'codex' ? codexResetCredits(snapshot) : null,
  };
}
