// A scriptable stand-in for the browser's EventSource, for tests of the stream client.
import type { StreamSource } from './useUsageStream';

export class FakeEventSource implements StreamSource {
  static instances: FakeEventSource[] = [];
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  closed = false;
  private readonly keepaliveListeners: ((event: MessageEvent) => void)[] = [];

  constructor(readonly url: string) {
    FakeEventSource.instances.push(this);
  }

  static reset(): void {
    FakeEventSource.instances = [];
  }

  static get latest(): FakeEventSource {
    const source = FakeEventSource.instances.at(-1);
    if (!source) throw new Error('no event source was opened');
    return source;
  }

  static get open(): FakeEventSource[] {
    return FakeEventSource.instances.filter((source) => !source.closed);
  }

  addEventListener(_type: 'keepalive', listener: (event: MessageEvent) => void): void {
    this.keepaliveListeners.push(listener);
  }

  close(): void {
    this.closed = true;
  }

  open(): void {
    this.onopen?.(new Event('open'));
  }

  message(data: unknown): void {
    const text = typeof data === 'string' ? data : JSON.stringify(data);
    this.onmessage?.(new MessageEvent('message', { data: text }));
  }

  /** The service's named keep-alive event; `data` as sent, `{"interval_ms": N}` by default. */
  keepalive(data: unknown = { interval_ms: 15_000 }): void {
    const text = typeof data === 'string' ? data : JSON.stringify(data);
    for (const listener of this.keepaliveListeners) listener(new MessageEvent('keepalive', { data: text }));
  }

  fail(): void {
    this.onerror?.(new Event('error'));
  }
}
