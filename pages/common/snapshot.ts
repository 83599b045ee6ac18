// The usage snapshot as the pages read it, and where a received one is accepted.
import { PROVIDER_KEYS, type ProviderKey } from './providers';
import { quotaListOf } from './quotaList';
import { knownQuota, type Quota } from './quotaTable';

/**
 * One provider's record as the pages hold it: `quotas` is always there, whichever form the record
 * came in (see `acceptSnapshot`). Unknown fields pass through untouched.
 */
export interface ProviderUsage {
  quotas: Quota[];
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

// Before the first event nothing is known: the zeros only give the orbs something to draw.
const noFigures = (provider: ProviderKey, ...ids: string[]): ProviderUsage => ({
  quotas: ids.map((id) => knownQuota(provider, id, 0)),
  available: false,
  reason: 'connecting',
  updated_at: '',
});

/** What every page holds before its first event. */
export const DEFAULT_SNAPSHOT: UsageSnapshot = {
  claude: noFigures('claude', 'five_hour', 'seven_day'),
  codex: { ...noFigures('codex', 'five_hour'), reset_credits: null },
  antigravity: noFigures('antigravity', 'gemini', 'claude'),
};

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The pages' edge: a parsed event becomes a snapshot the orbs can draw, each record carrying its
 * quota list (from the old positional fields where a source still sends only those). Null when
 * a record is missing or has neither form of figures: the page keeps its previous snapshot.
 */
export function acceptSnapshot(value: unknown): UsageSnapshot | null {
  if (!isRecord(value)) return null;
  const accepted: Record<string, unknown> = { ...value };
  for (const key of PROVIDER_KEYS) {
    const record = value[key];
    const quotas = isRecord(record) ? quotaListOf(key, record) : null;
    if (!quotas) return null;
    accepted[key] = { ...(record as Record<string, unknown>), quotas };
  }
  return accepted as UsageSnapshot;
}

export function codexResetCredits(snapshot: UsageSnapshot): number | string | null {
  const credits = (snapshot.codex as ProviderUsage | undefined)?.reset_credits;
  return typeof credits === 'number' || typeof credits === 'string' ? credits : null;
}

/** Only the boolean false means offline; absent, null or anything else reads as online. */
export function isAntigravityOffline(snapshot: UsageSnapshot): boolean {
  return (snapshot.antigravity as ProviderUsage | undefined)?.available === false;
}

