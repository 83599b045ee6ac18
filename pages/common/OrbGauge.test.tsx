import { fireEvent, render } from '@testing-library/preact';
import type { LiquidPlayback } from './liquidPlayback';
import { OrbGauge, type OrbGaugeProps } from './OrbGauge';
import { DASHBOARD_RINGS, WIDGET_RINGS } from './orbDerived';
import { pulseOnItsOwn } from './ownPulses';

// Keeps a handle on each gauge's playback, so the tests can see what the view did to it.
const created = vi.hoisted(() => [] as LiquidPlayback[]);
vi.mock('./liquidPlayback', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./liquidPlayback')>();
  return {
    ...actual,
    createLiquidPlayback: (...args: Parameters<typeof actual.createLiquidPlayback>) => {
      const playback = actual.createLiquidPlayback(...args);
      created.push(playback);
      return playback;
    },
  };
});

const base: OrbGaugeProps = {
  rings: DASHBOARD_RINGS,
  percentage: 73,
  timer: '05:07:09',
  color: '#ff8c00',
  glowColor: 'rgba(255, 85, 0, 0.4)',
  videoFilter: 'none',
  label: 'CLAUDE',
};

// What the widget's view passes in place of the dashboard's choices.
const widget: Partial<OrbGaugeProps> = { rings: WIDGET_RINGS, liquidSchedule: pulseOnItsOwn };

function renderGauge(props: Partial<OrbGaugeProps> = {}) {
  const view = render(<OrbGauge {...base} {...props} />);
  const q = (selector: string) => view.container.querySelector(selector);
  const qa = (selector: string) => [...view.container.querySelectorAll(selector)];
  return { ...view, q, qa };
}

const breatherClass = (props: Partial<OrbGaugeProps>) =>
  renderGauge(props).q('.orb-glass-breather')!.getAttribute('class');

beforeEach(() => {
  created.length = 0;
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'requestAnimationFrame', 'cancelAnimationFrame'] });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('structure', () => {
  it('nests the view tree in the given order with the exact class names', () => {
    const { container } = renderGauge({ onPopOut: () => {} });
    const shape = (el: Element): unknown => [el.getAttribute('class'), [...el.children].filter((c) => c.getAttribute('class')).map(shape)];
    const wrapper = container.firstElementChild!;
    const sphere = wrapper.querySelector('.orb-glass')!;
    expect([...sphere.children].map((c) => c.getAttribute('class'))).toEqual([
      'orb-inner-shadow',
      'video-liquid-container',
      'orb-rings-svg',
      'orb-timer-wrapper',
      'orb-specular',
    ]);
    expect(shape(wrapper)).toMatchObject([
      'orb-wrapper',
      [
        ['orb-glass-breather', [['orb-glass', expect.anything()]]],
        ['orb-ground-glow', []],
        ['orb-label-container', [['orb-title-row', [['orb-title', []], ['orb-popout-btn', []]]], ['orb-subtitle', []]]],
      ],
    ]);
    expect(container.querySelector('.video-liquid-container > .video-hover-wrapper > video.video-blob')).not.toBeNull();
    expect(container.querySelector('.orb-rings-svg')!.getAttribute('viewBox')).toBe('0 0 200 200');
  });

  it('puts the pace lines first in the sphere\'s tooltip, before the pop-out\'s', () => {
    const tooltip = '5-hour — at this pace: lasts until the reset';
    expect(renderGauge({ tooltip, onPopOut: () => {} }).q('.orb-glass')!.getAttribute('title')).toBe(
      `${tooltip}\nPop out as desktop widget`,
    );
    expect(renderGauge({ tooltip }).q('.orb-glass')!.getAttribute('title')).toBe(tooltip);
    expect(renderGauge(widget).q('.orb-glass')!.hasAttribute('title')).toBe(false);
  });

  it('without a pop-out the title stands bare', () => {
    const { q, qa } = renderGauge(widget);
    expect(q('.orb-label-container > .orb-title')!.textContent).toBe('CLAUDE');
    expect(qa('.orb-title-row, .orb-popout-btn')).toHaveLength(0);
    expect(q('.orb-glass')!.hasAttribute('title')).toBe(false);
  });

  it('sets up the liquid video: source, preload, loop, muted, inline, scale, opacity and filter', () => {
    const { q } = renderGauge({ percentage: 4, videoFilter: 'hue-rotate(320deg)' });
    const video = q('video') as HTMLVideoElement;
    expect(video.getAttribute('src')).toBe('http://127.0.0.1:8000/liquid-loop.mp4?v=3');
    expect(video.getAttribute('preload')).toBe('auto');
    expect(video.loop).toBe(true);
    expect(video.muted).toBe(true);
    expect(video.hasAttribute('autoplay')).toBe(false);
    expect(video.style.transform).toBe('scale(0.04)');
    expect(video.style.opacity).toBe('0.5');
    expect(video.style.filter).toBe('hue-rotate(320deg)');
  });

  it.each([
    [100, 'scale(1)', '1'],
    [8, 'scale(0.08)', '1'],
    [0, 'scale(0.01)', '0'],
    [-5, 'scale(0.01)', '0'],
    [150, 'scale(1)', '1'],
  ])('percentage %s: liquid %s, opacity %s', (percentage, transform, opacity) => {
    const video = renderGauge({ percentage }).q('video') as HTMLVideoElement;
    expect(video.style.transform).toBe(transform);
    expect(video.style.opacity).toBe(opacity);
  });
});

