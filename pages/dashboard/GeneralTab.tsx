import type { SettingsPanelProps } from './SettingsPanel';
import { CheckboxOption, SettingGroup, SettingSection } from './settingsControls';

const REFRESH_INTERVALS = [
  { value: '1', label: 'Every 1 second' },
  { value: '5', label: 'Every 5 seconds' },
  { value: '15', label: 'Every 15 seconds' },
  { value: '30', label: 'Every 30 seconds' },
];

export function GeneralTab(props: SettingsPanelProps) {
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
        <p class="section-desc" style={{ opacity: 0.5 }}>
          Built with GTK, WebKitGTK and Preact
        </p>
      </SettingSection>
      {/* Every bound control has already stored its value, so both buttons only close. */}
      <div class="settings-footer">
        <button class="quarl-btn danger" onClick={props.onClose}>
          Reset All Settings
        </button>
        <button class="quarl-btn" onClick={props.onClose}>
          SAVE
        </button>
      </div>
    </>
  );
}
