import {
  dashOffset,
  glowFilterId,
  INNER_CIRCUMFERENCE,
  INNER_RADIUS,
  PRIMARY_CIRCUMFERENCE,
  PRIMARY_RADIUS,
  type OrbShares,
  type RingOpacities,
} from './orbDerived';

export interface OrbRingsProps {
  opacities: Readonly<RingOpacities>;
  shares: OrbShares;
  label: string;
  color: string;
  secondaryColor?: string;
}

interface Ring {
  r: number;
  stroke?: string;
  width: number;
  opacity: number;
  /** Arcs only: the share drawn, its circumference and the glow filter id. */
  arc?: [share: number, circumference: number, filterId: string];
}

function GlowFilter({ id, blur }: { id: string; blur: number }) {
  return (
    <filter id={id} x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur in="SourceGraphic" stdDeviation={blur} result="blur" />
      <feComposite in="SourceGraphic" in2="blur" operator="over" />
    </filter>
  );
}

/** The rings in drawing order, for the opacities and the layout (one ring or two). */
export function orbRings({ opacities: opacity, shares, label, color, secondaryColor }: OrbRingsProps): Ring[] {
  const two = shares.hasSecondary;
  const rings: Ring[] = [
    { r: PRIMARY_RADIUS, stroke: color, width: 8, opacity: opacity.primaryTrack },
    {
      r: PRIMARY_RADIUS,
      stroke: color,
      width: 8,
      opacity: opacity.primaryArc,
      arc: [shares.P, PRIMARY_CIRCUMFERENCE, glowFilterId(label)],
    },
  ];
  if (opacity.separator) rings.push({ r: 54, stroke: two ? secondaryColor : color, width: 1, opacity: 0.3 });
  if (!two) return [...rings, { r: 45, stroke: color, width: 10, opacity: 0.08 }];
  return [
    ...rings,
    { r: INNER_RADIUS, stroke: secondaryColor, width: 6, opacity: opacity.innerTrack },
    {
      r: INNER_RADIUS,
      stroke: secondaryColor,
      width: 6,
      opacity: opacity.innerArc,
      arc: [shares.S, INNER_CIRCUMFERENCE, glowFilterId(label, true)],
    },
  ];
}

export function OrbRings(props: OrbRingsProps) {
  return (
    <svg class="orb-rings-svg" viewBox="0 0 200 200" aria-hidden="true">
      <defs>
        <GlowFilter id={glowFilterId(props.label)} blur={4} />
        {props.shares.hasSecondary && <GlowFilter id={glowFilterId(props.label, true)} blur={3} />}
      </defs>
      {orbRings(props).map(({ r, stroke, width, opacity, arc }) => (
        <circle
          cx={100}
          cy={100}
          r={r}
          fill="none"
          stroke={stroke}
          stroke-width={width}
          opacity={opacity}
          {...(arc && {
            'stroke-linecap': 'round',
            'stroke-dasharray': arc[1],
            style: { strokeDashoffset: dashOffset(arc[1], arc[0]) },
            // Starts at twelve o'clock and grows clockwise.
            transform: 'rotate(-90 100 100)',
            filter: `url(#${arc[2]})`,
          })}
        />
      ))}
    </svg>
  );
}
