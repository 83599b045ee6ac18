import { pauseAnimationsWhenHidden } from './pauseWhenHidden';

it('marks the root while the page is hidden, and unmarks it when shown again', () => {
  let state: DocumentVisibilityState = 'hidden';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => state);
  const stop = pauseAnimationsWhenHidden();
  const marked = () => document.documentElement.classList.contains('page-hidden');
  expect(marked()).toBe(true);
  state = 'visible';
  document.dispatchEvent(new Event('visibilitychange'));
  expect(marked()).toBe(false);
  stop();
  state = 'hidden';
  document.dispatchEvent(new Event('visibilitychange'));
  expect(marked()).toBe(false);
  vi.restoreAllMocks();
});
