import { PROVIDER_NAMES, type ProviderKey } from '../../common/providers';
import { CHART_WIDTH, chartModel, laneMarks } from './chartGeometry';
import type { QuotaHistory } from './historyAnswer';
import type { HistoryRange } from './historyRange';

interface HistoryChartProps {
  provider: ProviderKey;
  quotas: readonly QuotaHistory[];
  from: number;
  to: number;
  range: HistoryRange;
}

/** A provider's quotas over the range: share lines, resets beneath, limits reached as dots. */
export function HistoryChart({ provider, quotas, from, to, range }: HistoryChartProps) {
  const { height, plot, shares, ticks, tickY, lines, reached, reachedColour } = chartModel(
    provider,
    quotas,
    from,
    to,
    range.days,
  );
  return (
    <svg
      class="history-chart"
      viewBox={`0 0 ${CHART_WIDTH} ${height}`}
      role="img"
      aria-label={`${PROVIDER_NAMES[provider]}: share used over ${range.phrase}`}
    >
      <g class="history-grid">
        {shares.map(({ y }) => (
          <line key={y} x1={plot.left} x2={plot.right} y1={y} y2={y} />
        ))}
        {ticks.map(({ x }) => (
          <line key={x} x1={x} x2={x} y1={plot.top} y2={plot.bottom} />
        ))}
      </g>
      {shares.map(({ y, label }) => (
        <text key={label} x={plot.left - 5} y={y + 3} text-anchor="end">
          {label}
        </text>
      ))}
      {ticks.map(({ x, label }) => (
        <text key={x} x={x} y={tickY} text-anchor="middle">
          {label}
        </text>
      ))}
      {lines.map(({ id, colour, path, resetLane }) => (
        <g key={id} stroke={colour} fill="none">
          <path d={path} stroke-width="1.5" stroke-linejoin="round" />
          <path class="history-resets" d={laneMarks(resetLane)} stroke-opacity="0.7" />
        </g>
      ))}
      {/* Two quotas may reach their limits at the same moment. */}
      {reached.map(({ x, y }, index) => (
        <circle key={index} class="history-reached" cx={x} cy={y} r="2.5" fill={reachedColour} />
      ))}
    </svg>
  );
}
