// Contrast of a text against the pixels beneath it, in WCAG 2 terms: relative luminance of sRGB
// colours, ratio (L1 + 0.05) / (L2 + 0.05).

const linear = (channel) => {
  const c = channel / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};

export const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);

export function contrastRatio(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

/** A CSS colour as the engine computes it ("rgb(…)", "rgba(…)") into [r, g, b, alpha]. */
export function parseColor(text) {
  const parts = text.match(/[\d.]+/g)?.map(Number);
  if (!parts || parts.length < 3) throw new Error(`not a computed colour: ${text}`);
  return [parts[0], parts[1], parts[2], parts[3] ?? 1];
}

/**
 * The contrast that the worst `share` of a text's box reaches: each pixel beneath the text (RGBA,
 * flat) against the text's colour laid over it (a translucent colour shows that pixel through).
 */
export function worstContrast(color, pixels, share = 0.05) {
  const [r, g, b, alpha] = color;
  const ratios = [];
  for (let i = 0; i < pixels.length; i += 4) {
    const under = [pixels[i], pixels[i + 1], pixels[i + 2]];
    const text = [r, g, b].map((channel, c) => alpha * channel + (1 - alpha) * under[c]);
    ratios.push(contrastRatio(text, under));
  }
  if (!ratios.length) throw new Error('an empty box');
  ratios.sort((x, y) => x - y);
  return ratios[Math.floor(share * (ratios.length - 1))];
}

/**
 * Each text that `selector` finds in `page`: its name ("CLAUDE orb-subtitle 2": the orb, the kind
 * of text, which of its kind), its text and the worst contrast of its colour against the pixels
 * beneath it, read from a screenshot without the text's own fill (its shadows and plate kept).
 * Leaves the page's texts unfilled; answers { png, texts }.
 */
export async function textContrasts(page, selector, readPixels) {
  const texts = await page.$$eval(selector, (elements) =>
    elements.map((element) => {
      const range = document.createRange();
      range.selectNodeContents(element);
      const box = range.getBoundingClientRect();
      const [left, top] = [Math.ceil(box.left), Math.ceil(box.top)];
      const wrapper = element.closest('.orb-wrapper');
      const kind = element.classList[0];
      const index = [...wrapper.querySelectorAll(`.${kind}`)].indexOf(element) + 1;
      return {
        name: `${wrapper.querySelector('.orb-title').textContent} ${kind} ${index}`,
        text: element.textContent,
        color: getComputedStyle(element).color,
        box: { x: left, y: top, width: Math.floor(box.right) - left, height: Math.floor(box.bottom) - top },
      };
    }),
  );
  await page.addStyleTag({ content: `:is(${selector}) { -webkit-text-fill-color: transparent !important; }` });
  const png = await page.screenshot();
  const pixels = await readPixels(png, texts.map((t) => t.box));
  return { png, texts: texts.map((t, i) => ({ ...t, ratio: worstContrast(parseColor(t.color), pixels[i]) })) };
}
