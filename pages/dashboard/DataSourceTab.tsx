import type { Fetch } from './history/historyFetch';
import type { DataSource, Preferences } from './preferences';
import { SettingGroup, SettingSection } from './settingsControls';
import { OnThisMachine } from './sources/OnThisMachine';

const SOURCES: { value: DataSource; title: string; description: string }[] = [
  {
    value: 'codexbar',
    title: '🍪 CodexBar / Cookie Mode',
    description: 'Automatically reads usage from browser cookies (default, no setup needed)',
  },
  { value: 'apikey', title: '🔑 API Key Mode', description: 'Enter your provider API keys for direct access' },
];

const API_KEY_FIELDS = [
  { id: 'api-key-anthropic', label: 'Anthropic API Key', placeholder: 'sk-ant-...' },
  { id: 'api-key-openai', label: 'OpenAI API Key', placeholder: 'sk-...' },
  { id: 'api-key-google', label: 'Google AI API Key', placeholder: 'AIza...' },
];

export function DataSourceTab({ dataSource, setDataSource, sourcesFetch }: Preferences & { sourcesFetch?: Fetch }) {
  return (
    <>
      <SettingSection title="Data Collection Method">
        <p class="section-desc">Choose how Sorvane reads your usage data</p>
        <div class="radio-group">
          {SOURCES.map((source) => (
            <label key={source.value} class={dataSource === source.value ? 'radio-option selected' : 'radio-option'}>
              <input
                type="radio"
                name="datasource"
                value={source.value}
                checked={dataSource === source.value}
                onChange={() => setDataSource(source.value)}
              />
              <div class="radio-content">
                <span class="radio-title">{source.title}</span>
                <span class="radio-desc">{source.description}</span>
              </div>
            </label>
          ))}
        </div>
      </SettingSection>
      {dataSource === 'apikey' && (
        // Keys are never kept: not stored, not sent, gone with this section.
        <SettingSection title="API Keys">
          {API_KEY_FIELDS.map((field) => (
            <SettingGroup key={field.id} id={field.id} label={field.label}>
              <input id={field.id} class="quarl-input" type="password" autocomplete="off" placeholder={field.placeholder} />
            </SettingGroup>
          ))}
        </SettingSection>
      )}
      <OnThisMachine fetchFn={sourcesFetch} />
    </>
  );
}
