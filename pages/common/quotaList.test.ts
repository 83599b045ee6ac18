import { quotaListOf } from './quotaList';
import type { Quota } from './quotaTable';

const pace = { used_pct_per_hour: 4.2, runs_out_at: null };
const q = (id: string, label: string, used_pct: number, resets_at: string | null, window_minutes: number | null, p: Quota['pace'] = null): Quota => ({
  id,
  label,
  used_pct,
  resets_at,
  window_minutes,
  pace: p,
});

describe('a record in the old positional form', () => {
  it.each<[string, Parameters<typeof quotaListOf>, Quota[] | null]>([
    [
      'claude: 5-hour from the plain fields, weekly from the secondary ones',
      ['claude', { rate_limit_pct: 31.5, resetsAt: 'T1', pace, rate_limit_pct_secondary: 12, resetsAt_secondary: 'T2', pace_secondary: null }],
      [q('five_hour', '5-hour', 31.5, 'T1', 300, pace), q('seven_day', 'Weekly', 12, 'T2', 10_080)],
    ],
    ['codex: one 5-hour window', ['codex', { rate_limit_pct: 40, resetsAt: '' }], [q('five_hour', '5-hour', 40, null, 300)]],
    [
      'codex with secondary fields: the weekly window too',
      ['codex', { rate_limit_pct: 40, resetsAt: 'T1', rate_limit_pct_secondary: 70, resetsAt_secondary: 'T2', pace_secondary: pace }],
      [q('five_hour', '5-hour', 40, 'T1', 300), q('weekly', 'Weekly', 70, 'T2', 10_080, pace)],
    ],
    [
      'antigravity: Gemini from the secondary fields, first',
      ['antigravity', { rate_limit_pct: 10, resetsAt: 'TC', rate_limit_pct_secondary: 70, resetsAt_secondary: 'TG' }],
      [q('gemini', 'Gemini', 70, 'TG', null), q('claude', 'Claude', 10, 'TC', null)],
    ],
    [
      'an instant that is empty or not text reads as no reset; a broken pace as none',
      ['claude', { rate_limit_pct: 1, resetsAt: 5, pace: { runs_out_at: 'x' }, rate_limit_pct_secondary: 2, resetsAt_secondary: '' }],
      [q('five_hour', '5-hour', 1, null, 300), q('seven_day', 'Weekly', 2, null, 10_080)],
    ],
    ['claude without its weekly figure', ['claude', { rate_limit_pct: 1 }], null],
    ['antigravity without its Gemini figure', ['antigravity', { rate_limit_pct: 1 }], null],
    ['codex with a text figure', ['codex', { rate_limit_pct: '5' }], null],
  ])('%s', (_case, args, expected) => {
    expect(quotaListOf(...args)).toEqual(expected);
  });
});

describe('a record with its own list', () => {
  it('is taken as listed, in its order, over any old fields', () => {
    const quotas = [
      { id: 'weekly', label: 'Weekly', used_pct: 20, resets_at: 'T', window_minutes: 10_080, pace },
      { id: 'five_hour', label: '5-hour', used_pct: 5, resets_at: null, window_minutes: 300, pace: null },
    ];
    expect(quotaListOf('codex', { quotas, rate_limit_pct: 99 })).toEqual(quotas);
    expect(quotaListOf('claude', { quotas: [] })).toEqual([]);
  });

  it('leaves out entries it cannot read and fills what is optional', () => {
    const quotas = [
      null,
      { id: 'five_hour', used_pct: '3' },
      { label: 'no id', used_pct: 3 },
      { id: 'seven_day_sonnet', used_pct: 100, resets_at: '', window_minutes: 'x', pace: 'fast' },
    ];
    expect(quotaListOf('claude', { quotas })).toEqual([q('seven_day_sonnet', 'seven_day_sonnet', 100, null, null)]);
  });
});
