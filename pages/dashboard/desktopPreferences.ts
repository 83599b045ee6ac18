import { useCallback, useEffect, useRef } from 'preact/hooks';
import { COMMANDS } from '../common/commands';
import { invoke } from '../common/shell';
import { readSetting, type StorageAccess } from './persistentSetting';
import { PREFERENCE_KEYS, type Preferences } from './preferences';
import type { SettingUpdate } from './persistentSetting';

/** What the shell knows of launching at login: the truth on disk, and whether it is installed. */
export interface LaunchAtLoginState {
  enabled: boolean;
  installed: boolean;
}

/** The shell's side of the two desktop preferences; the pages never touch files themselves. */
export interface DesktopBridge {
  getLaunchAtLogin(): Promise<LaunchAtLoginState>;
  setLaunchAtLogin(value: boolean): Promise<unknown>;
  setShowInTaskbar(value: boolean): Promise<unknown>;
}

export const shellDesktop: DesktopBridge = {
  getLaunchAtLogin: () => invoke<LaunchAtLoginState>(COMMANDS.getLaunchAtLogin),
  setLaunchAtLogin: (value) => invoke(COMMANDS.setLaunchAtLogin, { value }),
  setShowInTaskbar: (value) => invoke(COMMANDS.setShowInTaskbar, { value }),
};

/**
 * The box shows what happens at the next login. Only the first start of an installed app turns
 * the default (on) into an autostart entry; a run from a build folder writes one only when asked.
 */
export function launchAtLoginAtStart(
  stored: boolean | null,
  state: LaunchAtLoginState,
): { value: boolean; enable: boolean } {
  if (stored === null && state.installed && !state.enabled) return { value: true, enable: true };
  return { value: state.enabled, enable: false };
}

const resolve = <T,>(update: SettingUpdate<T>, previous: T): T =>
  typeof update === 'function' ? (update as (previous: T) => T)(previous) : update;

/** The preferences with launch at login and taskbar presence carried out by the shell. */
export function useDesktopPreferences(
  preferences: Preferences,
  storage?: StorageAccess,
  desktop: DesktopBridge = shellDesktop,
): Preferences {
  const latest = useRef(preferences);
  latest.current = preferences;

  // The truth, once at start; without a shell (a browser) the stored values simply stand.
  useEffect(() => {
    let live = true;
    const stored = readSetting<boolean | null>(PREFERENCE_KEYS.launchAtLogin, null, storage);
    desktop
      .getLaunchAtLogin()
      .then(async (state) => {
        const start = launchAtLoginAtStart(stored, state);
        let value = start.value;
        if (start.enable) value = await desktop.setLaunchAtLogin(true).then(() => true, () => false);
        if (live) latest.current.setLaunchAtLogin(value);
      })
      .catch(() => {});
    desktop.setShowInTaskbar(latest.current.showInDock).catch(() => {});
    return () => {
      live = false;
    };
  }, [desktop, storage]);

  const setLaunchAtLogin = useCallback(
    (update: SettingUpdate<boolean>) => {
      const next = resolve(update, latest.current.launchAtLogin);
      latest.current.setLaunchAtLogin(next);
      // A refused change puts the box back to what will really happen.
      desktop.setLaunchAtLogin(next).catch(() =>
        desktop
          .getLaunchAtLogin()
          .then((state) => latest.current.setLaunchAtLogin(state.enabled))
          .catch(() => latest.current.setLaunchAtLogin(!next)),
      );
    },
    [desktop],
  );

  const setShowInDock = useCallback(
    (update: SettingUpdate<boolean>) => {
      const next = resolve(update, latest.current.showInDock);
      latest.current.setShowInDock(next);
      desktop.setShowInTaskbar(next).catch(() => {});
    },
    [desktop],
  );

  // A reset goes through the shell too, or the boxes would no longer show what happens.
  const resetPreferences = useCallback(() => {
    latest.current.resetPreferences();
    setLaunchAtLogin(true);
    setShowInDock(false);
  }, [setLaunchAtLogin, setShowInDock]);

  return { ...preferences, setLaunchAtLogin, setShowInDock, resetPreferences };
}
