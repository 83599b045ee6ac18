import { acceptSnapshot, type UsageSnapshot } from '../common/snapshot';
import { alertKey, evaluateAlerts, parseAlertMemory, type AlertLimits, type AlertMemory } from './alertRules';

const T0 = Date.parse('2026-12-16T10:00:00Z');
const at = (minutes: number) => T0 + minutes * 60_000;
const iso = (minutes: number) => new Date(at(minutes)).toISOString();
const WINDOW_A = iso(120);
const WINDOW_B = iso(420);

interface Step {
  /** Minutes after T0 when the snapshot arrives. */
  t: number;
  /** Codex percent used; the other providers stay full. */
  used: number;
  resetsAt?: string;
  extra?: Record<string, unknown>;
}

/** In the old positional form, read as the page reads it. */
function snapshotOf(step: Step, claude?: object): UsageSnapshot {
  const full = { rate_limit_pct: 0, rate_limit_pct_secondary: 0, resetsAt: WINDOW_B, resetsAt_secondary: WINDOW_B };
  return acceptSnapshot({
    claude: claude ?? full,
    antigravity: full,
    codex: { rate_limit_pct: step.used, resetsAt: step.resetsAt ?? WINDOW_A, ...step.extra },
  })!;
}

/** Runs the steps in order, carrying the memory through storage as the page does; the titles fired. */
function run(steps: Step[], limits: AlertLimits = { alertThreshold: 20, alertTimerMin: 30 }, start: AlertMemory = {}) {
  let memory = start;
  const fired: string[] = [];
  for (const step of steps) {
    const result = evaluateAlerts(snapshotOf(step), memory, limits, at(step.t));
    fired.push(...result.alerts.map((a) => `${a.kind} ${a.title}`));
    memory = parseAlertMemory(JSON.stringify(result.memory));
  }
  return { fired, memory };
}

describe('evaluateAlerts', () => {
  it.each<[string, Step[], string[]]>([
    ['nothing while the share stays above the limit', [{ t: 0, used: 50 }, { t: 1, used: 79 }], []],
    [
      'one alert when the share falls to the limit, none while it stays below',
      [{ t: 0, used: 50 }, { t: 1, used: 80 }, { t: 2, used: 85 }, { t: 3, used: 92 }],
      ['low Codex · 5-hour: 20 % left, resets in 1 h 59 min'],
    ],
    [
      'climbing less than two points above the limit does not re-arm',
      [{ t: 0, used: 81 }, { t: 1, used: 78.5 }, { t: 2, used: 81 }],
      ['low Codex · 5-hour: 19 % left, resets in 2 h'],
    ],
    [
      'climbing two points above the limit re-arms',
      [{ t: 0, used: 81 }, { t: 1, used: 78 }, { t: 2, used: 81 }],
      ['low Codex · 5-hour: 19 % left, resets in 2 h', 'low Codex · 5-hour: 19 % left, resets in 1 h 58 min'],
    ],
    [
      'reset soon follows a low alert once the reset comes within the timer',
      [{ t: 0, used: 85 }, { t: 80, used: 86 }, { t: 91, used: 87 }, { t: 95, used: 88 }],
      ['low Codex · 5-hour: 15 % left, resets in 2 h', 'resetSoon Codex · 5-hour: 13 % left, resets in 29 min'],
    ],
    [
      'low with the reset already near is one notification',
      [{ t: 100, used: 95 }, { t: 105, used: 96 }],
      ['low Codex · 5-hour: 5 % left, resets in 20 min'],
    ],
    [
      'exhausted, then back in the next window, then low again in it',
      [{ t: 0, used: 100 }, { t: 121, used: 3, resetsAt: WINDOW_B }, { t: 200, used: 90, resetsAt: WINDOW_B }],
      [
        'low Codex · 5-hour: 0 % left, resets in 2 h',
        'back Codex · 5-hour: 97 % left, resets in 4 h 59 min',
        'low Codex · 5-hour: 10 % left, resets in 3 h 40 min',
      ],
    ],
    [
      'a reset instant that wobbles by seconds is the same window',
      [{ t: 0, used: 85 }, { t: 1, used: 85, resetsAt: new Date(at(120) + 1_000).toISOString() }],
      ['low Codex · 5-hour: 15 % left, resets in 2 h'],
    ],
    [
      'a new window re-arms even below the limit',
      [{ t: 0, used: 85 }, { t: 1, used: 85, resetsAt: WINDOW_B }],
      ['low Codex · 5-hour: 15 % left, resets in 2 h', 'low Codex · 5-hour: 15 % left, resets in 6 h 59 min'],
    ],
    ['an offline provider', [{ t: 0, used: 100, extra: { available: false } }], []],
    ['the demo', [{ t: 0, used: 100, extra: { demo: true } }], []],
  ])('%s', (_case, steps, expected) => {
    expect(run(steps).fired).toEqual(expected);
  });

  it.each<[string, AlertLimits]>([
    ['numbers (the defaults)', { alertThreshold: 25, alertTimerMin: 60 }],
    ['texts (after the sliders moved)', { alertThreshold: '25', alertTimerMin: '60' }],
  ])('reads the limits stored as %s', (_case, limits) => {
    expect(run([{ t: 0, used: 74 }, { t: 1, used: 75 }, { t: 61, used: 75 }], limits).fired).toEqual([
      'low Codex · 5-hour: 25 % left, resets in 1 h 59 min',
      'resetSoon Codex · 5-hour: 25 % left, resets in 59 min',
    ]);
  });

  it('stays quiet after a restart for what was announced, and speaks for what was not', () => {
    const before = run([{ t: 0, used: 85 }]);
    expect(before.fired).toHaveLength(1);
    // The same crossing seen again at start-up or after a reconnect.
    expect(run([{ t: 5, used: 86 }], undefined, before.memory).fired).toEqual([]);
    // The weekly Claude quota was never announced.
    const claudeLow = evaluateAlerts(
      snapshotOf({ t: 5, used: 86 }, { rate_limit_pct: 0, rate_limit_pct_secondary: 95, resetsAt_secondary: WINDOW_B }),
      before.memory,
      { alertThreshold: 20, alertTimerMin: 30 },
      at(5),
    );
    expect(claudeLow.alerts.map((a) => [a.id, a.title])).toEqual([['claude:seven_day', 'Claude · Weekly: 5 % left, resets in 6 h 55 min']]);
  });

  it('keeps an offline provider\'s memory so its return is not news', () => {
    const low = run([{ t: 0, used: 90 }]);
    const away = run([{ t: 1, used: 90, extra: { available: false } }], undefined, low.memory);
    expect(away.memory).toEqual(low.memory);
    expect(run([{ t: 2, used: 90 }], undefined, away.memory).fired).toEqual([]);
  });
});

