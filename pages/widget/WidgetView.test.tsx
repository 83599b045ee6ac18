import { act, fireEvent, render } from '@testing-library/preact';
import { FakeEventSource } from '../common/fakeEventSource';
import type { UsageSnapshot } from '../common/snapshot';
import { fakeShell } from './fakeShell';
import { WidgetView } from './WidgetView';

type ShellOptions = Parameters<typeof fakeShell>[0];

function mount(providerKey: string, shellOptions: ShellOptions = {}) {
  const { shell, calls } = fakeShell(shellOptions);
  const view = render(
    <WidgetView providerKey={providerKey} shell={shell} stream={{ EventSource: FakeEventSource }} />,
  );
  const $ = (selector: string) => view.container.querySelector<HTMLElement>(selector);
  const $$ = (selector: string) => [...view.container.querySelectorAll<HTMLElement>(selector)].map((el) => el.textContent);
  return { calls, $, $$, container: $('.widget-container')!, orb: $('.orb-glass')! };
}

/** Lets the fake shell's promise chains run to their end. */
const settle = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));
const tick = () => act(() => void vi.advanceTimersByTime(1000));
const send = (snapshot: object) => act(() => FakeEventSource.latest.message(snapshot));
const press = (target: Element, init: MouseEventInit = {}) =>
  fireEvent.mouseDown(target, { button: 0, detail: 1, ...init });
const openMenu = (target: Element, x = 40, y = 40) => fireEvent.contextMenu(target, { clientX: x, clientY: y });

const used = (overrides: Partial<Record<keyof UsageSnapshot, object>> = {}) => ({
  claude: { rate_limit_pct: 25, rate_limit_pct_secondary: 60, ...overrides.claude },
  codex: { rate_limit_pct: 40, ...overrides.codex },
  antigravity: { rate_limit_pct: 10, rate_limit_pct_secondary: 70, ...overrides.antigravity },
});

const quota = (id: string, label: string, used_pct: number, resetInMinutes: number, window_minutes: number) => ({
  id,
  label,
  used_pct,
  resets_at: new Date(Date.now() + resetInMinutes * 60_000).toISOString(),
  window_minutes,
  pace: null,
});

