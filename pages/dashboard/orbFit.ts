// The orbs fill a window larger than the one they were laid out for: they grow with it and stand
// in the middle of the height left to them, while at the designed size nothing moves.
import { type RefObject } from 'preact';
import { useLayoutEffect } from 'preact/hooks';

/** The main window's size as created; at this size the orbs keep their designed layout. */
export const DESIGNED_WINDOW = Object.freeze({ width: 860, height: 470 });
/** The gauge's zoom in the dashboard at the designed size (its orbs at 80 % of the gauge's size). */
export const DESIGNED_ZOOM = 0.8;

export interface Size {
  width: number;
  height: number;
}

export interface OrbFit {
  /** The orbs' size against the designed one. */
  scale: number;
  /** How far the orbs stand below their designed place, in CSS pixels. */
  lift: number;
}

/**
 * `area`: the grid's content box; `designedArea`: the same at the designed window size (header,
 * footer and padding keep their size, so it differs by the window's difference); `block`: the
 * tallest orb with its captions at scale 1. The orbs grow with the area's width, or its height
 * where that runs out first. The height left over goes equally above and below them, but never
 * more above than the designed layout leaves below, so the orbs leave their designed place
 * smoothly as the window grows.
 */
export function orbFit(area: Size, designedArea: Size, block: number): OrbFit {
  if (!(area.width > 0 && area.height > 0 && designedArea.width > 0 && block > 0)) return { scale: 1, lift: 0 };
  const scale = Math.min(area.width / designedArea.width, area.height / block);
  const left = area.height - block * scale;
  const designedLeft = designedArea.height - block;
  return { scale, lift: Math.max(0, Math.min(left / 2, left - designedLeft)) };
}

const px = (value: string) => Number.parseFloat(value) || 0;

/**
 * Keeps the grid's orbs fitted to its size: the zoom and the lift as custom properties on the
 * grid (`--orb-zoom`, `--orb-lift`), worked out again whenever the grid or an orb changes size.
 */
export function useOrbFit(grid: RefObject<HTMLElement>): void {
  useLayoutEffect(() => {
    const element = grid.current;
    if (!element) return;
    let fit: OrbFit = { scale: 1, lift: 0 };
    const apply = () => {
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      const area = {
        width: box.width - px(style.paddingLeft) - px(style.paddingRight),
        // The lift is part of the top padding: the area is the height without it.
        height: box.height - (px(style.paddingTop) - fit.lift) - px(style.paddingBottom),
      };
      const designedArea = {
        width: area.width - (window.innerWidth - DESIGNED_WINDOW.width),
        height: area.height - (window.innerHeight - DESIGNED_WINDOW.height),
      };
      const orbs = [...element.children].map((orb) => orb.getBoundingClientRect().height);
      const next = orbFit(area, designedArea, Math.max(0, ...orbs) / fit.scale);
      if (Math.abs(next.scale - fit.scale) < 1e-4 && Math.abs(next.lift - fit.lift) < 0.5) return;
      fit = next;
      element.style.setProperty('--orb-zoom', String(DESIGNED_ZOOM * fit.scale));
      element.style.setProperty('--orb-lift', `${fit.lift}px`);
    };
    apply();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(apply);
    observer.observe(element);
    for (const orb of element.children) observer.observe(orb);
    return () => observer.disconnect();
  }, []);
}
