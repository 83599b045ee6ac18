// The usage snapshot as the pages read it, and the mapping of its fields to each orb.
import { PROVIDER_KEYS, type ProviderKey } from './providers';

/** One provider's record; percentages are percent used. Unknown fields pass through untouched. */
export interface ProviderUsage {
  rate_limit_pct: number;
  rate_limit_pct_secondary?: number;
  resetsAt?: string;
  resetsAt_secondary?: string;
  reset_credits?: number | string | null;
  available?: unknown;
  [field: string]: unknown;
}

export interface UsageSnapshot {
  claude: ProviderUsage;
  codex: ProviderUsage;
  antigravity: ProviderUsage;
  [member: string]: unknown;
}

const twoWindows = () => ({ rate_limit_pct: 0, rate_limit_pct_secondary: 0, resetsAt: '', resetsAt_secondary: '' });
const twoStatuses = () => ({ status: 'NORMAL', status_secondary: 'NORMAL', reset_time: '', reset_time_secondary: '' });
// Before the first event nothing is known: the zeros only give the orbs something to draw.
const noFigures = () => ({ available: false, reason: 'connecting', updated_at: '' });

export const DASHBOARD_DEFAULT_SNAPSHOT: UsageSnapshot = {
  antigravity: {
    provider: 'Antigravity',
    ...twoWindows(),
    ...twoStatuses(),
    ai_credits: 780,
    extraRateWindows: [],
    ...noFigures(),
  },
  claude: { provider: 'Claude', ...twoWindows(), ...twoStatuses(), ...noFigures() },
  codex: {
    provider: 'Codex',
    rate_limit_pct: 0,
    status: 'NORMAL',
    reset_time: '',
    resetsAt: '',
    reset_credits: null,
    ...noFigures(),
  },
};

export const WIDGET_DEFAULT_SNAPSHOT: UsageSnapshot = {
  antigravity: { ...twoWindows(), ...noFigures() },
  claude: { ...twoWindows(), ...noFigures() },
  codex: { rate_limit_pct: 0, resetsAt: '', ...noFigures() },
};

/**
 * Suffixes of the fields behind an orb's first and second quota: Antigravity shows its Gemini
 * quota (the `_secondary` fields) first, hence the crossing. Codex has no second quota.
 */
function orbFields(key: ProviderKey): [first: string, second?: string] {
  if (key === 'codex') return [''];
  return key === 'antigravity' ? ['_secondary', ''] : ['', '_secondary'];
}

/** The field suffixes of an orb's quotas in the order it draws them. */
export const orbQuotaSuffixes = (key: ProviderKey): string[] => orbFields(key).filter((s): s is string => s !== undefined);

export interface OrbPercentages {
  percentage: number;
  secondaryPercentage?: number;
}

/** Remaining shares (100 minus used), unclamped: the gauge clamps. */
export function orbPercentages(snapshot: UsageSnapshot, key: ProviderKey): OrbPercentages {
  const [first, second] = orbFields(key);
  const record = snapshot[key];
  const remaining = (suffix: string) => 100 - (record[`rate_limit_pct${suffix}`] as number);
  return second === undefined
    ? { percentage: remaining(first) }
    : { percentage: remaining(first), secondaryPercentage: remaining(second) };
}

export interface OrbResetInstants {
  timer: string | undefined;
  secondaryTimer?: string | undefined;
}

/** The reset instants behind the large and the small countdown; codex has no `secondaryTimer` key. */
export function orbResetInstants(snapshot: UsageSnapshot, key: ProviderKey): OrbResetInstants {
  const [first, second] = orbFields(key);
  const record = snapshot[key] as ProviderUsage | undefined;
  const instant = (suffix: string) => {
    const value = record?.[`resetsAt${suffix}`];
    return typeof value === 'string' ? value : undefined;
  };
  return second === undefined ? { timer: instant(first) } : { timer: instant(first), secondaryTimer: instant(second) };
}

export function codexResetCredits(snapshot: UsageSnapshot): number | string | null {
  const credits = (snapshot.codex as ProviderUsage | undefined)?.reset_credits;
  return typeof credits === 'number' || typeof credits === 'string' ? credits : null;
}

/** Only the boolean false means offline; absent, null or anything else reads as online. */
export function isAntigravityOffline(snapshot: UsageSnapshot): boolean {
  return (snapshot.antigravity as ProviderUsage | undefined)?.available === false;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A snapshot the orbs can draw: all three records, each with the percentages its orb shows. */
export function isDrawableSnapshot(value: unknown): value is UsageSnapshot {
  return (
    isRecord(value) &&
    PROVIDER_KEYS.every((key) => {
      const record = value[key];
      return isRecord(record) && orbFields(key).every((suffix) => Number.isFinite(record[`rate_limit_pct${suffix}`]));
    })
  );
}
