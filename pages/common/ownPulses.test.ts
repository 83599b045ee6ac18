import { createLiquidPlayback } from './liquidPlayback';
import { pulseOnItsOwn } from './ownPulses';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  // No frame loop: half an hour of frames would only slow the test down.
  vi.stubGlobal('requestAnimationFrame', () => 0);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function startPulsing() {
  const playback = createLiquidPlayback({ critical: false });
  playback.start();
  return { playback, stop: pulseOnItsOwn(playback) };
}

it('boosts 30 s at once, then 8-15 s every 20-40 min from the start of the last pulse', () => {
  const random = vi.spyOn(Math, 'random');
  random.mockReturnValue(0.5); // baseRate 1, then every draw 0.5
  const { playback } = startPulsing();
  expect(playback.targetRate).toBe(1);
  vi.advanceTimersByTime(30000);
  expect(playback.targetRate).toBe(0);

  // First wait: (20 + 20·0.5) min from the start; pulse (8 + 7·0.5) s = 11.5 s.
  vi.advanceTimersByTime(30 * 60000 - 30000 - 1);
  expect(playback.boosted).toBe(false);
  random.mockReturnValue(0);
  vi.advanceTimersByTime(1); // draws the pulse length with 0 → 8 s, then the next wait with 0 → 20 min
  expect(playback.boosted).toBe(true);
  vi.advanceTimersByTime(8000);
  expect(playback.boosted).toBe(false);
  vi.advanceTimersByTime(20 * 60000 - 8000 - 1);
  expect(playback.boosted).toBe(false);
  vi.advanceTimersByTime(1);
  expect(playback.boosted).toBe(true);
});

it('its stop and the playback\'s leave no timer behind', () => {
  const { playback, stop } = startPulsing();
  stop();
  playback.stop();
  expect(vi.getTimerCount()).toBe(0);
  vi.advanceTimersByTime(3_600_000);
  expect(playback.boosted).toBe(false);
});
