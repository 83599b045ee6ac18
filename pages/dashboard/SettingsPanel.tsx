import type { FunctionComponent, RefObject } from 'preact';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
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

/** The dialog as drawn: its header, tabs and the picked tab's content. */
function SettingsDialog(
  props: SettingsTabProps & {
    activeTab: TabId;
    onPickTab: (tab: TabId) => void;
    tabPicked: boolean;
    dialogRef?: RefObject<HTMLDivElement>;
  },
) {
  const { activeTab, onPickTab, tabPicked, dialogRef, ...tabProps } = props;
  const Content = TABS.find((tab) => tab.id === activeTab)!.content;
  return (
    <div class="settings-modal-content" role="dialog" aria-modal="true" aria-label="Settings" tabIndex={-1} ref={dialogRef}>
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
            onClick={() => onPickTab(tab.id)}
          >
            <span class="tab-icon">{tab.icon}</span>
            <span class="tab-label">{tab.label}</span>
          </button>
        ))}
      </div>
      <div class="settings-body" style={{ paddingBottom: '40px' }}>
        {/* Keyed by tab so that unbound controls start afresh on every visit. */}
        <div key={activeTab} class={tabPicked ? 'settings-tab-content tab-picked' : 'settings-tab-content'}>
          <Content {...tabProps} />
        </div>
      </div>
    </div>
  );
}

// Once the first frames and the inner shadow's baking are out of the way.
const WARMUP_DELAY_MS = 3000;
const neverAnswers: Fetch = () => new Promise(() => {});

/**
 * The panel laid out once, out of sight, while nothing waits for it: the first opening then finds
 * its fonts on their way or loaded (the faces and weights only the panel uses, the emoji found by
 * the desktop's fallback search), its styles matched and its code warm, as every later opening
 * does. Without this, the first opening took about 50 ms more before its first frame. Laid out
 * and gone again before anything is painted: nothing of it is ever seen or reached.
 */
export function SettingsWarmup(props: Preferences & { onDone: () => void }) {
  const { onDone, ...preferences } = props;
  const host = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    void host.current?.offsetWidth;
    onDone();
  }, []);
  return (
    <div class="settings-warmup" ref={host} aria-hidden="true" inert>
      <SettingsDialog
        {...preferences}
        onClose={() => {}}
        sourcesFetch={neverAnswers}
        confirmingReset={false}
        setConfirmingReset={() => {}}
        activeTab="datasource"
        onPickTab={() => {}}
        tabPicked={false}
      />
    </div>
  );
}

/** Whether the warm-up is due: from 3 s after the page's load event until `done` is called. */
export function useWarmupDue(): [boolean, () => void] {
  const [due, setDue] = useState(false);
  const [done, setDone] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const schedule = () => {
      timer = setTimeout(() => setDue(true), WARMUP_DELAY_MS);
    };
    if (document.readyState === 'complete') schedule();
    else window.addEventListener('load', schedule, { once: true });
    return () => {
      window.removeEventListener('load', schedule);
      clearTimeout(timer);
    };
  }, []);
  return [due && !done, useCallback(() => setDone(true), [])];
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
  return (
    <div
      class="settings-modal-overlay"
      onClick={(event) => {
        if (event.target === event.currentTarget) props.onClose();
      }}
    >
      <SettingsDialog
        {...props}
        confirmingReset={confirmingReset}
        setConfirmingReset={setConfirmingReset}
        activeTab={activeTab}
        onPickTab={(tab) => {
          setActiveTab(tab);
          setTabPicked(true);
          setConfirmingReset(false);
        }}
        tabPicked={tabPicked}
        dialogRef={dialog}
      />
    </div>
  );
}