describe('state class', () => {
  it.each<[string, Partial<OrbGaugeProps>, string]>([
    ['calm', {}, 'orb-glass-breather'],
    ['9.6 % beats though its caption reads 10 %', { percentage: 9.6 }, 'orb-glass-breather critical-state'],
    ['0.3 % is critical, not exhausted', { percentage: 0.3 }, 'orb-glass-breather critical-state'],
    ['0 % is exhausted', { percentage: 0 }, 'orb-glass-breather exhausted-state'],
    ['below 0 is exhausted', { percentage: -12 }, 'orb-glass-breather exhausted-state'],
    ['offline wins over exhausted', { offline: true, percentage: 0 }, 'orb-glass-breather offline-state'],
    ['offline wins over critical', { offline: true, timer: '00:00:01' }, 'orb-glass-breather offline-state'],
    ['timer 00:29:59', { timer: '00:29:59' }, 'orb-glass-breather critical-state'],
    ['timer 00:30:00', { timer: '00:30:00' }, 'orb-glass-breather'],
    ['placeholder 00:00:00', { timer: '00:00:00' }, 'orb-glass-breather'],
    ['READY', { timer: 'READY' }, 'orb-glass-breather'],
    ['days form', { timer: '3d:01:59' }, 'orb-glass-breather'],
    ['low second share', { secondaryPercentage: 9.9 }, 'orb-glass-breather critical-state'],
    ['critical second countdown, two rings', { secondaryPercentage: 50, secondaryTimer: '00:10:00' }, 'orb-glass-breather critical-state'],
    ['critical second countdown, one ring', { secondaryTimer: '00:10:00' }, 'orb-glass-breather'],
  ])('%s', (_case, props, expected) => {
    expect(breatherClass(props)).toBe(expected);
  });
});