beforeEach(() => {
  vi.useFakeTimers();
  FakeEventSource.reset();
  (window as unknown as { happyDOM: { setViewport(v: object): void } }).happyDOM.setViewport({ width: 240, height: 300 });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('WidgetView: the orb', () => {
  it.each([
    { key: 'claude', title: 'CLAUDE', captions: ['CLAUDE REMAINING 75%', 'WEEKLY REMAINING 40%'] },
    { key: 'codex', title: 'CODEX', captions: ['CODEX REMAINING 60%'], small: [] },
    { key: 'antigravity', title: 'ANTIGRAVITY', captions: ['GEMINI REMAINING 30%', 'CLAUDE REMAINING 90%'] },
    { key: 'gemini', title: 'CLAUDE', captions: ['CLAUDE REMAINING 75%', 'WEEKLY REMAINING 40%'] },
  ])('draws $key as the $title orb from the live stream', ({ key, title, captions, small = ['00:00:00'] }) => {
    const { $, $$ } = mount(key);
    expect($('.orb-title')!.textContent).toBe(title);
    expect($$('.orb-subtitle')).not.toEqual(captions);
    send(used());
    // Shares follow the snapshot at once; countdowns only on the next tick.
    expect($$('.orb-subtitle')).toEqual(captions);
    expect($$('.orb-timer')).toEqual(['00:00:00']);
    expect($$('.orb-timer-secondary')).toEqual(small);
  });

  it('draws the widget\'s own look: faint rings without a separator, a bare title, no tooltip', () => {
    const { $, orb } = mount('claude');
    const opacities = [...orb.querySelectorAll('.orb-rings-svg circle')].map((c) => c.getAttribute('opacity'));
    expect(opacities).toEqual(['0.15', '0.9', '0.1', '0.5']);
    expect($('.orb-label-container > .orb-title')!.textContent).toBe('CLAUDE');
    expect($('.orb-title-row, .orb-popout-btn')).toBeNull();
    expect(orb.hasAttribute('title')).toBe(false);
  });

  it('counts down through the ticker from the latest snapshot', () => {
    const { $$ } = mount('antigravity');
    const now = Date.now();
    const inMs = (ms: number) => new Date(now + ms).toISOString();
    send(used({ antigravity: { resetsAt: inMs(90_000), resetsAt_secondary: inMs(3_600_000) } }));
    tick();
    expect([...$$('.orb-timer'), ...$$('.orb-timer-secondary')]).toEqual(['00:59:59', '00:01:29']);
    send(used());
    tick();
    expect([...$$('.orb-timer'), ...$$('.orb-timer-secondary')]).toEqual(['READY', 'READY']);
  });

  it('keeps the orb when the stream drops and reconnects 3 s later', () => {
    const { $$ } = mount('codex');
    send(used());
    act(() => FakeEventSource.latest.fail());
    expect(FakeEventSource.open).toHaveLength(0);
    act(() => void vi.advanceTimersByTime(3000));
    expect(FakeEventSource.open).toHaveLength(1);
    expect($$('.orb-subtitle')).toEqual(['CODEX REMAINING 60%']);
  });

  it.each([
    { key: 'codex', case: 'credits 5', snapshot: used({ codex: { reset_credits: 5 } }), small: ['↺ 5 LEFT'], offline: false },
    { key: 'codex', case: 'credits 0', snapshot: used({ codex: { reset_credits: 0 } }), small: ['↺ 0 LEFT'], offline: false },
    { key: 'codex', case: 'credits null', snapshot: used({ codex: { reset_credits: null } }), small: [], offline: false },
    { key: 'codex', case: 'no credits', snapshot: used(), small: [], offline: false },
    { key: 'antigravity', case: 'available false', snapshot: used({ antigravity: { available: false } }), offline: true },
    { key: 'antigravity', case: 'available null', snapshot: used({ antigravity: { available: null } }), offline: false },
    { key: 'antigravity', case: 'available 0', snapshot: used({ antigravity: { available: 0 } }), offline: false },
    { key: 'antigravity', case: 'no available', snapshot: used(), offline: false },
    // An unknown key borrows Claude's look only: no credits, never offline.
    {
      key: 'gemini',
      case: 'credits 5, available false',
      snapshot: used({ antigravity: { available: false }, codex: { reset_credits: 5 } }),
      offline: false,
    },
  ])('$key with $case', ({ key, snapshot, small = ['00:00:00'], offline }) => {
    const { $, $$ } = mount(key);
    send(snapshot);
    expect($$('.orb-timer-secondary')).toEqual(small);
    expect($('.orb-offline') !== null).toBe(offline);
    expect($('.orb-glass-breather')!.classList.contains('offline-state')).toBe(offline);
  });

  it('claims no figures before the first event, and says why once the retry fails too', () => {
    const { $, $$ } = mount('claude');
    const look = () => [$('.orb-glass-breather')!.className, ...$$('.orb-subtitle'), ...$$('.orb-timer, .orb-timer-secondary')];
    expect(look()).toEqual(['orb-glass-breather offline-state', 'NO DATA · CONNECTING', '--:--:--', '--:--:--']);
    act(() => FakeEventSource.latest.fail());
    tick();
    expect(look()).toEqual(['orb-glass-breather offline-state', 'NO DATA · CONNECTING', '--:--:--', '--:--:--']);
    act(() => void vi.advanceTimersByTime(2000));
    act(() => FakeEventSource.latest.fail()); // the retry fails too
    expect(look()).toEqual(['orb-glass-breather offline-state', 'NO DATA · SERVICE DOWN', '--:--:--', '--:--:--']);
  });

  it('greys a live orb once the retry fails, keeps counting, and comes back with the next snapshot', () => {
    const { $, $$ } = mount('codex');
    const inAnHour = new Date(Date.now() + 3_600_000).toISOString();
    send(used({ codex: { resetsAt: inAnHour } }));
    tick();
    act(() => FakeEventSource.latest.fail());
    expect($('.orb-offline')).toBeNull(); // one failure may be a blip
    act(() => void vi.advanceTimersByTime(3000));
    act(() => FakeEventSource.latest.fail());
    expect($$('.orb-subtitle')).toEqual(['OFFLINE · SERVICE DOWN']);
    expect($('.orb-glass-breather')!.classList.contains('offline-state')).toBe(true);
    expect($$('.orb-timer')).toEqual(['00:59:56']); // four ticks after the snapshot
    act(() => void vi.advanceTimersByTime(3000));
    act(() => FakeEventSource.latest.open()); // open is not enough: the figures may be gone
    expect($$('.orb-subtitle')).toEqual(['OFFLINE · SERVICE DOWN']);
    send(used());
    expect($$('.orb-subtitle')).toEqual(['CODEX REMAINING 60%']);
  });

  it('says how old stale figures are, counting on with the ticker', () => {
    const { $, $$ } = mount('antigravity');
    send(used({ antigravity: { stale: true, updated_at: new Date(Date.now() - 12 * 60_000).toISOString() } }));
    tick();
    expect($$('.orb-subtitle')).toEqual(['STALE · 12 MIN']);
    expect($('.orb-glass-breather')!.classList.contains('offline-state')).toBe(false);
    vi.setSystemTime(Date.now() + 60_000);
    tick();
    expect($$('.orb-subtitle')).toEqual(['STALE · 13 MIN']);
  });

  it.each([
    {
      case: 'Codex with a weekly window beside the 5-hour one: two rings, two countdowns',
      key: 'codex',
      codex: () => [quota('five_hour', '5-hour', 40, 90, 300), quota('weekly', 'Weekly', 70, 4 * 1440 + 30, 10_080)],
      captions: ['CODEX REMAINING 60%', 'WEEKLY REMAINING 30%'],
      timers: ['01:29:59', '4d:00:29'],
    },
    {
      case: 'Codex with the weekly window only: one ring, named weekly, its credits line kept',
      key: 'codex',
      codex: () => [quota('weekly', 'Weekly', 70, 4 * 1440 + 30, 10_080)],
      captions: ['WEEKLY REMAINING 30%'],
      timers: ['4d:00:29', '↺ 2 LEFT'],
    },
    {
      case: 'Claude with a used-up Sonnet bucket: named under the rings',
      key: 'claude',
      claude: () => [
        quota('five_hour', '5-hour', 25, 90, 300),
        quota('seven_day', 'Weekly', 60, 3000, 10_080),
        quota('seven_day_sonnet', 'Weekly · Sonnet', 100, 2 * 1440, 10_080),
      ],
      captions: ['CLAUDE REMAINING 75%', 'WEEKLY REMAINING 40%', 'WEEKLY · SONNET USED UP · RESETS IN 2 D'],
      timers: ['01:29:59', '49:59:59'],
    },
  ])('$case', ({ key, codex, claude, captions, timers }) => {
    const { $, $$ } = mount(key);
    send(used({ ...(codex && { codex: { quotas: codex(), reset_credits: 2 } }), ...(claude && { claude: { quotas: claude() } }) }));
    tick();
    expect($$('.orb-subtitle')).toEqual(captions);
    expect($$('.orb-timer, .orb-timer-secondary')).toEqual(timers);
    expect($('.orb-rings-svg')!.querySelectorAll('circle').length).toBe(captions[1]?.includes('REMAINING') ? 4 : 3);
  });

  it('comes back online when a later snapshot leaves out `available`', () => {
    const { $ } = mount('antigravity');
    send(used({ antigravity: { available: false } }));
    send(used());
    expect($('.orb-offline')).toBeNull();
  });
});

describe('WidgetView: mouse input', () => {
  it('drags on a primary press, and on nothing else', async () => {
    const { calls, container, orb } = mount('claude');
    press(orb);
    press(container, { button: 2 });
    press(container, { button: 1 });
    press(orb, { detail: 2 }); // the second press of a double click
    press(orb, { detail: 3 });
    await settle();
    expect(calls).toEqual(['startDragging']);
  });

  it.each(['codex', 'gemini', ''])('asks once for the provider app of "%s" on a double click', async (key) => {
    const { calls, orb } = mount(key, { fail: [`openProviderApp:${key}`] });
    press(orb);
    press(orb, { detail: 2 });
    fireEvent.dblClick(orb);
    await settle();
    expect(calls).toEqual(['startDragging', `openProviderApp:${key}`]);
  });

  it('opens the menu clamped into the window and moves it on a second gesture', () => {
    const { $, orb } = mount('claude');
    // false: the engine's own menu is suppressed.
    expect(fireEvent.contextMenu(orb, { clientX: 235, clientY: 295 })).toBe(false);
    const menu = $('.widget-context-menu')!;
    expect([menu.style.left, menu.style.top]).toEqual(['64px', '210px']);
    openMenu(orb, 2, 3);
    expect([menu.style.left, menu.style.top]).toEqual(['6px', '6px']);
    expect([...menu.querySelectorAll('button')].map((b) => [b.textContent, b.className])).toEqual([
      ['⤢ Open dashboard', ''],
      ['✕ Close widget', 'danger'],
    ]);
  });

  it('with the menu open, a primary press only closes it; the next one drags', async () => {
    const { $, calls, orb } = mount('claude');
    openMenu(orb);
    press(orb, { button: 2 });
    expect($('.widget-context-menu')).not.toBeNull();
    press(orb);
    expect($('.widget-context-menu')).toBeNull();
    await settle();
    expect(calls).toEqual(['menuOpened', 'menuClosed']);
    press(orb);
    await settle();
    expect(calls).toEqual(['menuOpened', 'menuClosed', 'startDragging']);
  });

  it('keeps a press inside the menu from the container', async () => {
    const { $, calls, orb } = mount('claude');
    openMenu(orb);
    press($('.widget-context-menu button')!);
    press($('.widget-context-menu')!);
    await settle();
    expect($('.widget-context-menu')).not.toBeNull();
    expect(calls).toEqual(['menuOpened']);
  });
});

describe('WidgetView: menu dismissal and items', () => {
  it.each([
    { how: 'a click elsewhere', dismiss: (orb: Element) => fireEvent.click(orb) },
    { how: 'a click outside the container', dismiss: () => fireEvent.click(document.body) },
    { how: 'losing the window focus', dismiss: () => fireEvent.blur(window) },
    { how: 'Escape', dismiss: () => fireEvent.keyDown(window, { key: 'Escape' }) },
  ])('closes on $how and tells the shell of its opening and closing once', async ({ dismiss }) => {
    const { $, calls, orb } = mount('claude');
    openMenu(orb);
    act(() => void dismiss(orb));
    expect($('.widget-context-menu')).toBeNull();
    // Closed already: the same gesture again tells nothing.
    act(() => void dismiss(orb));
    await settle();
    expect(calls).toEqual(['menuOpened', 'menuClosed']);
  });

  it('stays open on other keys and right-clicks, and tells the shell of one opening', async () => {
    const { $, calls, orb } = mount('claude');
    fireEvent.click(orb);
    openMenu(orb);
    fireEvent.keyDown(window, { key: 'Enter' });
    openMenu(orb, 100, 100);
    expect($('.widget-context-menu')).not.toBeNull();
    await settle();
    expect(calls).toEqual(['menuOpened']);
  });

  it('"Open dashboard" asks the shell once and closes the menu', async () => {
    const { $, calls, orb } = mount('codex', { fail: ['showDashboard'] });
    openMenu(orb);
    fireEvent.click($('.widget-context-menu button')!);
    expect($('.widget-context-menu')).toBeNull();
    await settle();
    expect(calls).toEqual(['menuOpened', 'showDashboard', 'menuClosed']);
  });

  it('"Close widget" closes this window, its click kept from the page', async () => {
    const pageClicks = vi.fn();
    window.addEventListener('click', pageClicks);
    try {
      const { calls, $, orb } = mount('codex', { fail: ['closeWindow'] });
      openMenu(orb);
      fireEvent.click($('.widget-context-menu .danger')!);
      await settle();
      expect(calls).toEqual(['menuOpened', 'closeWindow']);
      expect(pageClicks).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener('click', pageClicks);
    }
  });

  it('opens from the keyboard in the middle of the window, as a menu the arrows walk', () => {
    const { $, orb } = mount('claude');
    fireEvent.keyDown(window, { key: 'F10' });
    fireEvent.keyDown(window, { key: 'a' });
    expect($('.widget-context-menu')).toBeNull();
    expect(fireEvent.keyDown(window, { key: 'ContextMenu' })).toBe(false);
    const menu = $('[role="menu"]')!;
    expect([menu.style.left, menu.style.top]).toEqual(['35px', '108px']);
    const items = [...menu.querySelectorAll<HTMLElement>('[role="menuitem"]')];
    expect(items.map((item) => item.tabIndex)).toEqual([-1, -1]);
    const focused = () => items.indexOf(document.activeElement as HTMLElement);
    expect(focused()).toBe(0);
    const walk = (key: string) => {
      fireEvent.keyDown(document.activeElement!, { key });
      return focused();
    };
    expect(['ArrowDown', 'ArrowDown', 'ArrowUp', 'End', 'Tab', 'Home', 'ArrowUp'].map(walk)).toEqual([1, 0, 1, 1, 1, 0, 1]);

    // Another Menu key or a right-click on the open menu leaves it where it is.
    fireEvent.keyDown(window, { key: 'F10', shiftKey: true });
    openMenu(items[0], 100, 100);
    expect([menu.style.left, menu.style.top]).toEqual(['35px', '108px']);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect($('.widget-context-menu')).toBeNull();
    fireEvent.keyDown(orb, { key: 'F10', shiftKey: true });
    expect($('[role="menu"]')).not.toBeNull();
  });

  it('drops its page-wide rules when unmounted', () => {
    const added = vi.spyOn(window, 'addEventListener');
    const removed = vi.spyOn(window, 'removeEventListener');
    const { shell } = fakeShell();
    const view = render(<WidgetView providerKey="claude" shell={shell} stream={{ EventSource: FakeEventSource }} />);
    view.unmount();
    const rules = (spy: typeof added) => spy.mock.calls.map(([type, listener]) => [type, listener]);
    expect(rules(removed)).toEqual(expect.arrayContaining(rules(added)));
    expect(FakeEventSource.open).toHaveLength(0);
  });
});
