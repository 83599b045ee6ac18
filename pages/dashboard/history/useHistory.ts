import { useEffect, useState } from 'preact/hooks';
import { loadHistory, type Fetch, type HistoryLoad } from './historyFetch';

export type HistoryState = HistoryLoad | { kind: 'loading' };

/** The history of the last `days`, asked for again when they change; a request no longer wanted is cancelled. */
export function useHistory(days: number, fetchFn?: Fetch): HistoryState {
  const [state, setState] = useState<HistoryState>({ kind: 'loading' });
  useEffect(() => {
    const request = new AbortController();
    setState({ kind: 'loading' });
    void loadHistory(days, request.signal, fetchFn).then((loaded) => {
      if (!request.signal.aborted) setState(loaded);
    });
    return () => request.abort();
  }, [days, fetchFn]);
  return state;
}
