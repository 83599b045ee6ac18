import { orbAccessibleName } from './orbAccessibleName';
import type { ProviderKey } from './providers';
import { knownQuota, type Quota } from './quotaTable';
import { acceptSnapshot, DEFAULT_SNAPSHOT, type ProviderUsage, type UsageSnapshot } from './snapshot';

const NOW = Date.parse('2026-12-16T10:00:00Z');
const inMinutes = (m: number) => new Date(NOW + m * 60_000).toISOString();
const live = (quotas: Quota[], fields: Partial<ProviderUsage> = {}): ProviderUsage => ({ quotas, available: true, ...fields });

/** A snapshot where `provider` has the given record and the others are live and full. */
function withRecord(provider: ProviderKey, record: ProviderUsage): UsageSnapshot {
  return {
    claude: live([knownQuota('claude', 'five_hour', 0)]),
    codex: live([knownQuota('codex', 'five_hour', 0)]),
    antigravity: live([knownQuota('antigravity', 'gemini', 0)]),
    [provider]: record,
  };
}

const claudeLive = [knownQuota('claude', 'five_hour', 19, inMinutes(191)), knownQuota('claude', 'seven_day', 40, inMinutes(52 * 60))];

describe('the accessible name of an orb', () => {
  it.each<[string, ProviderKey, ProviderUsage, string]>([
    [
      'two rings, each with its reset',
      'claude',
      live(claudeLive),
      'Claude: 81 % of the 5-hour quota left, resets in 3 h 11 min; 60 % of the Weekly quota left, resets in 2 d 4 h',
    ],
    ['one ring without a reset', 'codex', live([knownQuota('codex', 'five_hour', 40.4)]), 'Codex: 60 % of the 5-hour quota left'],
    ['a reset already passed is not promised', 'codex', live([knownQuota('codex', 'five_hour', 40, inMinutes(-2))]), 'Codex: 60 % of the 5-hour quota left'],
    [
      'Antigravity names its pools',
      'antigravity',
      live([knownQuota('antigravity', 'claude', 50), knownQuota('antigravity', 'gemini', 30, inMinutes(42))]),
      'Antigravity: 70 % of the Gemini quota left, resets in 42 min; 50 % of the Claude quota left',
    ],
    [
      'a ring used up',
      'claude',
      live([knownQuota('claude', 'five_hour', 100, inMinutes(42)), knownQuota('claude', 'seven_day', 12)]),
      'Claude: 5-hour quota used up, resets in 42 min; 88 % of the Weekly quota left',
    ],
    [
      'a used-up bucket beside rings with room, as the caption says',
      'claude',
      live([...claudeLive, knownQuota('claude', 'seven_day_sonnet', 100, inMinutes(2 * 1440)), knownQuota('claude', 'extra_usage', 5)]),
      'Claude: 81 % of the 5-hour quota left, resets in 3 h 11 min; 60 % of the Weekly quota left, resets in 2 d 4 h; Weekly · Sonnet quota used up, resets in 2 d',
    ],
    [
      'stale figures say their age first',
      'codex',
      live([knownQuota('codex', 'five_hour', 60, inMinutes(115))], { stale: true, updated_at: inMinutes(-12.5), reason: 'rate limited' }),
      'Codex, figures 12 min old: 40 % of the 5-hour quota left, resets in 1 h 55 min',
    ],
    [
      'stale for under a minute',
      'codex',
      live([knownQuota('codex', 'five_hour', 60)], { stale: true, updated_at: inMinutes(-0.5) }),
      'Codex, figures under a minute old: 40 % of the 5-hour quota left',
    ],
    ['stale since an unknown time', 'codex', live([knownQuota('codex', 'five_hour', 60)], { stale: true }), 'Codex, stale figures: 40 % of the 5-hour quota left'],
    [
      'no data yet, and why',
      'claude',
      { quotas: [], available: false, reason: 'sign in to Claude', updated_at: '' },
      'Claude: no data, sign in to Claude',
    ],
    [
      'offline with its last figures kept: they are not read out',
      'antigravity',
      live([knownQuota('antigravity', 'gemini', 30)], { available: false, reason: 'open Antigravity', updated_at: inMinutes(-5) }),
      'Antigravity: offline, open Antigravity',
    ],
    ['no quota a ring can show', 'claude', live([knownQuota('claude', 'extra_usage', 10)]), 'Claude: no data'],
  ])('%s', (_case, provider, record, expected) => {
    expect(orbAccessibleName(withRecord(provider, record), provider, NOW, false, false)).toBe(expected);
  });

  it('before the first event every orb says it is connecting', () => {
    expect(['claude', 'codex', 'antigravity'].map((p) => orbAccessibleName(DEFAULT_SNAPSHOT, p as ProviderKey, NOW, false, false))).toEqual([
      'Claude: no data, connecting',
      'Codex: no data, connecting',
      'Antigravity: no data, connecting',
    ]);
  });

  it('a lost stream greys the figures only where the page says so (the widget)', () => {
    const snapshot = acceptSnapshot({
      claude: { rate_limit_pct: 19, rate_limit_pct_secondary: 40 },
      codex: { rate_limit_pct: 10 },
      antigravity: { rate_limit_pct: 50, rate_limit_pct_secondary: 30 },
    })!;
    expect(orbAccessibleName(snapshot, 'codex', NOW, true, true)).toBe('Codex: offline, service down');
    expect(orbAccessibleName(snapshot, 'codex', NOW, true, false)).toBe('Codex: 90 % of the 5-hour quota left');
  });
});
