// The panel's content, loaded only when the panel opens: the range tabs, then a chart and a line
// of figures per quota for each provider the history holds.
import { useState } from 'preact/hooks';
import { PROVIDER_NAMES } from '../../common/providers';
import { lineColour } from './chartGeometry';
import { quotasByProvider, type HistoryAnswer, type QuotaHistory } from './historyAnswer';
import type { Fetch } from './historyFetch';
import { atResetText, reachedText, weekAgainstWeek, weeksText } from './historyFigures';
import { DEFAULT_RANGE, HISTORY_RANGES, type HistoryRange } from './historyRange';
import { HistoryChart } from './HistoryChart';
import { useHistory } from './useHistory';

export interface HistoryBodyProps {
  fetchFn?: Fetch;
}

const MESSAGES = {
  loading: 'Reading the history…',
  off: 'The service keeps no usage history: it is turned off in its configuration.',
  unavailable: 'No history from the service right now. It may be starting, or not running.',
} as const;

function QuotaFigures({ quota, colour, range, answer, weeks }: {
  quota: QuotaHistory;
  colour: string;
  range: HistoryRange;
  answer: HistoryAnswer;
  weeks: HistoryAnswer;
}) {
  const sameInWeeks = weeks.quotas.find((other) => other.provider === quota.provider && other.id === quota.id);
  const figures = [
    reachedText(quota, range, answer.from, answer.to),
    atResetText(quota, range, answer.from, answer.to),
    weeksText(weekAgainstWeek(sameInWeeks ?? { ...quota, points: [] }, weeks.to)),
  ];
  return (
    <p class="section-desc history-figures">
      <span class="history-key" style={{ background: colour }} />
      {figures.join(' · ')}
    </p>
  );
}

function Charts({ range, answer, weeks }: { range: HistoryRange; answer: HistoryAnswer; weeks: HistoryAnswer }) {
  const providers = quotasByProvider(answer);
  if (providers.length === 0)
    return <p class="section-desc">Nothing recorded in the last {range.phrase} yet.</p>;
  return (
    <>
      {providers.map(([provider, quotas]) => (
        <div key={provider} class="setting-section">
          <h3 class="section-title">{PROVIDER_NAMES[provider]}</h3>
          <HistoryChart provider={provider} quotas={quotas} from={answer.from} to={answer.to} range={range} />
          {quotas.map((quota, index) => (
            <QuotaFigures
              key={quota.id}
              quota={quota}
              colour={lineColour(provider, index)}
              range={range}
              answer={answer}
              weeks={weeks}
            />
          ))}
        </div>
      ))}
    </>
  );
}

export function HistoryBody({ fetchFn }: HistoryBodyProps) {
  const [range, setRange] = useState(DEFAULT_RANGE);
  const history = useHistory(range.days, fetchFn);
  return (
    <>
      <div class="settings-tabs" role="tablist" aria-label="Range">
        {HISTORY_RANGES.map((choice) => (
          <button
            key={choice.days}
            role="tab"
            aria-selected={choice === range}
            class={choice === range ? 'settings-tab active' : 'settings-tab'}
            onClick={() => setRange(choice)}
          >
            <span class="tab-label">{choice.tab}</span>
          </button>
        ))}
      </div>
      <div class="settings-body" style={{ paddingBottom: '40px' }}>
        <div key={range.days} class="settings-tab-content">
          {history.kind === 'ready' ? (
            <Charts range={range} answer={history.range} weeks={history.weeks} />
          ) : (
            <p class="section-desc" role="status">
              {MESSAGES[history.kind]}
            </p>
          )}
        </div>
      </div>
    </>
  );
}
