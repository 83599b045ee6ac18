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
} as const;

/** The stored preferences that the settings panel edits. */
export function usePreferences(storage?: StorageAccess): Preferences {
  const [dataSource, setDataSource] = usePersistentSetting<DataSource>(PREFERENCE_KEYS.dataSource, 'codexbar', storage);
  const [alertThreshold, setAlertThreshold] = usePersistentSetting<SliderSetting>(
    PREFERENCE_KEYS.alertThreshold,
    20,
    storage,
  );
  const [alertTimerMin, setAlertTimerMin] = usePersistentSetting<SliderSetting>(
    PREFERENCE_KEYS.alertTimerMin,
    30,
    storage,
  );
  const [launchAtLogin, setLaunchAtLogin] = usePersistentSetting(PREFERENCE_KEYS.launchAtLogin, true, storage);
  const [showInDock, setShowInDock] = usePersistentSetting(PREFERENCE_KEYS.showInDock, false, storage);
  const [theme, setTheme] = usePersistentSetting<Theme>(PREFERENCE_KEYS.theme, 'dark', storage);
  const [notifyDesktop, setNotifyDesktop] = usePersistentSetting(PREFERENCE_KEYS.notifyDesktop, true, storage);
  const [notifyIcon, setNotifyIcon] = usePersistentSetting(PREFERENCE_KEYS.notifyIcon, true, storage);
  const [notifySound, setNotifySound] = usePersistentSetting(PREFERENCE_KEYS.notifySound, false, storage);
  return {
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
    notifyDesktop,
    setNotifyDesktop,
    notifyIcon,
    setNotifyIcon,
    notifySound,
    setNotifySound,
  };
}
