import { orbFigures, orbInputs, quotaCountdowns, snapshotCountdowns } from './orbFigures';
import type { ProviderKey } from './providers';
import type { Quota } from './quotaTable';
import { acceptSnapshot, DEFAULT_SNAPSHOT, type UsageSnapshot } from './snapshot';

const NOW = Date.parse('2026-12-16T10:00:00Z');
const inMinutes = (m: number) => new Date(NOW + m * 60_000).toISOString();
const quota = (id: string, label: string, used_pct: number, resetIn: number | null, window_minutes: number | null): Quota => ({
  id,
  label,
  used_pct,
  resets_at: resetIn === null ? null : inMinutes(resetIn),
  window_minutes,
  pace: null,
});
const fiveHour = (used: number) => quota('five_hour', '5-hour', used, 90, 300);
const claudeWeek = (used: number) => quota('seven_day', 'Weekly', used, 3 * 1440 + 60, 10_080);
const codexWeek = (used: number) => quota('weekly', 'Weekly', used, 4 * 1440 + 30, 10_080);
const sonnet = (used: number, resetIn: number | null = 2 * 1440) => quota('seven_day_sonnet', 'Weekly · Sonnet', used, resetIn, 10_080);

/** A live snapshot where only `provider` has the given list. */
function withQuotas(provider: ProviderKey, quotas: Quota[]): UsageSnapshot {
  const live = (list: Quota[]) => ({ quotas: list, available: true });
  return {
    claude: live([fiveHour(0), claudeWeek(0)]),
    codex: live([fiveHour(0)]),
    antigravity: live([quota('gemini', 'Gemini', 0, null, null), quota('claude', 'Claude', 0, null, null)]),
    [provider]: live(quotas),
  };
}

const shown = (provider: ProviderKey, quotas: Quota[]) => {
  const snapshot = withQuotas(provider, quotas);
  const { percentage, secondaryPercentage, primaryLabel, secondaryLabel, timer, secondaryTimer, usedUpCaption } = orbInputs(
    snapshot,
    provider,
    quotaCountdowns(snapshot[provider], NOW),
    NOW,
    false,
    true,
  );
  return { percentage, secondaryPercentage, primaryLabel, secondaryLabel, timer, secondaryTimer, usedUpCaption };
};

