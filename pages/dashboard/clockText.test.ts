import { formatClockText } from './clockText';

describe('formatClockText', () => {
  it.each([
    ['just after midnight', new Date(2025, 2, 5, 0, 5), 'Wed Mar 5   12:05 AM'],
    ['morning, single-digit hour', new Date(2025, 10, 30, 9, 0), 'Sun Nov 30   9:00 AM'],
    ['last minute before noon', new Date(2025, 0, 1, 11, 59), 'Wed Jan 1   11:59 AM'],
    ['noon', new Date(2025, 2, 5, 12, 0), 'Wed Mar 5   12:00 PM'],
    ['early afternoon', new Date(2025, 2, 5, 13, 7), 'Wed Mar 5   1:07 PM'],
    ['last minute of the day', new Date(2024, 11, 31, 23, 59, 59), 'Tue Dec 31   11:59 PM'],
  ])('%s', (_case, date, expected) => {
    expect(formatClockText(date)).toBe(expected);
  });
});
