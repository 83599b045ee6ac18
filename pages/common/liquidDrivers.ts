// How the smoothed speed turns into motion of the liquid video. The gauge's rules (rates,
// boosts, linger) do not depend on the choice; only the cost on the web engine does.

/** The part of a video element the liquid uses; `HTMLVideoElement` fits it. */
export interface LiquidVideo {
  readonly duration: number;
  currentTime: number;
  readonly seeking: boolean;
  readonly paused: boolean;
  playbackRate: number;
  play(): Promise<void> | void;
  pause(): void;
  load(): void;
  src: string;
  removeAttribute(name: 'src'): void;
}

export interface LiquidDriver {
  /** One display frame with a known duration: `dt` seconds since the last one, at `rate`. */
  advance(video: LiquidVideo, dt: number, rate: number): void;
  /** Whether frames still have work at a settled `rate` (after `advance`). */
  needsFrames(video: LiquidVideo, rate: number): boolean;
  /** The page is no longer shown: no display frames come, so stop whatever moves without them. */
  suspend?(video: LiquidVideo): void;
}

export type LiquidDriveKind = 'stepping' | 'stepping-unless-seeking' | 'native-playback';

/** Below this speed the liquid is at rest and nothing is written to the video. */
export const REST_RATE = 0.01;

/** Past the end the position goes round to the start; a long stalled frame cannot overshoot. */
export function wrapPosition(position: number, duration: number): number {
  if (position < duration) return position;
  const once = position - duration;
  return once < duration ? once : position % duration;
}

function seek(video: LiquidVideo, position: number): void {
  try {
    video.currentTime = position;
  } catch {
    // The next frame writes again.
  }
}

/** Writes the paused video's position on every moving frame. */
export function steppingDriver(): LiquidDriver {
  return {
    advance(video, dt, rate) {
      if (rate <= REST_RATE) return;
      seek(video, wrapPosition(video.currentTime + dt * rate, video.duration));
    },
    needsFrames: (_video, rate) => rate > REST_RATE,
  };
}

/**
 * Like stepping, but leaves a pending seek alone: each write would cancel it, so most writes
 * never reach the screen. The time owed meanwhile is carried over, keeping the speed.
 */
export function steppingUnlessSeekingDriver(): LiquidDriver {
  let owed = 0;
  return {
    advance(video, dt, rate) {
      if (rate <= REST_RATE) {
        owed = 0;
        return;
      }
      owed += dt * rate;
      if (video.seeking) return;
      const position = wrapPosition(video.currentTime + owed, video.duration);
      owed = 0;
      seek(video, position);
    },
    needsFrames: (_video, rate) => rate > REST_RATE,
  };
}

const RATE_STEP = 0.05;
/** The lowest rate engines accept without complaint. */
const MIN_PLAYBACK_RATE = 0.0625;

/** The playback rate to ask for: steps of 0.05, so a smoothed ramp changes it only ~20 times. */
export function coalescedRate(rate: number): number {
  return Math.max(MIN_PLAYBACK_RATE, Math.round(rate / RATE_STEP) * RATE_STEP);
}

/**
 * Lets the engine play the looping video at the smoothed speed and pauses it at rest: the same
 * standstill, speed curve and wrap as stepping, at the cost of ordinary playback.
 */
export function nativePlaybackDriver(): LiquidDriver {
  return {
    advance(video, _dt, rate) {
      if (rate <= REST_RATE) {
        if (!video.paused) video.pause();
        return;
      }
      const wanted = coalescedRate(rate);
      if (Math.abs(video.playbackRate - wanted) > 1e-6) {
        try {
          video.playbackRate = wanted;
        } catch {
          // Rate out of the engine's range: keep the previous one.
        }
      }
      if (video.paused) {
        try {
          void Promise.resolve(video.play()).catch(() => {});
        } catch {
          // Refused play: tried again next frame.
        }
      }
    },
    // The engine moves the liquid on its own; frames are needed only until it plays or rests.
    needsFrames: (video, rate) => (rate > REST_RATE) === video.paused,
    // Nobody sees it: no decoding. The first frame shown again plays it on.
    suspend(video) {
      if (!video.paused) video.pause();
    },
  };
}

const DRIVERS: Record<LiquidDriveKind, () => LiquidDriver> = {
  stepping: steppingDriver,
  'stepping-unless-seeking': steppingUnlessSeekingDriver,
  'native-playback': nativePlaybackDriver,
};

export function createLiquidDriver(kind: LiquidDriveKind): LiquidDriver {
  return DRIVERS[kind]();
}

function isDriveKind(value: unknown): value is LiquidDriveKind {
  return typeof value === 'string' && value in DRIVERS;
}

/**
 * Chosen by measurement on the web engine (bench/README.md): every position write is a seek, which
 * flushes this engine's media pipeline, so stepping three or four moving liquids costs far more a
 * frame than letting the engine play them. A build may override it with VITE_LIQUID_DRIVE.
 */
export const LIQUID_DRIVE: LiquidDriveKind = isDriveKind(import.meta.env.VITE_LIQUID_DRIVE)
  ? import.meta.env.VITE_LIQUID_DRIVE
  : 'native-playback';
