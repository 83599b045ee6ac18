import { useEffect, useState } from 'preact/hooks';
import type { ProviderKey } from '../common/providers';
import { startAmbientPulse } from './ambientPulse';

/** The provider whose orb currently receives an ambient pulse, or null. */
export function useAmbientPulse(): ProviderKey | null {
  const [provider, setProvider] = useState<ProviderKey | null>(null);
  useEffect(() => startAmbientPulse({ onChange: setProvider }), []);
  return provider;
}
