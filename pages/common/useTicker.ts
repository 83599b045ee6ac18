import { useEffect, useRef } from 'preact/hooks';

/**
 * A repeating timer started once at mount. It always calls the latest callback, so a re-render
 * never restarts it and the tick keeps its phase from mount.
 */
export function useTicker(callback: () => void, periodMs = 1000): void {
  const latest = useRef(callback);
  latest.current = callback;
  useEffect(() => {
    const id = setInterval(() => latest.current(), periodMs);
    return () => clearInterval(id);
    // The period is read once on purpose: the ticker is never restarted.
  }, []);
}
