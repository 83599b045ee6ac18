import type { HistoryPoint, HistoryWindow, QuotaHistory } from './historyAnswer';
import {
  atResetText,
  meanShare,
  median,
  reachedText,
  sharesAtReset,
  timesReached,
  weekAgainstWeek,
  weeksText,
} from './historyFigures';
import { DAY_MS, HISTORY_RANGES, WEEK_MS } from './historyRange';

const H = 3_600_000;
const quota = (windows: HistoryWindow[], points: HistoryPoint[] = []): QuotaHistory => ({
  provider: 'claude',
  id: 'five_hour',
  label: '5-hour',
  windowMinutes: 300,
  points,
  windows,
});
const win = (resetsAt: number, peakUsedPct: number, reachedAt: number | null = null): HistoryWindow => ({
  resetsAt,
  peakUsedPct,
  reachedAt,
});
const [day, week] = HISTORY_RANGES;

describe('median', () => {
  it.each([
    [[7], 7],
    [[90, 10, 40], 40],
    [[100, 20, 60, 40], 50],
  ])('of %j is %d', (values, expected) => expect(median(values)).toBe(expected));
});

describe('the figures of a span from..to', () => {
  const from = 100 * H;
  const to = from + 24 * H;

  it('count a limit reached on either edge of the span, not before it', () => {
    const windows = [win(from, 100, from - H), win(from + 2 * H, 100, from), win(to + H, 100, to)];
    expect(timesReached(quota(windows), from, to)).toBe(2);
    expect(reachedText(quota(windows), day, from, to)).toBe('5-hour limit reached 2× in 24 hours');
    expect(reachedText(quota([win(to, 80)]), week, from, to)).toBe('5-hour limit not reached in 7 days');
  });

  it('take the share at reset of windows that reset within it: not the one still running', () => {
    const windows = [win(from, 95), win(from + 5 * H, 40), win(from + 10 * H, 100), win(from + 15 * H, 50), win(to + H, 99)];
    expect(sharesAtReset(quota(windows), from, to)).toEqual({ resets: 3, peak: 100, typical: 50 });
    expect(atResetText(quota(windows), day, from, to)).toBe('At 3 resets: peak 100%, typical 50%');
    expect(atResetText(quota([win(to, 62.5)]), day, from, to)).toBe('At 1 reset: peak 63%, typical 63%');
    expect(atResetText(quota([win(to + H, 99)]), week, from, to)).toBe('No reset in 7 days');
  });
});

describe('meanShare', () => {
  // 20 % from 0 h, 80 % from 6 h; the history knows up to 12 h.
  const points: HistoryPoint[] = [
    [0, 20],
    [6 * H, 80],
  ];
  it.each([
    ['the whole known span', 0, 12 * H, 50],
    ['one step only', 7 * H, 9 * H, 80],
    ['a span reaching beyond what is known counts the known part', -12 * H, 8 * H, 35],
    ['a span before the first point knows nothing', -5 * H, -H, null],
    ['a span after what is known knows nothing', 13 * H, 14 * H, null],
  ])('over %s', (_case, start, end, expected) => {
    expect(meanShare(points, start, end, 12 * H)).toBe(expected);
  });
  it('knows nothing without points', () => expect(meanShare([], 0, H, H)).toBeNull());
});

describe('this week against last week', () => {
  const to = 30 * DAY_MS;
  it.each([
    ['both weeks', [[to - 2 * WEEK_MS, 30], [to - WEEK_MS, 10]], 'This week 10% on average, last week 30%'],
    ['a history younger than a week', [[to - DAY_MS, 44.5]], 'This week 45% on average, nothing recorded the week before'],
    ['a history that ended two weeks ago', [[to - 3 * WEEK_MS, 10]], 'This week 10% on average, last week 10%'],
    ['no history', [], 'Nothing recorded this week'],
  ] as [string, HistoryPoint[], string][])('%s', (_case, points, expected) => {
    expect(weeksText(weekAgainstWeek(quota([], points), to))).toBe(expected);
  });
});
