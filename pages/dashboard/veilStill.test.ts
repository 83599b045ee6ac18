import { openWithStill, readStill, STILL_WAIT_MS } from './veilStill';

const b64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));

describe('the still beneath the veil', () => {
  it('reads a whole picture, and nothing else, from the shell', () => {
    const still = readStill({ width: 2, height: 1, rgba: b64([1, 2, 3, 255, 4, 5, 6, 128]) });
    expect([still?.width, still?.height, [...(still?.data ?? [])]]).toEqual([2, 1, [1, 2, 3, 255, 4, 5, 6, 128]]);
    for (const answer of [
      null,
      'picture',
      { width: 2, height: 1 },
      { width: 2, height: 1, rgba: b64([1, 2, 3, 255]) }, // too few bytes
      { width: 1, height: 1, rgba: b64([1, 2, 3, 255, 4]) }, // too many
      { width: 1.5, height: 1, rgba: b64([1, 2, 3, 255]) },
      { width: -1, height: -1, rgba: b64([1, 2, 3, 255]) },
      { width: 1, height: 1, rgba: '%%%%' },
      { width: 1 << 12, height: 1 << 12, rgba: '' }, // larger than any window
    ]) {
      expect(readStill(answer)).toBeNull();
    }
  });

  describe('opening', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());
    const still = () => new ImageData(1, 1);

    it('opens at once where no still can be had, and with the still once it is in', async () => {
      const open = vi.fn();
      openWithStill(() => null, open);
      expect(open).toHaveBeenCalledWith(null);

      const picture = still();
      let answer!: (value: ImageData | null) => void;
      const later = vi.fn();
      openWithStill(() => new Promise((resolve) => (answer = resolve)), later);
      await vi.advanceTimersByTimeAsync(STILL_WAIT_MS - 1);
      expect(later).not.toHaveBeenCalled();
      answer(picture);
      await vi.advanceTimersByTimeAsync(0);
      expect(later.mock.calls).toEqual([[picture]]);
      await vi.advanceTimersByTimeAsync(STILL_WAIT_MS);
      expect(later).toHaveBeenCalledTimes(1);
    });

    it.each([
      ['an answer too late', (resolve: (value: ImageData | null) => void) => setTimeout(() => resolve(still()), STILL_WAIT_MS + 50)],
      ['no answer at all', () => {}],
    ])('opens without a still, once, after %s', async (_case, answer) => {
      const open = vi.fn();
      openWithStill(() => new Promise(answer), open);
      await vi.advanceTimersByTimeAsync(STILL_WAIT_MS);
      expect(open.mock.calls).toEqual([[null]]);
      await vi.advanceTimersByTimeAsync(1000);
      expect(open).toHaveBeenCalledTimes(1);
    });

    it('opens without a still when the request fails', async () => {
      const open = vi.fn();
      openWithStill(() => Promise.reject(new Error('the window is not on the screen')), open);
      await vi.advanceTimersByTimeAsync(0);
      expect(open.mock.calls).toEqual([[null]]);
    });
  });
});
