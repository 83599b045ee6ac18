import type { Point } from './menuPosition';

interface WidgetContextMenuProps {
  position: Point;
  onOpenDashboard(): void;
  onCloseWidget(): void;
}

export function WidgetContextMenu({ position, onOpenDashboard, onCloseWidget }: WidgetContextMenuProps) {
  return (
    <div
      class="widget-context-menu"
      style={{ left: `${position.x}px`, top: `${position.y}px` }}
      // A press here is meant for a menu item: it must neither drag nor close the menu.
      onMouseDown={(event) => event.stopPropagation()}
    >
      {/* Its click goes on to the page-wide rule, which closes the menu. */}
      <button type="button" onClick={onOpenDashboard}>
        ⤢ Open dashboard
      </button>
      <button
        type="button"
        class="danger"
        onClick={(event) => {
          event.stopPropagation();
          onCloseWidget();
        }}
      >
        ✕ Close widget
      </button>
    </div>
  );
}
