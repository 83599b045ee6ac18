import type { FunctionComponent } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { AlertsTab } from './AlertsTab';
import { AppearanceTab } from './AppearanceTab';
import { DataSourceTab } from './DataSourceTab';
import { GeneralTab } from './GeneralTab';
import type { Fetch } from './history/historyFetch';
import { useDialogFocus, useEscape, useOpenMark } from './modalPanel';
import type { Preferences } from './preferences';

export type SettingsPanelProps = Preferences & {
  onClose: () => void;
  /** How the Data Source tab asks the service what it reads; the page's own fetch by default. */
  sourcesFetch?: Fetch;
};

/** What a tab's content gets: the panel's inputs and the reset confirmation, which Escape also answers. */
export type SettingsTabProps = SettingsPanelProps & {
  confirmingReset: boolean;
  setConfirmingReset: (confirming: boolean) => void;
};

type TabId = 'datasource' | 'alerts' | 'appearance' | 'general';

const TABS: { id: TabId; label: string; icon: string; content: FunctionComponent<SettingsTabProps> }[] = [
  { id: 'datasource', label: 'DATA SOURCE', icon: '🔗', content: DataSourceTab },
  { id: 'alerts', label: 'ALERTS', icon: '🔔', content: AlertsTab },
  { id: 'appearance', label: 'APPEARANCE', icon: '🎨', content: AppearanceTab },
  { id: 'general', label: 'GENERAL', icon: '⚙️', content: GeneralTab },
];

/**
 * The tab icons come from the desktop's emoji font, found by a fallback search the first time the
 * page lays them out (a tenth of a second or more here): done once while nothing waits for it,
 * the first opening of the panel does not pay for it.
 */
export function warmTabIcons(doc: Document = document): void {
  const probe = doc.createElement('span');
  probe.setAttribute('aria-hidden', 'true');
  probe.className = 'tab-icon settings-icon-warmup';
  probe.textContent = TABS.map((tab) => tab.icon).join('');
  doc.body.appendChild(probe);
  void probe.offsetWidth;
  probe.remove();
}

export function SettingsPanel(props: SettingsPanelProps) {
  const [activeTab, setActiveTab] = useState<TabId>('datasource');
  const [confirmingReset, setConfirmingReset] = useState(false);
  // A tab picked in the open panel fades in; the one the panel opens on is there at once.
  const [tabPicked, setTabPicked] = useState(false);
  // A pending question is answered "no" first.
  useEscape(() => (confirmingReset ? setConfirmingReset(false) : props.onClose()));
  useOpenMark();
  const dialog = useRef<HTMLDivElement>(null);
  useDialogFocus(dialog);
  const Content = TABS.find((tab) => tab.id === activeTab)!.content;
  return (
    <div
      class="settings-modal-overlay"
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <div class="settings-modal-content" role="dialog" aria-modal="true" aria-label="Settings" tabIndex={-1} ref={dialog}>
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
              onClick={() => {
                setActiveTab(tab.id);
                setTabPicked(true);
                setConfirmingReset(false);
              }}
            >
              <span class="tab-icon">{tab.icon}</span>
              <span class="tab-label">{tab.label}</span>
            </button>
          ))}
        </div>
        <div class="settings-body" style={{ paddingBottom: '40px' }}>
          {/* Keyed by tab so that unbound controls start afresh on every visit. */}
          <div key={activeTab} class={tabPicked ? 'settings-tab-content tab-picked' : 'settings-tab-content'}>
            <Content {...props} confirmingReset={confirmingReset} setConfirmingReset={setConfirmingReset} />
          </div>
        </div>
      </div>
    </div>
  );
}
