import { acceptSnapshot, codexResetCredits, DEFAULT_SNAPSHOT, isAntigravityOffline, type UsageSnapshot } from './snapshot';

// The old positional form, as the `file` source and older services still send it.
const legacy = (overrides: Record<string, unknown> = {}) => ({
  claude: { rate_limit_pct: 20, rate_limit_pct_secondary: 55.5, resetsAt: 'c1', resetsAt_secondary: 'c2' },
  codex: { rate_limit_pct: 130, resetsAt: 'x1', reset_credits: 4 },
  antigravity: { rate_limit_pct: 10, rate_limit_pct_secondary: 70, resetsAt: 'aClaude', resetsAt_secondary: 'aGemini' },
  ...overrides,
});
const accepted = (overrides: Record<string, unknown> = {}) => acceptSnapshot(legacy(overrides)) as UsageSnapshot;
const ids = (snapshot: UsageSnapshot | null) => snapshot && [snapshot.claude, snapshot.codex, snapshot.antigravity].map((r) => r.quotas.map((q) => q.id));

describe('acceptSnapshot', () => {
  it('gives an old-form record its list and keeps every field it had', () => {
    const snapshot = accepted({ extra: true });
    expect(ids(snapshot)).toEqual([['five_hour', 'seven_day'], ['five_hour'], ['gemini', 'claude']]);
    expect(snapshot.antigravity.quotas[0]).toMatchObject({ used_pct: 70, resets_at: 'aGemini' });
    // Unclamped: the gauge clamps.
    expect(snapshot.codex).toMatchObject({ rate_limit_pct: 130, reset_credits: 4, quotas: [{ used_pct: 130 }] });
    expect(snapshot.extra).toBe(true);
  });

  it('takes a record\'s own list as it is, beside old-form records', () => {
    const quotas = [{ id: 'weekly', label: 'Weekly', used_pct: 70, resets_at: null, window_minutes: 10_080, pace: null }];
    const snapshot = acceptSnapshot(legacy({ codex: { quotas, rate_limit_pct: 0 } }));
    expect(snapshot?.codex.quotas).toEqual(quotas);
    expect(ids(snapshot)?.[0]).toEqual(['five_hour', 'seven_day']);
    expect(ids(acceptSnapshot(legacy({ claude: { quotas: [], available: false } })))?.[0]).toEqual([]);
  });

  it.each<[string, unknown]>([
    ['null', null],
    ['a number', 42],
    ['an array', []],
    ['a text', 'snapshot'],
    ['a missing record', { claude: legacy().claude, codex: legacy().codex }],
    ['a record that is not an object', legacy({ codex: 'down' })],
    ['claude without its weekly share', legacy({ claude: { rate_limit_pct: 1 } })],
    ['antigravity without its Gemini share', legacy({ antigravity: { rate_limit_pct: 1 } })],
    ['codex with a text share', legacy({ codex: { rate_limit_pct: '5' } })],
    ['a list that is not a list, and no old fields', legacy({ codex: { quotas: {} } })],
  ])('refuses %s', (_case, value) => {
    expect(acceptSnapshot(value)).toBeNull();
  });

  it('starts every page from one default: the usual quotas, known to have no figures yet', () => {
    expect(ids(DEFAULT_SNAPSHOT)).toEqual([['five_hour', 'seven_day'], ['five_hour'], ['gemini', 'claude']]);
    expect(codexResetCredits(DEFAULT_SNAPSHOT)).toBeNull();
    for (const key of ['claude', 'codex', 'antigravity'] as const) {
      expect(DEFAULT_SNAPSHOT[key]).toMatchObject({ available: false, updated_at: '' });
    }
  });
});

describe('credits and offline guards', () => {
  it.each([
    [{ rate_limit_pct: 0, reset_credits: 0 }, 0],
    [{ rate_limit_pct: 0, reset_credits: 5 }, 5],
    [{ rate_limit_pct: 0, reset_credits: '7' }, '7'],
    [{ rate_limit_pct: 0, reset_credits: null }, null],
    [{ rate_limit_pct: 0 }, null],
    [{ rate_limit_pct: 0, reset_credits: { n: 1 } }, null],
  ])('codex %j gives credits %j', (codex, expected) => {
    expect(codexResetCredits(accepted({ codex }))).toStrictEqual(expected);
  });

  it.each([
    [false, true],
    [true, false],
    [null, false],
    [0, false],
    ['false', false],
    [undefined, false],
  ])('available %j → offline %s', (available, expected) => {
    const antigravity = { rate_limit_pct: 0, rate_limit_pct_secondary: 0, available };
    expect(isAntigravityOffline(accepted({ antigravity }))).toBe(expected);
  });

  it('treats a missing record as no credits and online', () => {
    const partial = { claude: {} } as unknown as UsageSnapshot;
    expect(codexResetCredits(partial)).toBeNull();
    expect(isAntigravityOffline(partial)).toBe(false);
  });
});
