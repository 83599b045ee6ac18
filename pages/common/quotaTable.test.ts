import type { ProviderKey } from './providers';
import { ringCaption, ringQuotas, type Quota } from './quotaTable';

const quota = (id: string, window_minutes: number | null = null): Quota => ({
  id,
  label: id,
  used_pct: 0,
  resets_at: null,
  window_minutes,
  pace: null,
});

describe('the ring rule', () => {
  it.each<[string, ProviderKey, Quota[], string | undefined, string | undefined]>([
    ['claude 5-hour and weekly', 'claude', [quota('five_hour', 300), quota('seven_day', 10_080)], 'five_hour', 'seven_day'],
    ['claude weekly only', 'claude', [quota('seven_day', 10_080)], 'seven_day', undefined],
    [
      'claude: model buckets and extra usage are never rings',
      'claude',
      [quota('seven_day_sonnet', 10_080), quota('seven_day', 10_080), quota('extra_usage')],
      'seven_day',
      undefined,
    ],
    ['claude with only a model bucket has no ring', 'claude', [quota('seven_day_opus', 10_080)], undefined, undefined],
    ['codex weekly only (from the primary slot)', 'codex', [quota('weekly', 10_080)], 'weekly', undefined],
    ['codex 5-hour and weekly', 'codex', [quota('five_hour', 300), quota('weekly', 10_080)], 'five_hour', 'weekly'],
    ['codex: the shortest short window leads', 'codex', [quota('window_720', 720), quota('window_90', 90)], 'window_90', undefined],
    [
      'codex: the window nearest a week is the second ring',
      'codex',
      [quota('window_90', 90), quota('window_43200', 43_200), quota('window_8000', 8000)],
      'window_90',
      'window_8000',
    ],
    ['codex: of long windows only, the longest', 'codex', [quota('weekly', 10_080), quota('window_43200', 43_200)], 'window_43200', undefined],
    ['codex: a null-length 5-hour counts as short', 'codex', [quota('weekly'), quota('five_hour')], 'five_hour', 'weekly'],
    ['codex: a day is still short', 'codex', [quota('window_1440', 1440), quota('weekly', 10_080)], 'window_1440', 'weekly'],
    ['antigravity: Gemini, then Claude', 'antigravity', [quota('gemini'), quota('claude')], 'gemini', 'claude'],
    ['antigravity in another order: still Gemini first', 'antigravity', [quota('claude'), quota('gemini')], 'gemini', 'claude'],
    ['antigravity with one pool', 'antigravity', [quota('claude')], 'claude', undefined],
    ['no quota at all', 'codex', [], undefined, undefined],
  ])('%s', (_case, provider, quotas, main, second) => {
    const rings = ringQuotas(provider, quotas);
    expect([rings.main?.id, rings.second?.id]).toEqual([main, second]);
  });
});

describe('ring captions', () => {
  it.each<[ProviderKey, Quota, string]>([
    ['claude', quota('five_hour'), 'CLAUDE REMAINING'],
    ['claude', quota('seven_day'), 'WEEKLY REMAINING'],
    ['codex', quota('five_hour'), 'CODEX REMAINING'],
    ['codex', quota('weekly'), 'WEEKLY REMAINING'],
    ['antigravity', quota('gemini'), 'GEMINI REMAINING'],
    ['antigravity', quota('claude'), 'CLAUDE REMAINING'],
    ['codex', { ...quota('window_90'), label: '90-min' }, '90-MIN REMAINING'],
  ])('%s %o reads %s', (provider, given, caption) => {
    expect(ringCaption(provider, given)).toBe(caption);
  });
});
