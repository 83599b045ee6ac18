// The motion rules of an orb's liquid: when it moves, how fast, and how the video is kept alive.
import { enginePlaybackDriver, type LiquidDriver, type LiquidVideo } from './liquidDriver';

export const BOOST_MS = 30000;
const LINGER_MS = 20000;
const SMOOTHING = 0.05;
/**
 * Closer than this to its target the smoothed rate takes the target's value: the rest of the
 * approach would move the liquid by well under a millisecond of video, and it lets the loop
 * sleep at a fixed point instead of decaying forever.
 */
const SETTLED_GAP = 1e-4;
const VIDEO_RETRY_MS = 2000;
const MAX_VIDEO_RETRIES = 10;
/**
 * How long a resting liquid keeps its video loaded. A hover keeps the liquid moving for the 20 s
 * linger and about 2 s of slowing down; 30 s more means that a pointer going from orb to orb, or
 * coming back within about a minute, finds the video still loaded and moves it at once, while
 * the pulses that come 20 to 40 minutes apart each load it once and let it go.
 */
export const RELEASE_AFTER_REST_MS = 30000;

export interface PlaybackOptions {
  critical: boolean;
  ambient?: boolean;
  /** The Animation Speed preference as a factor of the base rate; 0 holds the liquid still. */
  speedFactor?: number;
  driver?: LiquidDriver;
  /**
   * Told when the liquid comes to rest with its frame shown (the loop asleep at rate 0) and
   * when it is about to move again, before the first frame that moves it.
   */
  onRestChange?: (resting: boolean) => void;
  /**
   * Given, the playback owns the video's source: it is loaded only while the liquid has a reason
   * to move, and let go once the liquid has rested for RELEASE_AFTER_REST_MS, so that a resting
   * orb holds no media pipeline. Without it the video's source is left alone.
   */
  videoUrl?: string;
  /** Where the video starts when first loaded (the frame of the still shown before); random if absent. */
  startPosition?: number;
}

export interface LiquidPlayback {
  readonly baseRate: number;
  readonly targetRate: number;
  readonly smoothedRate: number;
  readonly hovered: boolean;
  readonly boosted: boolean;
  readonly videoRetries: number;
  /** The video's source is loaded (or being loaded). */
  readonly sourceLoaded: boolean;
  start(): void;
  /** Teardown: no frame request and no timer survives. */
  stop(): void;
  attachVideo(video: LiquidVideo | null): void;
  setCritical(critical: boolean): void;
  setAmbient(ambient: boolean): void;
  setSpeedFactor(factor: number): void;
  pointerEnter(): void;
  /** The liquid keeps its target for 20 s after the pointer leaves. */
  pointerLeave(): void;
  /** The latest boost replaces whatever was left of an earlier one, longer or shorter. */
  boost(durationMs?: number): void;
  onLoadedMetadata(): void;
  onLoadedData(): void;
  /** Until the first data arrives, up to ten reloads 2 s after each error; never after. */
  onVideoError(): void;
}

type Timer = ReturnType<typeof setTimeout> | undefined;

/** One frame of smoothing toward the target, per frame whatever the frame length. */
export function smoothRate(smoothed: number, target: number): number {
  const next = smoothed + (target - smoothed) * SMOOTHING;
  return Math.abs(target - next) <= SETTLED_GAP ? target : next;
}

const hasDuration = (video: LiquidVideo | null): video is LiquidVideo =>
  !!video && Number.isFinite(video.duration) && video.duration > 0;

