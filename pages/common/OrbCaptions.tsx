import { captionLines, type OrbShares } from './orbDerived';

export interface OrbCaptionsProps {
  shares: OrbShares;
  offline: boolean;
  primaryLabel?: string;
  secondaryLabel?: string;
  stackLabels: boolean;
}

export function OrbCaptions({ shares, offline, primaryLabel, secondaryLabel, stackLabels }: OrbCaptionsProps) {
  if (offline) return <div class="orb-subtitle orb-offline">OFFLINE · OPEN ANTIGRAVITY</div>;
  const lines = captionLines(shares, primaryLabel, secondaryLabel);
  if (!shares.hasSecondary) return <div class="orb-subtitle">{lines[0]}</div>;
  return (
    <div
      style={{
        display: 'flex',
        justifyContent: 'center',
        alignItems: 'center',
        flexDirection: stackLabels ? 'column' : 'row',
        gap: stackLabels ? '4px' : '8px',
      }}
    >
      {lines.map((line, index) => (
        <div class="orb-subtitle" key={index}>
          {line}
        </div>
      ))}
    </div>
  );
}
