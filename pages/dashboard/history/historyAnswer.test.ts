import { quotasByProvider, readHistoryAnswer } from './historyAnswer';

const answer = (quotas: unknown[]) => ({ from: '2026-12-11T12:00:00Z', to: '2026-12-18T12:00:00Z', quotas });

describe('readHistoryAnswer', () => {
  it('reads instants as epoch milliseconds and keeps points and windows in time order', () => {
    const read = readHistoryAnswer(
      answer([
        {
          provider: 'codex',
          id: 'weekly',
          label: 'Weekly',
          window_minutes: 10080,
          points: [[1_800_000_000_000, 12.5], [1_700_000_000_000, 140]],
          windows: [
            { resets_at: '2026-12-20T00:00:00Z', peak_used_pct: 12.5, reached_at: null },
            { resets_at: '2026-12-13T00:00:00Z', peak_used_pct: 100, reached_at: '2026-12-12T08:00:00Z' },
          ],
        },
      ]),
    )!;
    expect(read.from).toBe(Date.UTC(2026, 11, 11, 12));
    expect(read.to).toBe(Date.UTC(2026, 11, 18, 12));
    expect(read.quotas).toEqual([
      {
        provider: 'codex',
        id: 'weekly',
        label: 'Weekly',
        windowMinutes: 10080,
        points: [[1_700_000_000_000, 100], [1_800_000_000_000, 12.5]],
        windows: [
          { resetsAt: Date.UTC(2026, 11, 13), peakUsedPct: 100, reachedAt: Date.UTC(2026, 11, 12, 8) },
          { resetsAt: Date.UTC(2026, 11, 20), peakUsedPct: 12.5, reachedAt: null },
        ],
      },
    ]);
  });

  it('leaves out what it cannot read and keeps the rest', () => {
    const read = readHistoryAnswer(
      answer([
        { provider: 'elsewhere', id: 'x', points: [], windows: [] },
        { provider: 'claude', id: '', points: [], windows: [] },
        'not a quota',
        {
          provider: 'claude',
          id: 'five_hour',
          window_minutes: null,
          points: [[1, 2], ['3', 4], [5], null],
          windows: [{ resets_at: 'soon', peak_used_pct: 3 }, { resets_at: '2026-12-13T00:00:00Z', peak_used_pct: '9' }],
        },
      ]),
    )!;
    expect(read.quotas).toEqual([
      { provider: 'claude', id: 'five_hour', label: 'five_hour', windowMinutes: null, points: [[1, 2]], windows: [] },
    ]);
  });

  it.each([
    ['not an object', 'history'],
    ['no quota list', { from: '2026-12-11T12:00:00Z', to: '2026-12-18T12:00:00Z' }],
    ['an unreadable instant', { ...answer([]), to: 'now' }],
    ['an empty span', { ...answer([]), to: '2026-12-11T12:00:00Z' }],
  ])('is no history at all for %s', (_case, value) => {
    expect(readHistoryAnswer(value)).toBeNull();
  });

  it('groups quotas by provider in the providers\' order, leaving out those without any', () => {
    const read = readHistoryAnswer(
      answer([
        { provider: 'antigravity', id: 'gemini', points: [], windows: [] },
        { provider: 'claude', id: 'five_hour', points: [], windows: [] },
        { provider: 'claude', id: 'seven_day', points: [], windows: [] },
      ]),
    )!;
    expect(quotasByProvider(read).map(([provider, quotas]) => [provider, quotas.map((q) => q.id)])).toEqual([
      ['claude', ['five_hour', 'seven_day']],
      ['antigravity', ['gemini']],
    ]);
  });
});
