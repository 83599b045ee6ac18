import type { ProviderKey } from '../common/providers';
import { ambientPulseMs, ambientWaitMs, pickAmbientProvider, startAmbientPulse } from './ambientPulse';

const MINUTE = 60_000;

describe('ambient pulse choices', () => {
  it.each([
    [null, 0, 'claude'],
    [null, 0.34, 'codex'],
    [null, 0.999, 'antigravity'],
    ['claude', 0, 'codex'],
    ['claude', 0.999, 'antigravity'],
    ['codex', 0, 'claude'],
    ['codex', 0.5, 'antigravity'],
    ['antigravity', 0.49, 'claude'],
    ['antigravity', 0.999, 'codex'],
  ] as const)('after %s with r=%f picks %s', (last, r, expected) => {
    expect(pickAmbientProvider(last, r)).toBe(expected);
  });

  it('waits 20 to 40 minutes and pulses 8 to 15 seconds', () => {
    expect(ambientWaitMs(0)).toBe(20 * MINUTE);
    expect(ambientWaitMs(0.999999)).toBeLessThan(40 * MINUTE);
    expect(ambientWaitMs(0.5)).toBe(30 * MINUTE);
    expect(ambientPulseMs(0)).toBe(8000);
    expect(ambientPulseMs(0.999999)).toBeLessThan(15000);
  });
});

describe('startAmbientPulse', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  /** Records every change with the fake clock's time. */
  function run(random: () => number) {
    const changes: { at: number; provider: ProviderKey | null }[] = [];
    const start = Date.now();
    const stop = startAmbientPulse({
      onChange: (provider) => changes.push({ at: Date.now() - start, provider }),
      random,
    });
    return { changes, stop };
  }

  it('stays quiet for the first 20 minutes, then pulses one orb for the drawn length', () => {
    const { changes, stop } = run(() => 0);
    vi.advanceTimersByTime(20 * MINUTE - 1);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(changes).toEqual([{ at: 20 * MINUTE, provider: 'claude' }]);
    vi.advanceTimersByTime(8000);
    expect(changes.at(-1)).toEqual({ at: 20 * MINUTE + 8000, provider: null });
    stop();
  });

  it('never pulses the same orb twice in a row and rests at least 20 minutes between pulses', () => {
    // A fixed sequence of draws that would pick the same index every round.
    let draws = 0;
    const { changes, stop } = run(() => [0.9, 0.999, 0.999, 0.1, 0.999, 0.2][draws++ % 6]);
    vi.advanceTimersByTime(12 * 40 * MINUTE);
    stop();

    const starts = changes.filter((change) => change.provider !== null);
    expect(starts.length).toBeGreaterThan(5);
    starts.slice(1).forEach((pulse, i) => expect(pulse.provider).not.toBe(starts[i].provider));

    for (let i = 0; i + 1 < changes.length; i += 2) {
      const [begin, end] = [changes[i], changes[i + 1]];
      expect(end.provider).toBeNull();
      expect(end.at - begin.at).toBeGreaterThanOrEqual(8000);
      expect(end.at - begin.at).toBeLessThan(15000);
      if (changes[i + 2]) expect(changes[i + 2].at - end.at).toBeGreaterThanOrEqual(20 * MINUTE);
    }
  });

  it('cancels the pending wait or pulse when stopped', () => {
    const waiting = run(() => 0.5);
    waiting.stop();
    expect(vi.getTimerCount()).toBe(0);

    const pulsing = run(() => 0.5);
    vi.advanceTimersByTime(30 * MINUTE);
    expect(pulsing.changes).toEqual([{ at: 30 * MINUTE, provider: 'codex' }]);
    pulsing.stop();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(60 * MINUTE);
    expect(pulsing.changes).toHaveLength(1);
  });
});
