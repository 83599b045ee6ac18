import { useCallback, useRef, useState } from 'preact/hooks';
import { useAlignedBreathing } from '../common/alignedBreathing';
import { useRootMotionFactor, useStoredMotionFactor } from '../common/motionSpeed';
import { orbAccessibleName } from '../common/orbAccessibleName';
import { OrbGauge } from '../common/OrbGauge';
import { WIDGET_RINGS } from '../common/orbDerived';
import { orbInputs, quotaCountdowns, type QuotaCountdowns } from '../common/orbFigures';
import { ORB_SPECS } from '../common/orbSpec';
import { pulseOnItsOwn } from '../common/ownPulses';
import { DEFAULT_SNAPSHOT } from '../common/snapshot';
import { useRootTheme, useStoredTheme } from '../common/theme';
import { useTicker } from '../common/useTicker';
import { useUsageStream, type UsageStreamDeps } from '../common/useUsageStream';
import { centredMenuPosition, clampMenuPosition, type Point } from './menuPosition';
import { drawnProvider } from './providerChoice';
import { useMenuNotice } from './useMenuNotice';
import { useMenuDismissal, useMenuKey } from './useMenuDismissal';
import { WidgetContextMenu } from './WidgetContextMenu';
import { ignoringFailure, type WidgetShell } from './widgetShell';

const PRIMARY_BUTTON = 0;

export interface WidgetViewProps {
  /** As given in the page address; an unknown key is drawn as Claude but sent as it is. */
  providerKey: string;
  shell: WidgetShell;
  /** Event source and timers of the stream connection; the browser's by default. */
  stream?: UsageStreamDeps;
}

export function WidgetView({ providerKey, shell, stream }: WidgetViewProps) {
  const drawn = drawnProvider(providerKey);
  const { snapshot, streamDown, snapshotRef } = useUsageStream('widget', DEFAULT_SNAPSHOT, stream);
  const [countdowns, setCountdowns] = useState<QuotaCountdowns>({});
  const [tickTime, setTickTime] = useState(() => Date.now());
  const [menu, setMenu] = useState<Point | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  const speed = useStoredMotionFactor();
  useRootMotionFactor(speed);
  useRootTheme(useStoredTheme());
  const container = useRef<HTMLDivElement>(null);
  useAlignedBreathing(container);

  useTicker(() => {
    const now = Date.now();
    setTickTime(now);
    setCountdowns(quotaCountdowns(snapshotRef.current[drawn], now));
  });
  const inputs = orbInputs(snapshot, drawn, countdowns, tickTime, streamDown, true);
  useMenuDismissal(closeMenu);
  // From the keyboard there is no pointer to open at; a menu already open stays where it is.
  const openMenuFromKeyboard = useCallback(
    () => setMenu((open) => open ?? centredMenuPosition(window.innerWidth, window.innerHeight)),
    [],
  );
  useMenuKey(openMenuFromKeyboard);
  // The shell lends the keyboard while the menu is open. Told of every opening as well as every
  // closing, in order, it ends right even when a closing's word arrives after the next press.
  useMenuNotice(menu !== null, {
    opened: () => ignoringFailure(() => shell.menuOpened()),
    closed: () => ignoringFailure(() => shell.menuClosed()),
  });

  const onPress = (event: MouseEvent) => {
    // The second press of a double click belongs to the double click, never to a drag.
    if (event.button !== PRIMARY_BUTTON || event.detail >= 2) return;
    if (menu) closeMenu();
    else ignoringFailure(() => shell.startDragging());
  };

  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    setMenu(clampMenuPosition({ x: event.clientX, y: event.clientY }, window.innerWidth, window.innerHeight));
  };

  return (
    <div
      class="widget-container"
      ref={container}
      onMouseDown={onPress}
      onDblClick={() => ignoringFailure(() => shell.openProviderApp(providerKey))}
      onContextMenu={onContextMenu}
    >
      <OrbGauge
        rings={WIDGET_RINGS}
        liquidSchedule={pulseOnItsOwn}
        {...ORB_SPECS[drawn]}
        {...inputs}
        accessibleName={orbAccessibleName(snapshot, drawn, tickTime, streamDown, true)}
        motionFactor={speed}
      />
      {menu && (
        <WidgetContextMenu
          position={menu}
          onOpenDashboard={() => ignoringFailure(() => shell.showDashboard())}
          onCloseWidget={() => ignoringFailure(() => shell.closeWindow())}
        />
      )}
    </div>
  );
}
