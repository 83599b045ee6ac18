// A fixed usage history as the service answers it, for the panel's tests: Claude's 5-hour window
// reached its limit three times in the last seven days, its weekly window once reset, Codex
// began an hour ago.
import type { Fetch } from './historyFetch';

export const TO = Date.parse('2026-12-18T12:00:00Z');
const HOUR = 3_600_000;
const DAY = 24 * HOUR;
const iso = (time: number) => new Date(time).toISOString().replace('.000Z', 'Z');

const fiveHourWindows = [
  { resets_at: iso(TO - 6 * DAY), peak_used_pct: 100, reached_at: iso(TO - 6 * DAY - HOUR) },
  { resets_at: iso(TO - 5 * DAY), peak_used_pct: 60, reached_at: null },
  { resets_at: iso(TO - 4 * DAY), peak_used_pct: 40, reached_at: null },
  { resets_at: iso(TO - 2 * DAY), peak_used_pct: 100, reached_at: iso(TO - 2 * DAY - HOUR) },
  { resets_at: iso(TO - 15 * HOUR), peak_used_pct: 70, reached_at: null },
  { resets_at: iso(TO - 10 * HOUR), peak_used_pct: 100, reached_at: iso(TO - 11 * HOUR) },
  { resets_at: iso(TO + 2 * HOUR), peak_used_pct: 30, reached_at: null },
];

/** Last week a steady 20 %; this week 40 % for half of it, then 10 %. */
const fiveHourPoints = [
  [TO - 14 * DAY, 20],
  [TO - 7 * DAY, 40],
  [TO - 3.5 * DAY, 10],
];

const weeklyWindows = [
  { resets_at: iso(TO - 5 * DAY), peak_used_pct: 88, reached_at: null },
  { resets_at: iso(TO + 2 * DAY), peak_used_pct: 35, reached_at: null },
];

/** The service's answer for the last `days`: what lies before them is cut off as it would cut it. */
export function historyAnswer(days: number) {
  const from = TO - days * DAY;
  const points = (list: number[][]) => {
    const before = list.filter(([time]) => time <= from).at(-1);
    return [...(before ? [[from, before[1]]] : []), ...list.filter(([time]) => time > from)];
  };
  const windows = (list: typeof fiveHourWindows) =>
    list.filter((window) => Date.parse(window.resets_at) > from);
  return {
    from: iso(from),
    to: iso(TO),
    quotas: [
      {
        provider: 'claude',
        id: 'five_hour',
        label: '5-hour',
        window_minutes: 300,
        points: points(fiveHourPoints),
        windows: windows(fiveHourWindows),
      },
      {
        provider: 'claude',
        id: 'seven_day',
        label: 'Weekly',
        window_minutes: 10080,
        points: points([[TO - 2 * DAY, 35]]),
        windows: windows(weeklyWindows),
      },
      { provider: 'codex', id: 'five_hour', label: '5-hour', window_minutes: 300, points: points([[TO - HOUR, 5]]), windows: [] },
    ],
  };
}

export interface FakeService {
  fetch: Fetch;
  /** The `days` of every request, in order, and whether each was cancelled by now. */
  requests: { days: number; signal: AbortSignal }[];
}

/** A service that answers every request with `answer` (the history by default). */
export function fakeService(answer: (days: number) => Response | Promise<Response> = (days) => Response.json(historyAnswer(days))): FakeService {
  const requests: FakeService['requests'] = [];
  return {
    requests,
    fetch: async (url, init) => {
      const days = Number(new URL(url).searchParams.get('days'));
      requests.push({ days, signal: init.signal! });
      return answer(days);
    },
  };
}
