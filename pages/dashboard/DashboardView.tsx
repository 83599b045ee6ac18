import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { ProviderKey } from '../common/providers';
import { motionFactor, useRootMotionFactor } from '../common/motionSpeed';
import { NO_COUNTDOWNS, snapshotCountdowns } from '../common/orbFigures';
import { DEFAULT_SNAPSHOT } from '../common/snapshot';
import { useRootTheme, type MatchMedia } from '../common/theme';
import { useTicker } from '../common/useTicker';
import { useUsageStream, type UsageStreamDeps } from '../common/useUsageStream';
import { formatClockText } from './clockText';
import { ConcreteNoiseFilter } from './ConcreteNoiseFilter';
import { ConcreteOverlay } from './ConcreteOverlay';
import { CONCRETE_GRAINS } from './concreteGrain';
import { DashboardHeader } from './DashboardHeader';
import type { Fetch } from './history/historyFetch';
import { HistoryPanel } from './HistoryPanel';
import { shellAlertsBridge, type AlertsBridge } from './alertsBridge';
import { useDesktopPreferences, type DesktopBridge } from './desktopPreferences';
import type { StorageAccess } from './persistentSetting';
import { openWidget, popOutWidget, type ScreenMetrics } from './popOut';
import { usePreferences } from './preferences';
import { SettingsPanel, SettingsWarmup, useWarmupDue } from './SettingsPanel';
import { SpheresGrid } from './SpheresGrid';
import { useAmbientPulse } from './useAmbientPulse';
import { useDesktopIntegration, useWidgetOpenRequests } from './useDesktopIntegration';
import { openWithStill, PRESSED_STILL_MAX_AGE_MS, shellStill, VeilStill, type PressedStill, type StillSource } from './veilStill';
import type { WindowApiLoader } from './windowApiLoader';

export interface DashboardViewProps {
  windowApi?: WindowApiLoader;
  storage?: StorageAccess;
  screen?: () => ScreenMetrics;
  streamDeps?: UsageStreamDeps;
  desktop?: DesktopBridge;
  alertsBridge?: AlertsBridge;
  historyFetch?: Fetch;
  sourcesFetch?: Fetch;
  /** The desktop's light or dark preference; the engine's by default. */
  matchMedia?: MatchMedia;
  /** Where a panel's veil gets the dashboard's blurred picture from; the shell by default. */
  stillSource?: StillSource;
}

const currentScreen = () => window.screen;

export function DashboardView({
  windowApi,
  storage,
  screen = currentScreen,
  streamDeps,
  desktop,
  alertsBridge = shellAlertsBridge,
  historyFetch,
  sourcesFetch,
  matchMedia,
  stillSource = shellStill,
}: DashboardViewProps) {
  const preferences = useDesktopPreferences(usePreferences(storage), storage, desktop);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [historyOpen, setHistoryOpen] = useState(false);
  const [warmupDue, warmedUp] = useWarmupDue();
  const speed = motionFactor(preferences.animationSpeed);
  useRootMotionFactor(speed);
  const theme = useRootTheme(preferences.theme, matchMedia);

  // Start order at mount: ambient pulse, then the stream, then the ticker.
  const ambientProvider = useAmbientPulse();
  const { snapshot, connected, streamDown, snapshotRef } = useUsageStream(
    'dashboard',
    DEFAULT_SNAPSHOT,
    streamDeps,
  );
  const [countdowns, setCountdowns] = useState(NO_COUNTDOWNS);
  const [clockText, setClockText] = useState('');
  const [tickTime, setTickTime] = useState(() => Date.now());
  useTicker(() => {
    const now = Date.now();
    setTickTime(now);
    setCountdowns(snapshotCountdowns(snapshotRef.current, now));
    setClockText(formatClockText(new Date(now)));
  });

  const popOut = useCallback(
    (provider: ProviderKey) => popOutWidget(windowApi?.api ?? null, provider, screen()),
    [windowApi, screen],
  );
  const [veilStill, setVeilStill] = useState<ImageData | null>(null);
  // A press on a panel's button asks for the still at once: by the release it is in.
  const stillOnPress = useRef<PressedStill | null>(null);
  const pressPanelButton = () => {
    stillOnPress.current = { request: stillSource(), at: Date.now() };
  };
  // A panel opens once the still beneath its veil is in, or at once without one. While one is
  // on its way, a click on the other panel's button opens nothing: one veil, one dialog.
  const opening = useRef(false);
  const openPanel = (open: (value: boolean) => void) => {
    if (opening.current) return;
    opening.current = true;
    const pressed = stillOnPress.current;
    stillOnPress.current = null;
    const source = pressed && Date.now() - pressed.at <= PRESSED_STILL_MAX_AGE_MS ? () => pressed.request : stillSource;
    openWithStill(source, (still) => {
      opening.current = false;
      setVeilStill(still);
      open(true);
    });
  };
  const closeSettings = useCallback(() => {
    setSettingsOpen(false);
    setVeilStill(null);
  }, []);
  const closeHistory = useCallback(() => {
    setHistoryOpen(false);
    setVeilStill(null);
  }, []);
  // The still's way through the shell and back, taken once with the panel's warm-up: the first
  // opening then waits for it no longer than later ones.
  useEffect(() => {
    if (warmupDue) void stillSource()?.catch(() => null);
  }, [warmupDue, stillSource]);
  // A still shows the dashboard as it was: once it would look otherwise (another theme, another
  // size), the live dashboard, blurred, takes its place.
  useEffect(() => setVeilStill(null), [theme]);
  useEffect(() => {
    const drop = () => setVeilStill(null);
    window.addEventListener('resize', drop);
    return () => window.removeEventListener('resize', drop);
  }, []);
  useWidgetOpenRequests((provider) => openWidget(windowApi?.api ?? null, provider, screen()));
  useDesktopIntegration({
    snapshot: snapshot === DEFAULT_SNAPSHOT ? null : snapshot,
    connected,
    preferences,
    now: tickTime,
    bridge: alertsBridge,
    storage,
  });

  return (
    <div class="pulse-desktop-environment">
      <div class="popover-window">
        {veilStill && (settingsOpen || historyOpen) && <VeilStill still={veilStill} />}
        {settingsOpen && <SettingsPanel {...preferences} onClose={closeSettings} sourcesFetch={sourcesFetch} />}
        {warmupDue && !settingsOpen && <SettingsWarmup {...preferences} onDone={warmedUp} />}
        {historyOpen && <HistoryPanel onClose={closeHistory} fetchFn={historyFetch} />}
        <ConcreteOverlay grain={CONCRETE_GRAINS[theme]} />
        <DashboardHeader
          connected={connected}
          onOpenHistory={() => openPanel(setHistoryOpen)}
          onOpenSettings={() => openPanel(setSettingsOpen)}
          onPressPanelButton={pressPanelButton}
        />
        <SpheresGrid
          snapshot={snapshot}
          countdowns={countdowns}
          now={tickTime}
          streamDown={streamDown}
          ambientProvider={ambientProvider}
          motionFactor={speed}
          onPopOut={popOut}
        />
        <div class="popover-footer-accent">
          <span class="credits-readout">{clockText}</span>
          <span class="branding-readout">Quenbry</span>
        </div>
      </div>
      <ConcreteNoiseFilter />
    </div>
  );
}
