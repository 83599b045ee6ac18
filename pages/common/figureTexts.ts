// What the orbs say about their figures besides the figures: why there are none, how old
// they are, and how fast a quota goes. Pure, so the status icon's tooltip can say the same.
import type { ProviderKey } from './providers';
import { orbQuotaSuffixes, type ProviderUsage, type UsageSnapshot } from './snapshot';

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

/** The service has never had figures for it: it says so with an empty `updated_at`. */
export const hasNoFigures = (record: ProviderUsage | undefined): boolean =>
  isUnavailable(record) && record?.updated_at === '';

/**
 * The caption of an unavailable orb: "NO DATA" when its figures were never received,
 * "OFFLINE" when the last ones are kept, then why ("NO DATA · SIGN IN TO CLAUDE"). A record
 * that gives no reason reads as the specification's Antigravity line.
 */
export function unavailableCaption(provider: ProviderKey, record: ProviderUsage | undefined, streamDown = false): string {
  const state = hasNoFigures(record) ? 'NO DATA' : 'OFFLINE';
  const reason = streamDown ? 'service down' : (text(record?.reason) ?? (provider === 'antigravity' ? 'open Antigravity' : undefined));
  return reason ? `${state} · ${reason.toUpperCase()}` : state;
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

/** "STALE · 12 MIN" while the service marks the figures stale; empty otherwise. */
export function staleText(record: ProviderUsage | undefined, now: number): string {
  if (record?.stale !== true || isUnavailable(record)) return '';
  const updated = instant(record.updated_at);
  if (updated === undefined) return 'STALE';
  const age = now - updated;
  // Whole minutes passed, as a clock would count them.
  return `STALE · ${age < MINUTE ? '<1 MIN' : formatSpan(Math.floor(age / MINUTE) * MINUTE).toUpperCase()}`;
}

export interface Pace {
  used_pct_per_hour: number;
  runs_out_at: string | null;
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

/** The quotas of each orb in the order it draws them (Antigravity shows Gemini first). */
export const QUOTA_NAMES: Readonly<Record<ProviderKey, readonly string[]>> = {
  claude: ['5-hour', 'Weekly'],
  codex: ['5-hour'],
  antigravity: ['Gemini', 'Claude'],
};

/** One line per quota with a pace, for the orb's tooltip: "5-hour — at this pace: …". */
export function paceLines(snapshot: UsageSnapshot, provider: ProviderKey, now: number): string[] {
  const record = snapshot[provider] as ProviderUsage | undefined;
  if (!record || isUnavailable(record)) return [];
  return orbQuotaSuffixes(provider).flatMap((suffix, index) => {
    const line = paceText(record[`pace${suffix}`], record[`resetsAt${suffix}`], now);
    return line ? [`${QUOTA_NAMES[provider][index]} — ${line}`] : [];
  });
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
  const offline = (offlineWhenDown && streamDown) || isUnavailable(record);
  if (offline) {
    return { offline, offlineCaption: unavailableCaption(provider, record, streamDown), noFigures: hasNoFigures(record) };
  }
  const stale = staleText(record, now);
  return stale ? { offline, staleCaption: stale, noFigures: false } : { offline, noFigures: false };
}
