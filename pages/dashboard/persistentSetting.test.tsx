import { act, render } from '@testing-library/preact';
import { readSetting, usePersistentSetting, writeSetting, type SettingStorage, type SettingUpdate } from './persistentSetting';

/** A store holding given texts, optionally failing on read or write. */
function memoryStore(texts: Record<string, string> = {}, fail: { read?: boolean; write?: boolean } = {}) {
  const store: SettingStorage = {
    getItem: (key) => {
      if (fail.read) throw new DOMException('storage denied', 'SecurityError');
      return key in texts ? texts[key] : null;
    },
    setItem: (key, value) => {
      if (fail.write) throw new DOMException('quota exceeded', 'QuotaExceededError');
      texts[key] = value;
    },
  };
  return { texts, access: () => store };
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => consoleError.mockRestore());

describe('readSetting', () => {
  it.each([
    ['nothing stored', undefined, 20, 0],
    ['empty text', '', 20, 0],
    ['a JSON number', '35', 35, 0],
    ['a JSON string from a moved slider', '"25"', '25', 0],
    ['JSON null, which stands', 'null', null, 0],
    ['a bare word', 'dark', 20, 1],
    ['broken JSON', '{"a":', 20, 1],
  ])('%s', (_case, stored, expected, errors) => {
    const { access } = memoryStore(stored === undefined ? {} : { sorvane_x: stored });
    expect(readSetting('sorvane_x', 20 as unknown, access)).toEqual(expected);
    expect(consoleError).toHaveBeenCalledTimes(errors);
  });

  it('falls back to the default and logs when storage cannot be reached', () => {
    const denied = () => {
      throw new DOMException('storage denied', 'SecurityError');
    };
    expect(readSetting('sorvane_theme', 'dark', denied)).toBe('dark');
    expect(readSetting('sorvane_theme', 'dark', memoryStore({}, { read: true }).access)).toBe('dark');
    expect(consoleError).toHaveBeenCalledTimes(2);
  });
});

describe('writeSetting', () => {
  it('stores the JSON encoding, strings quoted', () => {
    const { texts, access } = memoryStore();
    writeSetting('sorvane_alertThreshold', '25', access);
    writeSetting('sorvane_showInDock', true, access);
    expect(texts).toEqual({ sorvane_alertThreshold: '"25"', sorvane_showInDock: 'true' });
  });
});

describe('usePersistentSetting', () => {
  function mount<T>(key: string, fallback: T, access: () => SettingStorage) {
    const current: { value?: T; set?: (update: SettingUpdate<T>) => void } = {};
    function Probe() {
      [current.value, current.set] = usePersistentSetting(key, fallback, access);
      return null;
    }
    const view = render(<Probe />);
    return { current, view };
  }

  it('reads once at mount and writes at every change', () => {
    const store = memoryStore({ sorvane_alertTimerMin: '45' });
    const getItem = vi.spyOn(store.access(), 'getItem');
    const { current } = mount<number | string>('sorvane_alertTimerMin', 30, store.access);
    expect(current.value).toBe(45);

    act(() => current.set!('60'));
    act(() => current.set!((previous) => `${Number(previous) + 5}`));
    expect(current.value).toBe('65');
    expect(store.texts.sorvane_alertTimerMin).toBe('"65"');
    expect(getItem).toHaveBeenCalledTimes(1);
  });

  it('composes update functions given before a re-render', () => {
    const store = memoryStore();
    const { current } = mount('sorvane_count', 1, store.access);
    act(() => {
      current.set!((n) => n + 1);
      current.set!((n) => n * 10);
    });
    expect(current.value).toBe(20);
    expect(store.texts.sorvane_count).toBe('20');
  });

  it('keeps a value in force when storing it fails, leaving the stored text as it was', () => {
    const store = memoryStore({ sorvane_theme: '"light"' }, { write: true });
    const { current } = mount('sorvane_theme', 'dark', store.access);
    act(() => current.set!('auto'));
    expect(current.value).toBe('auto');
    expect(store.texts.sorvane_theme).toBe('"light"');
    expect(consoleError).toHaveBeenCalledTimes(1);
  });

  it('logs a failing update function and changes nothing', () => {
    const store = memoryStore();
    const { current } = mount('sorvane_launchAtLogin', true, store.access);
    act(() =>
      current.set!(() => {
        throw new Error('bad update');
      }),
    );
    expect(current.value).toBe(true);
    expect(store.texts).toEqual({});
    expect(consoleError).toHaveBeenCalledTimes(1);
  });
});
