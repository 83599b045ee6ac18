import { act, fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import type { StorageAccess } from './persistentSetting';
import { usePreferences } from './preferences';
import { PANEL_OPEN_CLASS } from './modalPanel';
import { SettingsPanel, SettingsWarmup, useWarmupDue } from './SettingsPanel';

// The Data Source tab asks the service what it reads; here there is none.
const noService = () => Promise.reject(new TypeError('Load failed'));

/** The panel as the dashboard holds it: preferences outlive the panel, which mounts only while open. */
function Harness({ storage }: { storage?: StorageAccess }) {
  const preferences = usePreferences(storage);
  const [open, setOpen] = useState(true);
  return open ? (
    <SettingsPanel {...preferences} onClose={() => setOpen(false)} sourcesFetch={noService} />
  ) : (
    <button onClick={() => setOpen(true)}>open settings</button>
  );
}

const tab = (label: string) => fireEvent.click(screen.getByText(label));
const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const texts = (selector: string) => [...document.querySelectorAll(selector)].map((el) => el.textContent);
const sliderValues = () => [...document.querySelectorAll('.slider-value')].map((el) => el.textContent);
const reopen = () => {
  fireEvent.click(document.querySelector('.close-btn')!);
  fireEvent.click(screen.getByText('open settings'));
};

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  localStorage.clear();
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => consoleError.mockRestore());

