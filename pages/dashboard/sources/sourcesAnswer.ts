// What the service says it reads on this machine, one row per provider, checked field by field:
// only what the answer gives is ever shown.
import { PROVIDER_KEYS, type ProviderKey } from '../../common/providers';

export interface SourceRow {
  provider: ProviderKey;
  source: string;
  /** A place with the home folder as `~`, or "" when the source has none. */
  where: string;
  state: string;
  /** The source currently yields figures. */
  ok: boolean;
}

const isProvider = (value: unknown): value is ProviderKey => (PROVIDER_KEYS as readonly unknown[]).includes(value);

function readRow(value: unknown): SourceRow | null {
  if (typeof value !== 'object' || value === null) return null;
  const { provider, source, where, state, ok } = value as Record<string, unknown>;
  if (!isProvider(provider) || typeof source !== 'string' || typeof where !== 'string') return null;
  if (typeof state !== 'string' || typeof ok !== 'boolean') return null;
  return { provider, source, where, state, ok };
}

/**
 * One row per provider in the providers' order, leaving out entries that do not read; null for
 * an answer that is not a list of sources at all.
 */
export function readSourcesAnswer(json: unknown): SourceRow[] | null {
  const list = (json as { sources?: unknown } | null)?.sources;
  if (!Array.isArray(list)) return null;
  const rows = list.map(readRow).filter((row) => row !== null);
  return PROVIDER_KEYS.flatMap((key) => rows.find((row) => row.provider === key) ?? []);
}
