import { centredMenuPosition, clampMenuPosition } from './menuPosition';

describe('clampMenuPosition', () => {
  // A widget window is 240 × 300: x stays within 6..64, y within 6..210.
  it.each([
    { pointer: { x: 235, y: 295 }, expected: { x: 64, y: 210 } },
    { pointer: { x: 2, y: 3 }, expected: { x: 6, y: 6 } },
    { pointer: { x: 40, y: 120 }, expected: { x: 40, y: 120 } },
    { pointer: { x: 64, y: 210 }, expected: { x: 64, y: 210 } },
    { pointer: { x: 65, y: 5 }, expected: { x: 64, y: 6 } },
  ])('puts a menu for $pointer at $expected in 240 × 300', ({ pointer, expected }) => {
    expect(clampMenuPosition(pointer, 240, 300)).toEqual(expected);
  });

  it('keeps the margin at the top left when the viewport is smaller than the menu', () => {
    expect(clampMenuPosition({ x: 50, y: 50 }, 100, 60)).toEqual({ x: 6, y: 6 });
  });
});

describe('centredMenuPosition', () => {
  it.each([
    [240, 300, { x: 35, y: 108 }],
    [100, 60, { x: 6, y: 6 }],
  ])('in %d × %d opens at %o', (width, height, expected) => {
    expect(centredMenuPosition(width, height)).toEqual(expected);
  });
});
