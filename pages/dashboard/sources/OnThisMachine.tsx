import { PROVIDER_NAMES } from '../../common/providers';
import type { Fetch } from '../history/historyFetch';
import { SettingSection } from '../settingsControls';
import { useSources } from './useSources';

const SERVICE_DOWN = 'The service is not running, so nothing can be read on this machine.';

/** Where the service reads each provider's figures, and how that is going right now. */
export function OnThisMachine({ fetchFn }: { fetchFn?: Fetch }) {
  const state = useSources(fetchFn);
  if (state.kind !== 'ready' && state.kind !== 'down') return null;
  return (
    <SettingSection title="On this machine">
      {state.kind === 'down' && <p class="section-desc">{SERVICE_DOWN}</p>}
      {state.kind === 'ready' && (
        <ul class="source-list">
          {state.sources.map((row) => (
            <li key={row.provider} class="source-row">
              <span
                class={row.ok ? 'source-mark ok' : 'source-mark'}
                role="img"
                aria-label={row.ok ? 'Reading' : 'Not reading'}
              />
              <div class="source-text">
                <span class="source-title">
                  {PROVIDER_NAMES[row.provider]} · {row.source}
                </span>
                {row.where && <span class="source-where">{row.where}</span>}
                <span class="source-state">{row.state}</span>
              </div>
            </li>
          ))}
        </ul>
      )}
    </SettingSection>
  );
}
