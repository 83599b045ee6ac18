import { useEffect, useRef } from 'preact/hooks';

export interface MenuNotice {
  opened: () => void;
  closed: () => void;
}

/** Tells each opening and each closing of the menu, however it happened, in their order. */
export function useMenuNotice(open: boolean, notice: MenuNotice): void {
  const wasOpen = useRef(false);
  const latest = useRef(notice);
  latest.current = notice;
  useEffect(() => {
    if (open !== wasOpen.current) (open ? latest.current.opened : latest.current.closed)();
    wasOpen.current = open;
  }, [open]);
}
