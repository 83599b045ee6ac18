import { animationSpeedPercent } from '../common/motionSpeed';
import type { Preferences, Theme } from './preferences';
import { SettingGroup, SettingSection } from './settingsControls';

const THEMES: { value: Theme; label: string }[] = [
  { value: 'dark', label: 'Dark' },
  { value: 'light', label: 'Light' },
  { value: 'auto', label: 'System' },
];

export function AppearanceTab({ theme, setTheme, animationSpeed, setAnimationSpeed }: Preferences) {
  return (
    <>
      <SettingSection title="Theme">
        <div class="theme-options">
          {THEMES.map((option) => (
            <button
              key={option.value}
              class={option.value === theme ? 'theme-btn active' : 'theme-btn'}
              onClick={() => setTheme(option.value)}
            >
              <div class={`theme-preview ${option.value}-preview`} />
              <span>{option.label}</span>
            </button>
          ))}
        </div>
      </SettingSection>
      <SettingSection title="Orb Style">
        <p class="section-desc">Customize the liquid animation appearance</p>
        <SettingGroup id="animation-speed" label="Animation Speed">
          <div class="slider-row">
            <input
              id="animation-speed"
              class="quarl-slider"
              type="range"
              min="0"
              max="200"
              value={animationSpeed}
              onInput={(event) => setAnimationSpeed(event.currentTarget.value)}
            />
            <span class="slider-value">{animationSpeedPercent(animationSpeed)}%</span>
          </div>
        </SettingGroup>
      </SettingSection>
    </>
  );
}
