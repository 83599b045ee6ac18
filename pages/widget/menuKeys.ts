// The keys of the widget's context menu, as a desktop menu answers them.

/** The Menu key, or Shift+F10, opens the menu without the pointer. */
export const opensMenu = (event: Pick<KeyboardEvent, 'key' | 'shiftKey'>): boolean =>
  event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey);

/**
 * The item a key moves to from item `current` of `count`: arrows go round, Home and End go to
 * the ends, Tab stays (the menu holds the keyboard until it closes); undefined for other keys.
 */
export function menuItemAfterKey(key: string, current: number, count: number): number | undefined {
  switch (key) {
    case 'ArrowDown':
      return current < 0 ? 0 : (current + 1) % count;
    case 'ArrowUp':
      return current < 0 ? count - 1 : (current - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    case 'Tab':
      return Math.max(current, 0);
    default:
      return undefined;
  }
}
