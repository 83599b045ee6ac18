import type { UsageSnapshot } from '../common/snapshot';
import { statusSummary } from './statusSummary';

const NOW = Date.parse('2026-12-16T10:00:00Z');
const inMinutes = (m: number) => new Date(NOW + m * 60_000).toISOString();

/** Percent used per quota; every reset an hour ahead unless given. */
function snapshot(used: { claude?: [number, number]; codex?: number; antigravity?: [number, number] }, extra = {}) {
  const [c1, c2] = used.claude ?? [0, 0];
  const [a1, a2] = used.antigravity ?? [0, 0];
  return {
    claude: { rate_limit_pct: c1, rate_limit_pct_secondary: c2, resetsAt: inMinutes(60), resetsAt_secondary: inMinutes(3000) },
    codex: { rate_limit_pct: used.codex ?? 0, resetsAt: inMinutes(60) },
    antigravity: { rate_limit_pct: a1, rate_limit_pct_secondary: a2, resetsAt: inMinutes(60), resetsAt_secondary: inMinutes(60) },
    ...extra,
  } as UsageSnapshot;
}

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
  it('names each provider with its lowest share and its next reset', () => {
    const snap = snapshot({ claude: [40, 92] }, {
      codex: { rate_limit_pct: 12.5, resetsAt: inMinutes(-5) },
      antigravity: { available: false, reason: 'open Antigravity', rate_limit_pct: 0 },
    });
    (snap.claude as Record<string, unknown>).resetsAt = inMinutes(42);
    const summary = statusSummary({ snapshot: snap, connected: true, colorChange: true, now: NOW });
    expect(summary.providers.map((p) => p.line)).toEqual([
      'Claude: 8 % left · resets in 42 min',
      'Codex: 88 % left',
      'Antigravity: no data: open Antigravity',
    ]);
    expect(summary.title.split('\n')).toEqual(['Quenbry', ...summary.providers.map((p) => p.line)]);
  });

  it('marks stale and demo figures and says when the stream is down', () => {
    const snap = snapshot({}, { codex: { rate_limit_pct: 50, resetsAt: inMinutes(90), stale: true, demo: true } });
    const summary = statusSummary({ snapshot: snap, connected: false, colorChange: true, now: NOW });
    expect(summary.title.split('\n')[0]).toBe('Quenbry · offline, last figures');
    expect(summary.providers[1].line).toBe('Codex: 50 % left · resets in 1 h 30 min · stale · demo');
  });

  it('gives the pace under its provider in the tooltip only', () => {
    const snap = snapshot({}, {
      codex: { rate_limit_pct: 60, resetsAt: inMinutes(120), pace: { used_pct_per_hour: 30, runs_out_at: inMinutes(80) } },
    });
    const summary = statusSummary({ snapshot: snap, connected: true, colorChange: true, now: NOW });
    expect(summary.title.split('\n').slice(2, 4)).toEqual([
      'Codex: 40 % left · resets in 2 h',
      '  5-hour — at this pace: runs out in 1 h 20 min, 40 min before the reset',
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
