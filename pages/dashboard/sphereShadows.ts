// The sphere's own box shadows, three inset and one outer, drawn once (see shadowCanvas.ts). They
// change on hover in a 0.6 s transition, which the engine does not run on a canvas: a sphere whose
// orb is under the pointer has its live shadows back, starting from the values the canvases show,
// until the pointer has left and the transition back has run out.
import { SHADOW_CANVAS_SCALE } from './innerShadow';
import { cssCanvasContext, drawInsetShadow, drawOuterShadow, shadowCss, shadowReach, type BoxShadow } from './shadowCanvas';

/** `.orb-glass`'s shadows at rest, in the style sheet's order (the first on top). */
export const SPHERE_INSET_SHADOWS: readonly BoxShadow[] = [
  { offsetX: 0, offsetY: 0, blur: 35, color: '#000000e6' },
  { offsetX: 0, offsetY: 0, blur: 10, color: '#fff3' },
  { offsetX: 0, offsetY: -20, blur: 40, color: '#ffffff26' },
];
export const SPHERE_OUTER_SHADOW: BoxShadow = { offsetX: 0, offsetY: 20, blur: 40, color: '#000c' };
export const SPHERE_SHADOWS_CSS = [
  ...SPHERE_INSET_SHADOWS.map((shadow) => shadowCss(shadow, true)),
  shadowCss(SPHERE_OUTER_SHADOW),
].join(', ');

/** The sphere's border box, and inside its 1 px border the box the inset shadows fill. */
const SPHERE_DIAMETER = 200;
const SPHERE_INSIDE = 198;
/** Around the border box, the outer shadow's canvas: its reach (frame.css places it, `inset: -81px`). */
export const OUTER_SHADOW_MARGIN = shadowReach(SPHERE_OUTER_SHADOW);

export const SPHERE_INSETS_CANVAS = 'orb-sphere-insets';
export const SPHERE_OUTER_CANVAS = 'orb-sphere-shadow';
export const SPHERE_SHADOWS_BAKED_CLASS = 'sphere-shadows-baked';
export const LIVE_SHADOWS_CLASS = 'orb-shadows-live';
/** After the pointer leaves: the hover transition back (0.6 s) and a margin. */
export const SETTLE_MS = 700;

const ORB = '.orb-wrapper';
const GLASS = '.orb-glass';

/** Gives the orb its live shadows from the values the canvases show, then lets `:hover` move them. */
function goLive(wrapper: Element): void {
  const glass = wrapper.querySelector<HTMLElement>(GLASS);
  wrapper.classList.add(LIVE_SHADOWS_CLASS);
  if (!glass) return;
  // The shadows come back without a transition of their own (from none they would fade in); a
  // sphere already hovered then runs its hover transition from the rest values.
  glass.style.boxShadow = SPHERE_SHADOWS_CSS;
  glass.style.transitionProperty = 'transform';
  void getComputedStyle(glass).boxShadow;
  glass.style.removeProperty('box-shadow');
  glass.style.removeProperty('transition-property');
}

/** Shows the canvases again once the pointer is away and the glass's transitions have ended. */
function settle(wrapper: Element): void {
  if (wrapper.matches(':hover')) return;
  const glass = wrapper.querySelector(GLASS);
  const running = glass?.getAnimations?.() ?? [];
  void Promise.all(running.map((animation) => animation.finished)).then(
    () => {
      if (!wrapper.matches(':hover')) wrapper.classList.remove(LIVE_SHADOWS_CLASS);
    },
    // Cancelled: the pointer came back, or the orb is gone.
    () => {},
  );
}

/** Keeps the live shadows on each orb under the pointer. Returns the listeners' removal. */
export function keepHoveredShadowsLive(doc: Document): () => void {
  const settling = new Map<Element, ReturnType<typeof setTimeout>>();
  const orbOf = (node: EventTarget | null) => (node instanceof Element ? node.closest(ORB) : null);
  const onOver = (event: Event) => {
    const wrapper = orbOf(event.target);
    if (!wrapper) return;
    clearTimeout(settling.get(wrapper));
    settling.delete(wrapper);
    if (!wrapper.classList.contains(LIVE_SHADOWS_CLASS)) goLive(wrapper);
  };
  const onOut = (event: Event) => {
    const wrapper = orbOf(event.target);
    const to = (event as MouseEvent).relatedTarget;
    if (!wrapper || (to instanceof Node && wrapper.contains(to))) return;
    clearTimeout(settling.get(wrapper));
    settling.set(
      wrapper,
      setTimeout(() => {
        settling.delete(wrapper);
        settle(wrapper);
      }, SETTLE_MS),
    );
  };
  doc.addEventListener('mouseover', onOver);
  doc.addEventListener('mouseout', onOut);
  return () => {
    doc.removeEventListener('mouseover', onOver);
    doc.removeEventListener('mouseout', onOut);
    settling.forEach(clearTimeout);
  };
}

/**
 * Draws the sphere's shadows once and switches the style sheet over to them; where the engine has
 * no CSS canvases the live shadows stay. Says whether it switched.
 */
export function bakeSphereShadows(doc: Document = document): boolean {
  const scale = SHADOW_CANVAS_SCALE;
  const insideSize = SPHERE_INSIDE * scale;
  const outerSize = (SPHERE_DIAMETER + 2 * OUTER_SHADOW_MARGIN) * scale;
  const insets = cssCanvasContext(doc, SPHERE_INSETS_CANVAS, insideSize, insideSize);
  const outer = cssCanvasContext(doc, SPHERE_OUTER_CANVAS, outerSize, outerSize);
  if (!insets || !outer) return false;
  // The last listed lies lowest.
  for (const shadow of [...SPHERE_INSET_SHADOWS].reverse()) drawInsetShadow(insets, insideSize, shadow, scale);
  drawOuterShadow(outer, outerSize, SPHERE_DIAMETER, SPHERE_OUTER_SHADOW, scale);
  keepHoveredShadowsLive(doc);
  // An orb under the pointer already keeps its live shadows; leaving it hands them over.
  doc.querySelectorAll(`${ORB}:hover`).forEach((wrapper) => wrapper.classList.add(LIVE_SHADOWS_CLASS));
  doc.documentElement.classList.add(SPHERE_SHADOWS_BAKED_CLASS);
  return true;
}
