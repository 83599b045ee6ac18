import { FakeVideo, stepRecorder } from './fakeVideo';
import { type LiquidDriver, enginePlaybackDriver } from './liquidDriver';
import { createLiquidPlayback, type PlaybackOptions, RELEASE_AFTER_REST_MS } from './liquidPlayback';

const FRAME_MS = 16;

/** The rules of motion, seen through a driver that writes every step to the video. */
function makePlayback(options: Partial<PlaybackOptions> = {}, random = 0.5) {
  vi.spyOn(Math, 'random').mockReturnValue(random);
  const playback = createLiquidPlayback({ critical: false, driver: stepRecorder(), ...options });
  const video = new FakeVideo();
  video.duration = 20;
  playback.attachVideo(video);
  playback.start();
  return { playback, video };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('rates', () => {
  it('draws baseRate in [0.8, 1.2) and starts at rest unless critical', () => {
    expect(makePlayback({}, 0).playback.baseRate).toBeCloseTo(0.8);
    const calm = makePlayback({}, 0.999);
    expect(calm.playback.baseRate).toBeCloseTo(1.1996);
    expect([calm.playback.targetRate, calm.playback.smoothedRate]).toEqual([0, 0]);
    const critical = makePlayback({ critical: true }, 0.5).playback;
    expect([critical.targetRate, critical.smoothedRate]).toEqual([1, 1]);
  });

  it('smooths toward the target by 0.05 a frame, whatever the frame length', () => {
    const { playback } = makePlayback();
    playback.pointerEnter();
    vi.advanceTimersByTime(FRAME_MS);
    expect(playback.smoothedRate).toBeCloseTo(0.05);
    vi.advanceTimersByTime(FRAME_MS);
    expect(playback.smoothedRate).toBeCloseTo(0.0975);
    vi.advanceTimersByTime(FRAME_MS * 88);
    expect(playback.smoothedRate).toBeGreaterThan(0.99 * playback.baseRate);
  });

  it('scales the moving rate by the speed factor; 0 holds even a critical orb still', () => {
    const fast = makePlayback({ critical: true, speedFactor: 2 }).playback;
    expect(fast.targetRate).toBeCloseTo(2 * fast.baseRate);
    const { playback, video } = makePlayback({ critical: true }, 0.5);
    playback.setSpeedFactor(0);
    expect(playback.targetRate).toBe(0);
    vi.advanceTimersByTime(FRAME_MS * 400);
    expect(playback.smoothedRate).toBe(0);
    const still = video.currentTime;
    playback.boost();
    playback.pointerEnter();
    vi.advanceTimersByTime(FRAME_MS * 10);
    expect(video.currentTime).toBe(still);
    playback.setSpeedFactor(0.5);
    expect(playback.targetRate).toBeCloseTo(0.5 * playback.baseRate);
  });

  it('does not smooth while the video duration is unknown', () => {
    const { playback, video } = makePlayback();
    video.duration = Number.NaN;
    playback.pointerEnter();
    vi.advanceTimersByTime(FRAME_MS * 10);
    expect(playback.smoothedRate).toBe(0);
  });
});

describe('pointer and linger', () => {
  it('keeps moving 20 s after the pointer leaves, then heads for rest', () => {
    const { playback } = makePlayback();
    playback.pointerEnter();
    playback.pointerLeave();
    expect(playback.targetRate).toBe(playback.baseRate);
    vi.advanceTimersByTime(19999);
    expect(playback.targetRate).toBe(playback.baseRate);
    vi.advanceTimersByTime(1);
    expect(playback.targetRate).toBe(0);
    vi.advanceTimersByTime(FRAME_MS * 200);
    expect(playback.smoothedRate).toBeLessThan(0.01);
  });

  it('counts each report on its own: a leave of the sphere lingers though the wrapper was entered', () => {
    const { playback } = makePlayback();
    playback.pointerEnter(); // wrapper
    playback.pointerEnter(); // sphere
    playback.pointerLeave(); // sphere, onto the captions
    vi.advanceTimersByTime(20000);
    expect(playback.hovered).toBe(false);
    expect(playback.targetRate).toBe(0);
  });

  it('a new enter cancels the linger; a second leave restarts it', () => {
    const { playback } = makePlayback();
    playback.pointerEnter();
    playback.pointerLeave();
    vi.advanceTimersByTime(15000);
    playback.pointerEnter();
    vi.advanceTimersByTime(15000);
    expect(playback.targetRate).toBe(playback.baseRate);
    playback.pointerLeave();
    vi.advanceTimersByTime(19000);
    expect(playback.targetRate).toBe(playback.baseRate);
    vi.advanceTimersByTime(1000);
    expect(playback.targetRate).toBe(0);
  });

  it('an earlier recompute (critical ends) takes hovered as false before the linger ends', () => {
    const { playback } = makePlayback({ critical: true });
    playback.pointerEnter();
    playback.pointerLeave();
    playback.setCritical(false);
    expect(playback.targetRate).toBe(0);
  });

  it('never stops while critical', () => {
    const { playback, video } = makePlayback({ critical: true });
    vi.advanceTimersByTime(60000);
    expect(playback.targetRate).toBe(playback.baseRate);
    const writes = video.writes.length;
    vi.advanceTimersByTime(1000);
    expect(video.writes.length).toBeGreaterThan(writes + 50);
  });
});

describe('boost and ambient', () => {
  it('the latest boost replaces the remainder of an earlier one, shorter or longer', () => {
    const { playback } = makePlayback();
    playback.boost();
    vi.advanceTimersByTime(5000);
    playback.boost(8000);
    vi.advanceTimersByTime(7999);
    expect(playback.targetRate).toBe(playback.baseRate);
    vi.advanceTimersByTime(1);
    expect(playback.targetRate).toBe(0);

    playback.boost(8000);
    vi.advanceTimersByTime(4000);
    playback.boost();
    vi.advanceTimersByTime(29999);
    expect(playback.boosted).toBe(true);
    vi.advanceTimersByTime(1);
    expect(playback.boosted).toBe(false);
  });

  it('dashboard: moves exactly while the ambient pulse is on', () => {
    const { playback } = makePlayback({ ambient: true });
    expect(playback.targetRate).toBe(0); // the initial target only follows `critical`
    playback.setAmbient(false);
    playback.setAmbient(true);
    expect(playback.targetRate).toBe(playback.baseRate);
    playback.setAmbient(false);
    expect(playback.targetRate).toBe(0);
  });

  it('a click 5 s in and an 8 s pulse end 13 s after the click', () => {
    const { playback } = makePlayback();
    playback.boost(); // the click
    vi.advanceTimersByTime(5000);
    playback.boost(8000); // a pulse of the orb's own schedule
    vi.advanceTimersByTime(8000);
    expect(playback.boosted).toBe(false);
  });
});

describe('frame loop', () => {
  it('steps the position by dt × smoothed rate and writes nothing at rest', () => {
    const { playback, video } = makePlayback({ critical: true }, 0.5);
    video.currentTime = 3;
    video.writes = [];
    vi.advanceTimersByTime(FRAME_MS); // first ready frame: dt 0
    vi.advanceTimersByTime(FRAME_MS);
    expect(video.currentTime).toBeCloseTo(3 + 0.016);
    playback.setCritical(false);
    vi.advanceTimersByTime(FRAME_MS * 200);
    const settled = video.writes.length;
    vi.advanceTimersByTime(FRAME_MS * 100);
    expect(video.writes.length).toBe(settled);
  });

  it('sleeps until the duration is known; the metadata wakes it with a first frame of dt 0', () => {
    const { playback, video } = makePlayback({ critical: true }, 0.5);
    video.duration = Number.NaN;
    vi.advanceTimersByTime(5000);
    expect(vi.getTimerCount()).toBe(0);
    video.duration = 20;
    playback.onLoadedMetadata(); // seeks to 0.5 × 19.9
    vi.advanceTimersByTime(FRAME_MS);
    expect(video.currentTime).toBeCloseTo(9.95);
    vi.advanceTimersByTime(FRAME_MS);
    expect(video.currentTime).toBeCloseTo(9.95 + 0.016);
  });

  it('ignores a failed start position and moves from where the video is', () => {
    const { playback, video } = makePlayback({ critical: true, driver: enginePlaybackDriver() });
    video.failWrites = true;
    expect(() => playback.onLoadedMetadata()).not.toThrow();
    vi.advanceTimersByTime(FRAME_MS * 2);
    expect(video.paused).toBe(false);
    playback.stop();
  });

  it('teardown cancels the frame request and every timer', () => {
    const { playback, video } = makePlayback();
    playback.boost();
    playback.pointerLeave();
    video.duration = Number.NaN;
    playback.onVideoError();
    playback.stop();
    expect(vi.getTimerCount()).toBe(0);
    // Nothing that would wake a sleeping loop brings it back after teardown.
    video.duration = 20;
    playback.pointerEnter();
    playback.setCritical(true);
    playback.onLoadedMetadata();
    playback.attachVideo(video);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(3_600_000);
    expect(video.loads).toBe(0);
  });
});

describe('sleeping loop', () => {
  // The loop as if it ran on every frame from creation: the behaviour the sleeping loop keeps.
  function literalLoop(start: number) {
    const state = { smoothed: 0, position: start, first: true };
    return {
      state,
      frame(target: number) {
        const dt = state.first ? 0 : FRAME_MS / 1000;
        state.first = false;
        state.smoothed += (target - state.smoothed) * 0.05;
        if (state.smoothed > 0.01) state.position = (state.position + dt * state.smoothed) % 20;
      },
    };
  }

  it('moves like a loop that never sleeps, through hover, linger, boost and a critical spell', () => {
    const stepping = stepRecorder();
    const frameSteps: number[] = [];
    const driver: LiquidDriver = {
      ...stepping,
      advance(video, dt, rate) {
        frameSteps.push(dt);
        stepping.advance(video, dt, rate);
      },
    };
    const { playback, video } = makePlayback({ driver });
    const literal = literalLoop(video.currentTime);
    // Frames come every 16 ms from 0; events and timer ends fall 5 ms after one, so the target
    // a frame sees is the one before its step.
    vi.advanceTimersByTime(5);
    const frames = (count: number) => {
      for (let i = 0; i < count; i++) {
        const writes = video.writes.length;
        const target = playback.targetRate;
        vi.advanceTimersByTime(FRAME_MS);
        literal.frame(target);
        if (video.writes.length > writes) expect(playback.smoothedRate).toBeCloseTo(literal.state.smoothed, 3);
        expect(video.currentTime).toBeCloseTo(literal.state.position, 2);
      }
    };

    frames(30); // calm from the start
    playback.pointerEnter();
    frames(120);
    playback.pointerLeave();
    frames(1250 + 400); // 20 s of linger, then slowing down to rest
    playback.boost(8000);
    frames(500 + 300);
    playback.setCritical(true);
    frames(200);
    playback.setCritical(false);
    frames(600);

    expect(frameSteps.filter((dt) => dt === 0)).toHaveLength(4); // the start and three wakes
    // Of 3400 frames, each rest slept after ~180 frames of slowing down.
    expect(frameSteps.length).toBeLessThan(2700);
    expect([playback.smoothedRate, vi.getTimerCount()]).toEqual([0, 0]);
  });

  it('reports rest once the liquid stands still, and the end of rest before any frame moves it', () => {
    const changes: boolean[] = [];
    const { playback, video } = makePlayback({ onRestChange: (resting) => changes.push(resting) });
    vi.advanceTimersByTime(FRAME_MS);
    expect(changes).toEqual([true]);
    const writes = video.writes.length;
    playback.pointerEnter();
    expect(changes).toEqual([true, false]);
    expect(video.writes.length).toBe(writes);
    playback.pointerLeave();
    vi.advanceTimersByTime(20_000 + FRAME_MS * 300);
    expect(changes).toEqual([true, false, true]);
    playback.setCritical(true);
    playback.setCritical(false);
    vi.advanceTimersByTime(FRAME_MS * 300);
    expect(changes).toEqual([true, false, true, false, true]);
    playback.onLoadedMetadata(); // a new random position: its frame is not the one held
    expect(changes.at(-1)).toBe(false);
  });

  it('never reports rest while critical, or at a speed factor above 0 with a reason to move', () => {
    const changes: boolean[] = [];
    const { playback } = makePlayback({ critical: true, onRestChange: (resting) => changes.push(resting) });
    vi.advanceTimersByTime(FRAME_MS * 600);
    expect(changes).toEqual([]);
    playback.setSpeedFactor(0);
    vi.advanceTimersByTime(FRAME_MS * 600);
    expect(changes).toEqual([true]);
  });

  it('restarts after a long sleep with a first frame, not one step of the whole pause', () => {
    const { playback, video } = makePlayback();
    vi.advanceTimersByTime(60_000);
    expect(vi.getTimerCount()).toBe(0);
    const start = video.currentTime;
    playback.pointerEnter();
    vi.advanceTimersByTime(FRAME_MS * 2);
    // Two frames: dt 0, then one frame at the smoothed rate of the second.
    expect(video.currentTime - start).toBeCloseTo(0.016 * playback.smoothedRate, 6);
  });

  /** Display frames while the engine shows a video frame on each. */
  const playingFrames = (video: FakeVideo, count: number) => {
    for (let i = 0; i < count; i++) {
      vi.advanceTimersByTime(FRAME_MS);
      video.presentFrame();
    }
  };

  it('engine playback: sleeps while the engine plays at the settled rate, wakes for the end of the linger', () => {
    const { playback, video } = makePlayback({ driver: enginePlaybackDriver() });
    playback.pointerEnter();
    playback.pointerLeave();
    playingFrames(video, 300);
    expect(playback.smoothedRate).toBe(playback.baseRate);
    expect([video.paused, video.playbackRate]).toEqual([false, 1]);
    expect(vi.getTimerCount()).toBe(1); // the linger alone
    vi.advanceTimersByTime(20_000 - FRAME_MS * 300);
    expect(playback.targetRate).toBe(0);
    playingFrames(video, 400);
    expect([video.paused, playback.smoothedRate, vi.getTimerCount()]).toEqual([true, 0, 0]);
    expect(video.writes).toEqual([]);
  });

  it('engine playback: a video that shows no frames still comes to rest and lets the loop sleep', () => {
    const { playback, video } = makePlayback({ driver: enginePlaybackDriver() });
    playback.boost(2000);
    vi.advanceTimersByTime(60_000);
    expect([video.paused, playback.smoothedRate, vi.getTimerCount()]).toEqual([true, 0, 0]);
    expect(video.changes.filter((change) => change.startsWith('rate')).length).toBeLessThanOrEqual(20);
  });

  it('engine playback: pauses while the page is hidden and plays on once it is shown', () => {
    const { playback, video } = makePlayback({ critical: true, driver: enginePlaybackDriver() });
    vi.advanceTimersByTime(FRAME_MS * 2);
    expect(video.paused).toBe(false);
    const setVisibility = (state: DocumentVisibilityState) => {
      Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    try {
      setVisibility('hidden');
      expect(video.paused).toBe(true);
      setVisibility('visible');
      vi.advanceTimersByTime(FRAME_MS);
      expect(video.paused).toBe(false);
      // Torn down: no longer listening.
      playback.stop();
      setVisibility('hidden');
      expect(video.paused).toBe(false);
    } finally {
      Reflect.deleteProperty(document, 'visibilityState');
    }
  });

  it('keeps stepping frames while an orb moves by hand', () => {
    const { playback } = makePlayback({ critical: true });
    vi.advanceTimersByTime(10_000);
    expect(playback.smoothedRate).toBe(playback.baseRate);
    expect(vi.getTimerCount()).toBe(1);
  });
});

describe('video events', () => {
  it('seeks to a random position in [0, duration − 0.1) once the metadata is known', () => {
    const { playback, video } = makePlayback({}, 0.5);
    video.writes = [];
    playback.onLoadedMetadata();
    expect(video.writes).toEqual([0.5 * 19.9]);
    video.duration = Number.NaN;
    playback.onLoadedMetadata();
    expect(video.writes).toHaveLength(1);
  });

  it('reloads 2 s after each error, ten times at most, and never once data has loaded', () => {
    const { playback, video } = makePlayback();
    playback.onVideoError();
    vi.advanceTimersByTime(1999);
    expect(video.loads).toBe(0);
    vi.advanceTimersByTime(1);
    expect(video.loads).toBe(1);
    for (let i = 0; i < 12; i++) {
      playback.onVideoError();
      vi.advanceTimersByTime(2000);
    }
    expect(video.loads).toBe(10);
    expect(playback.videoRetries).toBe(10);

    const loaded = makePlayback().playback;
    loaded.onLoadedData();
    loaded.onVideoError();
    vi.advanceTimersByTime(2000);
    expect(loaded.videoRetries).toBe(0);
  });
});

describe('video source', () => {
  const URL = 'http://127.0.0.1:8000/liquid.mp4';

  /** A playback that owns its video's source, starting on the still at 7.5 s. */
  function sourced(options: Partial<PlaybackOptions> = {}) {
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const rests: boolean[] = [];
    const playback = createLiquidPlayback({
      critical: false,
      driver: enginePlaybackDriver(),
      videoUrl: URL,
      startPosition: 7.5,
      onRestChange: (resting) => rests.push(resting),
      ...options,
    });
    const video = new FakeVideo();
    playback.attachVideo(video);
    playback.start();
    /** The engine read the source's metadata. */
    const metadata = () => {
      video.duration = 20;
      playback.onLoadedMetadata();
    };
    /** Frame by frame until the liquid reports rest: the release counts from that frame. */
    const untilRest = () => {
      for (let i = 0; i < 2000 && rests.at(-1) !== true; i++) vi.advanceTimersByTime(FRAME_MS);
    };
    return { playback, video, rests, metadata, untilRest };
  }

  it('loads nothing at rest, loads on motion at the still frame, lets go 30 s after rest and resumes where it was', () => {
    const { playback, video, rests, metadata, untilRest } = sourced();
    vi.advanceTimersByTime(FRAME_MS);
    expect([video.src, rests, vi.getTimerCount()]).toEqual(['', [true], 0]);

    playback.pointerEnter();
    expect([video.src, rests.at(-1)]).toEqual([URL, false]);
    metadata();
    expect(video.writes).toEqual([7.5]);
    playback.pointerLeave();
    vi.advanceTimersByTime(20_000);
    untilRest();
    expect([rests.at(-1), video.paused]).toEqual([true, true]);
    video.currentTime = 12.25; // where playing took it

    vi.advanceTimersByTime(RELEASE_AFTER_REST_MS - 1);
    expect([video.src, video.loads]).toEqual([URL, 0]);
    vi.advanceTimersByTime(1);
    expect([video.src, video.loads, playback.sourceLoaded, vi.getTimerCount()]).toEqual(['', 1, false, 0]);
    video.duration = Number.NaN;
    vi.advanceTimersByTime(FRAME_MS * 10);
    expect(rests.at(-1)).toBe(true);

    playback.boost(8000);
    expect(video.src).toBe(URL);
    metadata();
    expect(video.writes.at(-1)).toBe(12.25);
  });

  it('keeps the video loaded for motion that comes back before the release, and while critical', () => {
    const { playback, video, metadata } = sourced();
    playback.pointerEnter();
    metadata();
    playback.pointerLeave();
    vi.advanceTimersByTime(20_000 + FRAME_MS * 300);
    vi.advanceTimersByTime(RELEASE_AFTER_REST_MS / 2);
    playback.setCritical(true);
    vi.advanceTimersByTime(RELEASE_AFTER_REST_MS * 4);
    expect([video.src, video.loads, video.writes]).toEqual([URL, 0, [7.5]]);

    const critical = sourced({ critical: true });
    expect(critical.video.src).toBe(URL);
  });

  it('teardown while resting leaves no release pending', () => {
    const { playback, video, metadata } = sourced();
    playback.boost(1000);
    metadata();
    vi.advanceTimersByTime(1000 + FRAME_MS * 300);
    expect(vi.getTimerCount()).toBe(1);
    playback.stop();
    expect(vi.getTimerCount()).toBe(0);
    expect(video.src).toBe(URL);
  });
});

describe('engine playback', () => {
  // A step is one display frame of 16 ms at that smoothed rate, or what the engine or page does.
  type Step = number | 'frame shown' | 'seeking' | 'seeked' | 'hidden';
  const moving = (count: number): Step[] => Array<Step>(count).fill(0.5);

  it.each<[string, Step[], string[]]>([
    ['plays on the first moving frame, then waits for a frame to show', [0.5, 0.5, 0.7], ['play']],
    ['changes the rate once the play has shown a frame', [0.5, 'frame shown', 0.5], ['play', 'rate 0.5']],
    ['one rate change per frame shown, to the latest step', [0.5, 'frame shown', 0.5, 0.62, 0.8, 'frame shown', 0.8], ['play', 'rate 0.5', 'rate 0.8']],
    ['pauses at rest only once the last change has shown a frame', [0.5, 0, 0, 'frame shown', 0], ['play', 'pause']],
    ['sends nothing while a seek is under way', ['seeking', 0.5, 0.5, 'seeked', 0.5], ['play']],
    ['still waits after 62 frames without a frame shown', [0.5, ...moving(62)], ['play']],
    ['takes a change as done after 1 s of frames without one shown', [0.5, ...moving(63)], ['play', 'rate 0.5']],
    ['a hidden page pauses at once, even while waiting', [0.5, 'hidden'], ['play', 'pause']],
    ['asks for at least 0.0625', [0.5, 'frame shown', 0.02], ['play', 'rate 0.0625']],
  ])('%s', (_name, steps, changes) => {
    const video = new FakeVideo();
    video.duration = 20;
    const driver = enginePlaybackDriver();
    for (const step of steps) {
      if (step === 'frame shown') video.presentFrame();
      else if (step === 'seeking' || step === 'seeked') video.seeking = step === 'seeking';
      else if (step === 'hidden') driver.suspend(video);
      else driver.advance(video, 0.016, step);
    }
    expect(video.changes).toEqual(changes);
    expect(video.writes).toEqual([]);
  });

  it('follows a whole ramp in at most ~20 rate changes and ends on the coalesced rate', () => {
    const video = new FakeVideo();
    video.duration = 20;
    const driver = enginePlaybackDriver();
    let rate = 0;
    for (let frame = 0; frame < 200; frame++) {
      rate += (1.1 - rate) * 0.05;
      driver.advance(video, 0.016, rate);
      video.presentFrame();
    }
    expect(video.changes[0]).toBe('play');
    expect(video.changes.length).toBeLessThanOrEqual(24);
    expect(video.playbackRate).toBeCloseTo(1.1);
    expect(driver.needsFrames(video, rate)).toBe(false);
  });
});
