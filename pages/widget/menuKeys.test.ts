import { menuItemAfterKey, opensMenu } from './menuKeys';

describe('the context menu keys', () => {
  it.each([
    [{ key: 'ContextMenu', shiftKey: false }, true],
    [{ key: 'F10', shiftKey: true }, true],
    [{ key: 'F10', shiftKey: false }, false],
    [{ key: 'Enter', shiftKey: true }, false],
  ])('%o opens the menu: %s', (event, expected) => {
    expect(opensMenu(event)).toBe(expected);
  });

  // Two items; -1: the focus is on neither.
  it.each<[string, number, number | undefined]>([
    ['ArrowDown', 0, 1],
    ['ArrowDown', 1, 0],
    ['ArrowDown', -1, 0],
    ['ArrowUp', 0, 1],
    ['ArrowUp', -1, 1],
    ['Home', 1, 0],
    ['End', 0, 1],
    ['Tab', 1, 1],
    ['Tab', -1, 0],
    ['Enter', 0, undefined],
    ['a', 0, undefined],
  ])('%s from item %d goes to %s', (key, current, expected) => {
    expect(menuItemAfterKey(key, current, 2)).toBe(expected);
  });
});
