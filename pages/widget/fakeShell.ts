// Test double for the widget's shell requests; never imported by the page itself.
import type { WidgetShell } from './widgetShell';

/** A shell whose every request is logged in order; `fail` names requests that reject. */
export function fakeShell(options: { fail?: string[] } = {}) {
  const calls: string[] = [];
  const answer = (name: string) => {
    calls.push(name);
    return options.fail?.includes(name) ? Promise.reject(new Error(`${name} refused`)) : Promise.resolve(null);
  };
  const shell: WidgetShell = {
    startDragging: () => answer('startDragging'),
    closeWindow: () => answer('closeWindow'),
    showDashboard: () => answer('showDashboard'),
    menuOpened: () => answer('menuOpened'),
    menuClosed: () => answer('menuClosed'),
    openProviderApp: (provider) => answer(`openProviderApp:${provider}`),
  };
  return { shell, calls };
}
