import { openProviderApp } from '../common/shell';
import { getCurrentWindow, getWindowByLabel } from '../common/window-api';

export interface ShownWindow {
  show(): Promise<unknown>;
  focus(): Promise<unknown>;
}

/** The shell requests a widget makes; injected so the view can be driven with fakes. */
export interface WidgetShell {
  startDragging(): Promise<unknown>;
  closeWindow(): Promise<unknown>;
  findWindow(label: string): Promise<ShownWindow | null>;
  openProviderApp(provider: string): Promise<unknown>;
}

export function currentWindowShell(): WidgetShell {
  const current = getCurrentWindow();
  return {
    startDragging: () => current.startDragging(),
    closeWindow: () => current.close(),
    findWindow: getWindowByLabel,
    openProviderApp,
  };
}

/** Sends a request whose failure, thrown or rejected, changes nothing for the widget. */
export function ignoringFailure(request: () => Promise<unknown>): void {
  (async () => request())().catch(() => {});
}

/** Brings the dashboard back, hidden or not. Each step waits for the previous answer. */
export async function openDashboard(shell: WidgetShell): Promise<void> {
  try {
    const dashboard = await shell.findWindow('main');
    if (!dashboard) return;
    await dashboard.show();
    await dashboard.focus();
  } catch {
    // A failed step ends the sequence; the widget shows nothing for it.
  }
}
