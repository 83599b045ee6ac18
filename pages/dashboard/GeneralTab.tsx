import { useEffect, useRef } from 'preact/hooks';
import type { SettingsTabProps } from './SettingsPanel';
import { CheckboxOption, SettingGroup, SettingSection } from './settingsControls';

const REFRESH_INTERVALS = [
  { value: '1', label: 'Every 1 second' },
  { value: '5', label: 'Every 5 seconds' },
  { value: '15', label: 'Every 15 seconds' },
  { value: '30', label: 'Every 30 seconds' },
];

/** The one question "Reset All Settings" asks; the harmless answer has the focus. */
function ConfirmReset({ onCancel, onReset }: { onCancel: () => void; onReset: () => void }) {
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  return (
    <div class="settings-footer settings-confirm" role="alertdialog" aria-label="Reset all settings">
      <p class="section-desc">Restore every setting to its default?</p>
      <button class="quarl-btn" ref={cancel} onClick={onCancel}>
        Cancel
      </button>
      <button class="quarl-btn danger" onClick={onReset}>
        Reset
      </button>
    </div>
  );
}

function SettingsFooter({ confirmingReset, setConfirmingReset, resetPreferences, onClose }: SettingsTabProps) {
  if (confirmingReset) {
    return (
      <ConfirmReset
        onCancel={() => setConfirmingReset(false)}
        onReset={() => {
          resetPreferences();
          onClose();
        }}
      />
    );
  }
  // Every bound control has already stored its value, so SAVE only closes.
  return (
    <div class="settings-footer">
      <button class="quarl-btn danger" onClick={() => setConfirmingReset(true)}>
        Reset All Settings
      </button>
      <button class="quarl-btn" onClick={onClose}>
        SAVE
      </button>
    </div>
  );
}

export function GeneralTab(props: SettingsTabProps) {
  return (
    <>
      <SettingSection title="Startup">
        <div class="checkbox-group">
          <CheckboxOption label="Launch Sorvane at login" checked={props.launchAtLogin} onChange={props.setLaunchAtLogin} />
          <CheckboxOption label="Show in Dock" checked={props.showInDock} onChange={props.setShowInDock} />
        </div>
      </SettingSection>
      <SettingSection title="Data">
        <SettingGroup id="refresh-interval" label="Refresh Interval">
          <select id="refresh-interval" class="quarl-input">
            {REFRESH_INTERVALS.map((interval) => (
              <option key={interval.value} value={interval.value} selected={interval.value === '5'}>
                {interval.label}
              </option>
            ))}
          </select>
        </SettingGroup>
      </SettingSection>
      <SettingSection title="About">
        <p class="section-desc">Sorvane v0.1.0</p>
        <p class="section-desc" style={{ opacity: 'var(--faded-text-opacity)' }}>
          Built with GTK, WebKitGTK and Preact
        </p>
      </SettingSection>
      <SettingsFooter {...props} />
    </>
  );
}
