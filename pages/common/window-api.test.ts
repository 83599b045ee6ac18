import { createWebviewWindow, getCurrentWindow, showDashboard } from './window-api';

function fakeBridge(label: string) {
  const sent: [string, unknown][] = [];
  window.__shell = {
    label,
    invoke: async (cmd, args) => {
      sent.push([cmd, args]);
      return null;
    },
  };
  return sent;
}

afterEach(() => {
  delete window.__shell;
});

describe('window API', () => {
  it('sends one request for each operation, addressed to the current window by default', async () => {
    const sent = fakeBridge('widget-codex');
    const current = getCurrentWindow();
    await current.startDragging();
    await current.close();
    await current.menuOpened();
    await current.menuClosed();
    await showDashboard();
    expect(sent).toEqual([
      ['window:start_dragging', { label: 'widget-codex' }],
      ['window:close', { label: 'widget-codex' }],
      ['window:menu_opened', { label: 'widget-codex' }],
      ['window:menu_closed', { label: 'widget-codex' }],
      ['dashboard:show', {}],
    ]);
  });

  it('reports a refused creation through its error callback', async () => {
    window.__shell = { label: 'main', invoke: () => Promise.reject('a window with label `widget-codex` already exists') };
    const onError = vi.fn();
    const handle = createWebviewWindow('widget-codex', {} as never, onError);
    expect(handle.label).toBe('widget-codex');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(onError).toHaveBeenCalledWith('a window with label `widget-codex` already exists');
  });
});
