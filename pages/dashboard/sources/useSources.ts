import { useEffect, useState } from 'preact/hooks';
import type { Fetch } from '../history/historyFetch';
import { loadSources, type SourcesLoad } from './sourcesFetch';

export const SOURCES_REFRESH_MS = 10_000;

export type SourcesState = SourcesLoad | { kind: 'loading' };

/**
 * What the service reads, asked for at mount and again 10 s after each answer, for as long as
 * the caller stays mounted; the last answer stays shown while the next is on its way.
 */
export function useSources(fetchFn?: Fetch): SourcesState {
  const [state, setState] = useState<SourcesState>({ kind: 'loading' });
  useEffect(() => {
    const request = new AbortController();
    let timer: ReturnType<typeof setTimeout> | undefined;
    const ask = () =>
      void loadSources(request.signal, fetchFn).then((loaded) => {
        if (request.signal.aborted) return;
        setState(loaded);
        timer = setTimeout(ask, SOURCES_REFRESH_MS);
      });
    ask();
    return () => {
      request.abort();
      clearTimeout(timer);
    };
  }, [fetchFn]);
  return state;
}
