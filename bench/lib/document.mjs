// Milestones of a page's document, in wall-clock milliseconds: a function body that both sides
// run in the page (WebDriver's execute for ours, an evaluated function for the peer).
export const DOCUMENT_TIMING = `const t = performance.timing;
  return { navigationStart: t.navigationStart, domContentLoaded: t.domContentLoadedEventStart, load: t.loadEventStart };`;
