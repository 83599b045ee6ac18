import type { createWebviewWindow, getWindowByLabel } from '../common/window-api';

/** The part of the window API that pop-outs use; tests hand in a fake. */
export interface WindowApi {
  createWebviewWindow: typeof createWebviewWindow;
  getWindowByLabel: typeof getWindowByLabel;
}

/** Holds the window API once its lazily loaded module arrives; null until then or forever on failure. */
export interface WindowApiLoader {
  readonly api: WindowApi | null;
}

export function startWindowApiLoad(load: () => Promise<WindowApi>): WindowApiLoader {
  const loader: { api: WindowApi | null } = { api: null };
  load().then(
    (api) => {
      loader.api = api;
    },
    () => {},
  );
  return loader;
}
