import type { WebviewWindowOptions } from '../common/window-api';
import { popOutWidget, usableScreenWidth, widgetPosition, widgetWindowOptions } from './popOut';
import type { WindowApi } from './windowApiLoader';

describe('widget placement', () => {
  it.each([
    ['claude', 1920, { x: 1514, y: 30 }],
    ['codex', 1920, { x: 1514, y: 262 }],
    ['antigravity', 1920, { x: 1514, y: 494 }],
    ['claude', 406, { x: 0, y: 30 }],
    ['codex', 300, { x: 0, y: 262 }],
    ['unknown', 1920, { x: 1514, y: 30 }],
  ])('%s on a %i px screen', (provider, width, expected) => {
    expect(widgetPosition(provider, width)).toEqual(expected);
  });

  it.each([
    [{ availWidth: 1920, width: 2560 }, 1920],
    [{ availWidth: 0, width: 1280 }, 1280],
    [{ width: 1280 }, 1280],
    [{ availWidth: 0, width: 0 }, 3440],
    [{}, 3440],
    [undefined, 3440],
  ])('usable width of %j is %i', (screen, expected) => {
    expect(usableScreenWidth(screen)).toBe(expected);
  });

  it('asks for a frameless, transparent, unfocused, always-on-top window in the slot', () => {
    expect(widgetWindowOptions('codex', { availWidth: 0, width: 0 })).toEqual({
      url: 'widget.html?orb=codex',
      width: 240,
      height: 300,
      decorations: false,
      transparent: true,
      shadow: false,
      alwaysOnTop: true,
      skipTaskbar: true,
      focus: false,
      center: false,
      x: 3034,
      y: 262,
    });
  });
});

/** Behaves like the shell: one window per label, creation under a used label fails. */
function fakeShell() {
  const open = new Map<string, WebviewWindowOptions>();
  const api: WindowApi = {
    createWebviewWindow(label, options, onError) {
      if (open.has(label)) queueMicrotask(() => onError(`a window labelled ${label} already exists`));
      else open.set(label, options);
      return { label } as ReturnType<WindowApi['createWebviewWindow']>;
    },
    async getWindowByLabel(label) {
      if (!open.has(label)) return null;
      return { label, close: async () => (open.delete(label), null) } as unknown as Awaited<
        ReturnType<WindowApi['getWindowByLabel']>
      >;
    },
  };
  return { api, open };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('popOutWidget', () => {
  it('toggles the widget: create, close on the refused second creation, create again', async () => {
    const { api, open } = fakeShell();
    const screen = { availWidth: 1920 };

    popOutWidget(api, 'codex', screen);
    await settle();
    expect([...open.keys()]).toEqual(['widget-codex']);
    expect(open.get('widget-codex')).toMatchObject({ url: 'widget.html?orb=codex', x: 1514, y: 262 });

    popOutWidget(api, 'codex', screen);
    await settle();
    expect(open.size).toBe(0);

    popOutWidget(api, 'codex', screen);
    await settle();
    expect([...open.keys()]).toEqual(['widget-codex']);
  });

  it('leaves other widgets alone', async () => {
    const { api, open } = fakeShell();
    popOutWidget(api, 'claude', {});
    popOutWidget(api, 'antigravity', {});
    popOutWidget(api, 'antigravity', {});
    await settle();
    expect([...open.keys()]).toEqual(['widget-claude']);
  });

  it('ignores a failing lookup or close after a refused creation', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      const failingLookup: WindowApi = {
        createWebviewWindow: (label, _options, onError) => (onError('refused'), { label }) as never,
        getWindowByLabel: () => Promise.reject(new Error('lookup failed')),
      };
      const failingClose: WindowApi = {
        createWebviewWindow: (label, _options, onError) => (onError('refused'), { label }) as never,
        getWindowByLabel: async (label) => ({ label, close: () => Promise.reject(new Error('close failed')) }) as never,
      };
      popOutWidget(failingLookup, 'claude', {});
      popOutWidget(failingClose, 'claude', {});
      await settle();
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });

  it('does nothing before the window API has loaded', () => {
    expect(() => popOutWidget(null, 'codex', { availWidth: 1920 })).not.toThrow();
  });
});
