// The dashboard's requests to the shell for the desktop: the status icon and notifications.
import { COMMANDS } from '../common/commands';
import { invoke } from '../common/shell';
import type { ProviderKey } from '../common/providers';
import type { Alert } from './alertRules';
import type { StatusSummary } from './statusSummary';

export interface AlertsBridge {
  updateStatus(summary: StatusSummary): Promise<unknown>;
  /** `desktop` shows a notification, `sound` plays the theme's alert sound; both may be off. */
  notify(alert: Alert, how: { desktop: boolean; sound: boolean }): Promise<unknown>;
}

export const shellAlertsBridge: AlertsBridge = {
  updateStatus: (summary) => invoke(COMMANDS.updateStatus, { ...summary }),
  notify: (alert, { desktop, sound }) =>
    invoke(COMMANDS.notifyAlert, { id: alert.id, title: alert.title, body: alert.body, desktop, sound }),
};

/**
 * The event the shell dispatches on the dashboard's window when its status menu opens a widget
 * (the shell closes an open one itself).
 */
export const OPEN_WIDGET_EVENT = 'quenbry:open-widget';
export type OpenWidgetDetail = { provider: ProviderKey };
