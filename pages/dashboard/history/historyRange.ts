// The spans the panel offers, and the one its week-on-week figures need.

export interface HistoryRange {
  days: number;
  /** Its tab's text. */
  tab: string;
  /** How a figure names it: "reached 3× in 7 days". */
  phrase: string;
}

export const HISTORY_RANGES: readonly HistoryRange[] = [
  { days: 1, tab: '24 HOURS', phrase: '24 hours' },
  { days: 7, tab: '7 DAYS', phrase: '7 days' },
  { days: 30, tab: '30 DAYS', phrase: '30 days' },
];

export const DEFAULT_RANGE = HISTORY_RANGES[1];

/** This week against last week: two rolling weeks back from the answer's end. */
export const WEEKS_DAYS = 14;

export const DAY_MS = 86_400_000;
export const WEEK_MS = 7 * DAY_MS;
