// What the dashboard's panels share: the veil beneath them, Escape, and the keyboard's focus.
import type { RefObject } from 'preact';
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

const FOCUSABLE = [
  'button:not([disabled])',
  'input:not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[href]',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/**
 * A panel is a modal dialog for the keyboard too: the focus moves into it as it opens, Tab and
 * Shift+Tab go round its own controls only (read at each press: tabs and loaded bodies change
 * them), and on closing the focus goes back to the control that opened it.
 */
export function useDialogFocus(dialog: RefObject<HTMLElement>) {
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const opener = document.activeElement;
    const controls = () => [...element.querySelectorAll<HTMLElement>(FOCUSABLE)];
    (controls()[0] ?? element).focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      const list = controls();
      const active = document.activeElement;
      const inside = active !== null && element.contains(active);
      const [edge, wrapTo] = event.shiftKey ? [list[0], list[list.length - 1]] : [list[list.length - 1], list[0]];
      // Only at the end Tab moves towards, or from outside, does the browser's order need correcting.
      if (inside && edge !== undefined && active !== edge) return;
      event.preventDefault();
      wrapTo?.focus();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
  }, []);
}
