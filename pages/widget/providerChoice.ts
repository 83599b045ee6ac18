import { PROVIDER_KEYS, type ProviderKey } from '../common/providers';

const FALLBACK_PROVIDER: ProviderKey = 'claude';

/** The provider key named by the page address's `orb` query; missing or empty means Claude. */
export function providerKeyFromSearch(search: string): string {
  return new URLSearchParams(search).get('orb') || FALLBACK_PROVIDER;
}

/**
 * The row a key is drawn with. An unknown key keeps its own name elsewhere (it is what the
 * double-click sends) but borrows the Claude row; `includes` rather than `in` so that
 * inherited names such as "constructor" are unknown too.
 */
export function drawnProvider(key: string): ProviderKey {
  return (PROVIDER_KEYS as readonly string[]).includes(key) ? (key as ProviderKey) : FALLBACK_PROVIDER;
}
