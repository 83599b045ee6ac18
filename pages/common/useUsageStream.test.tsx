import { act, render } from '@testing-library/preact';
import { FakeEventSource } from './fakeEventSource';
import { acceptSnapshot, DEFAULT_SNAPSHOT, type UsageSnapshot } from './snapshot';
import { STREAM_URL } from './backendAddress';
import { createUsageStreamClient, useUsageStream, type StreamForm, type UsageStream } from './useUsageStream';

// As the service sends it (old positional form), and as the page holds it once accepted.
const wire = (used: number) => ({
  claude: { rate_limit_pct: used, rate_limit_pct_secondary: used },
  codex: { rate_limit_pct: used },
  antigravity: { rate_limit_pct: used, rate_limit_pct_secondary: used },
});
const snap = (used: number): UsageSnapshot => acceptSnapshot(wire(used))!;

function startClient(form: StreamForm) {
  const applied: UsageSnapshot[] = [];
  const connected: boolean[] = [];
  const log = { info: vi.fn(), error: vi.fn() };
  const client = createUsageStreamClient({
    form,
    onSnapshot: (s) => applied.push(s),
    onConnectedChange: (c) => connected.push(c),
    EventSource: FakeEventSource,
    console: log,
  });
  client.start();
  return { client, applied, connected, log };
}

