import { PROVIDER_KEYS, type ProviderKey } from '../common/providers';

const MINUTE = 60_000;

/** Quiet time before the next pulse: 20 to 40 minutes. */
export function ambientWaitMs(r: number): number {
  return (20 + 20 * r) * MINUTE;
}

/** Length of one pulse: 8 to 15 seconds. */
export function ambientPulseMs(r: number): number {
  return (8 + 7 * r) * 1000;
}

/** Picks uniformly among the providers, never the one pulsed last. */
export function pickAmbientProvider(last: ProviderKey | null, r: number): ProviderKey {
  const candidates = PROVIDER_KEYS.filter((key) => key !== last);
  return candidates[Math.floor(r * candidates.length)];
}

export interface AmbientPulseDeps {
  onChange: (provider: ProviderKey | null) => void;
  random?: () => number;
  setTimeout?: (callback: () => void, ms: number) => number;
  clearTimeout?: (handle: number) => void;
}

/** Runs the wait/pulse chain until the returned stop function is called. */
export function startAmbientPulse({
  onChange,
  random = Math.random,
  setTimeout = (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout = (handle) => window.clearTimeout(handle),
}: AmbientPulseDeps): () => void {
  let last: ProviderKey | null = null;
  let pending: number | undefined;

  const wait = () => {
    pending = setTimeout(pulse, ambientWaitMs(random()));
  };
  const pulse = () => {
    last = pickAmbientProvider(last, random());
    onChange(last);
    pending = setTimeout(() => {
      onChange(null);
      wait();
    }, ambientPulseMs(random()));
  };

  wait();
  return () => {
    if (pending !== undefined) clearTimeout(pending);
  };
}
