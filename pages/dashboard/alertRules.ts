// When to tell the user about a quota: low, resetting soon while low, and back after running out.
// Pure: the caller keeps the memory (in local storage) so a restart never repeats an announcement.
import { formatSpan, wholePercent } from '../common/figureTexts';
import { PROVIDER_KEYS, PROVIDER_NAMES, type ProviderKey } from '../common/providers';
import type { Quota } from '../common/quotaTable';
import type { UsageSnapshot } from '../common/snapshot';
import type { SliderSetting } from './preferences';
import { isLiveProvider, providerReadings } from './quotas';

export type AlertKind = 'low' | 'resetSoon' | 'back';

export interface Alert {
  /** Stable per quota, so a newer alert of the same quota replaces the older one on screen. */
  id: string;
  kind: AlertKind;
  /** "Claude · 5-hour: 8 % left, resets in 42 min". */
  title: string;
  body: string;
}

/** What was announced for one quota within its current window (the reset it was counting to). */
export interface QuotaMemory {
  resetsAt: string;
  low?: boolean;
  resetSoon?: boolean;
  exhausted?: boolean;
}
/** Keyed by "provider:quota id" ("claude:seven_day"). */
export type AlertMemory = Record<string, QuotaMemory>;

/** What earlier versions remembered announcements under, and the quota each key meant. */
const OLD_MEMORY_KEYS: Readonly<Record<string, string>> = {
  'claude:session': 'claude:five_hour',
  'claude:weekly': 'claude:seven_day',
  'codex:session': 'codex:five_hour',
};

/**
 * The key of a quota in the memory, also the id of its notification: the shell takes ids of at
 * most 64 characters of a-z, 0-9, ':', '-' and '_'.
 */
export function alertKey(provider: ProviderKey, quotaId: string): string {
  return `${provider}:${quotaId.toLowerCase().replace(/[^a-z0-9_-]/g, '_')}`.slice(0, 64);
}

export interface AlertLimits {
  alertThreshold: SliderSetting;
  alertTimerMin: SliderSetting;
}

const DEFAULT_THRESHOLD = 20;
const DEFAULT_TIMER_MIN = 30;
/** The share must climb this far above the limit before a new fall below it is news. */
const REARM_MARGIN = 2;
/** Reset instants of one window wobble by seconds between readings; a new window moves by far more. */
const NEW_WINDOW_SHIFT_MS = 10 * 60_000;

/** Either stored form of a slider preference: a number, or its text once the slider moved. */
export function sliderNumber(value: SliderSetting, fallback: number): number {
  const n = typeof value === 'number' ? value : Number.parseFloat(value);
  return Number.isFinite(n) ? n : fallback;
}

function quotaTitle(provider: ProviderKey, quota: Quota, remaining: number, resetsAtMs: number | null, now: number): string {
  const reset = resetsAtMs !== null && resetsAtMs > now ? `, resets in ${formatSpan(resetsAtMs - now)}` : '';
  return `${PROVIDER_NAMES[provider]} · ${quota.label}: ${wholePercent(remaining)} % left${reset}`;
}

function isNewWindow(memory: QuotaMemory, resetsAt: string, resetsAtMs: number | null, now: number): boolean {
  if (memory.resetsAt === resetsAt) return false;
  const before = Date.parse(memory.resetsAt);
  if (!Number.isFinite(before) || resetsAtMs === null) return true;
  return before <= now || Math.abs(resetsAtMs - before) > NEW_WINDOW_SHIFT_MS;
}

/**
 * The alerts one snapshot brings, and the memory to keep for the next. Offline and demo providers
 * are skipped and their memory kept as it was.
 */
export function evaluateAlerts(
  snapshot: UsageSnapshot,
  memory: AlertMemory,
  limits: AlertLimits,
  now: number,
): { alerts: Alert[]; memory: AlertMemory } {
  const threshold = sliderNumber(limits.alertThreshold, DEFAULT_THRESHOLD);
  const timerMs = sliderNumber(limits.alertTimerMin, DEFAULT_TIMER_MIN) * 60_000;
  const next: AlertMemory = { ...memory };
  const alerts: Alert[] = [];

  const readings = PROVIDER_KEYS.flatMap((provider) =>
    isLiveProvider(snapshot, provider) ? providerReadings(snapshot, provider).map((reading) => ({ provider, ...reading })) : [],
  );
  for (const { provider, quota, remaining, resetsAt, resetsAtMs } of readings) {
    const key = alertKey(provider, quota.id);
    const previous = memory[key];
    const windowChanged = !previous || isNewWindow(previous, resetsAt, resetsAtMs, now);
    const state: QuotaMemory = windowChanged
      ? { resetsAt, exhausted: previous?.exhausted }
      : { ...previous, resetsAt };
    const title = quotaTitle(provider, quota, remaining, resetsAtMs, now);
    const announce = (kind: AlertKind, body: string) => alerts.push({ id: key, kind, title, body });

    if (state.exhausted && remaining > 0) {
      state.exhausted = false;
      announce('back', 'The quota has reset: it can be used again.');
    }
    if (remaining <= 0) state.exhausted = true;

    const resetWithinTimer = resetsAtMs !== null && resetsAtMs > now && resetsAtMs - now <= timerMs;
    if (remaining >= threshold + REARM_MARGIN) state.low = false;
    if (remaining <= threshold && !state.low) {
      state.low = true;
      // The title already tells how soon it resets; one notification says both.
      if (resetWithinTimer) state.resetSoon = true;
      announce('low', `Below your alert limit of ${threshold} %.`);
    } else if (remaining <= threshold && resetWithinTimer && !state.resetSoon) {
      state.resetSoon = true;
      announce('resetSoon', `Resets within your ${wholePercent(timerMs / 60_000)} min timer alert.`);
    }
    next[key] = state;
  }
  return { alerts, memory: next };
}

/**
 * The memory as stored: anything unreadable reads as nothing announced. What was remembered
 * under an old key counts for its quota, unless the quota has a newer entry of its own.
 */
export function parseAlertMemory(text: string | null): AlertMemory {
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
    const memory: AlertMemory = {};
    for (const [key, entry] of Object.entries(value as Record<string, unknown>)) {
      if (typeof entry !== 'object' || entry === null || typeof (entry as QuotaMemory).resetsAt !== 'string') continue;
      const current = OLD_MEMORY_KEYS[key];
      if (current === undefined) memory[key] = entry as QuotaMemory;
      else if (!Object.hasOwn(value as object, current)) memory[current] = entry as QuotaMemory;
    }
    return memory;
  } catch {
    return {};
  }
}
