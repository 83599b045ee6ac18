// Values the orb gauge derives from its inputs; pure, so the view stays thin.
import { isCriticalTimer } from './countdown';

export type OrbStateClass = 'offline-state' | 'exhausted-state' | 'critical-state' | undefined;

export const PRIMARY_RADIUS = 65;
export const INNER_RADIUS = 47;
export const PRIMARY_CIRCUMFERENCE = 2 * Math.PI * PRIMARY_RADIUS;
export const INNER_CIRCUMFERENCE = 2 * Math.PI * INNER_RADIUS;
const CRITICAL_PERCENT = 10;

export const clampPercent = (value: number): number => Math.min(100, Math.max(0, Number.isNaN(value) ? 0 : value));

export const dashOffset = (circumference: number, percent: number): number =>
  circumference - (circumference * percent) / 100;

/** Whole percent for captions, halves rounding up (87.5 shows 88). */
export const roundHalfUp = (value: number): number => Math.floor(value + 0.5);

/** Filter id of a ring's glow: runs of white space become one "-". */
export const glowFilterId = (label: string, inner = false): string =>
  `${inner ? 'glow-sec-' : 'glow-'}${label.replace(/\s+/g, '-')}`;

export interface OrbShares {
  P: number;
  S: number;
  hasSecondary: boolean;
}

export function orbShares(percentage: number, secondaryPercentage?: number): OrbShares {
  const hasSecondary = secondaryPercentage !== undefined;
  return {
    P: clampPercent(percentage),
    S: hasSecondary ? clampPercent(secondaryPercentage) : 0,
    hasSecondary,
  };
}

/** Unrounded shares are compared: 9.6 % is critical though its caption reads 10 %. */
export function isOrbCritical(shares: OrbShares, timer?: string, secondaryTimer?: string): boolean {
  const { P, S, hasSecondary } = shares;
  return (
    P < CRITICAL_PERCENT ||
    (hasSecondary && S < CRITICAL_PERCENT) ||
    isCriticalTimer(timer) ||
    (hasSecondary && isCriticalTimer(secondaryTimer))
  );
}

export function orbStateClass(offline: boolean, P: number, critical: boolean): OrbStateClass {
  if (offline) return 'offline-state';
  if (P <= 0) return 'exhausted-state';
  if (critical) return 'critical-state';
  return undefined;
}

/** The small line under the large countdown: the second countdown, else the credits, else none. */
export function smallTimerLine(secondaryTimer?: string, resetCredits?: number | string | null): string | undefined {
  if (secondaryTimer) return secondaryTimer;
  if (resetCredits !== null && resetCredits !== undefined) return `↺ ${resetCredits} LEFT`;
  return undefined;
}

export function captionLines(
  shares: OrbShares,
  primaryLabel?: string,
  secondaryLabel?: string,
): string[] {
  const P = roundHalfUp(shares.P);
  if (shares.hasSecondary) {
    return [`${primaryLabel ?? 'PRIMARY'} ${P}%`, `${secondaryLabel ?? 'SECONDARY'} ${roundHalfUp(shares.S)}%`];
  }
  return [primaryLabel ? `${primaryLabel} ${P}%` : `${P}% REMAINING`];
}

/** The liquid shrinks with the share and fades out below 8 %. */
export const liquidScale = (P: number): number => Math.max(0.01, P / 100);
export const liquidOpacity = (P: number): number => Math.min(1, P / 8);

export interface RingOpacities {
  primaryTrack: number;
  primaryArc: number;
  innerTrack: number;
  innerArc: number;
  separator: boolean;
}

// The dashboard draws its rings bold with a separator; a widget, faint over the desktop.
export const DASHBOARD_RINGS: Readonly<RingOpacities> = Object.freeze({
  primaryTrack: 0.55,
  primaryArc: 1,
  innerTrack: 0.5,
  innerArc: 0.5,
  separator: true,
});
export const WIDGET_RINGS: Readonly<RingOpacities> = Object.freeze({
  primaryTrack: 0.15,
  primaryArc: 0.9,
  innerTrack: 0.1,
  innerArc: 0.5,
  separator: false,
});
