// Style rules that take the orb pages apart, layer by layer (the `layers` section). `strip` is
// applied cumulatively (each step keeps the ones before it); `addBack` puts one layer at a time
// back onto the fully stripped page; `motion` holds each source of frames still in turn. Each
// page has its own list.

const NO_ANIMATION = '*{animation:none!important}';

const WIDGET_LAYERS = [
  ['video filter', '.video-blob{filter:none!important}'],
  ['video mask', '.video-blob{-webkit-mask-image:none!important;mask-image:none!important}'],
  ['screen blending', '.video-liquid-container,.orb-ground-glow{mix-blend-mode:normal!important}'],
  ['videos', '.video-liquid-container{display:none!important}'],
  ['ring glow filters', '.orb-rings-svg *{filter:none!important}'],
  ['rings', '.orb-rings-svg{display:none!important}'],
  ['backdrop blur', '*{-webkit-backdrop-filter:none!important;backdrop-filter:none!important}'],
  ['shadows', '*{box-shadow:none!important;text-shadow:none!important}'],
  ['other filters (glow, noise)', '*:not(.orb-glass-breather){filter:none!important}'],
  ['circular clips', '.orb-glass,.video-liquid-container{overflow:visible!important}'],
  ['gradients and backgrounds', '.orb-glass,.orb-specular,.orb-inner-shadow{background:none!important}'],
  ['compositing hints', '*:not(.orb-glass-breather){will-change:auto!important}.video-liquid-container{transform:none!important}'],
];

// The dashboard's own layers first (the frame, its noise, the header), then the orbs'. The
// animations stay on to the end so that every row still draws the same steps.
const DASHBOARD_LAYERS = [
  ['noise filter', '.concrete-overlay{filter:none!important}'],
  ['concrete overlay', '.concrete-overlay{display:none!important}'],
  ['backdrop blurs', '*{-webkit-backdrop-filter:none!important;backdrop-filter:none!important}'],
  ['liquid containers', '.video-liquid-container{display:none!important}'],
  ['ring glow filters', '.orb-rings-svg *{filter:none!important}'],
  ['rings', '.orb-rings-svg{display:none!important}'],
  ['ground glows', '.orb-ground-glow{display:none!important}'],
  ['shadows, text shadows', '*{box-shadow:none!important;text-shadow:none!important}'],
  ['frame gradients', '.pulse-desktop-environment{background:#1a1b1f!important}.popover-header-section{background:none!important}'],
  ['sphere gradients', '.orb-glass,.orb-specular,.orb-inner-shadow{background:none!important}'],
  ['circular clips, radii', '.orb-glass,.video-liquid-container{overflow:visible!important}*{border-radius:0!important}'],
  ['zoom', '.spheres-grid .orb-wrapper{zoom:1!important}'],
  ['compositing hints', '*{will-change:auto!important}.video-liquid-container{transform:none!important}'],
];

// The dashboard with its liquids moving: everything but the liquids goes first, so that every
// row still draws the same video frames; then what the liquid itself is drawn with.
const DASHBOARD_MOVING_LAYERS = [
  ['concrete overlay', '.concrete-overlay{display:none!important}'],
  ['blurs, shadows, ground glows', '*{-webkit-backdrop-filter:none!important;backdrop-filter:none!important;box-shadow:none!important;text-shadow:none!important}.orb-ground-glow{display:none!important}'],
  ['rings', '.orb-rings-svg{display:none!important}'],
  ['countdowns, highlight, inner shadow', '.orb-timer-wrapper,.orb-specular,.orb-inner-shadow{display:none!important}'],
  ['gradients', '.pulse-desktop-environment{background:#1a1b1f!important}.popover-header-section,.orb-glass{background:none!important}'],
  ['endless animations', NO_ANIMATION],
  ['video filter, mask, blend', '[style*=hue-rotate]{filter:none!important}.video-blob{-webkit-mask-image:none!important;mask-image:none!important}.video-liquid-container{mix-blend-mode:normal!important}'],
  ['clips, radii, zoom', '.orb-glass,.video-liquid-container{overflow:visible!important}*{border-radius:0!important}.spheres-grid .orb-wrapper{zoom:1!important}'],
  ['all but the videos', 'body *{visibility:hidden!important}video{visibility:visible!important}'],
];

const LAYERS = { widget: WIDGET_LAYERS, dashboard: DASHBOARD_LAYERS, 'dashboard-moving': DASHBOARD_MOVING_LAYERS };

export function strip(page = 'widget') {
  const variants = [{ name: 'as built', css: '' }];
  let css = '';
  for (const [name, rule] of LAYERS[page]) {
    css += rule;
    variants.push({ name: `without ${name} (and above)`, css });
  }
  if (page === 'dashboard-moving') return variants;
  variants.push({ name: 'floor: everything stripped, no animation', css: css + NO_ANIMATION });
  variants.push({ name: 'as built, no animation', css: NO_ANIMATION });
  return variants;
}

export function addBack(page = 'widget') {
  const all = LAYERS[page].map(([, rule]) => rule);
  return [
    { name: 'all stripped', css: all.join('') },
    ...LAYERS[page].map(([name], index) => ({
      name: `all stripped + ${name}`,
      css: all.filter((_, other) => other !== index).join(''),
    })),
  ];
}

// Which animation draws the frames: the header emblem (dashboard only) and the orbs' breathing.
export function motion() {
  return [
    { name: 'as built', css: '' },
    { name: 'emblem still', css: '.fluid-pixel{animation:none!important}' },
    { name: 'breathing still', css: '.orb-glass-breather{animation:none!important}' },
    { name: 'nothing moving', css: NO_ANIMATION },
  ];
}

// The page as built, nothing injected: with `--builds`, one build of the pages against another.
export function asBuilt() {
  return [{ name: 'as built', css: '' }];
}

// The page as built, composited and painted without compositing, whatever the shell does with it.
export function compositing() {
  return [
    { name: 'composited', css: '', flags: ['--compositing', 'always'] },
    { name: 'painted without compositing', css: '', flags: ['--compositing', 'never'] },
  ];
}

export const SETS = { strip, addBack, motion, stripMoving: () => strip('dashboard-moving'), asBuilt, compositing };
