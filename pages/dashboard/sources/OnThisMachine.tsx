import { PROVIDER_KEYS, PROVIDER_NAMES } from '../../common/providers';
import type { Fetch } from '../history/historyFetch';
import { SettingSection } from '../settingsControls';
import type { SourceRow } from './sourcesAnswer';
import { useSources } from './useSources';

const SERVICE_DOWN = 'The service is not running, so nothing can be read on this machine.';
const ASKING = 'Asking the service…';

/**
 * While the first answer is on its way, a row per provider holds the place the answer will take:
 * the panel is drawn whole at once and does not grow (and, centred, jump) when it arrives.
 */
const PENDING_ROWS: SourceRow[] = PROVIDER_KEYS.map((provider) => ({
  provider,
  source: '',
  where: '\u00a0',
  state: ASKING,
  ok: false,
}));

function SourceRows({ rows, pending }: { rows: SourceRow[]; pending: boolean }) {
  return (
    <ul class="source-list" aria-busy={pending}>
      {rows.map((row) => (
        <li key={row.provider} class="source-row">
          {pending ? (
            <span class="source-mark" aria-hidden="true" />
          ) : (
            <span class={row.ok ? 'source-mark ok' : 'source-mark'} role="img" aria-label={row.ok ? 'Reading' : 'Not reading'} />
          )}
          <div class="source-text">
            <span class="source-title">
              {PROVIDER_NAMES[row.provider]}
              {row.source && ` · ${row.source}`}
            </span>
            {row.where && <span class="source-where">{row.where}</span>}
            <span class="source-state">{row.state}</span>
          </div>
        </li>
      ))}
    </ul>
  );
}

/** Where the service reads each provider's figures, and how that is going right now. */
export function OnThisMachine({ fetchFn }: { fetchFn?: Fetch }) {
  const state = useSources(fetchFn);
  if (state.kind === 'unusable') return null;
  return (
    <SettingSection title="On this machine">
      {state.kind === 'down' && <p class="section-desc">{SERVICE_DOWN}</p>}
      {state.kind === 'loading' && <SourceRows rows={PENDING_ROWS} pending />}
      {state.kind === 'ready' && <SourceRows rows={state.sources} pending={false} />}
    </SettingSection>
  );
}
