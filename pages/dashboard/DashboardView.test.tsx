import { act, fireEvent, render, screen } from '@testing-library/preact';
import type { StreamSource } from '../common/useUsageStream';
import { DashboardView } from './DashboardView';
import { PANEL_OPEN_CLASS } from './modalPanel';
import { PRESSED_STILL_MAX_AGE_MS, STILL_SHOWN_CLASS, STILL_WAIT_MS } from './veilStill';
import type { WindowApi, WindowApiLoader } from './windowApiLoader';

/** Stands in for the browser's EventSource; the test drives its callbacks. */
class FakeSource implements StreamSource {
  static latest: FakeSource;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  closed = false;
  constructor(readonly url: string) {
    FakeSource.latest = this;
  }
  addEventListener() {}
  close() {
    this.closed = true;
  }
}

const streamDeps = { EventSource: FakeSource, console: { info: vi.fn(), error: vi.fn() } };
const stream = {
  open: () => act(() => FakeSource.latest.onopen?.(new Event('open'))),
  fail: () => act(() => FakeSource.latest.onerror?.(new Event('error'))),
  send: (data: unknown) => act(() => FakeSource.latest.onmessage?.(new MessageEvent('message', { data: JSON.stringify(data) }))),
};

const tick = () => act(() => {
  vi.advanceTimersByTime(1000);
});
const texts = (selector: string) => [...document.querySelectorAll(selector)].map((el) => el.textContent);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2025, 2, 5, 13, 6, 59));
  localStorage.clear();
});
afterEach(() => vi.useRealTimers());

