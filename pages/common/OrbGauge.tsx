// One provider's orb: glass sphere, liquid video, rings, countdowns and captions.
import { useCallback, useRef, useState } from 'preact/hooks';
import { LIQUID_VIDEO_URL } from './backendAddress';
import { OrbCaptions } from './OrbCaptions';
import {
  isOrbCritical,
  liquidOpacity,
  liquidScale,
  orbShares,
  orbStateClass,
  type RingOpacities,
  smallTimerLine,
} from './orbDerived';
import { OrbRings } from './OrbRings';
import type { LiquidSchedule } from './ownPulses';
import { PopOutIcon } from './PopOutIcon';
import { useStillLiquid } from './liquidStill';
import { pickStill, stillPosition } from './liquidStills';
import { useLiquidPlayback } from './useLiquidPlayback';

const POP_OUT_TOOLTIP = 'Pop out as desktop widget';

function liquidContainerClass(held: boolean, frameShown: boolean): string {
  return ['video-liquid-container', held && 'liquid-held', frameShown && 'liquid-frame-shown'].filter(Boolean).join(' ');
}

// The dashboard and a widget differ only by what their views pass here: the rings' look, the
// tooltip and pop-out (dashboard), and who wakes the liquid (the dashboard's ambient scheduler
// or the orb's own schedule).
export interface OrbGaugeProps {
  rings: Readonly<RingOpacities>;
  percentage: number;
  secondaryPercentage?: number;
  timer: string;
  secondaryTimer?: string;
  color: string;
  secondaryColor?: string;
  glowColor: string;
  videoFilter: string;
  label: string;
  primaryLabel?: string;
  secondaryLabel?: string;
  stackLabels?: boolean;
  offline?: boolean;
  /** The offline line's text ("NO DATA · SIGN IN TO CLAUDE"); the Antigravity line by default. */
  offlineCaption?: string;
  /** Replaces the share captions while the figures are stale ("STALE · 12 MIN"). */
  staleCaption?: string;
  /** A quota the rings do not show is used up ("WEEKLY · SONNET USED UP · RESETS IN 2 D"). */
  usedUpCaption?: string;
  /** Lines shown first in the sphere's tooltip (the quotas' pace). */
  tooltip?: string;
  resetCredits?: number | string | null;
  /** What the sphere says to assistive technology (its figures in words); the label by default. */
  accessibleName?: string;
  /**
   * Given: a pop-out button beside the title, and a click on the sphere pops the orb out too; the
   * sphere is then the orb's control, reached with Tab and pressed with Enter or Space.
   */
  onPopOut?: () => void;
  /** The page's ambient-pulse scheduler picked this orb. */
  ambientPulse?: boolean;
  /** Wakes the liquid on a timetable of the orb's own, for an orb no scheduler picks. */
  liquidSchedule?: LiquidSchedule;
  /** The Animation Speed preference as a factor (1 at 100 %); scales the liquid's speed. */
  motionFactor?: number;
}

