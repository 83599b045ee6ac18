// What the status icon shows: a colour for the lowest remaining share and one line per provider.
import { formatSpan, quotaLines, wholePercent } from '../common/figureTexts';
import { PROVIDER_KEYS, PROVIDER_NAMES, type ProviderKey } from '../common/providers';
import type { ProviderUsage, UsageSnapshot } from '../common/snapshot';
import { providerReadings } from './quotas';

/** Named after the icon variants the shell holds; the bounds are those of the orbs' states. */
export type StatusLevel = 'neutral' | 'good' | 'low' | 'exhausted';
const LOW_BELOW = 10;
/** The shell refuses a longer title. */
export const TITLE_LIMIT_BYTES = 1024;

export interface ProviderStatus {
  provider: ProviderKey;
  /** "Claude: 42 % left · resets in 1 h 5 min": its lowest quota and when that one resets. */
  line: string;
}

export interface StatusSummary {
  level: StatusLevel;
  /** The title hosts show as the icon's tooltip: the app's name, then each provider's line and its quotas. */
  title: string;
  providers: ProviderStatus[];
}

export interface StatusInputs {
  /** The latest snapshot received, or null before the first one. */
  snapshot: UsageSnapshot | null;
  connected: boolean;
  /** The "Tray icon color change" preference: off keeps the neutral colour. */
  colorChange: boolean;
  now: number;
}

function levelOf(lowest: number): StatusLevel {
  if (lowest <= 0) return 'exhausted';
  return lowest < LOW_BELOW ? 'low' : 'good';
}

function providerLine(snapshot: UsageSnapshot, provider: ProviderKey, now: number): { line: string; lowest?: number } {
  const name = PROVIDER_NAMES[provider];
  const record = snapshot[provider] as ProviderUsage | undefined;
  if (!record || record.available === false) {
    const reason = typeof record?.reason === 'string' && record.reason ? `: ${record.reason}` : '';
    return { line: `${name}: no data${reason}` };
  }
  const readings = providerReadings(snapshot, provider);
  if (readings.length === 0) return { line: `${name}: no data` };
  const lowest = Math.min(...readings.map((r) => r.remaining));
  // The reset of the quota that is lowest, never another window's.
  const upcoming = readings
    .filter((r) => r.remaining === lowest)
    .map((r) => r.resetsAtMs)
    .filter((ms): ms is number => ms !== null && ms > now);
  const reset = upcoming.length > 0 ? ` · resets in ${formatSpan(Math.min(...upcoming) - now)}` : '';
  const marks = [record.stale === true ? ' · stale' : '', record.demo === true ? ' · demo' : ''].join('');
  return { line: `${name}: ${wholePercent(lowest)} % left${reset}${marks}`, lowest };
}

export function statusSummary({ snapshot, connected, colorChange, now }: StatusInputs): StatusSummary {
  if (!snapshot) {
    const providers = PROVIDER_KEYS.map((provider) => ({ provider, line: `${PROVIDER_NAMES[provider]}: waiting for figures` }));
    return { level: 'neutral', title: ['Quenbry', ...providers.map((p) => p.line)].join('\n'), providers };
  }
  const lines = PROVIDER_KEYS.map((provider) => ({ provider, ...providerLine(snapshot, provider, now) }));
  const known = lines.flatMap((l) => (l.lowest === undefined ? [] : [l.lowest]));
  const level = connected && colorChange && known.length > 0 ? levelOf(Math.min(...known)) : 'neutral';
  const heading = connected ? 'Quenbry' : 'Quenbry · offline, last figures';
  const details = lines.map((l) => quotaLines(snapshot, l.provider, now).map((quota) => `  ${quota}`));
  return {
    level,
    title: fitTitle(heading, lines.map((l, index) => ({ line: l.line, details: details[index] }))),
    providers: lines.map(({ provider, line }) => ({ provider, line })),
  };
}

const byteLength = (text: string): number => new TextEncoder().encode(text).length;

/** Every provider's line always; its quotas' lines as far as the shell's limit allows. */
function fitTitle(heading: string, groups: { line: string; details: string[] }[]): string {
  let budget = TITLE_LIMIT_BYTES - byteLength(heading) - groups.reduce((sum, g) => sum + 1 + byteLength(g.line), 0);
  const lines = [heading];
  for (const group of groups) {
    lines.push(group.line);
    for (const detail of group.details) {
      const cost = 1 + byteLength(detail);
      if (cost > budget) continue;
      budget -= cost;
      lines.push(detail);
    }
  }
  return lines.join('\n');
}
