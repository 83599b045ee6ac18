import { formatCountdown } from '../common/countdown';
import { ORB_SPECS, type OrbSpec } from '../common/orbSpec';
import type { ProviderKey } from '../common/providers';
import { orbPercentages, orbResetInstants, type OrbPercentages, type UsageSnapshot } from '../common/snapshot';

/** The widget's countdown texts: `secondaryTimer` only for a row with a second quota. */
export interface CountdownTexts {
  timer: string;
  secondaryTimer?: string;
}

export interface WidgetOrbSpec extends OrbSpec {
  getData(snapshot: UsageSnapshot): OrbPercentages;
  getTimers(snapshot: UsageSnapshot, now?: number): CountdownTexts;
  /** What the countdowns read before the first tick. */
  initialTimers: CountdownTexts;
}

const NOT_YET_TICKED = '00:00:00';

// The same presentation values as the dashboard's rows, plus the snapshot readers. A row
// without a second quota must not even carry the key: the gauge picks its layout by
// whether `secondaryPercentage` is given, and a second countdown would read "READY".
function widgetRow(key: ProviderKey, twoQuotas: boolean): WidgetOrbSpec {
  return {
    ...ORB_SPECS[key],
    getData(snapshot) {
      const { percentage, secondaryPercentage } = orbPercentages(snapshot, key);
      return twoQuotas ? { percentage, secondaryPercentage } : { percentage };
    },
    getTimers(snapshot, now = Date.now()) {
      const { timer, secondaryTimer } = orbResetInstants(snapshot, key);
      const primary = formatCountdown(timer, now);
      return twoQuotas ? { timer: primary, secondaryTimer: formatCountdown(secondaryTimer, now) } : { timer: primary };
    },
    initialTimers: twoQuotas ? { timer: NOT_YET_TICKED, secondaryTimer: NOT_YET_TICKED } : { timer: NOT_YET_TICKED },
  };
}

export const WIDGET_ORB_SPECS: Record<ProviderKey, WidgetOrbSpec> = {
  claude: widgetRow('claude', true),
  codex: widgetRow('codex', false),
  antigravity: widgetRow('antigravity', true),
};
