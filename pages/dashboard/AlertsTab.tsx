import type { Preferences } from './preferences';
import { CheckboxOption, SettingGroup, SettingSection } from './settingsControls';

const NOTIFICATION_STYLES = [
  { label: 'macOS system notifications', initiallyChecked: true },
  { label: 'Menu bar icon color change', initiallyChecked: true },
  { label: 'Sound alert', initiallyChecked: false },
];

export function AlertsTab({ alertThreshold, setAlertThreshold, alertTimerMin, setAlertTimerMin }: Preferences) {
  return (
    <>
      <SettingSection title="Usage Alerts">
        <SettingGroup id="alert-threshold" label="Alert when remaining quota below">
          <div class="slider-row">
            <input
              id="alert-threshold"
              class="quarl-slider"
              type="range"
              min="5"
              max="50"
              step="1"
              value={alertThreshold}
              onInput={(event) => setAlertThreshold(event.currentTarget.value)}
            />
            <span class="slider-value">{alertThreshold}%</span>
          </div>
        </SettingGroup>
      </SettingSection>
      <SettingSection title="Timer Alerts">
        <SettingGroup id="alert-timer" label="Alert when reset timer under">
          <div class="slider-row">
            <input
              id="alert-timer"
              class="quarl-slider"
              type="range"
              min="5"
              max="120"
              step="5"
              value={alertTimerMin}
              onInput={(event) => setAlertTimerMin(event.currentTarget.value)}
            />
            <span class="slider-value">{alertTimerMin} min</span>
          </div>
        </SettingGroup>
      </SettingSection>
      <SettingSection title="Notification Style">
        <div class="checkbox-group">
          {NOTIFICATION_STYLES.map((style) => (
            <CheckboxOption key={style.label} label={style.label} defaultChecked={style.initiallyChecked} />
          ))}
        </div>
      </SettingSection>
    </>
  );
}
