// Where everything of a provider's history chart goes, in the SVG's own units: the share lines,
// the resets as short marks in a lane per quota beneath the plot, the moments a quota reached its
// limit, and the time and share axes. Pure, so the component only draws what this hands it.
import { ORB_SPECS } from '../../common/orbSpec';
import type { ProviderKey } from '../../common/providers';
import type { HistoryPoint, QuotaHistory } from './historyAnswer';

export const CHART_WIDTH = 512;
const LEFT = 30;
const RIGHT = 6;
const TOP = 6;
const PLOT_HEIGHT = 76;
const LANE_GAP = 4;
const LANE_HEIGHT = 5;
const AXIS_HEIGHT = 14;
/** How close to the plot's ends a time label may stand before it would be cut off. */
const LABEL_HALF_WIDTH = 14;

/** Beyond the provider's two ring colours, further quotas take these. */
const MORE_COLOURS = ['#a3e635', '#c084fc', '#94a3b8', '#f472b6'];

export function lineColour(provider: ProviderKey, index: number): string {
  const spec = ORB_SPECS[provider];
  const own = [spec.color, ...(spec.secondaryColor ? [spec.secondaryColor] : [])];
  return index < own.length ? own[index] : MORE_COLOURS[(index - own.length) % MORE_COLOURS.length];
}

const linear =
  (domainStart: number, domainEnd: number, rangeStart: number, rangeEnd: number) =>
  (value: number): number =>
    rangeStart + ((value - domainStart) * (rangeEnd - rangeStart)) / (domainEnd - domainStart);

/** One decimal is below a pixel and keeps the path text short. */
const unit = (value: number): number => Math.round(value * 10) / 10;

/**
 * The step line of the points over from..to: each share holds until the next point, the last one
 * until `to`. Nothing is drawn before the first point the history knows.
 */
export function stepPath(
  points: readonly HistoryPoint[],
  from: number,
  to: number,
  x: (time: number) => number,
  y: (share: number) => number,
): string {
  // From the share in force at `from`, if one is known.
  let start = 0;
  points.forEach(([time], index) => {
    if (time <= from) start = index;
  });
  const shown = points.slice(start).filter(([time]) => time <= to);
  if (shown.length === 0) return '';
  let path = '';
  shown.forEach(([time, used], index) => {
    const left = unit(x(Math.max(time, from)));
    path += index === 0 ? `M${left} ${unit(y(used))}` : `H${left}V${unit(y(used))}`;
  });
  return `${path}H${unit(x(to))}`;
}

export interface TimeTick {
  x: number;
  label: string;
}

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** Local time: every six hours over a day, each midnight over a week, each Monday beyond. */
function tickLabel(at: Date, days: number): string | null {
  const hour = at.getHours();
  if (days <= 1) return hour % 6 === 0 ? `${String(hour).padStart(2, '0')}:00` : null;
  if (hour !== 0) return null;
  if (days <= 7) return WEEKDAYS[at.getDay()];
  return at.getDay() === 1 ? `${MONTHS[at.getMonth()]} ${at.getDate()}` : null;
}

export function timeTicks(from: number, to: number, days: number, x: (time: number) => number): TimeTick[] {
  const ticks: TimeTick[] = [];
  const at = new Date(from);
  at.setMinutes(0, 0, 0);
  // By the local clock's hours, so that a change of daylight saving time keeps midnights right.
  for (; at.getTime() <= to; at.setHours(at.getHours() + 1)) {
    const label = at.getTime() >= from ? tickLabel(at, days) : null;
    const left = x(at.getTime());
    if (label && left >= LEFT + LABEL_HALF_WIDTH && left <= CHART_WIDTH - RIGHT - LABEL_HALF_WIDTH)
      ticks.push({ x: unit(left), label });
  }
  return ticks;
}

export interface ChartLine {
  id: string;
  colour: string;
  path: string;
  /** Beneath the plot: one short mark per reset within the range. */
  resetLane: { y: number; xs: number[] };
}

export interface ChartModel {
  height: number;
  plot: { left: number; right: number; top: number; bottom: number };
  shares: { y: number; label: string }[];
  ticks: TimeTick[];
  tickY: number;
  lines: ChartLine[];
  /** The moments a quota reached its limit, on the 100 % line. */
  reached: { x: number; y: number }[];
  reachedColour: string;
}

export function chartModel(
  provider: ProviderKey,
  quotas: readonly QuotaHistory[],
  from: number,
  to: number,
  days: number,
): ChartModel {
  const plot = { left: LEFT, right: CHART_WIDTH - RIGHT, top: TOP, bottom: TOP + PLOT_HEIGHT };
  const x = linear(from, to, plot.left, plot.right);
  const y = linear(0, 100, plot.bottom, plot.top);
  const within = (time: number) => time >= from && time <= to;
  const lanesTop = plot.bottom + LANE_GAP;
  const lines = quotas.map((quota, index) => ({
    id: quota.id,
    colour: lineColour(provider, index),
    path: stepPath(quota.points, from, to, x, y),
    resetLane: {
      y: lanesTop + index * LANE_HEIGHT,
      xs: quota.windows.filter((window) => within(window.resetsAt)).map((window) => unit(x(window.resetsAt))),
    },
  }));
  const reached = quotas.flatMap((quota) =>
    quota.windows
      .filter((window) => window.reachedAt !== null && within(window.reachedAt))
      .map((window) => ({ x: unit(x(window.reachedAt!)), y: unit(y(100)) })),
  );
  const height = lanesTop + quotas.length * LANE_HEIGHT + AXIS_HEIGHT;
  return {
    height,
    plot,
    shares: [100, 50, 0].map((share) => ({ y: unit(y(share)), label: `${share}%` })),
    ticks: timeTicks(from, to, days, x),
    tickY: height - 3,
    lines,
    reached,
    reachedColour: ORB_SPECS[provider].color,
  };
}

/** Each reset's mark: a short upright stroke in its lane, as one path. */
export const laneMarks = ({ y, xs }: ChartLine['resetLane']): string =>
  xs.map((left) => `M${left} ${y}v${LANE_HEIGHT - 1}`).join('');
