// A provider's quota list as the pages read it: the record's own `quotas`, or, from a source that
// still writes the old positional fields, the list those fields stand for.
import type { ProviderKey } from './providers';
import { knownQuota, type Pace, type Quota } from './quotaTable';

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);
const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const instant = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function readPace(value: unknown): Pace | null {
  if (!isObject(value) || !finite(value.used_pct_per_hour)) return null;
  return { used_pct_per_hour: value.used_pct_per_hour, runs_out_at: instant(value.runs_out_at) };
}

/** One listed quota; an entry without an id or a figure is left out. */
function readQuota(value: unknown): Quota | null {
  if (!isObject(value) || typeof value.id !== 'string' || value.id === '' || !finite(value.used_pct)) return null;
  return {
    id: value.id,
    label: typeof value.label === 'string' && value.label !== '' ? value.label : value.id,
    used_pct: value.used_pct,
    resets_at: instant(value.resets_at),
    window_minutes: finite(value.window_minutes) ? value.window_minutes : null,
    pace: readPace(value.pace),
  };
}

/** The old fields behind each quota: suffix of `rate_limit_pct`, `resetsAt` and `pace`. */
const LEGACY_FIELDS: Readonly<Record<ProviderKey, readonly { id: string; suffix: string; optional?: boolean }[]>> = {
  claude: [
    { id: 'five_hour', suffix: '' },
    { id: 'seven_day', suffix: '_secondary' },
  ],
  codex: [
    { id: 'five_hour', suffix: '' },
    { id: 'weekly', suffix: '_secondary', optional: true },
  ],
  antigravity: [
    { id: 'gemini', suffix: '_secondary' },
    { id: 'claude', suffix: '' },
  ],
};

/** The list a record in the old form stands for; null when it lacks a figure its orb shows. */
export function quotasFromLegacy(provider: ProviderKey, record: Fields): Quota[] | null {
  const quotas: Quota[] = [];
  for (const { id, suffix, optional } of LEGACY_FIELDS[provider]) {
    const used = record[`rate_limit_pct${suffix}`];
    if (!finite(used)) {
      if (optional) continue;
      return null;
    }
    quotas.push(knownQuota(provider, id, used, instant(record[`resetsAt${suffix}`]), readPace(record[`pace${suffix}`])));
  }
  return quotas;
}

/** The record's quotas in display order, whichever form it came in; null when it has neither. */
export function quotaListOf(provider: ProviderKey, record: Fields): Quota[] | null {
  if (Array.isArray(record.quotas)) return record.quotas.map(readQuota).filter((q): q is Quota => q !== null);
  return quotasFromLegacy(provider, record);
}