describe('texts', () => {
  it.each<[string, Partial<OrbGaugeProps>, string[]]>([
    ['one ring with a label', { primaryLabel: 'CODEX REMAINING', percentage: 87.5 }, ['CODEX REMAINING 88%']],
    ['one ring without a label', { percentage: 73 }, ['73% REMAINING']],
    ['two rings without labels', { percentage: 73, secondaryPercentage: 40 }, ['PRIMARY 73%', 'SECONDARY 40%']],
    ['rounding half up, clamped', { percentage: 9.6, secondaryPercentage: 120, primaryLabel: 'A', secondaryLabel: 'B' }, ['A 10%', 'B 100%']],
    ['0.3 reads 0', { percentage: 0.3 }, ['0% REMAINING']],
    ['offline', { offline: true, percentage: 0, secondaryPercentage: 5, primaryLabel: 'X' }, ['OFFLINE · OPEN ANTIGRAVITY']],
    ['offline, saying why', { offline: true, offlineCaption: 'NO DATA · OPEN CODEX' }, ['NO DATA · OPEN CODEX']],
    ['stale: one line instead of the shares', { secondaryPercentage: 40, staleCaption: 'STALE · 12 MIN' }, ['STALE · 12 MIN']],
    ['offline wins over stale', { offline: true, staleCaption: 'STALE · 12 MIN' }, ['OFFLINE · OPEN ANTIGRAVITY']],
  ])('captions: %s', (_case, props, expected) => {
    const { qa } = renderGauge(props);
    expect(qa('.orb-subtitle').map((el) => el.textContent)).toEqual(expected);
  });

  it('marks the offline caption and lays two captions in a column or a row', () => {
    expect(renderGauge({ offline: true }).q('.orb-subtitle')!.getAttribute('class')).toBe('orb-subtitle orb-offline');
    expect(renderGauge({ staleCaption: 'STALE' }).q('.orb-subtitle')!.getAttribute('class')).toBe('orb-subtitle orb-stale');
    // A stale orb keeps its figures and its look: only the caption changes.
    expect(breatherClass({ staleCaption: 'STALE', percentage: 5 })).toBe('orb-glass-breather critical-state');
    const stacked = renderGauge({ secondaryPercentage: 1, stackLabels: true }).q('.orb-subtitle')!.parentElement!;
    expect([stacked.style.flexDirection, stacked.style.gap]).toEqual(['column', '4px']);
    const row = renderGauge({ secondaryPercentage: 1 }).q('.orb-subtitle')!.parentElement!;
    expect([row.style.flexDirection, row.style.gap]).toEqual(['row', '8px']);
  });

  it.each<[string, Partial<OrbGaugeProps>, string | null]>([
    ['credits without a second countdown', { resetCredits: 5 }, '↺ 5 LEFT'],
    ['zero credits are shown', { resetCredits: 0 }, '↺ 0 LEFT'],
    ['no credits', { resetCredits: null }, null],
    ['a second countdown wins over credits', { resetCredits: 5, secondaryTimer: '01:00:00' }, '01:00:00'],
    ['an empty second countdown leaves room for credits', { resetCredits: 2, secondaryTimer: '' }, '↺ 2 LEFT'],
  ])('small line: %s', (_case, props, expected) => {
    const { q, qa } = renderGauge(props);
    expect(qa('.orb-timer-secondary')).toHaveLength(expected === null ? 0 : 1);
    if (expected !== null) expect(q('.orb-timer-secondary')!.textContent).toBe(expected);
  });

  it('glows the large countdown in the provider colour', () => {
    const timer = renderGauge({ timer: 'READY', color: '#ef4444' }).q('.orb-timer') as HTMLElement;
    expect(timer.textContent).toBe('READY');
    expect(timer.style.textShadow).toBe('0 0 12px #ef4444');
  });
});

