import type { UsageSnapshot } from '../common/snapshot';
import { WIDGET_ORB_SPECS } from './widgetOrbSpecs';

const NOW = Date.parse('2025-03-01T12:00:00Z');
const inSeconds = (seconds: number) => new Date(NOW + seconds * 1000).toISOString();

// Every field distinct, so a crossed or borrowed field shows up.
const snapshot: UsageSnapshot = {
  claude: {
    rate_limit_pct: 10,
    rate_limit_pct_secondary: 20,
    resetsAt: inSeconds(61),
    resetsAt_secondary: inSeconds(62),
  },
  // Codex fields it must ignore: it has no second quota.
  codex: { rate_limit_pct: 30, rate_limit_pct_secondary: 35, resetsAt: inSeconds(63), resetsAt_secondary: inSeconds(64) },
  antigravity: {
    rate_limit_pct: 40,
    rate_limit_pct_secondary: 50,
    resetsAt: inSeconds(65),
    resetsAt_secondary: inSeconds(3 * 3600 + 66),
  },
};

describe('widget orb rows', () => {
  it.each([
    {
      key: 'claude',
      label: 'CLAUDE',
      data: { percentage: 90, secondaryPercentage: 80 },
      timers: { timer: '00:01:01', secondaryTimer: '00:01:02' },
    },
    { key: 'codex', label: 'CODEX', data: { percentage: 70 }, timers: { timer: '00:01:03' } },
    // Antigravity shows its Gemini quota (the record's secondary fields) first.
    {
      key: 'antigravity',
      label: 'ANTIGRAVITY',
      data: { percentage: 50, secondaryPercentage: 60 },
      timers: { timer: '03:01:06', secondaryTimer: '00:01:05' },
    },
  ] as const)('$key reads its own fields', ({ key, label, data, timers }) => {
    const row = WIDGET_ORB_SPECS[key];
    expect(row.label).toBe(label);
    // toStrictEqual: a row without a second quota must not even carry the key.
    expect(row.getData(snapshot)).toStrictEqual(data);
    expect(row.getTimers(snapshot, NOW)).toStrictEqual(timers);
  });

  it('counts down from "00:00:00" and, for codex, never shows a second countdown', () => {
    expect(WIDGET_ORB_SPECS.claude.initialTimers).toStrictEqual({ timer: '00:00:00', secondaryTimer: '00:00:00' });
    expect(WIDGET_ORB_SPECS.antigravity.initialTimers).toStrictEqual({ timer: '00:00:00', secondaryTimer: '00:00:00' });
    expect(WIDGET_ORB_SPECS.codex.initialTimers).toStrictEqual({ timer: '00:00:00' });
  });

  it('reads absent reset instants as READY', () => {
    const bare: UsageSnapshot = {
      claude: { rate_limit_pct: 0, rate_limit_pct_secondary: 0 },
      codex: { rate_limit_pct: 0 },
      antigravity: { rate_limit_pct: 0, rate_limit_pct_secondary: 0 },
    };
    const ready = { timer: 'READY', secondaryTimer: 'READY' };
    expect(WIDGET_ORB_SPECS.antigravity.getTimers(bare, NOW)).toStrictEqual(ready);
    expect(WIDGET_ORB_SPECS.codex.getTimers(bare, NOW)).toStrictEqual({ timer: 'READY' });
  });
});