describe('DashboardView', () => {
  it('lays out the frame: drag regions, grid order, footer and the noise filter', () => {
    render(<DashboardView streamDeps={streamDeps} />);
    expect([...document.querySelectorAll('[data-drag-region]')].map((el) => el.className)).toEqual([
      'popover-header-section',
      'popover-title-group',
      'fluid-pixel-container',
      'fluid-pixel',
      'popover-title',
    ]);
    expect(document.querySelector('.popover-status-badge [data-drag-region]')).toBeNull();
    expect(texts('.spheres-grid .orb-title')).toEqual(['CLAUDE', 'CODEX', 'ANTIGRAVITY']);
    expect(texts('.popover-footer-accent span')).toEqual(['', 'Quenbry']);
    expect(document.querySelector('filter#concrete-noise')).not.toBeNull();
    expect(FakeSource.latest.url).toBe('http://127.0.0.1:8000/api/stream');
  });

  it('shows the badge LIVE_SYNC while the stream is open and OFFLINE otherwise', () => {
    render(<DashboardView streamDeps={streamDeps} />);
    const badge = () => [document.querySelector('.status-led')!.className, screen.getByText(/LIVE_SYNC|OFFLINE/).textContent];
    expect(badge()).toEqual(['status-led offline', 'OFFLINE']);
    stream.open();
    expect(badge()).toEqual(['status-led live', 'LIVE_SYNC']);
    stream.fail();
    expect(badge()).toEqual(['status-led offline', 'OFFLINE']);
    act(() => void vi.advanceTimersByTime(3000));
    stream.open();
    expect(badge()).toEqual(['status-led live', 'LIVE_SYNC']);
    // Open but silent for three keep-alive periods: lost, never live over frozen figures.
    act(() => void vi.advanceTimersByTime(45_000));
    expect(badge()).toEqual(['status-led offline', 'OFFLINE']);
    expect(FakeSource.latest.closed).toBe(true);
  });

  it('rewrites the clock and all five countdowns on each tick, from the latest snapshot', () => {
    render(<DashboardView streamDeps={streamDeps} />);
    const timers = () => texts('.orb-timer, .orb-timer-secondary');
    // Before the first event no figures are known, so no reset either: nothing reads READY.
    const unknown = ['--:--:--', '--:--:--', '--:--:--', '--:--:--', '--:--:--'];
    expect(timers()).toEqual(unknown);
    expect(document.querySelector('.credits-readout')!.textContent).toBe('');

    tick();
    expect(document.querySelector('.credits-readout')!.textContent).toBe('Wed Mar 5   1:07 PM');
    expect(timers()).toEqual(unknown);

    const inMinutes = (minutes: number) => new Date(Date.now() + minutes * 60_000).toISOString();
    stream.open();
    stream.send({
      claude: { rate_limit_pct: 10, rate_limit_pct_secondary: 20, resetsAt: inMinutes(30), resetsAt_secondary: inMinutes(60) },
      codex: { rate_limit_pct: 30, resetsAt: inMinutes(90), reset_credits: 0 },
      antigravity: { rate_limit_pct: 40, rate_limit_pct_secondary: 50, resetsAt: inMinutes(120), resetsAt_secondary: inMinutes(150) },
    });
    expect(timers()[0]).toBe('READY'); // countdowns move only on the tick, from the last one's texts

    tick();
    // Claude large and small, Codex with its credits line, Antigravity's Gemini window first.
    expect(timers()).toEqual(['00:29:59', '00:59:59', '01:29:59', '↺ 0 LEFT', '02:29:59', '01:59:59']);
    expect(document.querySelector('.credits-readout')!.textContent).toBe('Wed Mar 5   1:07 PM');
    vi.setSystemTime(Date.now() + 59_000);
    tick();
    expect(document.querySelector('.credits-readout')!.textContent).toBe('Wed Mar 5   1:08 PM');
  });

  it('shows what the service says of its figures: none and why, stale and how old, the pace', () => {
    render(<DashboardView streamDeps={streamDeps} />);
    const minutesFromNow = (minutes: number) => new Date(Date.now() + minutes * 60_000).toISOString();
    const orb = (index: number) => {
      const wrapper = document.querySelectorAll('.orb-wrapper')[index];
      const all = (selector: string) => [...wrapper.querySelectorAll(selector)].map((el) => el.textContent);
      return {
        look: wrapper.querySelector('.orb-glass-breather')!.className,
        captions: all('.orb-subtitle'),
        timers: all('.orb-timer, .orb-timer-secondary'),
        tooltip: wrapper.querySelector('.orb-glass')!.getAttribute('title'),
      };
    };
    expect(orb(0).captions).toEqual(['NO DATA · CONNECTING']);
    stream.open();
    stream.send({
      claude: { rate_limit_pct: 0, rate_limit_pct_secondary: 0, available: false, reason: 'sign in to Claude', updated_at: '' },
      codex: {
        rate_limit_pct: 30,
        resetsAt: minutesFromNow(90),
        available: true,
        stale: true,
        updated_at: minutesFromNow(-12),
        reason: 'open Codex',
      },
      antigravity: {
        rate_limit_pct: 40,
        rate_limit_pct_secondary: 50,
        resetsAt_secondary: minutesFromNow(115),
        available: true,
        stale: false,
        updated_at: minutesFromNow(0),
        pace_secondary: { used_pct_per_hour: 37.5, runs_out_at: minutesFromNow(80) },
        pace: null,
      },
    });
    tick();
    expect(orb(0)).toEqual({
      look: 'orb-glass-breather offline-state',
      captions: ['NO DATA · SIGN IN TO CLAUDE'],
      timers: ['--:--:--', '--:--:--'],
      tooltip: 'Pop out as desktop widget',
    });
    expect(orb(1)).toEqual({
      look: 'orb-glass-breather',
      captions: ['STALE · 12 MIN'],
      timers: ['01:29:59'],
      tooltip: 'Not renewed: open Codex\n5-hour: 70 % left · resets in 1 h 30 min\nPop out as desktop widget',
    });
    expect(orb(2).captions).toEqual(['GEMINI REMAINING 50%', 'CLAUDE REMAINING 60%']);
    expect(orb(2).tooltip).toBe(
      [
        'Gemini: 50 % left · resets in 1 h 55 min — at this pace: runs out in 1 h 20 min, 35 min before the reset',
        'Claude: 60 % left',
        'Pop out as desktop widget',
      ].join('\n'),
    );

    // The stream goes down: figures stay (the badge says OFFLINE); what has none says why.
    stream.fail();
    act(() => void vi.advanceTimersByTime(3000));
    stream.fail();
    expect(orb(0).captions).toEqual(['NO DATA · SERVICE DOWN']);
    expect(orb(2).captions).toEqual(['GEMINI REMAINING 50%', 'CLAUDE REMAINING 60%']);
  });

  it('pops an orb out through the window API once it has loaded', () => {
    const createWebviewWindow = vi.fn();
    const windowApi: { api: WindowApi | null } = { api: null };
    render(
      <DashboardView
        streamDeps={streamDeps}
        windowApi={windowApi as WindowApiLoader}
        screen={() => ({ availWidth: 1920, width: 1920 })}
      />,
    );
    const popOutCodex = () => fireEvent.click(document.querySelectorAll('.orb-popout-btn')[1]);

    popOutCodex();
    expect(createWebviewWindow).not.toHaveBeenCalled();

    windowApi.api = { createWebviewWindow, getWindowByLabel: vi.fn() };
    popOutCodex();
    expect(createWebviewWindow).toHaveBeenCalledTimes(1);
    expect(createWebviewWindow.mock.calls[0].slice(0, 2)).toEqual([
      'widget-codex',
      expect.objectContaining({ url: 'widget.html?orb=codex', x: 1514, y: 262, focus: false }),
    ]);
  });

  it('opens the settings panel from the gear, keeps preferences across openings and draws the theme chosen', () => {
    const sourcesFetch = vi.fn(() => Promise.reject(new TypeError('Load failed')));
    render(<DashboardView streamDeps={streamDeps} sourcesFetch={sourcesFetch} />);
    expect(document.querySelector('.settings-modal-overlay')).toBeNull();
    expect(document.documentElement.dataset.theme).toBe('dark');
    fireEvent.click(screen.getByLabelText('Settings'));
    fireEvent.click(screen.getByText('APPEARANCE'));
    fireEvent.click(screen.getByText('Light'));
    expect(document.documentElement.dataset.theme).toBe('light');
    fireEvent.click(screen.getByText('×'));
    expect(document.querySelector('.settings-modal-overlay')).toBeNull();

    fireEvent.click(screen.getByLabelText('Settings'));
    fireEvent.click(screen.getByText('APPEARANCE'));
    expect(document.querySelector('.theme-btn.active')!.textContent).toBe('Light');
    fireEvent.click(screen.getByText('Dark'));
    expect(document.documentElement.dataset.theme).toBe('dark');
    expect(sourcesFetch).toHaveBeenCalledTimes(2);
  });

  it("lays the shell's blurred still beneath the veil, and the live dashboard once it would look otherwise", async () => {
    const answers: ((still: ImageData | null) => void)[] = [];
    const stillSource = () => new Promise<ImageData | null>((resolve) => answers.push(resolve));
    render(<DashboardView streamDeps={streamDeps} stillSource={stillSource} sourcesFetch={() => new Promise(() => {})} />);
    const root = document.documentElement.classList;
    const canvas = () => document.querySelector<HTMLCanvasElement>('canvas.veil-still');
    const panel = () => document.querySelector('.settings-modal-overlay');
    const open = async (still: ImageData | null) => {
      fireEvent.click(screen.getByLabelText('Settings'));
      // Nothing is drawn before the still is in: the panel's first frame is whole.
      expect(panel()).toBeNull();
      await act(async () => answers.at(-1)!(still));
      expect(panel()).not.toBeNull();
    };
    const close = () => fireEvent.click(screen.getByText('×'));

    await open(new ImageData(2, 1));
    expect([canvas()?.width, canvas()?.height, canvas()?.getAttribute('aria-hidden')]).toEqual([2, 1, 'true']);
    expect([root.contains(STILL_SHOWN_CLASS), root.contains(PANEL_OPEN_CLASS)]).toEqual([true, true]);
    // Another theme picked beneath the panel: the still shows the old one.
    fireEvent.click(screen.getByText('APPEARANCE'));
    fireEvent.click(screen.getByText('Light'));
    expect([canvas(), root.contains(STILL_SHOWN_CLASS), root.contains(PANEL_OPEN_CLASS)]).toEqual([null, false, true]);
    close();

    await open(new ImageData(2, 1));
    act(() => void window.dispatchEvent(new Event('resize')));
    expect([canvas(), root.contains(STILL_SHOWN_CLASS)]).toEqual([null, false]);
    close();

    await open(new ImageData(2, 1));
    close();
    expect([canvas(), root.contains(STILL_SHOWN_CLASS), root.contains(PANEL_OPEN_CLASS)]).toEqual([null, false, false]);

    // A press asks at once, and its click opens on that answer without asking again; a press held
    // for over a second makes the click ask anew.
    const gear = screen.getByLabelText('Settings');
    const asked = answers.length;
    fireEvent.pointerDown(gear);
    expect(answers).toHaveLength(asked + 1);
    answers.at(-1)!(new ImageData(3, 1));
    fireEvent.click(gear);
    await act(async () => {});
    expect([answers.length, canvas()?.width]).toEqual([asked + 1, 3]);
    close();
    fireEvent.pointerDown(gear);
    act(() => void vi.advanceTimersByTime(PRESSED_STILL_MAX_AGE_MS + 1));
    await open(new ImageData(4, 1));
    expect([answers.length, canvas()?.width]).toEqual([asked + 3, 4]);
    close();

    // A shell too slow to answer: the panel opens over the live dashboard, and stays so.
    fireEvent.click(screen.getByLabelText('Settings'));
    act(() => void vi.advanceTimersByTime(STILL_WAIT_MS));
    expect([panel() !== null, canvas()]).toEqual([true, null]);
    await act(async () => answers.at(-1)!(new ImageData(2, 1)));
    expect(canvas()).toBeNull();
  });

  it('opens one panel when both buttons are clicked while the still is on its way', async () => {
    const answers: ((still: ImageData | null) => void)[] = [];
    const stillSource = () => new Promise<ImageData | null>((resolve) => answers.push(resolve));
    const pending = () => new Promise<never>(() => {});
    render(<DashboardView streamDeps={streamDeps} stillSource={stillSource} sourcesFetch={pending} historyFetch={pending} />);
    fireEvent.click(screen.getByLabelText('Settings'));
    fireEvent.click(screen.getByLabelText('History'));
    await act(async () => answers.forEach((answer) => answer(new ImageData(2, 1))));
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(screen.queryByRole('dialog', { name: 'History' })).toBeNull();
    // Closed, either button opens its panel again.
    fireEvent.click(screen.getByText('×'));
    fireEvent.click(screen.getByLabelText('History'));
    await act(async () => answers.at(-1)!(new ImageData(2, 1)));
    expect(screen.getByRole('dialog', { name: 'History' })).not.toBeNull();
  });

  it('takes one still with the warm-up, 3 s after the load, and shows nothing of it', async () => {
    const stillSource = vi.fn(() => Promise.resolve(new ImageData(2, 1)));
    render(<DashboardView streamDeps={streamDeps} stillSource={stillSource} />);
    await act(() => vi.advanceTimersByTimeAsync(2999).then(() => {}));
    expect(stillSource).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(60_000).then(() => {}));
    expect(stillSource).toHaveBeenCalledTimes(1);
    expect([document.querySelector('.veil-still'), document.querySelector('.settings-modal-overlay')]).toEqual([null, null]);
  });

  it('opens the history panel from the History button beside the gear, and Escape closes it', async () => {
    const historyFetch = vi.fn(() => new Promise<Response>(() => {}));
    render(<DashboardView streamDeps={streamDeps} historyFetch={historyFetch} />);
    const buttons = [...document.querySelectorAll('.popover-status-badge button')];
    expect(buttons.map((button) => button.getAttribute('aria-label'))).toEqual(['History', 'Settings']);

    fireEvent.click(screen.getByRole('button', { name: 'History' }));
    expect(screen.getByRole('dialog', { name: 'History' }).querySelector('h2')!.textContent).toBe('HISTORY');
    await act(() => vi.dynamicImportSettled());
    expect(historyFetch).toHaveBeenCalledWith('http://127.0.0.1:8000/api/history?days=7', expect.anything());
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each(['Settings', 'History'])('the %s panel holds the keyboard while open and hands it back to its button', async (name) => {
    render(<DashboardView streamDeps={streamDeps} historyFetch={() => new Promise<Response>(() => {})} />);
    const opener = screen.getByRole('button', { name });
    opener.focus();
    fireEvent.click(opener);
    await act(() => vi.dynamicImportSettled());
    const dialog = screen.getByRole('dialog', { name });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    // A radio group is one stop: its checked button.
    const stops = [...dialog.querySelectorAll<HTMLElement>('button, select, input:not([type="radio"]), input:checked')];
    const [first, last] = [stops[0], stops[stops.length - 1]];
    expect(document.activeElement).toBe(first);

    // Tab past the last stop and Shift+Tab before the first go round; focus that gets outside
    // comes back in at the end the last Tab went towards.
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(first);
    screen.getByRole('button', { name: /^Claude/ }).focus();
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
    screen.getByRole('button', { name: /^Claude/ }).focus();
    expect(document.activeElement).toBe(last);

    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('stops its ticker, pulse timers and stream at unmount', () => {
    const view = render(<DashboardView streamDeps={streamDeps} />);
    stream.fail(); // leaves a reconnect pending too
    view.unmount();
    expect(FakeSource.latest.closed).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });
});