export function OrbGauge(props: OrbGaugeProps) {
  const {
    rings,
    timer,
    secondaryTimer,
    color,
    secondaryColor,
    glowColor,
    videoFilter,
    label,
    primaryLabel,
    secondaryLabel,
    stackLabels = false,
    offline = false,
    resetCredits = null,
    onPopOut,
  } = props;
  const sphereTooltip = [props.tooltip, onPopOut && POP_OUT_TOOLTIP].filter(Boolean).join('\n') || undefined;
  const shares = orbShares(props.percentage, props.secondaryPercentage);
  const critical = isOrbCritical(shares, timer, secondaryTimer);
  const stateClass = orbStateClass(offline, shares.P, critical);
  const smallLine = smallTimerLine(secondaryTimer, resetCredits);
  // The frame this orb's liquid shows before its video is first loaded, and starts on.
  const [stillIndex] = useState(() => pickStill());
  const { playback, resting } = useLiquidPlayback({
    critical,
    ambient: !!props.ambientPulse,
    speedFactor: props.motionFactor ?? 1,
    schedule: props.liquidSchedule,
    videoUrl: LIQUID_VIDEO_URL,
    startPosition: stillPosition(stillIndex),
  });
  const { pointerEnter, pointerLeave } = playback;
  const video = useRef<HTMLVideoElement>(null);
  const stillFrame = useRef<HTMLCanvasElement>(null);
  const { held, frameShown } = useStillLiquid(resting, video, stillFrame, stillIndex);
  // One function for the gauge's life: a new ref callback on each render would detach and
  // attach the video again, waking the liquid on every render.
  const attachVideo = useCallback((element: HTMLVideoElement | null) => {
    video.current = element;
    playback.attachVideo(element);
  }, []);
  const liquidStyle = {
    transform: `scale(${liquidScale(shares.P)})`,
    opacity: liquidOpacity(shares.P),
    filter: videoFilter,
  };
  const clickSphere = () => {
    playback.boost();
    onPopOut?.();
  };
  // A held key would toggle the widget on every repeat.
  const pressSphere = (event: KeyboardEvent) => {
    if ((event.key !== 'Enter' && event.key !== ' ') || event.repeat) return;
    event.preventDefault();
    clickSphere();
  };

  return (
    <div class="orb-wrapper" onMouseEnter={pointerEnter} onMouseLeave={pointerLeave}>
      <div class={stateClass ? `orb-glass-breather ${stateClass}` : 'orb-glass-breather'}>
        <div
          class="orb-glass"
          onMouseEnter={pointerEnter}
          onMouseLeave={pointerLeave}
          onClick={clickSphere}
          title={sphereTooltip}
          role={onPopOut ? 'button' : 'img'}
          aria-label={props.accessibleName ?? label}
          tabIndex={onPopOut ? 0 : undefined}
          onKeyDown={onPopOut ? pressSphere : undefined}
          style={onPopOut ? { '--orb-focus-color': color } : undefined}
        >
          <div class="orb-inner-shadow" />
          <div class={liquidContainerClass(held, frameShown)}>
            <div class="video-hover-wrapper">
              {/* Below the video: above it, it would overlap the video's layer and become one too. */}
              <canvas class="video-blob liquid-still-frame" ref={stillFrame} style={liquidStyle} aria-hidden="true" />
              {/* Its source comes and goes with the liquid's motion (see liquidPlayback.ts). */}
              <video
                class="video-blob"
                ref={attachVideo}
                preload="auto"
                loop
                muted
                playsInline
                onLoadedMetadata={playback.onLoadedMetadata}
                onLoadedData={playback.onLoadedData}
                onError={playback.onVideoError}
                style={liquidStyle}
              />
            </div>
          </div>
          <OrbRings opacities={rings} shares={shares} label={label} color={color} secondaryColor={secondaryColor} />
          <div class="orb-timer-wrapper">
            <div class="orb-timer" style={{ textShadow: `0 0 12px ${color}` }}>
              {timer}
            </div>
            {smallLine !== undefined && <div class="orb-timer-secondary">{smallLine}</div>}
          </div>
          <div class="orb-specular" />
        </div>
      </div>
      <div class="orb-ground-glow" style={{ background: glowColor }} />
      <div class="orb-label-container">
        {onPopOut ? (
          <div class="orb-title-row">
            <div class="orb-title">{label}</div>
            {/* The pointer's shortcut to what the sphere itself does: one control per orb for Tab and readers. */}
            <button
              type="button"
              class="orb-popout-btn"
              title={POP_OUT_TOOLTIP}
              tabIndex={-1}
              aria-hidden="true"
              onClick={() => onPopOut()}
            >
              <PopOutIcon />
            </button>
          </div>
        ) : (
          <div class="orb-title">{label}</div>
        )}
        <OrbCaptions
          shares={shares}
          offline={offline}
          offlineCaption={props.offlineCaption}
          staleCaption={props.staleCaption}
          usedUpCaption={props.usedUpCaption}
          primaryLabel={primaryLabel}
          secondaryLabel={secondaryLabel}
          stackLabels={stackLabels}
        />
      </div>
    </div>
  );
}
