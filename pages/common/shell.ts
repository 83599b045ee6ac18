// Typed access to the command channel that the shell injects as `window.__shell`.
import { COMMANDS, type CommandName } from './commands';

export type CommandArgs = Record<string, unknown>;

export interface ShellBridge {
  readonly label: string;
  invoke(cmd: string, args?: CommandArgs): Promise<unknown>;
}

declare global {
  interface Window {
    __shell?: ShellBridge;
  }
}

export function invoke<T = null>(cmd: CommandName, args: CommandArgs = {}): Promise<T> {
  const bridge = window.__shell;
  if (!bridge) return Promise.reject(new Error('shell bridge unavailable'));
  try {
    return bridge.invoke(cmd, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/** The label of the window this page lives in, as the shell told it. */
export function currentLabel(): string | undefined {
  return window.__shell?.label;
}

export function openProviderApp(provider: string): Promise<null> {
  return invoke(COMMANDS.openProviderApp, { provider });
}
