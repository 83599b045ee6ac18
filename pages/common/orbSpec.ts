// Per-provider presentation of an orb; the dashboard and the widget show the same values.
import type { ProviderKey } from './providers';

export interface OrbSpec {
  label: string;
  color: string;
  secondaryColor?: string;
  glowColor: string;
  videoFilter: string;
  primaryLabel?: string;
  secondaryLabel?: string;
  stackLabels?: boolean;
}

export const ORB_SPECS: Readonly<Record<ProviderKey, OrbSpec>> = Object.freeze({
  claude: {
    label: 'CLAUDE',
    color: '#ff8c00',
    secondaryColor: '#facc15',
    glowColor: 'rgba(255, 85, 0, 0.4)',
    videoFilter: 'none',
    primaryLabel: 'CLAUDE REMAINING',
    secondaryLabel: 'WEEKLY REMAINING',
    stackLabels: true,
  },
  codex: {
    label: 'CODEX',
    color: '#ef4444',
    glowColor: 'rgba(239, 68, 68, 0.4)',
    videoFilter: 'hue-rotate(320deg) saturate(2) brightness(1.2)',
    primaryLabel: 'CODEX REMAINING',
  },
  antigravity: {
    label: 'ANTIGRAVITY',
    color: '#06b6d4',
    secondaryColor: '#fb923c',
    glowColor: 'rgba(6, 182, 212, 0.4)',
    videoFilter: 'hue-rotate(185deg) saturate(1.8) brightness(1.2)',
    primaryLabel: 'GEMINI REMAINING',
    secondaryLabel: 'CLAUDE REMAINING',
    stackLabels: true,
  },
});
