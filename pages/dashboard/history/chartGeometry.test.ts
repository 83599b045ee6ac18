import { CHART_WIDTH, chartModel, laneMarks, lineColour, stepPath, timeTicks } from './chartGeometry';
import { readHistoryAnswer, type HistoryPoint } from './historyAnswer';
import { historyAnswer, TO } from './fakeHistory';

const H = 3_600_000;

describe('stepPath', () => {
  // Identity time axis and an upside-down share axis keep the expected paths readable.
  const x = (time: number) => time / H;
  const y = (share: number) => 100 - share;
  it.each([
    ['holds each share until the next point and the last until the end', [[2 * H, 10], [5 * H, 60]], 'M2 90H5V40H10'],
    ['starts at the range with the share then in force', [[-3 * H, 25], [-H, 30], [4 * H, 0]], 'M0 70H4V100H10'],
    ['leaves out what comes after the range', [[H, 50], [11 * H, 90]], 'M1 50H10'],
    ['draws nothing without points', [], ''],
  ] as [string, HistoryPoint[], string][])('%s', (_case, points, expected) => {
    expect(stepPath(points, 0, 10 * H, x, y)).toBe(expected);
  });
});

describe('timeTicks', () => {
  const at = (...parts: number[]) => new Date(2026, 11, ...parts).getTime();
  const labels = (from: number, to: number, days: number) =>
    timeTicks(from, to, days, (time) => 30 + ((time - from) / (to - from)) * (CHART_WIDTH - 36)).map((t) => t.label);
  it.each([
    ['a day: every six hours of the local clock', at(17, 13, 30), at(18, 13, 30), 1, ['18:00', '00:00', '06:00', '12:00']],
    ['a week: each local midnight, by weekday', at(11, 12), at(18, 12), 7, ['Sat', 'Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri']],
    ['a month: each Monday', at(-11, 12), at(19, 12), 30, ['Nov 23', 'Nov 30', 'Dec 7', 'Dec 14']],
    ['none so close to an end that its label would be cut', at(17, 0, 10), at(18, 0, 10), 1, ['06:00', '12:00', '18:00']],
  ])('%s', (_case, from, to, days, expected) => {
    expect(labels(from, to, days)).toEqual(expected);
  });
});

describe('chartModel', () => {
  const answer = readHistoryAnswer(historyAnswer(1))!;
  const claude = answer.quotas.filter((quota) => quota.provider === 'claude');
  const model = chartModel('claude', claude, answer.from, answer.to, 1);
  const xOf = (time: number) => Math.round((30 + ((time - answer.from) / (answer.to - answer.from)) * 476) * 10) / 10;

  it('draws each quota in its own colour with its resets in a lane of its own', () => {
    expect(model.lines.map((line) => [line.id, line.colour])).toEqual([
      ['five_hour', '#ff8c00'],
      ['seven_day', '#facc15'],
    ]);
    const [fiveHour, weekly] = model.lines;
    expect(fiveHour.resetLane.xs).toEqual([xOf(TO - 15 * H), xOf(TO - 10 * H)]);
    expect(weekly.resetLane.xs).toEqual([]);
    expect(weekly.resetLane.y).toBeGreaterThan(fiveHour.resetLane.y);
    expect(model.height).toBeGreaterThan(weekly.resetLane.y + 5);
    expect(laneMarks({ y: 90, xs: [40, 52.5] })).toBe('M40 90v4M52.5 90v4');
  });

  it('marks each limit reached within the range on the full line, in the provider\'s colour', () => {
    expect(model.reached).toEqual([{ x: xOf(TO - 11 * H), y: model.plot.top }]);
    expect(model.reachedColour).toBe('#ff8c00');
    expect(model.shares).toEqual([
      { y: model.plot.top, label: '100%' },
      { y: (model.plot.top + model.plot.bottom) / 2, label: '50%' },
      { y: model.plot.bottom, label: '0%' },
    ]);
  });

  it('gives quotas beyond a provider\'s own colours further ones', () => {
    expect([0, 1, 2, 3].map((index) => lineColour('codex', index))).toEqual(['#ef4444', '#f9a8d4', '#a3e635', '#c084fc']);
  });
});
