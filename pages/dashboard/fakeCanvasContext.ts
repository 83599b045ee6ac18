// A 2D context that records each fill: the path's rectangles and arcs, the fill rule, and the
// shadow and compositing state at that moment (save and restore keep a stack, as a canvas does).

export interface RecordedFill {
  rule?: string;
  rects: number[][];
  arcs: number[][];
  shadow: { offsetX: number; offsetY: number; blur: number; color: string };
  composite: string;
}

const DEFAULT_STATE = {
  shadowColor: 'rgba(0, 0, 0, 0)',
  shadowBlur: 0,
  shadowOffsetX: 0,
  shadowOffsetY: 0,
  fillStyle: '#000',
  globalCompositeOperation: 'source-over',
};

export function recordingContext(): { ctx: CanvasRenderingContext2D; fills: RecordedFill[] } {
  const fills: RecordedFill[] = [];
  const saved: (typeof DEFAULT_STATE)[] = [];
  let path = { rects: [] as number[][], arcs: [] as number[][] };
  const ctx = {
    ...DEFAULT_STATE,
    save: () => saved.push({ ...pick() }),
    restore: () => Object.assign(ctx, saved.pop()),
    beginPath: () => (path = { rects: [], arcs: [] }),
    rect: (...args: number[]) => path.rects.push(args),
    arc: (...args: number[]) => path.arcs.push(args.slice(0, 3)),
    fill(rule?: string) {
      fills.push({
        ...(rule && { rule }),
        ...path,
        shadow: { offsetX: ctx.shadowOffsetX, offsetY: ctx.shadowOffsetY, blur: ctx.shadowBlur, color: ctx.shadowColor },
        composite: ctx.globalCompositeOperation,
      });
    },
  };
  const pick = () => {
    const { shadowColor, shadowBlur, shadowOffsetX, shadowOffsetY, fillStyle, globalCompositeOperation } = ctx;
    return { shadowColor, shadowBlur, shadowOffsetX, shadowOffsetY, fillStyle, globalCompositeOperation };
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, fills };
}
