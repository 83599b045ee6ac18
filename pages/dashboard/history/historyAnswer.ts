// The service's usage history as the panel reads it: checked once where it arrives, with every
// instant in epoch milliseconds, so that nothing past this point parses or guesses.
import { PROVIDER_KEYS, type ProviderKey } from '../../common/providers';

/** One window of a quota: the span up to a reset, its highest share, when it first hit the limit. */
export interface HistoryWindow {
  resetsAt: number;
  peakUsedPct: number;
  reachedAt: number | null;
}

/** A share used (0..100) from `time` until the next point. */
export type HistoryPoint = readonly [time: number, usedPct: number];

export interface QuotaHistory {
  provider: ProviderKey;
  id: string;
  label: string;
  windowMinutes: number | null;
  points: HistoryPoint[];
  windows: HistoryWindow[];
}

export interface HistoryAnswer {
  from: number;
  to: number;
  quotas: QuotaHistory[];
}

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);
const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const share = (value: number): number => Math.min(100, Math.max(0, value));

function instant(value: unknown): number | null {
  if (typeof value !== 'string' || value === '') return null;
  const time = Date.parse(value);
  return Number.isFinite(time) ? time : null;
}

function readPoint(value: unknown): HistoryPoint | null {
  if (!Array.isArray(value) || !finite(value[0]) || !finite(value[1])) return null;
  return [value[0], share(value[1])];
}

function readWindow(value: unknown): HistoryWindow | null {
  if (!isObject(value)) return null;
  const resetsAt = instant(value.resets_at);
  if (resetsAt === null || !finite(value.peak_used_pct)) return null;
  return { resetsAt, peakUsedPct: share(value.peak_used_pct), reachedAt: instant(value.reached_at) };
}

const present = <T>(value: T | null): value is T => value !== null;

function readQuota(value: unknown): QuotaHistory | null {
  if (!isObject(value) || typeof value.id !== 'string' || value.id === '') return null;
  const provider = PROVIDER_KEYS.find((key) => key === value.provider);
  if (!provider) return null;
  const points = (Array.isArray(value.points) ? value.points.map(readPoint).filter(present) : []).sort(
    (a, b) => a[0] - b[0],
  );
  const windows = (Array.isArray(value.windows) ? value.windows.map(readWindow).filter(present) : []).sort(
    (a, b) => a.resetsAt - b.resetsAt,
  );
  return {
    provider,
    id: value.id,
    label: typeof value.label === 'string' && value.label !== '' ? value.label : value.id,
    windowMinutes: finite(value.window_minutes) ? value.window_minutes : null,
    points,
    windows,
  };
}

/** The answer in the panel's terms; null when it is not a history at all. */
export function readHistoryAnswer(value: unknown): HistoryAnswer | null {
  if (!isObject(value) || !Array.isArray(value.quotas)) return null;
  const from = instant(value.from);
  const to = instant(value.to);
  if (from === null || to === null || to <= from) return null;
  return { from, to, quotas: value.quotas.map(readQuota).filter(present) };
}

/** The quotas of each provider that has any, in the providers' usual order. */
export function quotasByProvider(answer: HistoryAnswer): [ProviderKey, QuotaHistory[]][] {
  return PROVIDER_KEYS.map((provider): [ProviderKey, QuotaHistory[]] => [
    provider,
    answer.quotas.filter((quota) => quota.provider === provider),
  ]).filter(([, quotas]) => quotas.length > 0);
}