describe('rings', () => {
  const circles = (props: Partial<OrbGaugeProps>) =>
    renderGauge(props)
      .qa('.orb-rings-svg circle')
      .map((c) => ({
        r: c.getAttribute('r'),
        stroke: c.getAttribute('stroke'),
        width: c.getAttribute('stroke-width'),
        opacity: c.getAttribute('opacity'),
        filter: c.getAttribute('filter'),
      }));

  it('one-ring dashboard layout: track, arc, separator in the main colour, halo', () => {
    expect(circles({})).toEqual([
      { r: '65', stroke: '#ff8c00', width: '8', opacity: '0.55', filter: null },
      { r: '65', stroke: '#ff8c00', width: '8', opacity: '1', filter: 'url(#glow-CLAUDE)' },
      { r: '54', stroke: '#ff8c00', width: '1', opacity: '0.3', filter: null },
      { r: '45', stroke: '#ff8c00', width: '10', opacity: '0.08', filter: null },
    ]);
  });

  it('two-ring widget layout: no separator, widget opacities, inner glow', () => {
    expect(circles({ ...widget, secondaryPercentage: 40, secondaryColor: '#facc15', label: 'BIG  ORB x' })).toEqual([
      { r: '65', stroke: '#ff8c00', width: '8', opacity: '0.15', filter: null },
      { r: '65', stroke: '#ff8c00', width: '8', opacity: '0.9', filter: 'url(#glow-BIG-ORB-x)' },
      { r: '47', stroke: '#facc15', width: '6', opacity: '0.1', filter: null },
      { r: '47', stroke: '#facc15', width: '6', opacity: '0.5', filter: 'url(#glow-sec-BIG-ORB-x)' },
    ]);
  });

  it('defines the glow filters named by the label, with their blur and region', () => {
    const { qa } = renderGauge({ secondaryPercentage: 40, secondaryColor: '#facc15', label: 'CLAUDE' });
    const filters = qa('.orb-rings-svg defs filter').map((f) => [
      f.id,
      f.getAttribute('x'),
      f.getAttribute('width'),
      f.querySelector('feGaussianBlur')!.getAttribute('stdDeviation'),
      f.querySelector('feComposite')!.getAttribute('operator'),
    ]);
    expect(filters).toEqual([
      ['glow-CLAUDE', '-20%', '140%', '4', 'over'],
      ['glow-sec-CLAUDE', '-20%', '140%', '3', 'over'],
    ]);
    expect(renderGauge().qa('defs filter')).toHaveLength(1);
  });

  it('offsets each arc dash by the missing share and starts it at twelve o’clock', () => {
    const { qa } = renderGauge({ percentage: 75, secondaryPercentage: -3, secondaryColor: '#fff' });
    const arcs = qa('circle[stroke-dasharray]') as SVGCircleElement[];
    const primary = 2 * Math.PI * 65;
    const inner = 2 * Math.PI * 47;
    expect(Number(arcs[0].getAttribute('stroke-dasharray'))).toBeCloseTo(primary);
    expect(Number.parseFloat(arcs[0].style.strokeDashoffset)).toBeCloseTo(primary * 0.25);
    expect(Number.parseFloat(arcs[1].style.strokeDashoffset)).toBeCloseTo(inner);
    expect(arcs.map((a) => [a.getAttribute('transform'), a.getAttribute('stroke-linecap')])).toEqual([
      ['rotate(-90 100 100)', 'round'],
      ['rotate(-90 100 100)', 'round'],
    ]);
  });
});

