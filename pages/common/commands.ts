// The shell's commands, by the names the command channel knows them under.
export const COMMANDS = {
  openProviderApp: 'open_provider_app',
  createWindow: 'window:create',
  listWindows: 'window:list',
  showWindow: 'window:show',
  focusWindow: 'window:focus',
  hideWindow: 'window:hide',
  closeWindow: 'window:close',
  startDragging: 'window:start_dragging',
  toggleMaximize: 'window:toggle_maximize',
  menuOpened: 'window:menu_opened',
  menuClosed: 'window:menu_closed',
  blurredStill: 'window:blurred_still',
  showDashboard: 'dashboard:show',
  getLaunchAtLogin: 'desktop:get_launch_at_login',
  setLaunchAtLogin: 'desktop:set_launch_at_login',
  setShowInTaskbar: 'desktop:set_show_in_taskbar',
  updateStatus: 'status:update',
  notifyAlert: 'alert:notify',
} as const;

export type CommandName = (typeof COMMANDS)[keyof typeof COMMANDS];
