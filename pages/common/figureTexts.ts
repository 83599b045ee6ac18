// What the orbs say about their figures besides the figures: why there are none, how old
// they are, and how fast a quota goes. Pure, so the status icon's tooltip can say the same.
import { roundHalfUp } from './orbDerived';
import type { ProviderKey } from './providers';
import { ringQuotas, type Pace, type Quota } from './quotaTable';
import type { ProviderUsage, UsageSnapshot } from './snapshot';

/** The countdown of a provider that has no figures: no reset is known, so none is "READY". */
export const NO_FIGURES_TIMER = '--:--:--';

const MINUTE = 60_000;

const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);
const instant = (value: unknown): number | undefined => {
  const time = text(value) === undefined ? Number.NaN : new Date(value as string).getTime();
  return Number.isFinite(time) ? time : undefined;
};

/** Only the boolean false means unavailable; absent, null or anything else reads as available. */
export const isUnavailable = (record: ProviderUsage | undefined): boolean => record?.available === false;

/**
 * No figures to show: the service has never had any (it says so with an empty `updated_at`), or
 * the record lists no quota that a ring can show.
 */
export const hasNoFigures = (provider: ProviderKey, record: ProviderUsage | undefined): boolean =>
  (isUnavailable(record) && record?.updated_at === '') || !ringQuotas(provider, record?.quotas ?? []).main;

/**
 * The caption of an unavailable orb: "NO DATA" when its figures were never received,
 * "OFFLINE" when the last ones are kept, then why ("NO DATA · SIGN IN TO CLAUDE"). A record
 * that gives no reason reads as the specification's Antigravity line.
 */
export function unavailableCaption(provider: ProviderKey, record: ProviderUsage | undefined, streamDown = false): string {
  return unavailableWords(provider, record, streamDown).join(' · ').toUpperCase();
}

/** The caption's words as said: "no data" or "offline", then why when that is known. */
export function unavailableWords(provider: ProviderKey, record: ProviderUsage | undefined, streamDown = false): string[] {
  const state = hasNoFigures(provider, record) ? 'no data' : 'offline';
  const reason = streamDown ? 'service down' : (text(record?.reason) ?? (provider === 'antigravity' ? 'open Antigravity' : undefined));
  return reason ? [state, reason] : [state];
}

/**
 * "42 min", "1 h 5 min", "47 h 59 min", "3 d 4 h": a span in whole minutes, rounded up so that it
 * never promises less time than is left; under a minute reads "1 min". Days only from 48 hours,
 * where the hour form stops being easy to read.
 */
export function formatSpan(ms: number): string {
  const minutes = Math.max(1, Math.ceil(ms / MINUTE));
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  if (hours < 48) return minutes % 60 ? `${hours} h ${minutes % 60} min` : `${hours} h`;
  const days = Math.floor(hours / 24);
  return hours % 24 ? `${days} d ${hours % 24} h` : `${days} d`;
}

/**
 * How old the figures are while the service marks them stale, in whole minutes passed as a clock
 * counts them ("12 min", or "" under a minute); null when they are stale since an unknown time,
 * undefined when they are not stale.
 */
export function staleAge(record: ProviderUsage | undefined, now: number): string | null | undefined {
  if (record?.stale !== true || isUnavailable(record)) return undefined;
  const updated = instant(record.updated_at);
  if (updated === undefined) return null;
  const age = now - updated;
  return age < MINUTE ? '' : formatSpan(Math.floor(age / MINUTE) * MINUTE);
}

/** "STALE · 12 MIN" while the service marks the figures stale; empty otherwise. */
export function staleText(record: ProviderUsage | undefined, now: number): string {
  const age = staleAge(record, now);
  if (age === undefined) return '';
  return age === null ? 'STALE' : `STALE · ${(age || '<1 min').toUpperCase()}`;
}

const isPace = (value: unknown): value is Pace =>
  typeof value === 'object' && value !== null && Number.isFinite((value as Pace).used_pct_per_hour);

/**
 * "at this pace: runs out in 1 h 20 min, 35 min before the reset", or "at this pace: lasts
 * until the reset"; empty when the service has no pace for the quota yet.
 */
export function paceText(pace: unknown, resetsAt: unknown, now: number): string {
  if (!isPace(pace)) return '';
  const runsOut = instant(pace.runs_out_at);
  if (runsOut === undefined) return 'at this pace: lasts until the reset';
  if (runsOut <= now) return 'at this pace: runs out now';
  const reset = instant(resetsAt);
  const early = reset !== undefined && reset > runsOut ? `, ${formatSpan(reset - runsOut)} before the reset` : '';
  return `at this pace: runs out in ${formatSpan(runsOut - now)}${early}`;
}

/** Whole percent for texts, halves rounding up, as the orbs' captions do. */
export const wholePercent = roundHalfUp;

/** Percent left of a quota, clamped to 0..100. */
export const remainingOf = (quota: Quota): number => Math.min(100, Math.max(0, 100 - quota.used_pct));

/** "Weekly: 88 % left · resets in 2 d 4 h — at this pace: lasts until the reset". */
export function quotaLine(quota: Quota, now: number): string {
  const reset = instant(quota.resets_at);
  const resets = reset !== undefined && reset > now ? ` · resets in ${formatSpan(reset - now)}` : '';
  const pace = paceText(quota.pace, quota.resets_at, now);
  return `${quota.label}: ${wholePercent(remainingOf(quota))} % left${resets}${pace ? ` — ${pace}` : ''}`;
}

/** One line per quota the provider lists, for tooltips; none while it is unavailable. */
export function quotaLines(snapshot: UsageSnapshot, provider: ProviderKey, now: number): string[] {
  const record = snapshot[provider] as ProviderUsage | undefined;
  if (!record || isUnavailable(record)) return [];
  return record.quotas.map((quota) => quotaLine(quota, now));
}

export interface OrbStatus {
  offline: boolean;
  offlineCaption?: string;
  staleCaption?: string;
  /** No figures were ever received: the countdowns have nothing to count down to. */
  noFigures: boolean;
}

/**
 * How an orb shows the state of its figures. `offlineWhenDown`: a stream that is down greys
 * the orb (the widget, which has no badge); otherwise it only changes why an orb that is
 * already unavailable says it is.
 */
export function orbStatus(
  snapshot: UsageSnapshot,
  provider: ProviderKey,
  now: number,
  streamDown: boolean,
  offlineWhenDown: boolean,
): OrbStatus {
  const record = snapshot[provider] as ProviderUsage | undefined;
  const noFigures = hasNoFigures(provider, record);
  const offline = (offlineWhenDown && streamDown) || isUnavailable(record) || noFigures;
  if (offline) return { offline, offlineCaption: unavailableCaption(provider, record, streamDown), noFigures };
  const stale = staleText(record, now);
  return stale ? { offline, staleCaption: stale, noFigures: false } : { offline, noFigures: false };
}