describe('interaction', () => {
  it('dashboard with pop-out: the sphere boosts then pops out; the button only pops out', () => {
    const boostedAtPopOut: boolean[] = [];
    const onPopOut = vi.fn(() => boostedAtPopOut.push(created[0].boosted));
    const { q } = renderGauge({ onPopOut });
    const sphere = q('.orb-glass')!;
    expect(sphere.getAttribute('title')).toBe('Pop out as desktop widget');
    fireEvent.click(sphere);
    expect(boostedAtPopOut).toEqual([true]);
    expect(created[0].targetRate).toBe(created[0].baseRate);

    vi.advanceTimersByTime(30000);
    expect(created[0].boosted).toBe(false);
    const button = q('.orb-popout-btn')!;
    expect(button.getAttribute('title')).toBe('Pop out as desktop widget');
    expect(button.querySelector('svg')!.getAttribute('viewBox')).toBe('0 0 24 24');
    fireEvent.click(button);
    expect(onPopOut).toHaveBeenCalledTimes(2);
    expect(created[0].boosted).toBe(false);
  });

  it('with pop-out the sphere is one button for the keyboard: Enter or Space pops out once per press', () => {
    const onPopOut = vi.fn();
    const { q, getByRole } = renderGauge({ onPopOut, accessibleName: 'Claude: 73 % of the 5-hour quota left' });
    const sphere = getByRole('button', { name: 'Claude: 73 % of the 5-hour quota left' });
    expect(sphere).toBe(q('.orb-glass'));
    expect(sphere.tabIndex).toBe(0);
    // The title-row button is the pointer's shortcut: out of the Tab order and of the tree.
    expect(q('.orb-popout-btn')!.getAttribute('tabindex')).toBe('-1');
    expect(q('.orb-popout-btn')!.getAttribute('aria-hidden')).toBe('true');

    fireEvent.keyDown(sphere, { key: 'Enter' });
    fireEvent.keyDown(sphere, { key: 'Enter', repeat: true });
    fireEvent.keyDown(sphere, { key: ' ' });
    fireEvent.keyDown(sphere, { key: 'a' });
    expect(onPopOut).toHaveBeenCalledTimes(2);
    expect(created[0].boosted).toBe(true);
  });

  it('without pop-out the sphere is a picture with a name, out of the Tab order', () => {
    const { q } = renderGauge({ ...widget, accessibleName: 'Codex: offline, service down' });
    const sphere = q('.orb-glass')!;
    expect([sphere.getAttribute('role'), sphere.getAttribute('aria-label'), sphere.hasAttribute('tabindex')]).toEqual([
      'img',
      'Codex: offline, service down',
      false,
    ]);
    expect(renderGauge().q('.orb-glass')!.getAttribute('aria-label')).toBe('CLAUDE');
  });

  it('without pop-out: a click only wakes the liquid and there is no tooltip', () => {
    const { q } = renderGauge();
    fireEvent.click(q('.orb-glass')!);
    expect(created[0].boosted).toBe(true);
    expect(q('.orb-glass')!.hasAttribute('title')).toBe(false);
  });

  it('on its own schedule: boosts 30 s at creation, and a click boosts 30 s from the click', () => {
    const { q } = renderGauge(widget);
    expect(created[0].boosted).toBe(true);
    vi.advanceTimersByTime(20000);
    fireEvent.click(q('.orb-glass')!);
    vi.advanceTimersByTime(29999);
    expect(created[0].boosted).toBe(true);
    vi.advanceTimersByTime(1);
    expect(created[0].boosted).toBe(false);
  });

  it('wrapper and sphere both report the pointer; a critical change or ambient pulse reaches the playback', () => {
    const { q, rerender } = renderGauge();
    const playback = created[0];
    fireEvent.mouseEnter(q('.orb-wrapper')!);
    expect(playback.hovered).toBe(true);
    fireEvent.mouseLeave(q('.orb-glass')!);
    expect(playback.hovered).toBe(false);
    vi.advanceTimersByTime(20000);
    expect(playback.targetRate).toBe(0);

    rerender(<OrbGauge {...base} ambientPulse />);
    expect(playback.targetRate).toBe(playback.baseRate);
    rerender(<OrbGauge {...base} />);
    expect(playback.targetRate).toBe(0);
    rerender(<OrbGauge {...base} percentage={5} />);
    expect(playback.targetRate).toBe(playback.baseRate);
    expect(created).toHaveLength(1);
  });

  it('a sleeping liquid stays asleep through re-renders; the speed factor reaches the playback', () => {
    const { rerender } = renderGauge();
    vi.advanceTimersByTime(100);
    expect(vi.getTimerCount()).toBe(0);
    rerender(<OrbGauge {...base} timer="05:07:08" />);
    rerender(<OrbGauge {...base} timer="05:07:07" />);
    expect(vi.getTimerCount()).toBe(0);

    rerender(<OrbGauge {...base} percentage={5} motionFactor={0.5} />);
    expect(created[0].targetRate).toBeCloseTo(0.5 * created[0].baseRate);
    rerender(<OrbGauge {...base} percentage={5} motionFactor={0} />);
    expect(created[0].targetRate).toBe(0);
  });

  it('keeps one playback for its life and tears it down at unmount', () => {
    const view = renderGauge(widget);
    view.rerender(<OrbGauge {...base} {...widget} percentage={40} />);
    view.rerender(<OrbGauge {...base} {...widget} percentage={3} />);
    expect(created).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(3); // frame request, 30 s boost, the schedule's wait
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
