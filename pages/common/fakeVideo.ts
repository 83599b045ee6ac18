// A small stand-in for the liquid's video element: records what the playback writes to it.
import type { LiquidVideo } from './liquidDrivers';

export class FakeVideo implements LiquidVideo {
  duration = Number.NaN;
  seeking = false;
  paused = true;
  playbackRate = 1;
  writes: number[] = [];
  loads = 0;
  src = '';
  failWrites = false;
  private position = 0;

  get currentTime(): number {
    return this.position;
  }
  set currentTime(value: number) {
    if (this.failWrites) throw new DOMException('not ready', 'InvalidStateError');
    this.writes.push(value);
    this.position = value;
  }
  play(): Promise<void> {
    this.paused = false;
    return Promise.resolve();
  }
  pause(): void {
    this.paused = true;
  }
  load(): void {
    this.loads += 1;
  }
  removeAttribute(): void {
    this.src = '';
  }
}
