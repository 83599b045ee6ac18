// The figures under a quota's chart: how often it ran out, where it stood when it reset, and
// this week against the one before. Pure: everything comes from the answer, its `to` is "now".
import { roundHalfUp } from '../../common/orbDerived';
import type { HistoryPoint, QuotaHistory } from './historyAnswer';
import { WEEK_MS, type HistoryRange } from './historyRange';

/** Windows that reached the limit within the span. */
export const timesReached = (quota: QuotaHistory, from: number, to: number): number =>
  quota.windows.filter((window) => window.reachedAt !== null && window.reachedAt >= from && window.reachedAt <= to)
    .length;

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export interface SharesAtReset {
  resets: number;
  peak: number;
  typical: number;
}

/**
 * The share of each window that reset within the span, as it stood at its reset: a window's share
 * only grows until then, so its peak. The window still running has not reset and is left out.
 */
export function sharesAtReset(quota: QuotaHistory, from: number, to: number): SharesAtReset | null {
  const shares = quota.windows
    .filter((window) => window.resetsAt > from && window.resetsAt <= to)
    .map((window) => window.peakUsedPct);
  if (shares.length === 0) return null;
  return { resets: shares.length, peak: Math.max(...shares), typical: median(shares) };
}

/**
 * The time-weighted mean share over start..end of the step line the points draw (each holds until
 * the next, the last until `known`), counting only the time the history covers; null for none.
 */
export function meanShare(points: readonly HistoryPoint[], start: number, end: number, known: number): number | null {
  let weighted = 0;
  let covered = 0;
  points.forEach(([time, used], index) => {
    const until = index + 1 < points.length ? points[index + 1][0] : known;
    const span = Math.min(until, end) - Math.max(time, start);
    if (span <= 0) return;
    weighted += used * span;
    covered += span;
  });
  return covered > 0 ? weighted / covered : null;
}

export interface WeekAgainstWeek {
  thisWeek: number | null;
  lastWeek: number | null;
}

/** The mean share of the last seven days and of the seven before them, up to `to`. */
export const weekAgainstWeek = (quota: QuotaHistory, to: number): WeekAgainstWeek => ({
  thisWeek: meanShare(quota.points, to - WEEK_MS, to, to),
  lastWeek: meanShare(quota.points, to - 2 * WEEK_MS, to - WEEK_MS, to),
});

const percent = (share: number): string => `${roundHalfUp(share)}%`;

export function reachedText(quota: QuotaHistory, range: HistoryRange, from: number, to: number): string {
  const times = timesReached(quota, from, to);
  return times === 0
    ? `${quota.label} limit not reached in ${range.phrase}`
    : `${quota.label} limit reached ${times}× in ${range.phrase}`;
}

export function atResetText(quota: QuotaHistory, range: HistoryRange, from: number, to: number): string {
  const shares = sharesAtReset(quota, from, to);
  if (!shares) return `No reset in ${range.phrase}`;
  const count = shares.resets === 1 ? '1 reset' : `${shares.resets} resets`;
  return `At ${count}: peak ${percent(shares.peak)}, typical ${percent(shares.typical)}`;
}

export function weeksText({ thisWeek, lastWeek }: WeekAgainstWeek): string {
  if (thisWeek === null) return 'Nothing recorded this week';
  const now = `This week ${percent(thisWeek)} on average`;
  return lastWeek === null ? `${now}, nothing recorded the week before` : `${now}, last week ${percent(lastWeek)}`;
}
