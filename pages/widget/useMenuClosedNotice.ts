import { useEffect, useRef } from 'preact/hooks';

/** Calls `notify` each time the menu goes from open to closed, however it closed. */
export function useMenuClosedNotice(open: boolean, notify: () => void): void {
  const wasOpen = useRef(open);
  const latest = useRef(notify);
  latest.current = notify;
  useEffect(() => {
    if (wasOpen.current && !open) latest.current();
    wasOpen.current = open;
  }, [open]);
}
