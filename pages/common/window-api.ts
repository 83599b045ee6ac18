// Window operations of the shell, addressed by label. Kept in its own chunk: the widget
// imports it statically, the dashboard loads it lazily for pop-outs.
import { COMMANDS, type CommandName } from './commands';
import { currentLabel, invoke } from './shell';

export interface WebviewWindowOptions {
  url: string;
  width: number;
  height: number;
  decorations: boolean;
  transparent: boolean;
  shadow: boolean;
  alwaysOnTop: boolean;
  skipTaskbar: boolean;
  focus: boolean;
  center: boolean;
  x: number;
  y: number;
}

export class WindowHandle {
  constructor(readonly label: string) {}

  show(): Promise<null> {
    return this.request(COMMANDS.showWindow);
  }
  focus(): Promise<null> {
    return this.request(COMMANDS.focusWindow);
  }
  hide(): Promise<null> {
    return this.request(COMMANDS.hideWindow);
  }
  close(): Promise<null> {
    return this.request(COMMANDS.closeWindow);
  }
  startDragging(): Promise<null> {
    return this.request(COMMANDS.startDragging);
  }
  toggleMaximize(): Promise<null> {
    return this.request(COMMANDS.toggleMaximize);
  }
  /** The page's own menu opened: a window that cannot have the keyboard otherwise takes it. */
  menuOpened(): Promise<null> {
    return this.request(COMMANDS.menuOpened);
  }
  /** The page's own menu closed: a window that took the keyboard for it gives it back. */
  menuClosed(): Promise<null> {
    return this.request(COMMANDS.menuClosed);
  }

  private request(command: CommandName): Promise<null> {
    return invoke(command, { label: this.label });
  }
}

/**
 * Asks the shell for a new window. `onError` stands for the window-creation error event:
 * it runs when the label is in use or creation fails.
 */
export function createWebviewWindow(
  label: string,
  options: WebviewWindowOptions,
  onError: (error: unknown) => void,
): WindowHandle {
  invoke(COMMANDS.createWindow, { label, ...options }).catch(onError);
  return new WindowHandle(label);
}

export async function getWindowByLabel(label: string): Promise<WindowHandle | null> {
  const labels = await invoke<string[]>(COMMANDS.listWindows);
  return Array.isArray(labels) && labels.includes(label) ? new WindowHandle(label) : null;
}

/** Brings the dashboard back, hidden or not, and gives it the focus. */
export function showDashboard(): Promise<null> {
  return invoke(COMMANDS.showDashboard);
}

export function getCurrentWindow(): WindowHandle {
  return new WindowHandle(currentLabel() ?? '');
}
