import { act, render } from '@testing-library/preact';
import { applyStoredTheme, resolveTheme, useRootTheme, useStoredTheme, type MatchMedia } from './theme';

/** The desktop's light or dark preference, as the engine reports it, changed at will. */
function fakeDesktop(dark: boolean) {
  const listeners = new Set<() => void>();
  const matchMedia: MatchMedia = (query) =>
    ({
      get matches() {
        return query.includes('dark') ? dark : !dark;
      },
      addEventListener: (_type: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_type: string, listener: () => void) => listeners.delete(listener),
    }) as unknown as MediaQueryList;
  return {
    matchMedia,
    listeners,
    set(next: boolean) {
      dark = next;
      act(() => listeners.forEach((listener) => listener()));
    },
  };
}

const drawn = () => document.documentElement.dataset.theme;

afterEach(() => {
  localStorage.clear();
  delete document.documentElement.dataset.theme;
});

describe('resolveTheme', () => {
  it.each([
    ['dark', false, 'dark'],
    ['dark', true, 'dark'],
    ['light', false, 'light'],
    ['light', true, 'light'],
    ['auto', true, 'dark'],
    ['auto', false, 'light'],
    [undefined, false, 'dark'],
    [null, false, 'dark'],
    ['Light', false, 'dark'],
    [42, false, 'dark'],
  ])('%j with a dark desktop %s draws %s', (choice, systemDark, theme) => {
    expect(resolveTheme(choice, systemDark)).toBe(theme);
  });
});

describe('the root theme', () => {
  function Dashboard({ choice, matchMedia }: { choice: unknown; matchMedia: MatchMedia }) {
    return <span>{useRootTheme(choice, matchMedia)}</span>;
  }

  it('follows the desktop live under "System" only, and lets go of it when unmounted', () => {
    const desktop = fakeDesktop(true);
    const view = render(<Dashboard choice="auto" matchMedia={desktop.matchMedia} />);
    expect(drawn()).toBe('dark');
    desktop.set(false);
    expect(drawn()).toBe('light');
    expect(view.container.textContent).toBe('light');

    view.rerender(<Dashboard choice="dark" matchMedia={desktop.matchMedia} />);
    expect(drawn()).toBe('dark');
    desktop.set(true);
    desktop.set(false);
    expect(drawn()).toBe('dark');

    view.rerender(<Dashboard choice="auto" matchMedia={desktop.matchMedia} />);
    expect(drawn()).toBe('light');
    view.unmount();
    expect(desktop.listeners.size).toBe(0);
  });

  it('is set from storage before the first render, light never starting dark', () => {
    localStorage.setItem('sorvane_theme', '"light"');
    applyStoredTheme(fakeDesktop(true).matchMedia);
    expect(drawn()).toBe('light');
    localStorage.setItem('sorvane_theme', 'not json');
    applyStoredTheme(fakeDesktop(false).matchMedia);
    expect(drawn()).toBe('dark');
    localStorage.setItem('sorvane_theme', '"auto"');
    applyStoredTheme(fakeDesktop(false).matchMedia);
    expect(drawn()).toBe('light');
  });

  it('follows another window changing the stored choice (widgets)', () => {
    const desktop = fakeDesktop(false);
    function Widget() {
      useRootTheme(useStoredTheme(), desktop.matchMedia);
      return null;
    }
    render(<Widget />);
    expect(drawn()).toBe('dark');
    localStorage.setItem('sorvane_theme', '"auto"');
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'sorvane_theme' }));
    });
    expect(drawn()).toBe('light');
    desktop.set(true);
    expect(drawn()).toBe('dark');
    localStorage.clear();
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: null }));
    });
    desktop.set(false);
    expect(drawn()).toBe('dark');
  });
});
