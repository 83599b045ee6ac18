// The page's connection to the backend's event stream and the snapshot it keeps.
import { useEffect, useRef, useState } from 'preact/hooks';
import { STREAM_URL } from './backendAddress';
import { acceptSnapshot, type UsageSnapshot } from './snapshot';

export const RECONNECT_DELAY_MS = 3000;
/** The service's keep-alive period until it names its own. */
export const DEFAULT_KEEPALIVE_MS = 15_000;
/** Keep-alive periods without a word after which a stream counts as lost. */
export const SILENT_PERIODS = 3;
/** Failed attempts in a row after which the stream counts as down: the first retry failed too. */
export const DOWN_AFTER_FAILURES = 2;

export type StreamForm = 'dashboard' | 'widget';

/** The part of an event source the client uses; the browser's `EventSource` fits it. */
export interface StreamSource {
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  /** For the named `keepalive` event. */
  addEventListener(type: 'keepalive', listener: (event: MessageEvent) => void): void;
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

/** The period a `keepalive` event announces, or null when its data names none. */
function keepalivePeriod(data: unknown): number | null {
  try {
    const period: unknown = (JSON.parse(String(data)) as { interval_ms?: unknown } | null)?.interval_ms;
    return typeof period === 'number' && Number.isFinite(period) && period > 0 ? period : null;
  } catch {
    return null;
  }
}

/**
 * One event-stream connection that never gives up: on any error it closes the source (so the
 * engine makes no reconnection of its own, whatever retry the server announced) and opens a
 * fresh one 3 s later. A connection silent for three keep-alive periods is lost the same way:
 * a stalled stream must not leave old figures under a live badge. Each parsed event replaces the
 * snapshot whole.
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
  let silence: ReturnType<typeof setTimeout> | undefined;
  let keepaliveMs = DEFAULT_KEEPALIVE_MS;
  let closed = false;
  let failures = 0;
  const setFailures = (count: number) => {
    const wasDown = failures >= DOWN_AFTER_FAILURES;
    failures = count;
    if (wasDown !== failures >= DOWN_AFTER_FAILURES) onStreamDownChange?.(!wasDown);
  };

  const drop = () => {
    clearTimeout(silence);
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
    const snapshot = acceptSnapshot(parsed);
    if (snapshot) {
      setFailures(0);
      onSnapshot(snapshot);
    } else if (dashboard) log.error('Error parsing event data', new TypeError('not a drawable snapshot'));
  };

  const lose = (reason: unknown) => {
    if (dashboard) {
      log.error('SSE connection error, retrying...', reason);
      onConnectedChange?.(false);
    }
    setFailures(failures + 1);
    drop();
    clearTimeout(retry);
    retry = setTimeout(start, RECONNECT_DELAY_MS);
  };

  // Any word from the service starts the count of silence again.
  const heard = () => {
    clearTimeout(silence);
    const limit = SILENT_PERIODS * keepaliveMs;
    silence = setTimeout(() => lose(new Error(`no event for ${limit} ms`)), limit);
  };

  const start = () => {
    if (closed || source) return;
    const current = new (Source ?? (EventSource as StreamSourceConstructor))(STREAM_URL);
    source = current;
    heard();
    current.onopen = () => {
      if (source !== current) return;
      heard();
      if (!dashboard) return;
      log.info('Connected to Sorvane Stream');
      onConnectedChange?.(true);
    };
    current.onmessage = (event) => {
      if (source !== current) return;
      heard();
      apply(event.data);
    };
    current.addEventListener('keepalive', (event) => {
      if (source !== current) return;
      keepaliveMs = keepalivePeriod(event.data) ?? keepaliveMs;
      heard();
    });
    current.onerror = (event) => {
      if (source === current) lose(event);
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
