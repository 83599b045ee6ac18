import {
  codexResetCredits,
  DASHBOARD_DEFAULT_SNAPSHOT,
  isAntigravityOffline,
  isDrawableSnapshot,
  orbPercentages,
  orbResetInstants,
  WIDGET_DEFAULT_SNAPSHOT,
  type UsageSnapshot,
} from './snapshot';

const snapshot = (overrides: Partial<Record<keyof UsageSnapshot, object>> = {}): UsageSnapshot =>
  ({
    claude: { rate_limit_pct: 20, rate_limit_pct_secondary: 55.5, resetsAt: 'c1', resetsAt_secondary: 'c2' },
    codex: { rate_limit_pct: 130, resetsAt: 'x1', reset_credits: 4 },
    antigravity: { rate_limit_pct: 10, rate_limit_pct_secondary: 70, resetsAt: 'aClaude', resetsAt_secondary: 'aGemini' },
    ...overrides,
  }) as UsageSnapshot;

describe('orb mapping', () => {
  it('shows the remaining share, unclamped, with the Antigravity fields crossed', () => {
    const s = snapshot();
    expect(orbPercentages(s, 'claude')).toEqual({ percentage: 80, secondaryPercentage: 44.5 });
    expect(orbPercentages(s, 'codex')).toEqual({ percentage: -30 });
    expect(orbPercentages(s, 'antigravity')).toEqual({ percentage: 30, secondaryPercentage: 90 });
  });

  it('feeds the countdowns from the reset instants, crossed for Antigravity', () => {
    const s = snapshot();
    expect(orbResetInstants(s, 'claude')).toEqual({ timer: 'c1', secondaryTimer: 'c2' });
    expect(orbResetInstants(s, 'codex')).toStrictEqual({ timer: 'x1' });
    expect(orbResetInstants(s, 'antigravity')).toEqual({ timer: 'aGemini', secondaryTimer: 'aClaude' });
  });

  it('reads absent or non-text instants as absent', () => {
    const s = snapshot({ claude: { rate_limit_pct: 0, rate_limit_pct_secondary: 0, resetsAt: 5 } });
    expect(orbResetInstants(s, 'claude')).toEqual({ timer: undefined, secondaryTimer: undefined });
  });

  it('draws both initial snapshots, but as no figures rather than full quotas', () => {
    for (const initial of [DASHBOARD_DEFAULT_SNAPSHOT, WIDGET_DEFAULT_SNAPSHOT]) {
      expect(orbPercentages(initial, 'claude')).toEqual({ percentage: 100, secondaryPercentage: 100 });
      expect(orbPercentages(initial, 'codex')).toEqual({ percentage: 100 });
      expect(codexResetCredits(initial)).toBeNull();
      expect(isDrawableSnapshot(initial)).toBe(true);
      for (const key of ['claude', 'codex', 'antigravity'] as const) {
        expect(initial[key]).toMatchObject({ available: false, updated_at: '' });
      }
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
    expect(codexResetCredits(snapshot({ codex }))).toStrictEqual(expected);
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
    expect(isAntigravityOffline(snapshot({ antigravity }))).toBe(expected);
  });

  it('treats a missing record as no credits and online', () => {
    const partial = { claude: {} } as unknown as UsageSnapshot;
    expect(codexResetCredits(partial)).toBeNull();
    expect(isAntigravityOffline(partial)).toBe(false);
    expect(orbResetInstants(partial, 'codex')).toEqual({ timer: undefined });
  });
});

describe('isDrawableSnapshot', () => {
  it.each<[string, unknown]>([
    ['null', null],
    ['a number', 42],
    ['an array', []],
    ['a text', 'snapshot'],
    ['a missing record', { claude: snapshot().claude, codex: snapshot().codex }],
    ['a record that is not an object', snapshot({ codex: 'down' as unknown as object })],
    ['claude without its weekly share', snapshot({ claude: { rate_limit_pct: 1 } })],
    ['antigravity without its Gemini share', snapshot({ antigravity: { rate_limit_pct: 1 } })],
    ['codex with a text share', snapshot({ codex: { rate_limit_pct: '5' } })],
  ])('refuses %s', (_case, value) => {
    expect(isDrawableSnapshot(value)).toBe(false);
  });

  it('accepts a full snapshot, codex needing no second share, and extra fields', () => {
    expect(isDrawableSnapshot({ ...snapshot(), extra: true })).toBe(true);
  });
});
