import { useLayoutEffect, useRef } from 'preact/hooks';
import { menuItemAfterKey } from './menuKeys';
import type { Point } from './menuPosition';

interface WidgetContextMenuProps {
  position: Point;
  onOpenDashboard(): void;
  onCloseWidget(): void;
}

export function WidgetContextMenu({ position, onOpenDashboard, onCloseWidget }: WidgetContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const items = () => [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
  // The first item has the focus as the menu opens, before the next key can arrive, so the
  // arrows, Enter and Escape work at once.
  useLayoutEffect(() => items()[0]?.focus(), []);
  const onKeyDown = (event: KeyboardEvent) => {
    const list = items();
    const next = menuItemAfterKey(event.key, list.indexOf(document.activeElement as HTMLElement), list.length);
    if (next === undefined) return;
    event.preventDefault();
    list[next].focus();
  };
  return (
    <div
      class="widget-context-menu"
      role="menu"
      ref={menu}
      style={{ left: `${position.x}px`, top: `${position.y}px` }}
      // A press here is meant for a menu item: it must neither drag nor close the menu.
      onMouseDown={(event) => event.stopPropagation()}
      // Nor may a second menu gesture on it (the Menu key over a focused item) move it.
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
      onKeyDown={onKeyDown}
    >
      {/* Its click goes on to the page-wide rule, which closes the menu. */}
      <button type="button" role="menuitem" tabIndex={-1} onClick={onOpenDashboard}>
        <span aria-hidden="true">⤢</span> Open dashboard
      </button>
      <button
        type="button"
        role="menuitem"
        tabIndex={-1}
        class="danger"
        onClick={(event) => {
          event.stopPropagation();
          onCloseWidget();
        }}
      >
        <span aria-hidden="true">✕</span> Close widget
      </button>
    </div>
  );
}
