// The ways of driving the liquid that were measured against each other: the shipped one and the
// alternatives, for the drive benchmarks of this folder (build-with-drive.mjs puts one in the
// pages in place of the shipped one).
import {
  coalescedRate,
  enginePlaybackDriver,
  REST_RATE,
  type LiquidDriver,
  type LiquidVideo,
} from '../../pages/common/liquidDriver';

/** Past the end the position goes round to the start; a long stalled frame cannot overshoot. */
function wrapPosition(position: number, duration: number): number {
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
function steppingDriver(): LiquidDriver {
  return {
    advance(video, dt, rate) {
      if (rate <= REST_RATE) return;
      seek(video, wrapPosition(video.currentTime + dt * rate, video.duration));
    },
    needsFrames: (_video, rate) => rate > REST_RATE,
    suspend() {},
  };
}

/**
 * Like stepping, but leaves a pending seek alone: each write would cancel it, so most writes
 * never reach the screen. The time owed meanwhile is carried over, keeping the speed.
 */
function steppingUnlessSeekingDriver(): LiquidDriver {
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
    suspend() {},
  };
}

/**
 * Engine playback that writes the rate whenever the coalesced rate changes, whatever the engine
 * is doing (shipped until it was seen to deadlock the web process).
 */
function rateAnytimeDriver(): LiquidDriver {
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

export const DRIVES = {
  shipped: enginePlaybackDriver,
  'rate-anytime': rateAnytimeDriver,
  stepping: steppingDriver,
  'stepping-unless-seeking': steppingUnlessSeekingDriver,
} satisfies Record<string, () => LiquidDriver>;

