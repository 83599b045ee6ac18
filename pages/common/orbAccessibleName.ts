// What an orb says to assistive technology: what its rings, captions and countdowns show, in
// words, from the same figures and texts as its tooltip.
import { formatSpan, orbStatus, remainingOf, staleAge, unavailableWords, wholePercent } from './figureTexts';
import { isUsedUp, usedUpBesideRings } from './orbFigures';
import { PROVIDER_NAMES, type ProviderKey } from './providers';
import { ringQuotas, type Quota } from './quotaTable';
import type { UsageSnapshot } from './snapshot';

/** "81 % of the 5-hour quota left, resets in 3 h 11 min"; no reset is said once it has passed. */
function quotaPhrase(quota: Quota, now: number): string {
  const reset = quota.resets_at === null ? Number.NaN : Date.parse(quota.resets_at);
  const resets = reset > now ? `, resets in ${formatSpan(reset - now)}` : '';
  const share = isUsedUp(quota)
    ? `${quota.label} quota used up`
    : `${wholePercent(remainingOf(quota))} % of the ${quota.label} quota left`;
  return share + resets;
}

/**
 * "Claude: 81 % of the 5-hour quota left, resets in 3 h 11 min; 60 % of the Weekly quota left,
 * resets in 2 d 4 h". A greyed orb says why ("Claude: no data, sign in to Claude"), stale figures
 * say their age first. `offlineWhenDown` as for `orbStatus`.
 */
export function orbAccessibleName(
  snapshot: UsageSnapshot,
  provider: ProviderKey,
  now: number,
  streamDown: boolean,
  offlineWhenDown: boolean,
): string {
  const name = PROVIDER_NAMES[provider];
  const record = snapshot[provider];
  if (orbStatus(snapshot, provider, now, streamDown, offlineWhenDown).offline) {
    return `${name}: ${unavailableWords(provider, record, streamDown).join(', ')}`;
  }
  const { main, second } = ringQuotas(provider, record.quotas);
  const rings = [main, second].filter((quota): quota is Quota => quota !== undefined);
  const usedUp = usedUpBesideRings(record.quotas, rings);
  const phrases = [...rings, ...(usedUp ? [usedUp] : [])].map((quota) => quotaPhrase(quota, now));
  const age = staleAge(record, now);
  const head =
    age === undefined ? name : age === null ? `${name}, stale figures` : `${name}, figures ${age || 'under a minute'} old`;
  return `${head}: ${phrases.join('; ')}`;
}
