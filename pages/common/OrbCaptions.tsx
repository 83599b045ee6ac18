import { captionLines, type OrbShares } from './orbDerived';

export const OFFLINE_CAPTION = 'OFFLINE · OPEN ANTIGRAVITY';

export interface OrbCaptionsProps {
  shares: OrbShares;
  offline: boolean;
  /** What the offline line says; the Antigravity line unless told otherwise. */
  offlineCaption?: string;
  /** Said in place of the shares while the figures are stale ("STALE · 12 MIN"). */
  staleCaption?: string;
  primaryLabel?: string;
  secondaryLabel?: string;
  stackLabels: boolean;
  /** A quota that is used up while the rings show room, said under the shares. */
  usedUpCaption?: string;
}

function ShareCaptions({ shares, primaryLabel, secondaryLabel, stackLabels }: OrbCaptionsProps) {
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

export function OrbCaptions(props: OrbCaptionsProps) {
  const { offline, staleCaption, usedUpCaption } = props;
  if (offline) return <div class="orb-subtitle orb-offline">{props.offlineCaption || OFFLINE_CAPTION}</div>;
  if (staleCaption) return <div class="orb-subtitle orb-stale">{staleCaption}</div>;
  if (!usedUpCaption) return <ShareCaptions {...props} />;
  return (
    <>
      <ShareCaptions {...props} />
      <div class="orb-subtitle orb-used-up">{usedUpCaption}</div>
    </>
  );
}
