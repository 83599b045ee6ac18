import { act, renderHook, waitFor } from '@testing-library/preact';
import { launchAtLoginAtStart, useDesktopPreferences, type DesktopBridge, type LaunchAtLoginState } from './desktopPreferences';
import type { SettingStorage } from './persistentSetting';
import { usePreferences } from './preferences';

function memoryStore(texts: Record<string, string> = {}) {
  const store: SettingStorage = {
    getItem: (key) => (key in texts ? texts[key] : null),
    setItem: (key, value) => {
      texts[key] = value;
    },
  };
  return { texts, access: () => store };
}

/** A shell whose autostart entry is `state.enabled`, recording every request. */
function fakeDesktop(state: LaunchAtLoginState, { refuse = false } = {}) {
  const calls: string[] = [];
  const desktop: DesktopBridge = {
    getLaunchAtLogin: async () => ({ ...state }),
    setLaunchAtLogin: async (value) => {
      calls.push(`login ${value}`);
      if (refuse) throw 'cannot write';
      state.enabled = value;
      return null;
    },
    setShowInTaskbar: async (value) => {
      calls.push(`taskbar ${value}`);
      return null;
    },
  };
  return { desktop, calls, state };
}

function mount(texts: Record<string, string>, desktop: DesktopBridge) {
  const store = memoryStore(texts);
  const hook = renderHook(() => useDesktopPreferences(usePreferences(store.access), store.access, desktop));
  return { ...hook, texts: store.texts };
}

describe('launchAtLoginAtStart', () => {
  it.each([
    ['first start, installed: the default turns the entry on', null, { enabled: false, installed: true }, { value: true, enable: true }],
    ['first start from a build folder: nothing written', null, { enabled: false, installed: false }, { value: false, enable: false }],
    ['first start with an entry already there', null, { enabled: true, installed: true }, { value: true, enable: false }],
    ['stored on, entry removed by hand: the box shows off', true, { enabled: false, installed: true }, { value: false, enable: false }],
    ['stored off, entry added by hand: the box shows on', false, { enabled: true, installed: false }, { value: true, enable: false }],
  ])('%s', (_case, stored, state, expected) => {
    expect(launchAtLoginAtStart(stored, state)).toEqual(expected);
  });
});

describe('useDesktopPreferences', () => {
  it('an installed first start writes the entry and stores the truth', async () => {
    const { desktop, calls } = fakeDesktop({ enabled: false, installed: true });
    const { result, texts } = mount({}, desktop);
    await waitFor(() => expect(texts.sorvane_launchAtLogin).toBe('true'));
    expect(result.current.launchAtLogin).toBe(true);
    expect(calls).toEqual(['taskbar false', 'login true']);
  });

  it('a build-folder start shows the box as it is and writes nothing', async () => {
    const { desktop, calls } = fakeDesktop({ enabled: false, installed: false });
    const { result, texts } = mount({}, desktop);
    // Storage is written at once, the view a render later: wait for the view.
    await waitFor(() => expect(result.current.launchAtLogin).toBe(false));
    expect(texts.sorvane_launchAtLogin).toBe('false');
    expect(calls).toEqual(['taskbar false']);
  });

  it('changes go to the shell; a refused one puts the box back to the truth', async () => {
    const shell = fakeDesktop({ enabled: true, installed: true });
    const { result, texts } = mount({ sorvane_launchAtLogin: 'true', sorvane_showInDock: 'true' }, shell.desktop);
    await waitFor(() => expect(shell.calls).toEqual(['taskbar true']));

    act(() => result.current.setShowInDock(false));
    act(() => result.current.setLaunchAtLogin((previous) => !previous));
    await waitFor(() => expect(shell.state.enabled).toBe(false));
    expect(texts).toMatchObject({ sorvane_showInDock: 'false', sorvane_launchAtLogin: 'false' });
    expect(shell.calls).toEqual(['taskbar true', 'taskbar false', 'login false']);

    const refusing = fakeDesktop({ enabled: false, installed: true }, { refuse: true });
    const second = mount({ sorvane_launchAtLogin: 'false' }, refusing.desktop);
    await waitFor(() => expect(refusing.calls).toEqual(['taskbar false']));
    act(() => second.result.current.setLaunchAtLogin(true));
    expect(second.result.current.launchAtLogin).toBe(true);
    await waitFor(() => expect(second.result.current.launchAtLogin).toBe(false));
    expect(second.texts.sorvane_launchAtLogin).toBe('false');
  });

  it('without a shell the stored values stand', async () => {
    const failing: DesktopBridge = {
      getLaunchAtLogin: () => Promise.reject(new Error('shell bridge unavailable')),
      setLaunchAtLogin: () => Promise.reject(new Error('shell bridge unavailable')),
      setShowInTaskbar: () => Promise.reject(new Error('shell bridge unavailable')),
    };
    const { result } = mount({ sorvane_launchAtLogin: 'false' }, failing);
    await act(async () => {});
    expect(result.current.launchAtLogin).toBe(false);
  });
});
