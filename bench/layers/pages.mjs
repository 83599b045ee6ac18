// The pages the layer tools open, each at its window's size; both windows are transparent (the
// dashboard's frame rounds its own corners).
export const PAGES = {
  widget: { path: '/widget.html?orb=claude', size: '240x300', transparent: true },
  dashboard: { path: '/index.html', size: '860x470', transparent: true },
};

/** The page by name; the widget shows `orb`'s provider. */
export function pageFor(name, orb = 'claude') {
  const page = PAGES[name];
  if (!page) throw new Error(`unknown page ${name}; known: ${Object.keys(PAGES)}`);
  return name === 'widget' ? { ...page, path: `/widget.html?orb=${orb}` } : page;
}
