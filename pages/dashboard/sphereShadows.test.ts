import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { recordingContext } from './fakeCanvasContext';
import {
  bakeSphereShadows,
  keepHoveredShadowsLive,
  LIVE_SHADOWS_CLASS,
  OUTER_SHADOW_MARGIN,
  SETTLE_MS,
  SPHERE_SHADOWS_BAKED_CLASS,
  SPHERE_SHADOWS_CSS,
} from './sphereShadows';

const read = (path: string) => readFileSync(resolve(__dirname, path), 'utf8');

describe('the sphere’s shadows drawn once', () => {
  it('draws the shadows the style sheet gives the sphere, and places the outer one’s canvas around it', () => {
    const glassRule = read('../common/orb-gauge.css').match(/\n\.orb-glass \{[^}]*box-shadow: ([^;]+);/)?.[1];
    expect(glassRule).toBe(SPHERE_SHADOWS_CSS);
    const outerRule = read('frame.css').match(/\.orb-glass::before \{[^}]*inset: ([^;]+);/)?.[1];
    // The border box is 1 px outside the box the pseudo-element is placed in.
    expect(outerRule).toBe(`-${OUTER_SHADOW_MARGIN + 1}px`);
  });

  it('leaves the live shadows where the engine has no CSS canvases', () => {
    expect(bakeSphereShadows(document)).toBe(false);
    expect(document.documentElement.classList.contains(SPHERE_SHADOWS_BAKED_CLASS)).toBe(false);
  });

  it('draws both canvases, the inset shadows lowest first, then switches the page over', () => {
    const canvases = new Map<string, ReturnType<typeof recordingContext>>();
    const asked: unknown[] = [];
    const supports = vi.spyOn(CSS, 'supports').mockReturnValue(true);
    const doc = Object.assign(document, {
      getCSSCanvasContext: (type: string, name: string, width: number, height: number) => {
        asked.push([type, name, width, height]);
        canvases.set(name, recordingContext());
        return canvases.get(name)!.ctx;
      },
    });
    try {
      expect(bakeSphereShadows(doc)).toBe(true);
      expect(asked).toEqual([
        ['2d', 'orb-sphere-insets', 396, 396],
        ['2d', 'orb-sphere-shadow', 720, 720],
      ]);
      expect(canvases.get('orb-sphere-insets')!.fills.map((fill) => fill.shadow.color)).toEqual(['#ffffff26', '#fff3', '#000000e6']);
      expect(canvases.get('orb-sphere-shadow')!.fills[0].shadow.color).toBe('#000c');
      expect(document.documentElement.classList.contains(SPHERE_SHADOWS_BAKED_CLASS)).toBe(true);
    } finally {
      supports.mockRestore();
      delete (doc as { getCSSCanvasContext?: unknown }).getCSSCanvasContext;
      document.documentElement.classList.remove(SPHERE_SHADOWS_BAKED_CLASS);
    }
  });
});

describe('an orb under the pointer keeps its live shadows', () => {
  let stop: () => void;
  let orb: HTMLElement;
  let glass: HTMLElement;
  let timer: HTMLElement;
  let outside: HTMLElement;
  // What the glass held when its style was read back: the moment the live shadows apply.
  let atStyleRead: { boxShadow: string; transitionProperty: string; live: boolean }[];

  beforeEach(() => {
    vi.useFakeTimers();
    document.body.innerHTML =
      '<div class="orb-wrapper"><div class="orb-glass"><div class="orb-timer"></div></div><div class="orb-title"></div></div><p></p>';
    orb = document.querySelector('.orb-wrapper')!;
    glass = document.querySelector('.orb-glass')!;
    timer = document.querySelector('.orb-timer')!;
    outside = document.querySelector('p')!;
    atStyleRead = [];
    const read = window.getComputedStyle.bind(window);
    vi.spyOn(window, 'getComputedStyle').mockImplementation((element) => {
      if (element === glass) {
        const { boxShadow, transitionProperty } = glass.style;
        atStyleRead.push({ boxShadow, transitionProperty, live: orb.classList.contains(LIVE_SHADOWS_CLASS) });
      }
      return read(element);
    });
    stop = keepHoveredShadowsLive(document);
  });
  afterEach(() => {
    stop();
    vi.restoreAllMocks();
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  const move = (from: Element, to: Element) => {
    from.dispatchEvent(new MouseEvent('mouseout', { bubbles: true, relatedTarget: to }));
    to.dispatchEvent(new MouseEvent('mouseover', { bubbles: true, relatedTarget: from }));
  };
  const live = () => orb.classList.contains(LIVE_SHADOWS_CLASS);

  it('takes the live shadows from the rest values, without a transition of their own', () => {
    move(outside, timer);
    expect(live()).toBe(true);
    expect(atStyleRead).toEqual([{ boxShadow: SPHERE_SHADOWS_CSS, transitionProperty: 'transform', live: true }]);
    // Then the style sheet's own transitions and values again.
    expect(glass.getAttribute('style') ?? '').toBe('');
  });

  it.each<[string, (move: (from: Element, to: Element) => void) => void, boolean]>([
    ['the pointer left the orb: back to the canvases once the transition back has run', (m) => m(timer, outside), false],
    ['the pointer moved within the orb', (m) => m(timer, document.querySelector('.orb-title')!), true],
    ['the pointer came back before the transition ran out', (m) => (m(timer, outside), vi.advanceTimersByTime(SETTLE_MS / 2), m(outside, glass)), true],
  ])('%s', async (_, then, staysLive) => {
    move(outside, timer);
    then(move);
    expect(live()).toBe(true);
    await vi.advanceTimersByTimeAsync(SETTLE_MS * 2);
    expect(live()).toBe(staysLive);
  });
});
