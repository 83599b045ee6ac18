import { ANIMATION_SPEED_KEY, DEFAULT_ANIMATION_SPEED } from '../common/motionSpeed';
import { usePersistentSetting, type SettingUpdate, type StorageAccess } from './persistentSetting';

export type DataSource = 'codexbar' | 'apikey';
export type Theme = 'dark' | 'light' | 'auto';
/** A number until the slider first moves, then the slider's text value; readers take both. */
export type SliderSetting = number | string;

type Setter<T> = (update: SettingUpdate<T>) => void;

export interface Preferences {
  dataSource: DataSource;
  setDataSource: Setter<DataSource>;
  alertThreshold: SliderSetting;
  setAlertThreshold: Setter<SliderSetting>;
  alertTimerMin: SliderSetting;
  setAlertTimerMin: Setter<SliderSetting>;
  launchAtLogin: boolean;
  setLaunchAtLogin: Setter<boolean>;
  showInDock: boolean;
  setShowInDock: Setter<boolean>;
  theme: Theme;
  setTheme: Setter<Theme>;
  animationSpeed: SliderSetting;
  setAnimationSpeed: Setter<SliderSetting>;
  /** Every stored preference back to its default, each stored at once like any change. */
  resetPreferences: () => void;
  notifyDesktop: boolean;
  setNotifyDesktop: Setter<boolean>;
  notifyIcon: boolean;
  setNotifyIcon: Setter<boolean>;
  notifySound: boolean;
  setNotifySound: Setter<boolean>;
}

export const PREFERENCE_KEYS = {
  dataSource: 'sorvane_dataSource',
  alertThreshold: 'sorvane_alertThreshold',
  alertTimerMin: 'sorvane_alertTimerMin',
  launchAtLogin: 'sorvane_launchAtLogin',
  showInDock: 'sorvane_showInDock',
  theme: 'sorvane_theme',
  notifyDesktop: 'sorvane_notifyDesktop',
  notifyIcon: 'sorvane_notifyIcon',
  notifySound: 'sorvane_notifySound',
  animationSpeed: ANIMATION_SPEED_KEY,
} as const;

/**
 * The stored preferences that the settings panel edits. Each one is bound through `bind`, which
 * also enrols it in "Reset All Settings": a preference added here is reset with the others.
 */
export function usePreferences(storage?: StorageAccess): Preferences {
  const resets: (() => void)[] = [];
  const bind = <T>(key: string, fallback: T): [T, Setter<T>] => {
    const [value, setValue] = usePersistentSetting<T>(key, fallback, storage);
    resets.push(() => setValue(fallback));
    return [value, setValue];
  };
  const [dataSource, setDataSource] = bind<DataSource>(PREFERENCE_KEYS.dataSource, 'codexbar');
  const [alertThreshold, setAlertThreshold] = bind<SliderSetting>(PREFERENCE_KEYS.alertThreshold, 20);
  const [alertTimerMin, setAlertTimerMin] = bind<SliderSetting>(PREFERENCE_KEYS.alertTimerMin, 30);
  const [launchAtLogin, setLaunchAtLogin] = bind(PREFERENCE_KEYS.launchAtLogin, true);
  const [showInDock, setShowInDock] = bind(PREFERENCE_KEYS.showInDock, false);
  const [theme, setTheme] = bind<Theme>(PREFERENCE_KEYS.theme, 'dark');
  const [animationSpeed, setAnimationSpeed] = bind<SliderSetting>(
    PREFERENCE_KEYS.animationSpeed,
    DEFAULT_ANIMATION_SPEED,
  );
  const [notifyDesktop, setNotifyDesktop] = bind(PREFERENCE_KEYS.notifyDesktop, true);
  const [notifyIcon, setNotifyIcon] = bind(PREFERENCE_KEYS.notifyIcon, true);
  const [notifySound, setNotifySound] = bind(PREFERENCE_KEYS.notifySound, false);
  return {
    resetPreferences: () => resets.forEach((reset) => reset()),
    dataSource,
    setDataSource,
    alertThreshold,
    setAlertThreshold,
    alertTimerMin,
    setAlertTimerMin,
    launchAtLogin,
    setLaunchAtLogin,
    showInDock,
    setShowInDock,
    theme,
    setTheme,
    animationSpeed,
    setAnimationSpeed,
    notifyDesktop,
    setNotifyDesktop,
    notifyIcon,
    setNotifyIcon,
    notifySound,
    setNotifySound,
  };
}
