import { formatCountdown, isCriticalTimer } from './countdown';

const NOW = Date.parse('2025-03-01T12:00:00.000Z');
const after = (ms: number) => new Date(NOW + ms).toISOString();
const S = 1000;
const M = 60 * S;
const H = 60 * M;

describe('formatCountdown', () => {
  it.each([
    ['59.9 s left', after(59.9 * S), '00:00:59'],
    ['0.4 s left', after(400), '00:00:00'],
    ['1 h 5 min 3 s', after(H + 5 * M + 3 * S), '01:05:03'],
    ['exactly 30 min', after(30 * M), '00:30:00'],
    ['exactly 72 h', after(72 * H), '72:00:00'],
    ['72 h 59 min 59 s', after(72 * H + 59 * M + 59 * S), '72:59:59'],
    ['73 h', after(73 * H), '3d:01:00'],
    ['73 h 59 min 59 s', after(73 * H + 59 * M + 59 * S), '3d:01:59'],
    ['100 h 30 min 15 s', after(100 * H + 30 * M + 15 * S), '4d:04:30'],
    ['no upper bound on days', after(1000 * 24 * H + 2 * H + 3 * M), '1000d:02:03'],
    ['at the instant, written with an offset', '2025-03-01T13:00:00+01:00', 'READY'],
    ['an offset instant in the future', '2025-03-01T14:00:00+01:00', '01:00:00'],
    ['at the instant', after(0), 'READY'],
    ['in the past', after(-5 * S), 'READY'],
    ['empty text', '', 'READY'],
    ['not a date-time', 'soon', 'READY'],
    ['null', null, 'READY'],
    ['absent', undefined, 'READY'],
  ])('%s reads %s', (_case, instant, expected) => {
    expect(formatCountdown(instant, NOW)).toBe(expected);
  });

  it('measures against the current time when no time is given', () => {
    vi.useFakeTimers({ now: NOW });
    try {
      expect(formatCountdown(after(30 * M))).toBe('00:30:00');
      vi.advanceTimersByTime(1000);
      expect(formatCountdown(after(30 * M))).toBe('00:29:59');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('isCriticalTimer', () => {
  it.each([
    ['00:29:59', true],
    ['00:00:01', true],
    ['00:00:00', false],
    ['00:30:00', false],
    ['01:00:00', false],
    ['READY', false],
    ['3d:01:59', false],
    ['', false],
    [null, false],
    [undefined, false],
    ['00:10', false],
    ['x0:10:00', false],
    ['00:y5:00', false],
    [' 0:10:00', false],
  ])('%j → %s', (text, expected) => {
    expect(isCriticalTimer(text)).toBe(expected);
  });
});
