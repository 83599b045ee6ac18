// Endless animations stop while the page is not shown (its window hidden). Stepped animations
// run on the page's own timeline, which keeps resolving styles at every step even when nothing
// is drawn; paused ones need no step at all, and resume where they were.
const HIDDEN_CLASS = 'page-hidden';

export function pauseAnimationsWhenHidden(doc: Document = document): () => void {
  const update = () => doc.documentElement.classList.toggle(HIDDEN_CLASS, doc.visibilityState === 'hidden');
  update();
  doc.addEventListener('visibilitychange', update);
  return () => doc.removeEventListener('visibilitychange', update);
}