describe('every listed quota', () => {
  it('announces a bucket the rings do not show under its own id', () => {
    const claude = {
      quotas: [
        { id: 'five_hour', label: '5-hour', used_pct: 10, resets_at: WINDOW_A, window_minutes: 300, pace: null },
        { id: 'seven_day_sonnet', label: 'Weekly · Sonnet', used_pct: 100, resets_at: WINDOW_B, window_minutes: 10_080, pace: null },
      ],
    };
    const { alerts } = evaluateAlerts(snapshotOf({ t: 0, used: 0 }, claude), {}, { alertThreshold: 20, alertTimerMin: 30 }, at(0));
    expect(alerts.map((a) => [a.id, a.title])).toEqual([['claude:seven_day_sonnet', 'Claude · Weekly · Sonnet: 0 % left, resets in 7 h']]);
  });

  it.each([
    ['five_hour', 'codex:five_hour'],
    ['Limit ID/2', 'codex:limit_id_2'],
    ['x'.repeat(80), `codex:${'x'.repeat(58)}`],
  ])('keys %s as %s, an id the shell takes', (id, key) => {
    expect(alertKey('codex', id)).toBe(key);
  });
});

describe('parseAlertMemory', () => {
  it.each([null, '', 'not json', '[1]', '42', '{"codex:five_hour":{"low":true}}'])('reads %j as nothing announced', (text) => {
    expect(parseAlertMemory(text)).toEqual({});
  });

  it('keeps what was announced under the old keys, for the same quotas', () => {
    const low = { resetsAt: WINDOW_A, low: true };
    const old = {
      'claude:session': low,
      'claude:weekly': { resetsAt: WINDOW_B, exhausted: true },
      'codex:session': low,
      'antigravity:gemini': low,
      'antigravity:claude': { resetsAt: WINDOW_B },
    };
    expect(parseAlertMemory(JSON.stringify(old))).toEqual({
      'claude:five_hour': low,
      'claude:seven_day': { resetsAt: WINDOW_B, exhausted: true },
      'codex:five_hour': low,
      'antigravity:gemini': low,
      'antigravity:claude': { resetsAt: WINDOW_B },
    });
    // A newer entry of its own wins over the old key, whichever comes first.
    const newer = { resetsAt: WINDOW_B };
    expect(parseAlertMemory(JSON.stringify({ 'codex:session': low, 'codex:five_hour': newer }))).toEqual({ 'codex:five_hour': newer });
    expect(parseAlertMemory(JSON.stringify({ 'codex:five_hour': newer, 'codex:session': low }))).toEqual({ 'codex:five_hour': newer });
  });

  it('stays quiet for a low quota announced before the keys changed', () => {
    const announced = JSON.stringify({ 'codex:session': { resetsAt: WINDOW_A, low: true } });
    expect(run([{ t: 5, used: 86 }], undefined, parseAlertMemory(announced)).fired).toEqual([]);
  });
});
