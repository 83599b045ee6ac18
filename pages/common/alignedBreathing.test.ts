import { alignBreathing, ON_THE_BREATHING_CLOCK, type BreathingAnimation } from './alignedBreathing';

describe('alignBreathing', () => {
  it('starts running breathings at the origin and leaves everything else as it was', () => {
    const cases: [BreathingAnimation, number | null][] = [
      [{ animationName: 'orb-breathe', playState: 'running', startTime: 1234.5 }, 0],
      [{ animationName: 'orb-heartbeat', playState: 'running', startTime: 88 }, 0],
      // Just created, its start still pending.
      [{ animationName: 'orb-breathe', playState: 'running', startTime: null }, 0],
      // Paused while the page is hidden: a start time would set it running.
      [{ animationName: 'orb-breathe', playState: 'paused', startTime: null }, null],
      [{ animationName: 'fluid-pixel-pulse', playState: 'running', startTime: 40 }, 40],
      // Transitions (the liquid's, the hover's) have no animation name.
      [{ playState: 'running', startTime: 500 }, 500],
    ];
    alignBreathing(cases.map(([animation]) => animation));
    expect(cases.map(([animation]) => animation.startTime)).toEqual(cases.map(([, expected]) => expected));
  });

  it('puts the header emblem on the same origin when asked to', () => {
    const emblem: BreathingAnimation = { animationName: 'fluid-pixel-pulse', playState: 'running', startTime: 40 };
    const paused: BreathingAnimation = { animationName: 'fluid-pixel-pulse', playState: 'paused', startTime: null };
    alignBreathing([emblem, paused], ON_THE_BREATHING_CLOCK);
    expect([emblem.startTime, paused.startTime]).toEqual([0, null]);
  });
});
