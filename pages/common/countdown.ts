// Countdown texts: "READY", the clock form 05:07:09, or beyond 72 hours the days form 3d:01:00.

const twoDigits = (value: number): string => String(value).padStart(2, '0');

export function formatCountdown(instant?: string | null, now: number = Date.now()): string {
  if (!instant) return 'READY';
  const remaining = new Date(instant).getTime() - now;
  if (!(remaining > 0)) return 'READY'; // also catches an unparsable instant (NaN)
  const seconds = Math.floor(remaining / 1000);
  const minutes = Math.floor(seconds / 60);
  const hours = Math.floor(minutes / 60);
  if (hours > 72) {
    return `${Math.floor(hours / 24)}d:${twoDigits(hours % 24)}:${twoDigits(minutes % 60)}`;
  }
  return `${twoDigits(hours)}:${twoDigits(minutes % 60)}:${twoDigits(seconds % 60)}`;
}

/** Reads only leading digits: a part like "3d" is 3, a part without a leading digit is NaN. */
function leadingInteger(part: string): number {
  const digits = /^\d+/.exec(part);
  return digits ? Number.parseInt(digits[0], 10) : Number.NaN;
}

/** Less than 30 minutes left in the clock form; never the placeholder, READY or a days form. */
export function isCriticalTimer(text?: string | null): boolean {
  if (!text || text === '00:00:00' || !text.includes(':')) return false;
  const parts = text.split(':');
  if (parts.length !== 3) return false;
  return leadingInteger(parts[0]) === 0 && leadingInteger(parts[1]) < 30;
}
