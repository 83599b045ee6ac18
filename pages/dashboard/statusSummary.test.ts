import { acceptSnapshot, type UsageSnapshot } from '../common/snapshot';
import { statusSummary, TITLE_LIMIT_BYTES } from './statusSummary';

const NOW = Date.parse('2026-12-16T10:00:00Z');
const inMinutes = (m: number) => new Date(NOW + m * 60_000).toISOString();

/** Percent used per quota, in the old positional form; every reset an hour ahead unless given. */
function snapshot(used: { claude?: [number, number]; codex?: number; antigravity?: [number, number] }, extra = {}): UsageSnapshot {
  const [c1, c2] = used.claude ?? [0, 0];
  const [a1, a2] = used.antigravity ?? [0, 0];
  return acceptSnapshot({
    claude: { rate_limit_pct: c1, rate_limit_pct_secondary: c2, resetsAt: inMinutes(60), resetsAt_secondary: inMinutes(3000) },
    codex: { rate_limit_pct: used.codex ?? 0, resetsAt: inMinutes(60) },
    antigravity: { rate_limit_pct: a1, rate_limit_pct_secondary: a2, resetsAt: inMinutes(60), resetsAt_secondary: inMinutes(60) },
    ...extra,
  })!;
}
const quota = (id: string, label: string, used_pct: number, resetIn: number) =>
  ({ id, label, used_pct, resets_at: inMinutes(resetIn), window_minutes: 10_080, pace: null });

describe('statusSummary level', () => {
  it.each([
    ['plenty everywhere', snapshot({ claude: [42, 20] }), 'good'],
    ['exactly 10 % left is not low', snapshot({ codex: 90 }), 'good'],
    ['9.6 % left is low though it reads 10 %', snapshot({ codex: 90.4 }), 'low'],
    ['the lowest quota of any provider counts, the weekly one too', snapshot({ claude: [10, 95] }), 'low'],
    ['an exhausted quota', snapshot({ antigravity: [100, 0] }), 'exhausted'],
    ['used beyond 100 % is exhausted, not negative', snapshot({ codex: 130 }), 'exhausted'],
    [
      'an offline provider says nothing about the colour',
      snapshot({ antigravity: [100, 100] }, { antigravity: { available: false, rate_limit_pct: 100, rate_limit_pct_secondary: 100 } }),
      'good',
    ],
    [
      'a used-up bucket the rings do not show',
      snapshot({}, { claude: { quotas: [quota('seven_day', 'Weekly', 20, 60), quota('seven_day_opus', 'Weekly · Opus', 100, 60)] } }),
      'exhausted',
    ],
  ])('%s', (_case, snap, level) => {
    expect(statusSummary({ snapshot: snap, connected: true, colorChange: true, now: NOW }).level).toBe(level);
  });

  it.each([
    ['before the first snapshot', { snapshot: null, connected: false, colorChange: true }],
    ['with the stream down', { snapshot: snapshot({ codex: 100 }), connected: false, colorChange: true }],
    ['with the colour change turned off', { snapshot: snapshot({ codex: 100 }), connected: true, colorChange: false }],
    [
      'when every provider is offline',
      {
        snapshot: snapshot({}, {
          claude: { available: false, rate_limit_pct: 0 },
          codex: { available: false, rate_limit_pct: 0 },
          antigravity: { available: false, rate_limit_pct: 0 },
        }),
        connected: true,
        colorChange: true,
      },
    ],
  ])('neutral %s', (_case, inputs) => {
    expect(statusSummary({ ...inputs, now: NOW }).level).toBe('neutral');
  });
});

describe('statusSummary lines', () => {
  it('names each provider with its lowest share and when that quota resets, then each quota', () => {
    const snap = snapshot({}, {
      claude: { rate_limit_pct: 40, rate_limit_pct_secondary: 92, resetsAt: inMinutes(42), resetsAt_secondary: inMinutes(3000) },
      codex: { rate_limit_pct: 12.5, resetsAt: inMinutes(-5) },
      antigravity: { available: false, reason: 'open Antigravity', rate_limit_pct: 0, rate_limit_pct_secondary: 0 },
    });
    const summary = statusSummary({ snapshot: snap, connected: true, colorChange: true, now: NOW });
    expect(summary.providers.map((p) => p.line)).toEqual([
      'Claude: 8 % left · resets in 2 d 2 h',
      'Codex: 88 % left',
      'Antigravity: no data: open Antigravity',
    ]);
    expect(summary.title.split('\n')).toEqual([
      'Quenbry',
      'Claude: 8 % left · resets in 2 d 2 h',
      '  5-hour: 60 % left · resets in 42 min',
      '  Weekly: 8 % left · resets in 2 d 2 h',
      'Codex: 88 % left',
      '  5-hour: 88 % left',
      'Antigravity: no data: open Antigravity',
    ]);
  });

  it('keeps the title within what the shell takes: every provider line, quota lines as they fit', () => {
    const many = Array.from({ length: 12 }, (_, i) => quota(`seven_day_model${i}`, `Weekly · Model ${i} with a long name`, 10, 5000));
    const snap = snapshot({}, { claude: { quotas: many }, codex: { quotas: many }, antigravity: { quotas: many } });
    const title = statusSummary({ snapshot: snap, connected: true, colorChange: true, now: NOW }).title;
    expect(new TextEncoder().encode(title).length).toBeLessThanOrEqual(TITLE_LIMIT_BYTES);
    expect(title.split('\n').filter((line) => !line.startsWith('  '))).toEqual([
      'Quenbry',
      'Claude: 90 % left · resets in 3 d 11 h',
      'Codex: 90 % left · resets in 3 d 11 h',
      'Antigravity: 90 % left · resets in 3 d 11 h',
    ]);
  });

  it('marks stale and demo figures and says when the stream is down', () => {
    const snap = snapshot({}, { codex: { rate_limit_pct: 50, resetsAt: inMinutes(90), stale: true, demo: true } });
    const summary = statusSummary({ snapshot: snap, connected: false, colorChange: true, now: NOW });
    expect(summary.title.split('\n')[0]).toBe('Quenbry · offline, last figures');
    expect(summary.providers[1].line).toBe('Codex: 50 % left · resets in 1 h 30 min · stale · demo');
  });

  it('gives each quota and its pace under its provider in the tooltip only', () => {
    const snap = snapshot({}, {
      codex: { rate_limit_pct: 60, resetsAt: inMinutes(120), pace: { used_pct_per_hour: 30, runs_out_at: inMinutes(80) } },
    });
    const summary = statusSummary({ snapshot: snap, connected: true, colorChange: true, now: NOW });
    expect(summary.title.split('\n').slice(4, 6)).toEqual([
      'Codex: 40 % left · resets in 2 h',
      '  5-hour: 40 % left · resets in 2 h — at this pace: runs out in 1 h 20 min, 40 min before the reset',
    ]);
    expect(summary.providers[1].line).toBe('Codex: 40 % left · resets in 2 h');
  });

  it('waits for figures before the first snapshot', () => {
    const summary = statusSummary({ snapshot: null, connected: true, colorChange: true, now: NOW });
    expect(summary.providers.map((p) => p.line)).toEqual([
      'Claude: waiting for figures',
      'Codex: waiting for figures',
      'Antigravity: waiting for figures',
    ]);
  });
});
