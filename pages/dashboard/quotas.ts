// How the status icon and the alerts read a provider's quotas.
import type { ProviderKey } from '../common/providers';
import type { Quota } from '../common/quotaTable';
import type { ProviderUsage, UsageSnapshot } from '../common/snapshot';
import { remainingOf } from '../common/figureTexts';

export interface QuotaReading {
  quota: Quota;
  /** Percent remaining, clamped to 0..100. */
  remaining: number;
  /** The reset instant as sent, '' when none. */
  resetsAt: string;
  /** Milliseconds since the epoch, or null when there is no parsable instant. */
  resetsAtMs: number | null;
}

export function readQuota(quota: Quota): QuotaReading {
  const resetsAt = quota.resets_at ?? '';
  const parsed = resetsAt ? Date.parse(resetsAt) : NaN;
  return { quota, remaining: remainingOf(quota), resetsAt, resetsAtMs: Number.isFinite(parsed) ? parsed : null };
}

/** Every quota the provider lists, read. */
export function providerReadings(snapshot: UsageSnapshot, provider: ProviderKey): QuotaReading[] {
  return ((snapshot[provider] as ProviderUsage | undefined)?.quotas ?? []).map(readQuota);
}

/** Whether a provider's figures are real and current enough to speak for: not offline, not the demo. */
export function isLiveProvider(snapshot: UsageSnapshot, provider: ProviderKey): boolean {
  const record = snapshot[provider] as ProviderUsage | undefined;
  return !!record && record.available !== false && record.demo !== true;
}
