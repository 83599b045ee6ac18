import {
  dashOffset,
  glowFilterId,
  INNER_CIRCUMFERENCE,
  INNER_RADIUS,
  PRIMARY_CIRCUMFERENCE,
  PRIMARY_RADIUS,
  RING_OPACITIES,
  type OrbShares,
  type OrbVariant,
} from './orbDerived';

interface GlowFilterProps {
  id: string;
  blur: number;
}

function GlowFilter({ id, blur }: GlowFilterProps) {
  return (
    <filter id={id} x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceGraphic" stdDeviation={blur} result="blur" />
      <feComposite in="SourceGraphic" in2="blur" operator="over" />
    </filter>
  );
}

export interface OrbRingsProps {
  variant: OrbVariant;
  shares: OrbShares;
  label: string;
  color: string;
  secondaryColor?: string;
}

const CENTRE = 100;
const ARC_ROTATION = `rotate(-90 ${CENTRE} ${CENTRE})`;

export function OrbRings({ variant, shares, label, color, secondaryColor }: OrbRingsProps) {
  const opacity = RING_OPACITIES[variant];
  const { hasSecondary } = shares;
  const ring = { cx: CENTRE, cy: CENTRE, fill: 'none' };
  return (
    <svg class="orb-rings-svg" viewBox="0 0 200 200" aria-hidden="true">
      <defs>
        <GlowFilter id={glowFilterId(label)} blur={4} />
        {hasSecondary && <GlowFilter id={glowFilterId(label, true)} blur={3} />}
      </defs>
      <circle {...ring} r={PRIMARY_RADIUS} stroke={color} stroke-width={8} opacity={opacity.primaryTrack} />
      <circle
        {...ring}
        r={PRIMARY_RADIUS}
        stroke={color}
        stroke-width={8}
        opacity={opacity.primaryArc}
        stroke-linecap="round"
        stroke-dasharray={PRIMARY_CIRCUMFERENCE}
        style={{ strokeDashoffset: dashOffset(PRIMARY_CIRCUMFERENCE, shares.P) }}
        transform={ARC_ROTATION}
        filter={`url(#${glowFilterId(label)})`}
      />
      {opacity.separator && (
        <circle {...ring} r={54} stroke={hasSecondary ? secondaryColor : color} stroke-width={1} opacity={0.3} />
      )}
      {hasSecondary ? (
        <>
          <circle {...ring} r={INNER_RADIUS} stroke={secondaryColor} stroke-width={6} opacity={opacity.innerTrack} />
          <circle
            {...ring}
            r={INNER_RADIUS}
            stroke={secondaryColor}
            stroke-width={6}
            opacity={opacity.innerArc}
            stroke-linecap="round"
            stroke-dasharray={INNER_CIRCUMFERENCE}
            style={{ strokeDashoffset: dashOffset(INNER_CIRCUMFERENCE, shares.S) }}
            transform={ARC_ROTATION}
            filter={`url(#${glowFilterId(label, true)})`}
          />
        </>
      ) : (
        <circle {...ring} r={45} stroke={color} stroke-width={10} opacity={0.08} />
      )}
    </svg>
  );
}