describe('SettingsPanel', () => {
  it('shows every default on empty storage', async () => {
    render(<Harness />);
    const active = () => document.querySelector('.settings-tab.active')!.textContent;
    expect(active()).toBe('🔗DATA SOURCE');
    expect(document.querySelector('.radio-option.selected')!.textContent).toContain('🍪 CodexBar / Cookie Mode');
    expect((document.querySelector('input[value="codexbar"]') as HTMLInputElement).checked).toBe(true);
    expect(screen.queryByText('API Keys')).toBeNull();
    await screen.findByText('On this machine');
    expect(texts('.section-title')).toEqual(['Data Collection Method', 'On this machine']);

    tab('ALERTS');
    expect(active()).toBe('🔔ALERTS');
    expect(sliderValues()).toEqual(['20%', '30 min']);
    expect(input('Alert when remaining quota below').value).toBe('20');
    expect(input('Alert when reset timer under').value).toBe('30');

    tab('APPEARANCE');
    expect(document.querySelector('.theme-btn.active')!.textContent).toBe('Dark');

    tab('GENERAL');
    expect(input('Launch Sorvane at login').checked).toBe(true);
    expect(input('Show in Dock').checked).toBe(false);
    expect(localStorage.length).toBe(0);
  });

  it('stores a moved slider as a JSON string and shows it again after a restart', () => {
    const first = render(<Harness />);
    tab('ALERTS');
    fireEvent.input(input('Alert when remaining quota below'), { target: { value: '25' } });
    fireEvent.input(input('Alert when reset timer under'), { target: { value: '45' } });
    expect(sliderValues()).toEqual(['25%', '45 min']);
    expect(localStorage.getItem('sorvane_alertThreshold')).toBe('"25"');
    expect(localStorage.getItem('sorvane_alertTimerMin')).toBe('"45"');
    first.unmount();

    render(<Harness />);
    tab('ALERTS');
    expect(input('Alert when remaining quota below').value).toBe('25');
    expect(sliderValues()).toEqual(['25%', '45 min']);
  });

  it('binds Animation Speed: the label follows the slider, the value is stored and read back', () => {
    const first = render(<Harness />);
    tab('APPEARANCE');
    expect(input('Animation Speed').value).toBe('100');
    expect(sliderValues()).toEqual(['100%']);
    fireEvent.input(input('Animation Speed'), { target: { value: '0' } });
    expect(sliderValues()).toEqual(['0%']);
    expect(localStorage.getItem('sorvane_animationSpeed')).toBe('"0"');
    first.unmount();

    render(<Harness />);
    tab('APPEARANCE');
    expect(input('Animation Speed').value).toBe('0');
    expect(sliderValues()).toEqual(['0%']);
  });

  it('writes each bound control at once, in its storage form', () => {
    render(<Harness />);
    fireEvent.click(screen.getByLabelText(/API Key Mode/));
    tab('APPEARANCE');
    fireEvent.click(screen.getByText('System'));
    expect(document.querySelector('.theme-btn.active')!.textContent).toBe('System');
    tab('GENERAL');
    fireEvent.click(input('Launch Sorvane at login'));
    fireEvent.click(input('Show in Dock'));
    expect({ ...localStorage }).toEqual({
      sorvane_dataSource: '"apikey"',
      sorvane_theme: '"auto"',
      sorvane_launchAtLogin: 'false',
      sorvane_showInDock: 'true',
    });
  });

  it('falls back to the default on a stored text that is not JSON, logging one error', () => {
    localStorage.setItem('sorvane_theme', 'light');
    render(<Harness />);
    tab('APPEARANCE');
    expect(document.querySelector('.theme-btn.active')!.textContent).toBe('Dark');
    expect(consoleError).toHaveBeenCalledTimes(1);
  });

  it('keeps a change in force when the store refuses it', () => {
    localStorage.setItem('sorvane_showInDock', 'false');
    const refusing: StorageAccess = () => ({
      getItem: (key) => localStorage.getItem(key),
      setItem: () => {
        throw new DOMException('quota exceeded', 'QuotaExceededError');
      },
    });
    render(<Harness storage={refusing} />);
    tab('GENERAL');
    fireEvent.click(input('Show in Dock'));
    expect(input('Show in Dock').checked).toBe(true);
    expect(localStorage.getItem('sorvane_showInDock')).toBe('false');
    expect(consoleError).toHaveBeenCalledTimes(1);
  });

  it('shows the API-key fields only in API-key mode and never keeps what was typed', () => {
    render(<Harness />);
    fireEvent.click(screen.getByLabelText(/API Key Mode/));
    const labels = ['Anthropic API Key', 'OpenAI API Key', 'Google AI API Key'];
    for (const label of labels) {
      expect(input(label).type).toBe('password');
      expect(input(label).placeholder).toMatch(/\.\.\.$/);
    }
    fireEvent.input(input('Anthropic API Key'), { target: { value: 'sk-ant-secret' } });

    fireEvent.click(screen.getByLabelText(/CodexBar/));
    expect(screen.queryByLabelText('Anthropic API Key')).toBeNull();
    fireEvent.click(screen.getByLabelText(/API Key Mode/));
    expect(input('Anthropic API Key').value).toBe('');

    fireEvent.input(input('OpenAI API Key'), { target: { value: 'sk-secret' } });
    tab('ALERTS');
    tab('DATA SOURCE');
    expect(input('OpenAI API Key').value).toBe('');
    expect(JSON.stringify({ ...localStorage })).not.toContain('secret');
  });

  it('keeps the notification style boxes as preferences, across tabs and restarts', () => {
    const boxes = () =>
      ['Desktop notifications', 'Tray icon color change', 'Sound alert'].map((label) => input(label).checked);
    const first = render(<Harness />);
    tab('ALERTS');
    expect(boxes()).toEqual([true, true, false]);
    fireEvent.click(input('Sound alert'));
    fireEvent.click(input('Desktop notifications'));
    expect(boxes()).toEqual([false, true, true]);
    tab('APPEARANCE');
    tab('ALERTS');
    expect(boxes()).toEqual([false, true, true]);
    expect(localStorage.getItem('sorvane_notifyDesktop')).toBe('false');
    expect(localStorage.getItem('sorvane_notifySound')).toBe('true');
    expect(localStorage.getItem('sorvane_notifyIcon')).toBeNull();

    first.unmount();
    render(<Harness />);
    tab('ALERTS');
    expect(boxes()).toEqual([false, true, true]);
  });

  it('starts unbound controls afresh at every opening and tab change, but not on a re-render', () => {
    render(<Harness />);
    tab('GENERAL');
    const interval = screen.getByLabelText('Refresh Interval') as HTMLSelectElement;
    expect(interval.value).toBe('5');
    expect([...interval.options].map((option) => [option.value, option.text])).toEqual([
      ['1', 'Every 1 second'],
      ['5', 'Every 5 seconds'],
      ['15', 'Every 15 seconds'],
      ['30', 'Every 30 seconds'],
    ]);
    fireEvent.change(interval, { target: { value: '30' } });
    fireEvent.click(input('Show in Dock')); // re-renders the tab
    expect(interval.value).toBe('30');
    reopen();
    tab('GENERAL');
    expect((screen.getByLabelText('Refresh Interval') as HTMLSelectElement).value).toBe('5');
  });

  it('"SAVE" is only on GENERAL and just closes', () => {
    localStorage.setItem('sorvane_alertThreshold', '"33"');
    render(<Harness />);
    for (const other of ['DATA SOURCE', 'ALERTS', 'APPEARANCE']) {
      tab(other);
      expect(document.querySelector('.settings-footer')).toBeNull();
    }
    tab('GENERAL');
    fireEvent.click(screen.getByText('SAVE'));
    expect(document.querySelector('.settings-modal-overlay')).toBeNull();
    expect({ ...localStorage }).toEqual({ sorvane_alertThreshold: '"33"' });
  });

  describe('"Reset All Settings"', () => {
    const changed = {
      sorvane_dataSource: '"apikey"',
      sorvane_alertThreshold: '"33"',
      sorvane_alertTimerMin: '"115"',
      sorvane_launchAtLogin: 'false',
      sorvane_showInDock: 'true',
      sorvane_theme: '"light"',
      sorvane_animationSpeed: '150',
      sorvane_notifyDesktop: 'false',
      sorvane_notifyIcon: 'false',
      sorvane_notifySound: 'true',
    };
    const openGeneral = () => {
      for (const [key, value] of Object.entries(changed)) localStorage.setItem(key, value);
      render(<Harness />);
      tab('GENERAL');
      fireEvent.click(screen.getByText('Reset All Settings'));
    };

    it('asks once, then restores every stored preference to its default and closes', () => {
      openGeneral();
      expect(screen.getByRole('alertdialog').textContent).toContain('Restore every setting to its default?');
      expect(document.activeElement?.textContent).toBe('Cancel'); // Enter does no harm
      expect({ ...localStorage }).toEqual(changed);

      fireEvent.click(screen.getByText('Reset'));
      expect(document.querySelector('.settings-modal-overlay')).toBeNull();
      expect({ ...localStorage }).toEqual({
        sorvane_dataSource: '"codexbar"',
        sorvane_alertThreshold: '20',
        sorvane_alertTimerMin: '30',
        sorvane_launchAtLogin: 'true',
        sorvane_showInDock: 'false',
        sorvane_theme: '"dark"',
        sorvane_animationSpeed: '100',
        sorvane_notifyDesktop: 'true',
        sorvane_notifyIcon: 'true',
        sorvane_notifySound: 'false',
      });
      // The panel shows the defaults at once, without a restart.
      fireEvent.click(screen.getByText('open settings'));
      expect((document.querySelector('input[value="codexbar"]') as HTMLInputElement).checked).toBe(true);
      tab('ALERTS');
      expect(sliderValues()).toEqual(['20%', '30 min']);
    });

    it.each([
      ['Cancel', () => fireEvent.click(screen.getByText('Cancel'))],
      ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
      ['another tab', () => tab('ALERTS')],
    ])('%s answers no and changes nothing', (_case, answerNo) => {
      openGeneral();
      answerNo();
      expect(screen.queryByRole('alertdialog')).toBeNull();
      expect(document.querySelector('.settings-modal-overlay')).not.toBeNull();
      expect({ ...localStorage }).toEqual(changed);
    });
  });

  it('closes on Escape, as a dialog does', () => {
    render(<Harness />);
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(document.querySelector('.settings-modal-overlay')).not.toBeNull();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(document.querySelector('.settings-modal-overlay')).toBeNull();
    expect(localStorage.length).toBe(0);
  });

  it('closes on a click on the dimmed area or "×", never on a click inside the content', () => {
    render(<Harness />);
    fireEvent.click(document.querySelector('.settings-modal-content')!);
    fireEvent.click(screen.getByText('Choose how Sorvane reads your usage data'));
    fireEvent.click(document.querySelector('.settings-body')!);
    expect(document.querySelector('.settings-modal-overlay')).not.toBeNull();

    fireEvent.click(document.querySelector('.settings-modal-overlay')!);
    expect(document.querySelector('.settings-modal-overlay')).toBeNull();

    fireEvent.click(screen.getByText('open settings'));
    expect(document.querySelector('.settings-tab.active')!.textContent).toContain('DATA SOURCE');
    fireEvent.click(screen.getByText('×'));
    expect(document.querySelector('.settings-modal-overlay')).toBeNull();
  });

  it('holds the dashboard still beneath it only while it is open', () => {
    const held = () => document.documentElement.classList.contains(PANEL_OPEN_CLASS);
    const { unmount } = render(<Harness />);
    expect(held()).toBe(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(held()).toBe(false);
    fireEvent.click(screen.getByText('open settings'));
    expect(held()).toBe(true);
    unmount();
    expect(held()).toBe(false);
  });
});

describe('the warm-up before the first opening', () => {
  function Dashboard() {
    const preferences = usePreferences();
    const [due, done] = useWarmupDue();
    return (
      <>
        <button>gear</button>
        {due && <SettingsWarmup {...preferences} onDone={done} />}
      </>
    );
  }

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());
  const advance = (ms: number) =>
    act(async () => {
      await vi.advanceTimersByTimeAsync(ms);
    });

  it('lays the panel out once, 3 s after the load, out of reach and gone before anything is drawn', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const added: Element[] = [];
    const watcher = new MutationObserver((records) =>
      records.forEach((record) => record.addedNodes.forEach((node) => node instanceof Element && added.push(node))),
    );
    watcher.observe(document.body, { childList: true, subtree: true });
    render(<Dashboard />);
    screen.getByText('gear').focus();
    const warmups = () => added.filter((node) => node.classList.contains('settings-warmup'));

    await advance(2999);
    expect(warmups()).toEqual([]);
    await advance(1);
    const [warmup] = warmups();
    expect(warmup.textContent).toContain('Data Collection Method');
    // Nothing the user could meet: hidden from assistive technology, gone again, no focus moved,
    // nothing blurred, no question to the service.
    expect(warmup.getAttribute('aria-hidden')).toBe('true');
    expect(warmup.isConnected).toBe(false);
    expect(document.activeElement?.textContent).toBe('gear');
    expect(document.documentElement.classList.contains(PANEL_OPEN_CLASS)).toBe(false);
    expect(fetchSpy).not.toHaveBeenCalled();

    await advance(60_000);
    expect(warmups()).toHaveLength(1);
    watcher.disconnect();
    fetchSpy.mockRestore();
  });
});
