// A small stand-in for the liquid's video element: records what the playback writes to it.
import { type LiquidDriver, type LiquidVideo, REST_RATE } from './liquidDriver';

export class FakeVideo implements LiquidVideo {
  duration = Number.NaN;
  seeking = false;
  paused = true;
  writes: number[] = [];
  /** Play, pause and rate changes, in order: 'play', 'pause', 'rate 0.25'. */
  changes: string[] = [];
  loads = 0;
  src = '';
  failWrites = false;
  private position = 0;
  private rate = 1;
  private frameCallbacks: (() => void)[] = [];

  get currentTime(): number {
    return this.position;
  }
  set currentTime(value: number) {
    if (this.failWrites) throw new DOMException('not ready', 'InvalidStateError');
    this.writes.push(value);
    this.position = value;
  }
  get playbackRate(): number {
    return this.rate;
  }
  set playbackRate(value: number) {
    this.changes.push(`rate ${value}`);
    this.rate = value;
  }
  play(): Promise<void> {
    this.changes.push('play');
    this.paused = false;
    return Promise.resolve();
  }
  pause(): void {
    this.changes.push('pause');
    this.paused = true;
  }
  load(): void {
    this.loads += 1;
  }
  removeAttribute(): void {
    this.src = '';
  }
  requestVideoFrameCallback(callback: () => void): number {
    this.frameCallbacks.push(callback);
    return this.frameCallbacks.length;
  }
  /** The engine presents a frame: the callbacks asked for so far run. */
  presentFrame(): void {
    const callbacks = this.frameCallbacks;
    this.frameCallbacks = [];
    for (const callback of callbacks) callback();
  }
}

/**
 * Not a way to move the liquid: writes each moving frame's step as a position (round the
 * video's length), so that tests of the motion rules can read the speed off the writes.
 */
export function stepRecorder(): LiquidDriver {
  return {
    advance(video, dt, rate) {
      if (rate > REST_RATE) video.currentTime = (video.currentTime + dt * rate) % video.duration;
    },
    needsFrames: (_video, rate) => rate > REST_RATE,
    suspend() {},
  };
}
