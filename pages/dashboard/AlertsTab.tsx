import type { Preferences } from './preferences';
import { CheckboxOption, SettingGroup, SettingSection } from './settingsControls';

type NotificationStyle = 'notifyDesktop' | 'notifyIcon' | 'notifySound';
type StyleSetter = 'setNotifyDesktop' | 'setNotifyIcon' | 'setNotifySound';

// Named for what they drive on a Linux desktop.
const NOTIFICATION_STYLES: { label: string; value: NotificationStyle; setter: StyleSetter }[] = [
  { label: 'Desktop notifications', value: 'notifyDesktop', setter: 'setNotifyDesktop' },
  { label: 'Tray icon color change', value: 'notifyIcon', setter: 'setNotifyIcon' },
  { label: 'Sound alert', value: 'notifySound', setter: 'setNotifySound' },
];

export function AlertsTab(preferences: Preferences) {
  const { alertThreshold, setAlertThreshold, alertTimerMin, setAlertTimerMin } = preferences;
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
            <CheckboxOption
              key={style.label}
              label={style.label}
              checked={preferences[style.value]}
              onChange={preferences[style.setter]}
            />
          ))}
        </div>
      </SettingSection>
    </>
  );
}
