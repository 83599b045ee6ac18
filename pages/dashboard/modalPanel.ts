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

/** The Tab stops inside `root`, in order; a radio group is one stop, its checked button. */
function tabStops(root: HTMLElement): HTMLElement[] {
  const all = [...root.querySelectorAll<HTMLElement>(FOCUSABLE)];
  const radio = (el: Element): el is HTMLInputElement => el instanceof HTMLInputElement && el.type === 'radio';
  const checkedGroups = new Set(all.filter((el) => radio(el) && el.checked).map((el) => (el as HTMLInputElement).name));
  return all.filter((el) => !(radio(el) && !el.checked && checkedGroups.has(el.name)));
}

/**
 * A panel is a modal dialog for the keyboard too: the focus moves into it as it opens, Tab and
 * Shift+Tab go round its own stops only (read at each press: tabs and loaded bodies change
 * them), and on closing the focus goes back to the control that opened it.
 */
export function useDialogFocus(dialog: RefObject<HTMLElement>) {
  // Before the next key can arrive: a quick Tab after the opening Enter already lands inside.
  useLayoutEffect(() => {
    const element = dialog.current;
    if (!element) return;
    const opener = document.activeElement;
    // The way the last Tab went: leaving the panel forwards comes back at its first stop,
    // backwards at its last.
    let backwards = false;
    const enter = () => {
      const stops = tabStops(element);
      (stops[backwards ? stops.length - 1 : 0] ?? element).focus();
    };
    enter();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      backwards = event.shiftKey;
      const stops = tabStops(element);
      const edge = backwards ? stops[0] : stops[stops.length - 1];
      const active = document.activeElement;
      // Only at the end Tab moves towards, or from outside, does the browser's order need correcting.
      if (active !== null && element.contains(active) && edge !== undefined && active !== edge) return;
      event.preventDefault();
      enter();
    };
    // Whatever else takes the focus out of the panel gives it back.
    const onFocusIn = (event: FocusEvent) => {
      if (!element.contains(event.target as Node)) enter();
    };
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('focusin', onFocusIn);
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
  }, []);
}
