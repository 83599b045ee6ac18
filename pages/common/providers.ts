// The three providers, in the order every list of them uses (grid, widget slots, random choice).
export const PROVIDER_KEYS = ['claude', 'codex', 'antigravity'] as const;
export type ProviderKey = (typeof PROVIDER_KEYS)[number];

export const PROVIDER_NAMES: Readonly<Record<ProviderKey, string>> = {
  claude: 'Claude',
  codex: 'Codex',
  antigravity: 'Antigravity',
};
