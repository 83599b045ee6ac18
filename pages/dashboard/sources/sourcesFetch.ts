// The edge where the Data Source tab asks the service what it reads. Nothing here throws.
import { BACKEND_ORIGIN } from '../../common/backendAddress';
import type { Fetch } from '../history/historyFetch';
import { readSourcesAnswer, type SourceRow } from './sourcesAnswer';

export const SOURCES_URL = `${BACKEND_ORIGIN}/api/sources`;

export type SourcesLoad =
  | { kind: 'ready'; sources: SourceRow[] }
  /** No answer at all: no service listening. */
  | { kind: 'down' }
  /** An answer that is no list of sources (a service without the route): nothing to show. */
  | { kind: 'unusable' };

export async function loadSources(signal: AbortSignal, fetchFn: Fetch = fetch): Promise<SourcesLoad> {
  let response: Response;
  try {
    response = await fetchFn(SOURCES_URL, { signal, cache: 'no-store' });
  } catch {
    return { kind: 'down' };
  }
  const sources = response.ok ? await response.json().then(readSourcesAnswer, () => null) : null;
  return sources ? { kind: 'ready', sources } : { kind: 'unusable' };
}
