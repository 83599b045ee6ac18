// Nominal size of the context menu and the margin it keeps from the window's edges.
export const MENU_WIDTH = 170;
export const MENU_HEIGHT = 84;
export const MENU_MARGIN = 6;

export interface Point {
  x: number;
  y: number;
}

/** Where the menu opens for a pointer at (x, y), kept inside a viewport of the given size. */
export function clampMenuPosition(pointer: Point, viewportWidth: number, viewportHeight: number): Point {
  return {
    x: Math.max(MENU_MARGIN, Math.min(pointer.x, viewportWidth - MENU_WIDTH - MENU_MARGIN)),
    y: Math.max(MENU_MARGIN, Math.min(pointer.y, viewportHeight - MENU_HEIGHT - MENU_MARGIN)),
  };
}

/** Where the menu opens from the keyboard, with no pointer to follow: the middle of the window. */
export function centredMenuPosition(viewportWidth: number, viewportHeight: number): Point {
  const middle = { x: Math.round((viewportWidth - MENU_WIDTH) / 2), y: Math.round((viewportHeight - MENU_HEIGHT) / 2) };
  return clampMenuPosition(middle, viewportWidth, viewportHeight);
}
