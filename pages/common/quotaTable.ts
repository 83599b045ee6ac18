// The named quotas: what each provider reports, how its orb names them, and which of them
// become the orb's rings. The service applies the same ring rule when it derives its old fields.
import type { ProviderKey } from './providers';

export interface Pace {
  used_pct_per_hour: number;
  runs_out_at: string | null;
}

/** One limit as a provider's record lists it; `used_pct` is percent used. */
export interface Quota {
  id: string;
  label: string;
  used_pct: number;
  resets_at: string | null;
  window_minutes: number | null;
  pace: Pace | null;
}

interface KnownQuota {
  label: string;
  /** The caption of its ring; only quotas that can be a ring have one. */
  caption?: string;
  windowMinutes: number | null;
}

export const WEEK_MINUTES = 10_080;
const DAY_MINUTES = 1440;
const FIVE_HOURS = 300;

export const KNOWN_QUOTAS: Readonly<Record<ProviderKey, Readonly<Record<string, KnownQuota>>>> = {
  claude: {
    five_hour: { label: '5-hour', caption: 'CLAUDE REMAINING', windowMinutes: FIVE_HOURS },
    seven_day: { label: 'Weekly', caption: 'WEEKLY REMAINING', windowMinutes: WEEK_MINUTES },
    seven_day_sonnet: { label: 'Weekly · Sonnet', windowMinutes: WEEK_MINUTES },
    seven_day_opus: { label: 'Weekly · Opus', windowMinutes: WEEK_MINUTES },
    extra_usage: { label: 'Extra usage', windowMinutes: null },
  },
  codex: {
    five_hour: { label: '5-hour', caption: 'CODEX REMAINING', windowMinutes: FIVE_HOURS },
    weekly: { label: 'Weekly', caption: 'WEEKLY REMAINING', windowMinutes: WEEK_MINUTES },
  },
  antigravity: {
    gemini: { label: 'Gemini', caption: 'GEMINI REMAINING', windowMinutes: null },
    claude: { label: 'Claude', caption: 'CLAUDE REMAINING', windowMinutes: null },
  },
};

/** A quota the table knows, with its own label and window length. */
export function knownQuota(
  provider: ProviderKey,
  id: string,
  used_pct: number,
  resets_at: string | null = null,
  pace: Pace | null = null,
): Quota {
  const { label, windowMinutes } = KNOWN_QUOTAS[provider][id];
  return { id, label, used_pct, resets_at, window_minutes: windowMinutes, pace };
}

/** Claude's per-model buckets and extra usage never become rings; every Codex window and pool may. */
const isRingCandidate = (provider: ProviderKey, quota: Quota): boolean =>
  provider !== 'claude' || quota.id === 'five_hour' || quota.id === 'seven_day';

/** The caption of a ring: the table's, else the quota's own label ("90-MIN REMAINING"). */
export function ringCaption(provider: ProviderKey, quota: Quota): string {
  return KNOWN_QUOTAS[provider][quota.id]?.caption ?? `${quota.label.toUpperCase()} REMAINING`;
}

export interface RingQuotas {
  main?: Quota;
  second?: Quota;
}

/** A window's length; a null-length `five_hour` counts as short, a null `seven_day`/`weekly` as a week. */
function lengthOf(quota: Quota): number | null {
  if (quota.window_minutes !== null) return quota.window_minutes;
  if (quota.id === 'five_hour') return FIVE_HOURS;
  return quota.id === 'seven_day' || quota.id === 'weekly' ? WEEK_MINUTES : null;
}

const isWeekly = (quota: Quota) => quota.id === 'seven_day' || quota.id === 'weekly';

/** The candidate with the least `score`, the first one on a tie. */
function least(quotas: Quota[], score: (quota: Quota) => number): Quota | undefined {
  let best: Quota | undefined;
  for (const quota of quotas) if (best === undefined || score(quota) < score(best)) best = quota;
  return best;
}

/**
 * Which quotas the orb's rings show: Antigravity its Gemini pool, then its Claude pool; Claude
 * and Codex the short window with the weekly one inside it, or their one window alone.
 */
export function ringQuotas(provider: ProviderKey, quotas: readonly Quota[]): RingQuotas {
  const candidates = quotas.filter((quota) => isRingCandidate(provider, quota));
  if (provider === 'antigravity') {
    const main = candidates.find((q) => q.id === 'gemini') ?? candidates[0];
    const rest = candidates.filter((q) => q !== main);
    return { main, second: rest.find((q) => q.id === 'claude') ?? rest[0] };
  }
  const short = candidates.filter((q) => (lengthOf(q) ?? Infinity) <= DAY_MINUTES);
  if (short.length === 0) {
    // The longest; a window of unknown length only when none is known.
    return { main: least(candidates, (q) => -(lengthOf(q) ?? -Infinity)) };
  }
  const main = least(short, (q) => lengthOf(q) as number);
  const long = candidates.filter((q) => (lengthOf(q) ?? 0) > DAY_MINUTES);
  const second = long.find(isWeekly) ?? least(long, (q) => Math.abs((lengthOf(q) as number) - WEEK_MINUTES));
  return { main, second };
}