export function createLiquidPlayback({
  critical,
  ambient = false,
  speedFactor = 1,
  driver = enginePlaybackDriver(),
  onRestChange = () => {},
  videoUrl,
  startPosition,
}: PlaybackOptions): LiquidPlayback {
  const baseRate = 0.8 + 0.4 * Math.random();
  let factor = Math.max(0, speedFactor);
  const movingRate = () => baseRate * factor;
  let targetRate = critical ? movingRate() : 0;
  let smoothedRate = targetRate;
  let hovered = false;
  let isAmbient = ambient;
  let lingerTimer: Timer;
  let boostTimer: Timer;
  const reloadTimers = new Set<Timer>();
  let frame = 0;
  let framePending = false;
  let running = false;
  let lastFrameTime: number | undefined;
  let video: LiquidVideo | null = null;
  let videoLoaded = false;
  let videoRetries = 0;
  let resting = false;
  // Without a URL to manage, the source counts as always loaded.
  let sourceLoaded = videoUrl === undefined || targetRate > 0;
  let releaseTimer: Timer;
  // Where a newly loaded source starts: the still's frame, then the frame held when let go.
  let resumeAt = startPosition;

  const attachSource = (element: LiquidVideo) => {
    if (videoUrl === undefined) return;
    videoLoaded = false;
    try {
      element.src = videoUrl;
    } catch {
      // Ends up in the error event and its reloads.
    }
  };
  const releaseSource = () => {
    releaseTimer = undefined;
    if (videoUrl === undefined || !sourceLoaded) return;
    sourceLoaded = false;
    if (!video) return;
    if (hasDuration(video)) resumeAt = video.currentTime;
    try {
      video.pause();
      video.removeAttribute('src');
      // Without a source, loading ends the pipeline and frees its buffers.
      video.load();
    } catch {
      // Nothing to free.
    }
    lastFrameTime = undefined;
  };
  const loadSource = () => {
    clearTimeout(releaseTimer);
    releaseTimer = undefined;
    if (sourceLoaded) return;
    sourceLoaded = true;
    if (video) attachSource(video);
  };

  const setResting = (next: boolean) => {
    if (next === resting) return;
    resting = next;
    clearTimeout(releaseTimer);
    releaseTimer = next && videoUrl !== undefined && sourceLoaded && running ? setTimeout(releaseSource, RELEASE_AFTER_REST_MS) : undefined;
    onRestChange(next);
  };

  // The loop sleeps (no frame pending) whenever frames have nothing left to do; any change that
  // could give them work wakes it, and the first frame after a wake counts as a first frame.
  const wake = () => {
    if (!running || framePending) return;
    framePending = true;
    frame = requestAnimationFrame(onFrame);
  };

  const setTarget = (rate: number) => {
    if (rate === targetRate) return;
    targetRate = rate;
    if (rate > 0) {
      loadSource();
      setResting(false);
    }
    wake();
  };

  const recomputeTarget = () => setTarget(hovered || critical || isAmbient || boostTimer ? movingRate() : 0);

  const boost = (durationMs = BOOST_MS) => {
    clearTimeout(boostTimer);
    boostTimer = setTimeout(() => {
      boostTimer = undefined;
      recomputeTarget();
    }, durationMs);
    setTarget(movingRate());
  };

  // A hidden page gets no display frames; the video, which moves without them, stops.
  const onVisibilityChange = () => {
    if (document.visibilityState === 'hidden') {
      if (video) driver.suspend(video);
    } else {
      wake();
    }
  };

  function onFrame(now: number) {
    framePending = false;
    if (!running) return;
    if (!hasDuration(video)) {
      // Nothing moves before the duration is known; the metadata event wakes the loop. A video
      // without its source stands still on the picture shown for it.
      lastFrameTime = undefined;
      if (!sourceLoaded) setResting(true);
      return;
    }
    const dt = lastFrameTime === undefined ? 0 : (now - lastFrameTime) / 1000;
    lastFrameTime = now;
    smoothedRate = smoothRate(smoothedRate, targetRate);
    driver.advance(video, dt, smoothedRate);
    if (smoothedRate === targetRate && !driver.needsFrames(video, smoothedRate)) {
      lastFrameTime = undefined;
      setResting(smoothedRate === 0);
      return;
    }
    wake();
  }

  return {
    baseRate,
    get targetRate() {
      return targetRate;
    },
    get smoothedRate() {
      return smoothedRate;
    },
    get hovered() {
      return hovered;
    },
    get boosted() {
      return boostTimer !== undefined;
    },
    get videoRetries() {
      return videoRetries;
    },
    get sourceLoaded() {
      return sourceLoaded;
    },
    start() {
      if (running) return;
      running = true;
      document.addEventListener('visibilitychange', onVisibilityChange);
      wake();
    },
    stop() {
      running = false;
      document.removeEventListener('visibilitychange', onVisibilityChange);
      cancelAnimationFrame(frame);
      framePending = false;
      for (const timer of [lingerTimer, boostTimer, releaseTimer, ...reloadTimers]) clearTimeout(timer);
      lingerTimer = boostTimer = releaseTimer = undefined;
      reloadTimers.clear();
    },
    attachVideo(element) {
      video = element;
      if (element && sourceLoaded) {
        attachSource(element);
        // A new element does not hold the frame shown.
        setResting(false);
      }
      wake();
    },
    setCritical(next) {
      if (next === critical) return;
      critical = next;
      recomputeTarget();
    },
    setSpeedFactor(next) {
      if (next === factor) return;
      factor = Math.max(0, next);
      recomputeTarget();
    },
    setAmbient(next) {
      if (next === isAmbient) return;
      isAmbient = next;
      recomputeTarget();
    },
    pointerEnter() {
      hovered = true;
      clearTimeout(lingerTimer);
      lingerTimer = undefined;
      recomputeTarget();
    },
    pointerLeave() {
      hovered = false;
      clearTimeout(lingerTimer);
      lingerTimer = setTimeout(() => {
        lingerTimer = undefined;
        recomputeTarget();
      }, LINGER_MS);
    },
    boost,
    onLoadedMetadata() {
      if (!hasDuration(video)) return;
      setResting(false);
      const latest = Math.max(0, video.duration - 0.1);
      try {
        video.currentTime = resumeAt !== undefined && resumeAt <= latest ? resumeAt : Math.random() * latest;
      } catch {
        // Starts from where it is.
      }
      wake();
    },
    onLoadedData() {
      videoLoaded = true;
    },
    onVideoError() {
      if (videoLoaded || videoRetries >= MAX_VIDEO_RETRIES) return;
      videoRetries += 1;
      const timer: Timer = setTimeout(() => {
        reloadTimers.delete(timer);
        try {
          video?.load();
        } catch {
          // A failed reload ends up in the next error event.
        }
      }, VIDEO_RETRY_MS);
      reloadTimers.add(timer);
    },
  };
}
