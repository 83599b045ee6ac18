import { useCallback, useRef, useState } from 'preact/hooks';

export type SettingStorage = Pick<Storage, 'getItem' | 'setItem'>;
/** Reached through a function: merely touching `localStorage` can throw where storage is denied. */
export type StorageAccess = () => SettingStorage;
export type SettingUpdate<T> = T | ((previous: T) => T);

const localStore: StorageAccess = () => window.localStorage;

/** The stored JSON value, or the fallback when nothing (or nothing readable) is stored. */
export function readSetting<T>(key: string, fallback: T, storage: StorageAccess = localStore): T {
  try {
    const text = storage().getItem(key);
    return text ? (JSON.parse(text) as T) : fallback;
  } catch (error) {
    console.error(`Error reading setting "${key}":`, error);
    return fallback;
  }
}

/** Stores the value as JSON; a failure is logged and leaves the stored text as it was. */
export function writeSetting(key: string, value: unknown, storage: StorageAccess = localStore): void {
  try {
    storage().setItem(key, JSON.stringify(value));
  } catch (error) {
    console.error(`Error saving setting "${key}":`, error);
  }
}

/**
 * A preference mirrored to storage: read once at mount, written at every change. The new
 * value takes effect even when storing it fails.
 */
export function usePersistentSetting<T>(
  key: string,
  fallback: T,
  storage: StorageAccess = localStore,
): [T, (update: SettingUpdate<T>) => void] {
  const [value, setValue] = useState(() => readSetting(key, fallback, storage));
  const latest = useRef(value);

  const update = useCallback(
    (change: SettingUpdate<T>) => {
      let next: T;
      try {
        next = typeof change === 'function' ? (change as (previous: T) => T)(latest.current) : change;
      } catch (error) {
        console.error(`Error updating setting "${key}":`, error);
        return;
      }
      latest.current = next;
      setValue(() => next);
      writeSetting(key, next, storage);
    },
    [key, storage],
  );

  return [value, update];
}
