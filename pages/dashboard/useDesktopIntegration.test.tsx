import { act, render } from '@testing-library/preact';
import type { StreamSource } from '../common/useUsageStream';
import { DashboardView } from './DashboardView';
import { OPEN_WIDGET_EVENT, type AlertsBridge } from './alertsBridge';
import type { WindowApi, WindowApiLoader } from './windowApiLoader';

class FakeSource implements StreamSource {
  static latest: FakeSource;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  constructor() {
    FakeSource.latest = this;
  }
  addEventListener() {}
  close() {}
}
const streamDeps = { EventSource: FakeSource, console: { info: vi.fn(), error: vi.fn() } };
const open = () => act(() => FakeSource.latest.onopen?.(new Event('open')));
const send = (data: unknown) =>
  act(() => FakeSource.latest.onmessage?.(new MessageEvent('message', { data: JSON.stringify(data) })));
const tick = () => act(() => {
  vi.advanceTimersByTime(1000);
});

const inMinutes = (m: number) => new Date(Date.now() + m * 60_000).toISOString();
const snapshot = (codexUsed: number) => ({
  claude: { rate_limit_pct: 10, rate_limit_pct_secondary: 20, resetsAt: inMinutes(200), resetsAt_secondary: inMinutes(3000) },
  codex: { rate_limit_pct: codexUsed, resetsAt: inMinutes(42) },
  antigravity: { rate_limit_pct: 0, rate_limit_pct_secondary: 0, resetsAt: inMinutes(200), resetsAt_secondary: inMinutes(200) },
});

function fakeBridge() {
  return {
    updateStatus: vi.fn<AlertsBridge['updateStatus']>(() => Promise.resolve(null)),
    notify: vi.fn<AlertsBridge['notify']>(() => Promise.resolve(null)),
  };
}
const levels = (bridge: ReturnType<typeof fakeBridge>) => bridge.updateStatus.mock.calls.map((c) => c[0].level);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-16T10:00:00Z'));
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe('the dashboard towards the desktop', () => {
  it('announces a low quota once, with the chosen style, and not again after a restart', () => {
    localStorage.setItem('sorvane_notifySound', 'true');
    const bridge = fakeBridge();
    const first = render(<DashboardView streamDeps={streamDeps} alertsBridge={bridge} />);
    open();
    send(snapshot(50));
    send(snapshot(92));
    send(snapshot(93));
    expect(bridge.notify.mock.calls).toEqual([
      [
        expect.objectContaining({ id: 'codex:five_hour', title: 'Codex · 5-hour: 8 % left, resets in 42 min' }),
        { desktop: true, sound: true },
      ],
    ]);
    first.unmount();

    const again = fakeBridge();
    render(<DashboardView streamDeps={streamDeps} alertsBridge={again} />);
    open();
    send(snapshot(93));
    expect(again.notify).not.toHaveBeenCalled();
  });

  it('keeps quiet about what was announced under the old keys', () => {
    localStorage.setItem('quenbry_alertsAnnounced', JSON.stringify({ 'codex:session': { resetsAt: inMinutes(42), low: true } }));
    const bridge = fakeBridge();
    render(<DashboardView streamDeps={streamDeps} alertsBridge={bridge} />);
    open();
    send(snapshot(93));
    expect(bridge.notify).not.toHaveBeenCalled();
    expect(Object.keys(JSON.parse(localStorage.getItem('quenbry_alertsAnnounced')!))).toContain('codex:five_hour');
  });

  it('sends nothing out when both desktop notifications and sound are off', () => {
    localStorage.setItem('sorvane_notifyDesktop', 'false');
    const bridge = fakeBridge();
    render(<DashboardView streamDeps={streamDeps} alertsBridge={bridge} />);
    open();
    send(snapshot(95));
    expect(bridge.notify).not.toHaveBeenCalled();
  });

  it('keeps the status icon up to date without repeating itself', () => {
    const bridge = fakeBridge();
    render(<DashboardView streamDeps={streamDeps} alertsBridge={bridge} />);
    expect(levels(bridge)).toEqual(['neutral']);
    tick();
    tick();
    expect(levels(bridge)).toEqual(['neutral']);
    open();
    send(snapshot(95));
    expect(levels(bridge).at(-1)).toBe('low');
    expect(bridge.updateStatus.mock.calls.at(-1)![0].providers[1].line).toBe('Codex: 5 % left · resets in 42 min');
    const sent = bridge.updateStatus.mock.calls.length;
    vi.setSystemTime(Date.now() + 59_000);
    tick();
    expect(bridge.updateStatus.mock.calls.length).toBe(sent + 1); // a minute passed: 41 min
  });

  it('keeps the neutral colour when the tray colour change is off', () => {
    localStorage.setItem('sorvane_notifyIcon', 'false');
    const bridge = fakeBridge();
    render(<DashboardView streamDeps={streamDeps} alertsBridge={bridge} />);
    open();
    send(snapshot(100));
    expect(new Set(levels(bridge))).toEqual(new Set(['neutral']));
  });

  it('opens a widget when the status menu asks, and closes none when the shell refuses it', () => {
    // Every creation is refused, as when a widget of that label is already open.
    const createWebviewWindow = vi.fn((label: string, _options: unknown, onError: (error: unknown) => void) => {
      onError('in use');
      return { label };
    });
    const getWindowByLabel = vi.fn();
    const windowApi = { api: { createWebviewWindow, getWindowByLabel } as unknown as WindowApi };
    render(<DashboardView streamDeps={streamDeps} alertsBridge={fakeBridge()} windowApi={windowApi as WindowApiLoader} />);
    act(() => {
      window.dispatchEvent(new CustomEvent(OPEN_WIDGET_EVENT, { detail: { provider: 'antigravity' } }));
      window.dispatchEvent(new CustomEvent(OPEN_WIDGET_EVENT, { detail: { provider: 'nobody' } }));
    });
    expect(createWebviewWindow.mock.calls.map((call) => call[0])).toEqual(['widget-antigravity']);
    expect(getWindowByLabel).not.toHaveBeenCalled();
  });
});
