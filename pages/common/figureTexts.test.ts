import { formatSpan, orbStatus, paceText, quotaLines, staleText, unavailableCaption } from './figureTexts';
import { knownQuota } from './quotaTable';
import type { ProviderUsage, UsageSnapshot } from './snapshot';

const NOW = Date.parse('2025-06-01T12:00:00Z');
const at = (minutes: number) => new Date(NOW + minutes * 60_000).toISOString();
const record = (fields: Partial<ProviderUsage> = {}): ProviderUsage => ({ quotas: [knownQuota('claude', 'five_hour', 10)], ...fields });

describe('why an orb has no figures', () => {
  it.each<[string, Parameters<typeof unavailableCaption>, string]>([
    ['never received, with a reason', ['claude', record({ available: false, reason: 'sign in to Claude', updated_at: '' })], 'NO DATA · SIGN IN TO CLAUDE'],
    ['never received, Codex', ['codex', record({ available: false, reason: 'open Codex', updated_at: '' })], 'NO DATA · OPEN CODEX'],
    ['last figures kept', ['antigravity', record({ available: false, reason: 'open Antigravity', updated_at: at(-5) })], 'OFFLINE · OPEN ANTIGRAVITY'],
    ['Antigravity without a reason reads as it always has', ['antigravity', record({ available: false })], 'OFFLINE · OPEN ANTIGRAVITY'],
    ['another provider without a reason', ['codex', record({ available: false, updated_at: '' })], 'NO DATA'],
    ['the stream is down', ['claude', record({ available: false, reason: 'connecting', updated_at: '' }), true], 'NO DATA · SERVICE DOWN'],
    ['the stream is down, figures kept', ['codex', record({ updated_at: at(-1) }), true], 'OFFLINE · SERVICE DOWN'],
  ])('%s', (_case, args, expected) => {
    expect(unavailableCaption(...args)).toBe(expected);
  });
});

describe('spans, staleness and pace', () => {
  it.each([
    [0, '1 min'],
    [29_000, '1 min'],
    [35 * 60_000, '35 min'],
    [41 * 60_000 + 1, '42 min'],
    [80 * 60_000, '1 h 20 min'],
    [120 * 60_000, '2 h'],
    [(27 * 60 + 10) * 60_000, '27 h 10 min'],
    [47 * 3_600_000 + 59 * 60_000, '47 h 59 min'],
    [48 * 3_600_000, '2 d'],
    [76 * 3_600_000, '3 d 4 h'],
  ])('%d ms reads %s', (ms, expected) => {
    expect(formatSpan(ms)).toBe(expected);
  });

  it.each<[string, ProviderUsage | undefined, string]>([
    ['fresh', record({ stale: false, updated_at: at(-12) }), ''],
    ['stale for 12 minutes', record({ stale: true, updated_at: at(-12.5) }), 'STALE · 12 MIN'],
    ['stale for under a minute', record({ stale: true, updated_at: at(-0.5) }), 'STALE · <1 MIN'],
    ['stale for hours', record({ stale: true, updated_at: at(-125) }), 'STALE · 2 H 5 MIN'],
    ['stale without a time', record({ stale: true }), 'STALE'],
    ['only the boolean true', record({ stale: 'true', updated_at: at(-30) }), ''],
    ['unavailable says so instead', record({ stale: true, available: false, updated_at: at(-30) }), ''],
    ['no record', undefined, ''],
  ])('%s', (_case, given, expected) => {
    expect(staleText(given, NOW)).toBe(expected);
  });

  it.each<[string, unknown, string, string]>([
    ['runs out before the reset', { used_pct_per_hour: 30, runs_out_at: at(80) }, at(115), 'at this pace: runs out in 1 h 20 min, 35 min before the reset'],
    ['runs out, no reset pending', { used_pct_per_hour: 30, runs_out_at: at(80) }, '', 'at this pace: runs out in 1 h 20 min'],
    ['lasts', { used_pct_per_hour: 2, runs_out_at: null }, at(115), 'at this pace: lasts until the reset'],
    ['run-out time already passed', { used_pct_per_hour: 30, runs_out_at: at(-3) }, at(115), 'at this pace: runs out now'],
    ['no pace yet', null, at(115), ''],
    ['not a pace', { runs_out_at: at(80) }, at(115), ''],
  ])('%s', (_case, pace, resetsAt, expected) => {
    expect(paceText(pace, resetsAt, NOW)).toBe(expected);
  });
});

describe('each orb', () => {
  const snapshot = (fields: Partial<Record<'claude' | 'codex' | 'antigravity', Partial<ProviderUsage>>>): UsageSnapshot => ({
    claude: record(fields.claude),
    codex: record(fields.codex),
    antigravity: record(fields.antigravity),
  });

  it('lists every quota with its share, reset and pace, in the order of the list', () => {
    const quotas = [
      knownQuota('claude', 'five_hour', 62.4, at(115), { used_pct_per_hour: 30, runs_out_at: at(80) }),
      knownQuota('claude', 'seven_day', 12, at(3 * 24 * 60), { used_pct_per_hour: 1, runs_out_at: null }),
      knownQuota('claude', 'seven_day_sonnet', 100, null),
      knownQuota('claude', 'extra_usage', 130, at(-5)),
    ];
    expect(quotaLines(snapshot({ claude: { quotas } }), 'claude', NOW)).toEqual([
      '5-hour: 38 % left · resets in 1 h 55 min — at this pace: runs out in 1 h 20 min, 35 min before the reset',
      'Weekly: 88 % left · resets in 3 d — at this pace: lasts until the reset',
      'Weekly · Sonnet: 0 % left',
      'Extra usage: 0 % left',
    ]);
    expect(quotaLines(snapshot({ claude: { quotas, available: false } }), 'claude', NOW)).toEqual([]);
  });

  it.each([
    { case: 'live', fields: {}, down: false, greys: true, status: { offline: false, noFigures: false } },
    {
      case: 'no figures yet',
      fields: { available: false, reason: 'sign in to Claude', updated_at: '' },
      down: false,
      greys: true,
      status: { offline: true, offlineCaption: 'NO DATA · SIGN IN TO CLAUDE', noFigures: true },
    },
    {
      case: 'stale',
      fields: { stale: true, updated_at: at(-12) },
      down: false,
      greys: true,
      status: { offline: false, staleCaption: 'STALE · 12 MIN', noFigures: false },
    },
    {
      case: 'stream down where it greys the orb (widget)',
      fields: { stale: true, updated_at: at(-12) },
      down: true,
      greys: true,
      status: { offline: true, offlineCaption: 'OFFLINE · SERVICE DOWN', noFigures: false },
    },
    {
      case: 'stream down where the badge says so (dashboard): figures stay',
      fields: {},
      down: true,
      greys: false,
      status: { offline: false, noFigures: false },
    },
    {
      case: 'no quota a ring can show',
      fields: { quotas: [knownQuota('claude', 'extra_usage', 10)], reason: 'no plan' },
      down: false,
      greys: false,
      status: { offline: true, offlineCaption: 'NO DATA · NO PLAN', noFigures: true },
    },
  ])('$case', ({ fields, down, greys, status }) => {
    expect(orbStatus(snapshot({ claude: fields }), 'claude', NOW, down, greys)).toEqual(status);
  });
});
