import { useEffect } from 'preact/hooks';
import { opensMenu } from './menuKeys';

/** Page-wide rules that close the context menu: any click, losing the focus, Escape. */
export function useMenuDismissal(close: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    window.addEventListener('click', close);
    window.addEventListener('blur', close);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('click', close);
      window.removeEventListener('blur', close);
      window.removeEventListener('keydown', onKey);
    };
  }, [close]);
}

/** The page-wide key that opens the menu (Menu, Shift+F10) instead of the engine's own menu. */
export function useMenuKey(open: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!opensMenu(event) || event.defaultPrevented) return;
      event.preventDefault();
      open();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);
}
