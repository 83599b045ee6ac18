// Style rules that take the orb pages apart, layer by layer. `strip` is applied cumulatively
// (each step keeps the ones before it); `addBack` puts one layer at a time back onto the fully
// stripped page; `floor` holds every animation still.

const NO_ANIMATION = '*{animation:none!important}';

const LAYERS = [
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

export function strip() {
  const variants = [{ name: 'as built', css: '' }];
  let css = '';
  for (const [name, rule] of LAYERS) {
    css += rule;
    variants.push({ name: `without ${name} (and above)`, css });
  }
  variants.push({ name: 'floor: everything stripped, no animation', css: css + NO_ANIMATION });
  variants.push({ name: 'as built, no animation', css: NO_ANIMATION });
  return variants;
}

export function addBack() {
  const all = LAYERS.map(([, rule]) => rule);
  return [
    { name: 'all stripped', css: all.join('') },
    ...LAYERS.map(([name], index) => ({
      name: `all stripped + ${name}`,
      css: all.filter((_, other) => other !== index).join(''),
    })),
  ];
}

export const SETS = { strip, addBack };

export function asBuilt() {
  return [{ name: 'as built', css: '' }];
}

SETS.asBuilt = asBuilt;
