// The Theme preference, drawn: the dashboard edits it, the widgets follow it through storage
// events (one origin, one local storage), and "System" follows the desktop's light or dark
// preference, which the engine reports as `prefers-color-scheme`.
import { useEffect, useState } from 'preact/hooks';

export const THEME_KEY = 'sorvane_theme';
export type ResolvedTheme = 'dark' | 'light';

const DARK_QUERY = '(prefers-color-scheme: dark)';

/** The look drawn for a stored choice; anything that is not "light" or "auto" stays dark. */
export function resolveTheme(choice: unknown, systemDark: boolean): ResolvedTheme {
  if (choice === 'light') return 'light';
  if (choice === 'auto') return systemDark ? 'dark' : 'light';
  return 'dark';
}

/** The style sheets key their palettes on this one attribute of the root. */
export function applyTheme(root: HTMLElement, theme: ResolvedTheme): void {
  root.dataset.theme = theme;
}

export type MatchMedia = (query: string) => MediaQueryList;
const windowMatchMedia: MatchMedia = (query) => window.matchMedia(query);

/** Without a way to ask, the app's own look: dark. */
function systemPrefersDark(matchMedia: MatchMedia): boolean {
  try {
    return matchMedia(DARK_QUERY).matches;
  } catch {
    return true;
  }
}

/** The desktop's preference, following its changes while the page runs. */
export function useSystemPrefersDark(matchMedia: MatchMedia = windowMatchMedia): boolean {
  const [dark, setDark] = useState(() => systemPrefersDark(matchMedia));
  useEffect(() => {
    let query: MediaQueryList;
    try {
      query = matchMedia(DARK_QUERY);
    } catch {
      return;
    }
    const changed = () => setDark(systemPrefersDark(matchMedia));
    changed();
    query.addEventListener('change', changed);
    return () => query.removeEventListener('change', changed);
  }, [matchMedia]);
  return dark;
}

/** The choice resolved against the desktop and set on the root; answers what is drawn. */
export function useRootTheme(choice: unknown, matchMedia?: MatchMedia): ResolvedTheme {
  const theme = resolveTheme(choice, useSystemPrefersDark(matchMedia));
  useEffect(() => applyTheme(document.documentElement, theme), [theme]);
  return theme;
}

export function readStoredTheme(): unknown {
  try {
    const text = window.localStorage.getItem(THEME_KEY);
    return text === null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

/**
 * Set before the first render, so that a light page never shows a dark frame first. The root
 * carries it from then on, kept by `useRootTheme`.
 */
export function applyStoredTheme(matchMedia: MatchMedia = windowMatchMedia): void {
  applyTheme(document.documentElement, resolveTheme(readStoredTheme(), systemPrefersDark(matchMedia)));
}

/** The stored choice, following changes made in another window. */
export function useStoredTheme(): unknown {
  const [choice, setChoice] = useState(readStoredTheme);
  useEffect(() => {
    const onStorage = (event: StorageEvent) => {
      if (event.key === THEME_KEY || event.key === null) setChoice(readStoredTheme());
    };
    window.addEventListener('storage', onStorage);
    return () => window.removeEventListener('storage', onStorage);
  }, []);
  return choice;
}
