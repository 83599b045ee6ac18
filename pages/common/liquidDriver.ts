// How the smoothed speed turns into motion of the liquid video: the engine plays the looping video
// at that speed and pauses it at rest. The gauge's rules (rates, boosts, linger) live in
// liquidPlayback.ts; this is only what is written to the video, and when.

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
  requestVideoFrameCallback?(callback: () => void): number;
}

export interface LiquidDriver {
  /** One display frame with a known duration: `dt` seconds since the last one, at `rate`. */
  advance(video: LiquidVideo, dt: number, rate: number): void;
  /** Whether frames still have work at a settled `rate` (after `advance`). */
  needsFrames(video: LiquidVideo, rate: number): boolean;
  /** The page is no longer shown: no display frames come, so stop whatever moves without them. */
  suspend(video: LiquidVideo): void;
}

/** Below this speed the liquid is at rest and the video is paused. */
export const REST_RATE = 0.01;

const RATE_STEP = 0.05;
/** The lowest rate engines accept without complaint. */
const MIN_PLAYBACK_RATE = 0.0625;
/** Display-frame time after which a change that never showed a frame counts as done. */
export const CHANGE_WAIT_S = 1;

/** The playback rate to ask for: steps of 0.05, so a smoothed ramp changes it only ~20 times. */
export function coalescedRate(rate: number): number {
  return Math.max(MIN_PLAYBACK_RATE, Math.round(rate / RATE_STEP) * RATE_STEP);
}

const rateDiffers = (video: LiquidVideo, rate: number) => Math.abs(video.playbackRate - coalescedRate(rate)) > 1e-6;

/**
 * Playback at the smoothed speed, one change at a time. On this engine a play, a pause and a
 * rate change each restart the video's media pipeline, and a change sent while the previous one
 * is still under way can deadlock the page's thread against the pipeline's own threads (the page
 * freezes for good). So after each change nothing more is sent until the video has presented a
 * frame, which shows the pipeline running again, or until CHANGE_WAIT_S of display frames have
 * passed without one; nor while a seek is under way. The speed follows the ramp a frame or two
 * late at worst.
 */
export function enginePlaybackDriver(): LiquidDriver {
  let waitingOn: LiquidVideo | null = null;
  let waited = 0;
  let change = 0;

  const changed = (video: LiquidVideo) => {
    waitingOn = video;
    waited = 0;
    const mine = ++change;
    video.requestVideoFrameCallback?.(() => {
      if (mine === change) waitingOn = null;
    });
  };
  const busy = (video: LiquidVideo, dt: number) => {
    if (waitingOn === video) {
      waited += dt;
      if (waited < CHANGE_WAIT_S) return true;
      waitingOn = null;
    }
    return video.seeking;
  };

  return {
    advance(video, dt, rate) {
      if (busy(video, dt)) return;
      const moving = rate > REST_RATE;
      try {
        if (!moving && !video.paused) {
          video.pause();
          changed(video);
        } else if (moving && video.paused) {
          // The rate of the last motion stays until the video plays; the ramp then takes it on.
          void Promise.resolve(video.play()).catch(() => {});
          changed(video);
        } else if (moving && rateDiffers(video, rate)) {
          video.playbackRate = coalescedRate(rate);
          changed(video);
        }
      } catch {
        // Refused (a rate out of range, a play not allowed): tried again next frame.
      }
    },
    // The engine moves the liquid on its own; frames are needed only until it has what it should.
    needsFrames: (video, rate) =>
      waitingOn === video || video.seeking || (rate > REST_RATE ? video.paused || rateDiffers(video, rate) : !video.paused),
    // Nobody sees it: no decoding. Hidden, the page draws no frames to wait on, so this goes at once.
    suspend(video) {
      if (!video.paused) video.pause();
      waitingOn = null;
    },
  };
}