beforeEach(() => {
  FakeEventSource.reset();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('UsageStreamClient, dashboard form', () => {
  it('connects, replaces the snapshot whole and reports the connection', () => {
    const { applied, connected, log } = startClient('dashboard');
    expect(FakeEventSource.latest.url).toBe(STREAM_URL);
    FakeEventSource.latest.open();
    expect(connected).toEqual([true]);
    expect(log.info).toHaveBeenCalledWith('Connected to Sorvane Stream');

    const first = { ...wire(10), codex: { rate_limit_pct: 1, reset_credits: 3 } };
    FakeEventSource.latest.message(first);
    FakeEventSource.latest.message(wire(20));
    expect(applied).toEqual([acceptSnapshot(first), snap(20)]);
    expect(applied[1].codex).not.toHaveProperty('reset_credits');
  });

  it('keeps the snapshot and the connection on data it cannot parse or draw', () => {
    const { applied, connected, log } = startClient('dashboard');
    const source = FakeEventSource.latest;
    source.open();
    for (const data of ['{', 'null', '[1,2]', '{"claude":{}}']) source.message(data);
    expect(applied).toEqual([]);
    expect(log.error).toHaveBeenCalledTimes(4);
    expect(log.error.mock.calls.every(([text]) => text === 'Error parsing event data')).toBe(true);
    expect(log.error.mock.calls[0][1]).toBeInstanceOf(SyntaxError);
    expect(source.closed).toBe(false);
    expect(connected).toEqual([true]);
    source.message(wire(5));
    expect(applied).toEqual([snap(5)]);
  });

  it('on error closes, goes offline and opens a fresh connection exactly 3 s later, for ever', () => {
    const { connected, log } = startClient('dashboard');
    const first = FakeEventSource.latest;
    first.open();
    first.fail();
    expect(first.closed).toBe(true);
    expect(connected).toEqual([true, false]);
    expect(log.error).toHaveBeenCalledWith('SSE connection error, retrying...', expect.any(Event));

    vi.advanceTimersByTime(2999);
    expect(FakeEventSource.instances).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(FakeEventSource.instances).toHaveLength(2);

    // A failed attempt is retried again, each logging once.
    for (let attempt = 0; attempt < 5; attempt++) {
      FakeEventSource.latest.fail();
      vi.advanceTimersByTime(3000);
    }
    expect(FakeEventSource.instances).toHaveLength(7);
    expect(FakeEventSource.open).toHaveLength(1);
    expect(log.error).toHaveBeenCalledTimes(6);
    FakeEventSource.latest.open();
    expect(connected.at(-1)).toBe(true);
  });

  it('ignores anything a replaced connection still reports', () => {
    const { applied, connected } = startClient('dashboard');
    const stale = FakeEventSource.latest;
    const { onmessage, onerror } = stale;
    stale.fail();
    onmessage?.(new MessageEvent('message', { data: JSON.stringify(wire(1)) }));
    onerror?.(new Event('error'));
    vi.advanceTimersByTime(3000);
    expect(applied).toEqual([]);
    expect(connected).toEqual([false]);
    expect(FakeEventSource.instances).toHaveLength(2);
  });

  it('close ends the connection and cancels a pending retry', () => {
    const { client } = startClient('dashboard');
    FakeEventSource.latest.fail();
    client.close();
    vi.advanceTimersByTime(60000);
    expect(FakeEventSource.instances).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('UsageStreamClient, a silent stream', () => {
  it('is lost after three keep-alive periods without a word, like an error, and retried 3 s later', () => {
    const { connected, log } = startClient('dashboard');
    const first = FakeEventSource.latest;
    first.open();
    vi.advanceTimersByTime(40_000);
    first.message(wire(1)); // every word starts the count again
    vi.advanceTimersByTime(44_999);
    expect(first.closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(first.closed).toBe(true);
    expect(connected).toEqual([true, false]);
    expect(log.error).toHaveBeenCalledWith('SSE connection error, retrying...', expect.any(Error));

    vi.advanceTimersByTime(2999);
    expect(FakeEventSource.instances).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(FakeEventSource.instances).toHaveLength(2);
    FakeEventSource.latest.open();
    expect(connected).toEqual([true, false, true]);
  });

  it('counts in the period the service names, kept across connections', () => {
    startClient('widget');
    const first = FakeEventSource.latest;
    first.open();
    first.keepalive({ interval_ms: 2000 });
    vi.advanceTimersByTime(5999);
    first.keepalive({ interval_ms: 2000 });
    vi.advanceTimersByTime(5999);
    expect(first.closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(first.closed).toBe(true);

    vi.advanceTimersByTime(3000);
    const second = FakeEventSource.latest;
    expect(second).not.toBe(first);
    vi.advanceTimersByTime(6000); // even before it opens: a connection that never answers is lost too
    expect(second.closed).toBe(true);
  });

  it.each(['{"interval_ms":0}', '{"interval_ms":"5000"}', 'null', '{'])('keeps the period it had on a keep-alive %s', (data) => {
    startClient('widget');
    const source = FakeEventSource.latest;
    source.keepalive(data);
    vi.advanceTimersByTime(44_999);
    expect(source.closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(source.closed).toBe(true);
  });

  it('goes down on the widget once the retry is silent too, and up again with the next snapshot', () => {
    const down: boolean[] = [];
    createUsageStreamClient({ form: 'widget', onSnapshot() {}, onStreamDownChange: (d) => down.push(d), EventSource: FakeEventSource }).start();
    vi.advanceTimersByTime(45_000 + 3000 + 45_000);
    expect(down).toEqual([true]);
    vi.advanceTimersByTime(3000);
    FakeEventSource.latest.message(wire(1));
    expect(down).toEqual([true, false]);
  });

  it('leaves no timer behind when closed', () => {
    const { client } = startClient('dashboard');
    FakeEventSource.latest.open();
    client.close();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('UsageStreamClient, widget form', () => {
  it('is silent and keeps no flag, but applies, keeps and retries like the dashboard', () => {
    const { applied, connected, log } = startClient('widget');
    FakeEventSource.latest.open();
    FakeEventSource.latest.message('{');
    FakeEventSource.latest.message(wire(30));
    FakeEventSource.latest.fail();
    vi.advanceTimersByTime(3000);
    expect(applied).toEqual([snap(30)]);
    expect(connected).toEqual([]);
    expect(log.info).not.toHaveBeenCalled();
    expect(log.error).not.toHaveBeenCalled();
    expect(FakeEventSource.instances).toHaveLength(2);
  });
});

describe('useUsageStream', () => {
  function Probe({ form, out }: { form: StreamForm; out: { current?: UsageStream } }) {
    out.current = useUsageStream(form, DEFAULT_SNAPSHOT, { EventSource: FakeEventSource, console: { info() {}, error() {} } });
    return null;
  }

  it('holds the initial snapshot, then each applied one in state and ref; closes at unmount', () => {
    const out: { current?: UsageStream } = {};
    const view = render(<Probe form="dashboard" out={out} />);
    expect(out.current?.snapshot).toBe(DEFAULT_SNAPSHOT);
    expect(out.current?.connected).toBe(false);

    act(() => FakeEventSource.latest.open());
    expect(out.current?.connected).toBe(true);
    act(() => FakeEventSource.latest.message(wire(40)));
    expect(out.current?.snapshot).toEqual(snap(40));
    expect(out.current?.snapshotRef.current).toBe(out.current?.snapshot);

    act(() => FakeEventSource.latest.fail());
    expect(out.current?.connected).toBe(false);
    expect(out.current?.snapshot).toEqual(snap(40));

    view.unmount();
    vi.advanceTimersByTime(10000);
    expect(FakeEventSource.open).toHaveLength(0);
    expect(FakeEventSource.instances).toHaveLength(1);
  });

  it('keeps the widget flag false even while the stream is open', () => {
    const out: { current?: UsageStream } = {};
    render(<Probe form="widget" out={out} />);
    act(() => FakeEventSource.latest.open());
    expect(out.current?.connected).toBe(false);
  });
});
