import { openProviderApp } from '../common/shell';
import { getCurrentWindow, showDashboard } from '../common/window-api';

/** The shell requests a widget makes; injected so the view can be driven with fakes. */
export interface WidgetShell {
  startDragging(): Promise<unknown>;
  closeWindow(): Promise<unknown>;
  showDashboard(): Promise<unknown>;
  /** Its context menu opened. */
  menuOpened(): Promise<unknown>;
  /** Its context menu closed. */
  menuClosed(): Promise<unknown>;
  openProviderApp(provider: string): Promise<unknown>;
}

export function currentWindowShell(): WidgetShell {
  const current = getCurrentWindow();
  return {
    startDragging: () => current.startDragging(),
    closeWindow: () => current.close(),
    showDashboard,
    menuOpened: () => current.menuOpened(),
    menuClosed: () => current.menuClosed(),
    openProviderApp,
  };
}

/** Sends a request whose failure, thrown or rejected, changes nothing for the widget. */
export function ignoringFailure(request: () => Promise<unknown>): void {
  (async () => request())().catch(() => {});
}
