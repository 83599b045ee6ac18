import type { FunctionComponent } from 'preact';
import { useState } from 'preact/hooks';
import { AlertsTab } from './AlertsTab';
import { AppearanceTab } from './AppearanceTab';
import { DataSourceTab } from './DataSourceTab';
import { GeneralTab } from './GeneralTab';
import type { Preferences } from './preferences';

export type SettingsPanelProps = Preferences & { onClose: () => void };

type TabId = 'datasource' | 'alerts' | 'appearance' | 'general';

const TABS: { id: TabId; label: string; icon: string; content: FunctionComponent<SettingsPanelProps> }[] = [
  { id: 'datasource', label: 'DATA SOURCE', icon: '🔗', content: DataSourceTab },
  { id: 'alerts', label: 'ALERTS', icon: '🔔', content: AlertsTab },
  { id: 'appearance', label: 'APPEARANCE', icon: '🎨', content: AppearanceTab },
  { id: 'general', label: 'GENERAL', icon: '⚙️', content: GeneralTab },
];

export function SettingsPanel(props: SettingsPanelProps) {
  const [activeTab, setActiveTab] = useState<TabId>('datasource');
  const Content = TABS.find((tab) => tab.id === activeTab)!.content;
  return (
    <div
      class="settings-modal-overlay"
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <div class="settings-modal-content" role="dialog" aria-label="Settings">
        <div class="settings-header">
          <h2>SETTINGS</h2>
          <button class="close-btn" aria-label="Close settings" onClick={props.onClose}>
            ×
          </button>
        </div>
        <div class="settings-tabs">
          {TABS.map((tab) => (
            <button
              key={tab.id}
              class={tab.id === activeTab ? 'settings-tab active' : 'settings-tab'}
              onClick={() => setActiveTab(tab.id)}
            >
              <span class="tab-icon">{tab.icon}</span>
              <span class="tab-label">{tab.label}</span>
            </button>
          ))}
        </div>
        <div class="settings-body" style={{ paddingBottom: '40px' }}>
          {/* Keyed by tab so that unbound controls start afresh on every visit. */}
          <div key={activeTab} class="settings-tab-content">
            <Content {...props} />
          </div>
        </div>
      </div>
    </div>
  );
}
