// The edge where the panel asks the service for its history. Every way it can fail ends in one of
// two states the panel explains in words; nothing here throws.
import { BACKEND_ORIGIN } from '../../common/backendAddress';
import { readHistoryAnswer, type HistoryAnswer } from './historyAnswer';
import { WEEKS_DAYS } from './historyRange';

export type HistoryLoad =
  | { kind: 'ready'; range: HistoryAnswer; weeks: HistoryAnswer }
  /** The service answers that it keeps none (turned off, or a service without history). */
  | { kind: 'off' }
  /** No service, a failing store, or an answer that is not a history. */
  | { kind: 'unavailable' };

export type Fetch = (url: string, init: RequestInit) => Promise<Response>;

export const historyUrl = (days: number): string => `${BACKEND_ORIGIN}/api/history?days=${days}`;

async function fetchAnswer(days: number, signal: AbortSignal, fetchFn: Fetch): Promise<HistoryAnswer | 'off' | null> {
  try {
    const response = await fetchFn(historyUrl(days), { signal, cache: 'no-store' });
    if (response.status === 404) return 'off';
    return response.ok ? readHistoryAnswer(await response.json()) : null;
  } catch {
    return null;
  }
}

/**
 * The range's history, and the last two weeks for the week-on-week figures: from the same answer
 * when the range holds them, else asked for beside it (the range's own answer keeps its detail).
 */
export async function loadHistory(days: number, signal: AbortSignal, fetchFn: Fetch = fetch): Promise<HistoryLoad> {
  const [range, weeks] = await Promise.all([
    fetchAnswer(days, signal, fetchFn),
    days >= WEEKS_DAYS ? null : fetchAnswer(WEEKS_DAYS, signal, fetchFn),
  ]);
  if (range === 'off' || weeks === 'off') return { kind: 'off' };
  if (!range || (days < WEEKS_DAYS && !weeks)) return { kind: 'unavailable' };
  return { kind: 'ready', range, weeks: weeks ?? range };
}
