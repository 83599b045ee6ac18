import { render } from '@testing-library/preact';
import { useTicker } from './useTicker';

function Ticking({ onTick, now }: { onTick: () => void; now?: () => number }) {
  useTicker(onTick, undefined, now);
  return null;
}

// Fake timers move performance.now() with them: the page's timeline starts at 0.
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it('ticks every second of the timeline with the latest callback, never restarted by a re-render', () => {
  const calls: string[] = [];
  const view = render(<Ticking onTick={() => calls.push('first')} />);
  vi.advanceTimersByTime(999);
  expect(calls).toEqual([]);
  vi.advanceTimersByTime(1);
  expect(calls).toEqual(['first']);

  // Re-rendering just before the next tick keeps the phase: a restart would delay it a second.
  vi.advanceTimersByTime(900);
  view.rerender(<Ticking onTick={() => calls.push('second')} />);
  vi.advanceTimersByTime(100);
  expect(calls).toEqual(['first', 'second']);
  expect(vi.getTimerCount()).toBe(1);

  view.unmount();
  vi.advanceTimersByTime(5000);
  expect(calls).toHaveLength(2);
  expect(vi.getTimerCount()).toBe(0);
});

it.each([
  ['a steady clock', 0],
  // Each reading 3 ms off the other way: some timers fire before their second by the clock.
  ['a jittery clock', 3],
])('mounted mid-second, ticks once on each whole second without drifting, with %s', (_, jitterMs) => {
  vi.advanceTimersByTime(300);
  let sign = 1;
  const now = () => performance.now() + (sign = -sign) * jitterMs;
  const at: number[] = [];
  render(<Ticking onTick={() => at.push(performance.now())} now={now} />);
  vi.advanceTimersByTime(9_750);
  expect(at.map((time) => Math.round(time / 1000))).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
  expect(at.every((time) => Math.abs(time - Math.round(time / 1000) * 1000) <= 2 * jitterMs)).toBe(true);
});

it('keeps ticking every second while the page is hidden, and back on whole seconds once shown', () => {
  let visibility: DocumentVisibilityState = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  const switchTo = (state: DocumentVisibilityState) => {
    visibility = state;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  const at: number[] = [];
  render(<Ticking onTick={() => at.push(performance.now())} />);
  vi.advanceTimersByTime(2_400);
  switchTo('hidden');
  vi.advanceTimersByTime(3_000);
  expect(at).toEqual([1000, 2000, 3400, 4400, 5400]);
  switchTo('visible');
  vi.advanceTimersByTime(2_000);
  expect(at.slice(5)).toEqual([6000, 7000]);
  expect(vi.getTimerCount()).toBe(1);
});