describe('what an orb shows, by account shape', () => {
  it.each<[string, ProviderKey, Quota[], Partial<ReturnType<typeof shown>>]>([
    [
      'Claude 5-hour and weekly (as always)',
      'claude',
      [fiveHour(25), claudeWeek(60)],
      { percentage: 75, secondaryPercentage: 40, primaryLabel: 'CLAUDE REMAINING', secondaryLabel: 'WEEKLY REMAINING', timer: '01:30:00', secondaryTimer: '3d:01:00' },
    ],
    [
      'Claude with the weekly window only: one ring, named weekly',
      'claude',
      [claudeWeek(60)],
      { percentage: 40, primaryLabel: 'WEEKLY REMAINING', timer: '3d:01:00' },
    ],
    [
      'Claude with a used-up Sonnet bucket: the caption names it',
      'claude',
      [fiveHour(25), claudeWeek(60), sonnet(100)],
      { percentage: 75, secondaryPercentage: 40, usedUpCaption: 'WEEKLY · SONNET USED UP · RESETS IN 2 D' },
    ],
    ['a used-up bucket without a reset', 'claude', [fiveHour(25), claudeWeek(60), sonnet(100.5, null)], { usedUpCaption: 'WEEKLY · SONNET USED UP' }],
    ['a bucket with a little left is no news', 'claude', [fiveHour(25), claudeWeek(60), sonnet(99.9)], { usedUpCaption: undefined }],
    ['a used-up ring says it itself', 'claude', [fiveHour(25), claudeWeek(100), sonnet(100)], { secondaryPercentage: 0, usedUpCaption: undefined }],
    ['Codex 5-hour (as always)', 'codex', [fiveHour(40)], { percentage: 60, primaryLabel: 'CODEX REMAINING', timer: '01:30:00' }],
    [
      'Codex weekly only: one ring, named weekly',
      'codex',
      [codexWeek(70)],
      { percentage: 30, primaryLabel: 'WEEKLY REMAINING', timer: '4d:00:30', secondaryTimer: undefined },
    ],
    [
      'Codex 5-hour and weekly: two rings, two countdowns',
      'codex',
      [fiveHour(40), codexWeek(70)],
      { percentage: 60, secondaryPercentage: 30, primaryLabel: 'CODEX REMAINING', secondaryLabel: 'WEEKLY REMAINING', timer: '01:30:00', secondaryTimer: '4d:00:30' },
    ],
    [
      'Antigravity pools (as always): Gemini outside, Claude inside',
      'antigravity',
      [quota('gemini', 'Gemini', 50, 150, null), quota('claude', 'Claude', 40, 120, null)],
      { percentage: 50, secondaryPercentage: 60, primaryLabel: 'GEMINI REMAINING', secondaryLabel: 'CLAUDE REMAINING', timer: '02:30:00', secondaryTimer: '02:00:00' },
    ],
  ])('%s', (_case, provider, quotas, expected) => {
    expect(shown(provider, quotas)).toMatchObject(expected);
  });

  it('gives the second figures exactly when there is a second ring', () => {
    expect(Object.keys(orbFigures('codex', { quotas: [codexWeek(70)] }, NOW))).not.toContain('secondaryPercentage');
    expect(Object.keys(shown('codex', [codexWeek(70)]))).toContain('secondaryTimer');
    const { secondaryTimer } = orbInputs(withQuotas('codex', [codexWeek(70)]), 'codex', {}, NOW, false, true);
    expect(secondaryTimer).toBeUndefined();
  });

  it('reads an orb without a ring quota as no figures', () => {
    const inputs = orbInputs(withQuotas('claude', [sonnet(20)]), 'claude', {}, NOW, false, false);
    expect(inputs).toMatchObject({ offline: true, offlineCaption: 'NO DATA', timer: '--:--:--' });
  });

  it('counts down to the ring quotas from the last tick, and waits for the first one', () => {
    const snapshot = acceptSnapshot({
      claude: { rate_limit_pct: 10, rate_limit_pct_secondary: 20, resetsAt: inMinutes(30), resetsAt_secondary: '' },
      codex: { rate_limit_pct: 30, resetsAt: inMinutes(-1) },
      antigravity: { rate_limit_pct: 40, rate_limit_pct_secondary: 50, resetsAt: inMinutes(120), resetsAt_secondary: inMinutes(150) },
    })!;
    expect(snapshotCountdowns(snapshot, NOW)).toEqual({
      claude: { five_hour: '00:30:00', seven_day: 'READY' },
      codex: { five_hour: 'READY' },
      antigravity: { gemini: '02:30:00', claude: '02:00:00' },
    });
    expect(orbInputs(snapshot, 'claude', {}, NOW, false, false)).toMatchObject({ timer: '00:00:00', secondaryTimer: '00:00:00' });
  });

  it('draws the default snapshot as the orbs always looked before the first event', () => {
    const inputs = (provider: ProviderKey) => orbInputs(DEFAULT_SNAPSHOT, provider, {}, NOW, false, false);
    expect(inputs('claude')).toMatchObject({ percentage: 100, secondaryPercentage: 100, offline: true, timer: '--:--:--', secondaryTimer: '--:--:--' });
    expect(inputs('codex')).toMatchObject({ percentage: 100, timer: '--:--:--', resetCredits: null });
    expect(inputs('codex')).not.toHaveProperty('secondaryPercentage');
    expect(inputs('antigravity')).toMatchObject({ offlineCaption: 'NO DATA · CONNECTING' });
  });
});
