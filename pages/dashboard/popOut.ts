import type { WebviewWindowOptions } from '../common/window-api';
import { PROVIDER_KEYS } from '../common/providers';
import type { WindowApi } from './windowApiLoader';

const WIDGET_WIDTH = 240;
const WIDGET_HEIGHT = 300;
const RIGHT_INSET = 166;
const TOP = 30;
const SLOT_SPACING = 232;
const FALLBACK_SCREEN_WIDTH = 3440;

export interface ScreenMetrics {
  availWidth?: number;
  width?: number;
}

/** Logical screen width that widgets are placed against. */
export function usableScreenWidth(screen: ScreenMetrics | undefined): number {
  return screen?.availWidth || screen?.width || FALLBACK_SCREEN_WIDTH;
}

/** Widgets stack down the right edge in provider order; unknown keys share the first slot. */
export function widgetPosition(provider: string, screenWidth: number): { x: number; y: number } {
  const slot = Math.max(0, (PROVIDER_KEYS as readonly string[]).indexOf(provider));
  return {
    x: Math.max(0, screenWidth - WIDGET_WIDTH - RIGHT_INSET),
    y: TOP + SLOT_SPACING * slot,
  };
}

export function widgetWindowOptions(provider: string, screen: ScreenMetrics | undefined): WebviewWindowOptions {
  return {
    url: `widget.html?orb=${provider}`,
    width: WIDGET_WIDTH,
    height: WIDGET_HEIGHT,
    decorations: false,
    transparent: true,
    shadow: false,
    alwaysOnTop: true,
    skipTaskbar: true,
    focus: false,
    center: false,
    ...widgetPosition(provider, usableScreenWidth(screen)),
  };
}

function createWidget(
  api: WindowApi,
  provider: string,
  screen: ScreenMetrics | undefined,
  onError: (label: string) => void,
): void {
  const label = `widget-${provider}`;
  api.createWebviewWindow(label, widgetWindowOptions(provider, screen), () => onError(label));
}

/**
 * Opens the provider's desktop widget. The shell refuses a label that is already open, and
 * that refusal closes the open widget instead, so repeated pop-outs toggle it. Until the
 * window API has loaded this does nothing.
 */
export function popOutWidget(api: WindowApi | null, provider: string, screen: ScreenMetrics | undefined): void {
  if (!api) return;
  createWidget(api, provider, screen, (label) => {
    api
      .getWindowByLabel(label)
      .then((open) => open?.close())
      .catch(() => {});
  });
}

/** Opens the provider's widget for the shell, which has seen that none is open; a refusal changes nothing. */
export function openWidget(api: WindowApi | null, provider: string, screen: ScreenMetrics | undefined): void {
  if (api) createWidget(api, provider, screen, () => {});
}
