// Window operations of the shell, addressed by label. Kept in its own chunk: the widget
// imports it statically, the dashboard loads it lazily for pop-outs.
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
    return invoke('window:show', { label: this.label });
  }
  focus(): Promise<null> {
    return invoke('window:focus', { label: this.label });
  }
  hide(): Promise<null> {
    return invoke('window:hide', { label: this.label });
  }
  close(): Promise<null> {
    return invoke('window:close', { label: this.label });
  }
  startDragging(): Promise<null> {
    return invoke('window:start_dragging', { label: this.label });
  }
  toggleMaximize(): Promise<null> {
    return invoke('window:toggle_maximize', { label: this.label });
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
  invoke('window:create', { label, ...options }).catch(onError);
  return new WindowHandle(label);
}

export async function getWindowByLabel(label: string): Promise<WindowHandle | null> {
  const labels = await invoke<string[]>('window:list');
  return Array.isArray(labels) && labels.includes(label) ? new WindowHandle(label) : null;
}

export function getCurrentWindow(): WindowHandle {
  return new WindowHandle(currentLabel() ?? '');
}
