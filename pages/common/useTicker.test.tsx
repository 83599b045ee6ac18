import { render } from '@testing-library/preact';
import { useTicker } from './useTicker';

function Ticking({ onTick }: { onTick: () => void }) {
  useTicker(onTick);
  return null;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('ticks every second from mount with the latest callback, never restarted by a re-render', () => {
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
