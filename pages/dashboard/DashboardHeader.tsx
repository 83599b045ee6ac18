import type { ComponentChildren } from 'preact';

const GEAR_OUTLINE =
  'M10.4 4.6L10.6 2.1L13.4 2.1L13.6 4.6L16.1 5.6L18 4L20 6L18.4 7.9L19.4 10.4L21.9 10.6L21.9 13.4L19.4 13.6L18.4 16.1L20 18L18 20L16.1 18.4L13.6 19.4L13.4 21.9L10.6 21.9L10.4 19.4L7.9 18.4L6 20L4 18L5.6 16.1L4.6 13.6L2.1 13.4L2.1 10.6L4.6 10.4L5.6 7.9L4 6L6 4L7.9 5.6Z';

/** The header's 16 px line icons, drawn in the text colour. */
function HeaderIcon({ children }: { children: ComponentChildren }) {
  return (
    <svg
      width="16"
      height="16"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="2"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

const GearIcon = () => (
  <HeaderIcon>
    <circle cx="12" cy="12" r="3" />
    <path d={GEAR_OUTLINE} />
  </HeaderIcon>
);

/** A clock face with an arrow running back round it. */
const HistoryIcon = () => (
  <HeaderIcon>
    <path d="M3 12a9 9 0 1 0 2.6-6.4L3 8" />
    <path d="M3 3v5h5M12 7v5l3 2" />
  </HeaderIcon>
);

interface DashboardHeaderProps {
  connected: boolean;
  onOpenHistory: () => void;
  onOpenSettings: () => void;
  /** A press on either panel's button, before its click. */
  onPressPanelButton?: () => void;
}

/** Only the marked elements themselves start a window drag; the badge and its button do not. */
export function DashboardHeader({ connected, onOpenHistory, onOpenSettings, onPressPanelButton }: DashboardHeaderProps) {
  return (
    <header class="popover-header-section" data-drag-region>
      <div class="popover-title-group" data-drag-region>
        <div class="fluid-pixel-container" data-drag-region>
          <div class="fluid-pixel" data-drag-region />
        </div>
        <span class="popover-title" data-drag-region>
          Quenbry
        </span>
      </div>
      <div class="popover-status-badge">
        <span class={`status-led ${connected ? 'live' : 'offline'}`} />
        <span class="status-text">{connected ? 'LIVE_SYNC' : 'OFFLINE'}</span>
        <button class="history-icon-btn" aria-label="History" onPointerDown={onPressPanelButton} onClick={onOpenHistory}>
          <HistoryIcon />
        </button>
        <button class="settings-icon-btn" aria-label="Settings" onPointerDown={onPressPanelButton} onClick={onOpenSettings}>
          <GearIcon />
        </button>
      </div>
    </header>
  );
}
