// Every quota the snapshot carries, by provider, as people name them; and how to read one.
import type { ProviderKey } from '../common/providers';
import type { ProviderUsage, UsageSnapshot } from '../common/snapshot';

export interface QuotaSpec {
  provider: ProviderKey;
  /** Stable key of the quota within its provider, used in what is remembered. */
  quota: string;
  name: string;
  /** Suffix of the record's fields: `rate_limit_pct${field}`, `resetsAt${field}`. */
  field: '' | '_secondary';
}

export const PROVIDER_NAMES: Readonly<Record<ProviderKey, string>> = {
  claude: 'Claude',
  codex: 'Codex',
  antigravity: 'Antigravity',
};

export const QUOTAS: readonly QuotaSpec[] = [
  { provider: 'claude', quota: 'session', name: '5-hour', field: '' },
  { provider: 'claude', quota: 'weekly', name: 'weekly', field: '_secondary' },
  { provider: 'codex', quota: 'session', name: '5-hour', field: '' },
  { provider: 'antigravity', quota: 'gemini', name: 'Gemini', field: '_secondary' },
  { provider: 'antigravity', quota: 'claude', name: 'Claude models', field: '' },
];

export interface QuotaReading {
  /** Percent remaining, clamped to 0..100. */
  remaining: number;
  /** The reset instant as sent, '' when none. */
  resetsAt: string;
  /** Milliseconds since the epoch, or null when there is no parsable instant. */
  resetsAtMs: number | null;
}

export function readQuota(snapshot: UsageSnapshot, spec: QuotaSpec): QuotaReading | null {
  const record = snapshot[spec.provider] as ProviderUsage | undefined;
  const used = record?.[`rate_limit_pct${spec.field}`];
  if (typeof used !== 'number' || !Number.isFinite(used)) return null;
  const instant = record?.[`resetsAt${spec.field}`];
  const resetsAt = typeof instant === 'string' ? instant : '';
  const parsed = resetsAt ? Date.parse(resetsAt) : NaN;
  return {
    remaining: Math.min(100, Math.max(0, 100 - used)),
    resetsAt,
    resetsAtMs: Number.isFinite(parsed) ? parsed : null,
  };
}

/** Whether a provider's figures are real and current enough to speak for: not offline, not the demo. */
export function isLiveProvider(snapshot: UsageSnapshot, provider: ProviderKey): boolean {
  const record = snapshot[provider] as ProviderUsage | undefined;
  return !!record && record.available !== false && record.demo !== true;
}

/** Whole percent for texts, halves rounding up, as the orbs' captions do. */
export const wholePercent = (value: number): number => Math.floor(value + 0.5);

