// What the dashboard's panels share: the veil beneath them and Escape.
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';

/**
 * Marks the document while a panel is open, so that what lies beneath its veil holds still and
 * is blurred. Set before the panel's first frame: a frame of the panel over a sharp dashboard
 * would be a frame drawn twice.
 */
export const PANEL_OPEN_CLASS = 'settings-open';

export function useOpenMark() {
  useLayoutEffect(() => {
    const root = document.documentElement;
    root.classList.add(PANEL_OPEN_CLASS);
    return () => root.classList.remove(PANEL_OPEN_CLASS);
  }, []);
}

/** Escape answers the panel as it would a dialog: `onEscape` as last rendered decides what that means. */
export function useEscape(onEscape: () => void) {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
