// Effects at the dashboard's edge towards the desktop: what the status icon shows, which alerts
// go out, and widgets the status menu asks to open.
import { useEffect, useRef } from 'preact/hooks';
import { PROVIDER_KEYS, type ProviderKey } from '../common/providers';
import type { UsageSnapshot } from '../common/snapshot';
import { evaluateAlerts, parseAlertMemory } from './alertRules';
import { OPEN_WIDGET_EVENT, type AlertsBridge } from './alertsBridge';
import type { StorageAccess } from './persistentSetting';
import type { Preferences } from './preferences';
import { statusSummary } from './statusSummary';

/** Not a preference: what was announced, kept so that a restart does not announce it again. */
export const ALERT_MEMORY_KEY = 'quenbry_alertsAnnounced';

const localStore: StorageAccess = () => window.localStorage;
const ignore = () => {};

export interface DesktopIntegrationInputs {
  /** The latest received snapshot, or null before the first one. */
  snapshot: UsageSnapshot | null;
  connected: boolean;
  preferences: Preferences;
  /** Changes once a second; the status text follows the countdowns. */
  now: number;
  bridge: AlertsBridge;
  storage?: StorageAccess;
}

export function useDesktopIntegration({ snapshot, connected, preferences, now, bridge, storage = localStore }: DesktopIntegrationInputs) {
  // The status icon: sent only when what it shows changes (a minute's granularity at most).
  const lastStatus = useRef('');
  useEffect(() => {
    const summary = statusSummary({ snapshot, connected, colorChange: preferences.notifyIcon, now });
    const text = JSON.stringify(summary);
    if (text === lastStatus.current) return;
    lastStatus.current = text;
    bridge.updateStatus(summary).catch(ignore);
  }, [snapshot, connected, preferences.notifyIcon, now, bridge]);

  // Alerts: each received snapshot once, against what storage says was already announced.
  const settings = useRef(preferences);
  settings.current = preferences;
  useEffect(() => {
    if (!snapshot) return;
    const { alertThreshold, alertTimerMin, notifyDesktop, notifySound } = settings.current;
    let stored: string | null = null;
    try {
      stored = storage().getItem(ALERT_MEMORY_KEY);
    } catch {
      // Unreadable storage: nothing counts as announced; alerts still go out.
    }
    const result = evaluateAlerts(snapshot, parseAlertMemory(stored), { alertThreshold, alertTimerMin }, Date.now());
    try {
      storage().setItem(ALERT_MEMORY_KEY, JSON.stringify(result.memory));
    } catch (error) {
      console.error('Error saving alert memory:', error);
    }
    if (!notifyDesktop && !notifySound) return;
    for (const alert of result.alerts) bridge.notify(alert, { desktop: notifyDesktop, sound: notifySound }).catch(ignore);
  }, [snapshot, bridge, storage]);
}

/** Calls `open` for each widget the shell asks to open from the status menu. */
export function useWidgetOpenRequests(open: (provider: ProviderKey) => void) {
  const latest = useRef(open);
  latest.current = open;
  useEffect(() => {
    const listener = (event: Event) => {
      const provider = (event as CustomEvent<{ provider?: unknown }>).detail?.provider;
      if ((PROVIDER_KEYS as readonly unknown[]).includes(provider)) latest.current(provider as ProviderKey);
    };
    window.addEventListener(OPEN_WIDGET_EVENT, listener);
    return () => window.removeEventListener(OPEN_WIDGET_EVENT, listener);
  }, []);
}
