// Per-provider look of an orb; the dashboard and the widget show the same values. The captions
// name the quotas the rings show (see orbFigures.ts).
import type { ProviderKey } from './providers';

export interface OrbSpec {
  label: string;
  color: string;
  secondaryColor?: string;
  glowColor: string;
  videoFilter: string;
  /** Two rings: captions in a column (true) or side by side. */
  stackLabels?: boolean;
}

export const ORB_SPECS: Readonly<Record<ProviderKey, OrbSpec>> = Object.freeze({
  claude: {
    label: 'CLAUDE',
    color: '#ff8c00',
    secondaryColor: '#facc15',
    glowColor: 'rgba(255, 85, 0, 0.4)',
    videoFilter: 'none',
    stackLabels: true,
  },
  codex: {
    label: 'CODEX',
    color: '#ef4444',
    // Only drawn when a weekly window sits beside the 5-hour one.
    secondaryColor: '#f9a8d4',
    glowColor: 'rgba(239, 68, 68, 0.4)',
    videoFilter: 'hue-rotate(320deg) saturate(2) brightness(1.2)',
    // Side by side, two captions would not fit under the orb.
    stackLabels: true,
  },
  antigravity: {
    label: 'ANTIGRAVITY',
    color: '#06b6d4',
    secondaryColor: '#fb923c',
    glowColor: 'rgba(6, 182, 212, 0.4)',
    videoFilter: 'hue-rotate(185deg) saturate(1.8) brightness(1.2)',
    stackLabels: true,
  },
});
