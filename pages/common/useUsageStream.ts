// The page's connection to the backend's event stream and the snapshot it keeps.
import { useEffect, useRef, useState } from 'preact/hooks';
import { STREAM_URL } from './backendAddress';
import { isDrawableSnapshot, type UsageSnapshot } from './snapshot';

export const RECONNECT_DELAY_MS = 3000;
/** Failed attempts in a row after which the stream counts as down: the first retry failed too. */
export const DOWN_AFTER_FAILURES = 2;

export type StreamForm = 'dashboard' | 'widget';

/** The part of an event source the client uses; the browser's `EventSource` fits it. */
export interface StreamSource {
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  close(): void;
}
export type StreamSourceConstructor = new (url: string) => StreamSource;

export interface UsageStreamDeps {
  EventSource?: StreamSourceConstructor;
  console?: Pick<Console, 'info' | 'error'>;
}

export interface StreamClientOptions extends UsageStreamDeps {
  form: StreamForm;
  onSnapshot: (snapshot: UsageSnapshot) => void;
  onConnectedChange?: (connected: boolean) => void;
  /** True once the retry after an error has failed too; false again with the next snapshot. */
  onStreamDownChange?: (down: boolean) => void;
}

export interface UsageStreamClient {
  start(): void;
  /** Ends the connection and any pending retry for good. */
  close(): void;
}

/**
 * One event-stream connection that never gives up: on any error it closes the source (so the
 * engine makes no reconnection of its own, whatever retry the server announced) and opens a
 * fresh one 3 s later. Each parsed event replaces the snapshot whole.
 */
export function createUsageStreamClient({
  form,
  onSnapshot,
  onConnectedChange,
  onStreamDownChange,
  EventSource: Source,
  console: log = console,
}: StreamClientOptions): UsageStreamClient {
  const dashboard = form === 'dashboard';
  let source: StreamSource | null = null;
  let retry: ReturnType<typeof setTimeout> | undefined;
  let closed = false;
  let failures = 0;
  const setFailures = (count: number) => {
    const wasDown = failures >= DOWN_AFTER_FAILURES;
    failures = count;
    if (wasDown !== failures >= DOWN_AFTER_FAILURES) onStreamDownChange?.(!wasDown);
  };

  const drop = () => {
    const old = source;
    source = null;
    if (old) {
      old.onopen = old.onmessage = old.onerror = null;
      old.close();
    }
  };

  const apply = (data: unknown) => {
    let parsed: unknown;
    try {
      parsed = JSON.parse(String(data));
    } catch (error) {
      if (dashboard) log.error('Error parsing event data', error);
      return;
    }
    // A snapshot the orbs cannot draw would blank the page; keep the previous one instead.
    if (isDrawableSnapshot(parsed)) {
      setFailures(0);
      onSnapshot(parsed);
    } else if (dashboard) log.error('Error parsing event data', new TypeError('not a drawable snapshot'));
  };

  const start = () => {
    if (closed || source) return;
    const current = new (Source ?? (EventSource as StreamSourceConstructor))(STREAM_URL);
    source = current;
    current.onopen = () => {
      if (source !== current || !dashboard) return;
      log.info('Connected to Sorvane Stream');
      onConnectedChange?.(true);
    };
    current.onmessage = (event) => {
      if (source === current) apply(event.data);
    };
    current.onerror = (event) => {
      if (source !== current) return;
      if (dashboard) {
        log.error('SSE connection error, retrying...', event);
        onConnectedChange?.(false);
      }
      setFailures(failures + 1);
      drop();
      clearTimeout(retry);
      retry = setTimeout(start, RECONNECT_DELAY_MS);
    };
  };

  return {
    start,
    close() {
      closed = true;
      clearTimeout(retry);
      drop();
    },
  };
}

export interface UsageStream {
  snapshot: UsageSnapshot;
  connected: boolean;
  /** The connection failed and so did the retry; cleared by the next snapshot. */
  streamDown: boolean;
  /** Updated on every applied snapshot, for readers (the ticker) that must not re-subscribe. */
  snapshotRef: { current: UsageSnapshot };
}

export function useUsageStream(form: StreamForm, initialSnapshot: UsageSnapshot, deps?: UsageStreamDeps): UsageStream {
  const [snapshot, setSnapshot] = useState(initialSnapshot);
  const [connected, setConnected] = useState(false);
  const [streamDown, setStreamDown] = useState(false);
  const snapshotRef = useRef(initialSnapshot);
  useEffect(() => {
    const client = createUsageStreamClient({
      ...deps,
      form,
      onSnapshot: (next) => {
        snapshotRef.current = next;
        setSnapshot(next);
      },
      onConnectedChange: setConnected,
      onStreamDownChange: setStreamDown,
    });
    client.start();
    addEventListener('pagehide', client.close);
    return () => {
      removeEventListener('pagehide', client.close);
      client.close();
    };
    // One client for the life of the page.
  }, []);
  return { snapshot, connected, streamDown, snapshotRef };
}
