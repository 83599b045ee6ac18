// The edge where the Data Source tab asks the service what it reads. Nothing here throws: an
// answer is either a list of sources or the service counts as not answering.
import { BACKEND_ORIGIN } from '../../common/backendAddress';
import type { Fetch } from '../history/historyFetch';
import { readSourcesAnswer, type SourceRow } from './sourcesAnswer';

export const SOURCES_URL = `${BACKEND_ORIGIN}/api/sources`;

export type SourcesLoad = { kind: 'ready'; sources: SourceRow[] } | { kind: 'down' };

export async function loadSources(signal: AbortSignal, fetchFn: Fetch = fetch): Promise<SourcesLoad> {
  try {
    const response = await fetchFn(SOURCES_URL, { signal, cache: 'no-store' });
    const sources = response.ok ? readSourcesAnswer(await response.json()) : null;
    return sources ? { kind: 'ready', sources } : { kind: 'down' };
  } catch {
    return { kind: 'down' };
  }
}
