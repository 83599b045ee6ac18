import { act, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { fakeService, historyAnswer, type FakeService } from './history/fakeHistory';
import { HistoryPanel, type HistoryBodyModule } from './HistoryPanel';
import { PANEL_OPEN_CLASS } from './modalPanel';

const loadBody = () => import('./history/HistoryBody');

/** The panel as the dashboard holds it: mounted only while open. */
function Harness({ service, load = loadBody }: { service: FakeService; load?: () => Promise<HistoryBodyModule> }) {
  const [open, setOpen] = useState(true);
  return open ? (
    <HistoryPanel onClose={() => setOpen(false)} fetchFn={service.fetch} loadBody={load} />
  ) : (
    <button onClick={() => setOpen(true)}>open history</button>
  );
}

const texts = (selector: string) => [...document.querySelectorAll(selector)].map((el) => el.textContent);
const status = () => document.querySelector('[role="status"]')?.textContent;
const figures = () => waitFor(() => {
  const lines = texts('.history-figures');
  expect(lines).not.toEqual([]);
  return lines;
});
const never = () => new Promise<Response>(() => {});

// The figures run up to the end of the service's answer: a local clock far off changes nothing.
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2031-01-01T00:00:00Z'));
});
afterEach(() => vi.useRealTimers());

describe('HistoryPanel', () => {
  it('shows a chart per provider and a line of figures per quota, over the last seven days first', async () => {
    const service = fakeService();
    render(<Harness service={service} />);
    expect(screen.getByRole('dialog', { name: 'History' })).toBeTruthy();
    expect(status()).toBe('Reading the history…');
    expect(await figures()).toEqual([
      '5-hour limit reached 3× in 7 days · At 6 resets: peak 100%, typical 85% · This week 25% on average, last week 20%',
      'Weekly limit not reached in 7 days · At 1 reset: peak 88%, typical 88% · This week 35% on average, nothing recorded the week before',
      '5-hour limit not reached in 7 days · No reset in 7 days · This week 5% on average, nothing recorded the week before',
    ]);
    expect(texts('.settings-tab')).toEqual(['24 HOURS', '7 DAYS', '30 DAYS']);
    expect(texts('.settings-tab.active')).toEqual(['7 DAYS']);
    expect(texts('.section-title')).toEqual(['Claude', 'Codex']);
    const claudeChart = screen.getByRole('img', { name: 'Claude: share used over 7 days' });
    expect(claudeChart.querySelectorAll('.history-reached')).toHaveLength(3);
    expect(claudeChart.querySelectorAll('.history-reached[fill="#ff8c00"]')).toHaveLength(3);
    expect(service.requests.map((request) => request.days)).toEqual([7, 14]);
  });

  it('asks again for another range and reads its figures over that range', async () => {
    const service = fakeService();
    render(<Harness service={service} />);
    await figures();

    fireEvent.click(screen.getByText('24 HOURS'));
    await waitFor(() => expect(texts('.history-figures')[0]).toContain('24 hours'));
    expect(texts('.history-figures')).toEqual([
      '5-hour limit reached 1× in 24 hours · At 2 resets: peak 100%, typical 85% · This week 25% on average, last week 20%',
      'Weekly limit not reached in 24 hours · No reset in 24 hours · This week 35% on average, nothing recorded the week before',
      '5-hour limit not reached in 24 hours · No reset in 24 hours · This week 5% on average, nothing recorded the week before',
    ]);
    expect(screen.getByRole('img', { name: 'Claude: share used over 24 hours' }).querySelectorAll('.history-reached')).toHaveLength(1);

    fireEvent.click(screen.getByText('30 DAYS'));
    await waitFor(() => expect(texts('.history-figures')[0]).toContain('30 days'));
    expect(texts('.history-figures')[0]).toBe(
      '5-hour limit reached 3× in 30 days · At 6 resets: peak 100%, typical 85% · This week 25% on average, last week 20%',
    );
    expect(service.requests.map((request) => request.days)).toEqual([7, 14, 1, 14, 30]);
  });

  it.each([
    ['turned off', () => new Response('history is turned off\n', { status: 404 }), 'The service keeps no usage history: it is turned off in its configuration.'],
    ['unavailable', () => new Response('history unavailable\n', { status: 503 }), 'No history from the service right now. It may be starting, or not running.'],
    ['not running', () => Promise.reject(new TypeError('Load failed')), 'No history from the service right now. It may be starting, or not running.'],
    ['empty', (days: number) => Response.json({ ...historyAnswer(days), quotas: [] }), 'Nothing recorded in the last 7 days yet.'],
  ])('says so in the panel when the history is %s', async (_case, answer, message) => {
    render(<Harness service={fakeService(answer)} />);
    await waitFor(() => expect(document.querySelector('.settings-tab-content')?.textContent).toBe(message));
    expect(document.querySelector('.history-chart')).toBeNull();
  });

  it('closes like the settings panel and cancels what it still waits for', async () => {
    const service = fakeService(never);
    render(<Harness service={service} />);
    await waitFor(() => expect(service.requests).toHaveLength(2));
    expect(document.documentElement.classList.contains(PANEL_OPEN_CLASS)).toBe(true);

    fireEvent.click(screen.getByText('24 HOURS'));
    await waitFor(() => expect(service.requests).toHaveLength(4));
    expect(service.requests.map((request) => request.signal.aborted)).toEqual([true, true, false, false]);

    fireEvent.click(document.querySelector('.settings-modal-content')!);
    expect(screen.queryByRole('dialog')).not.toBeNull();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(service.requests.every((request) => request.signal.aborted)).toBe(true);
    expect(document.documentElement.classList.contains(PANEL_OPEN_CLASS)).toBe(false);

    fireEvent.click(screen.getByText('open history'));
    fireEvent.click(document.querySelector('.settings-modal-overlay')!);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByText('open history'));
    fireEvent.click(screen.getByLabelText('Close history'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('says so when its view cannot be loaded', async () => {
    render(<Harness service={fakeService()} load={() => Promise.reject(new Error('refused'))} />);
    await act(async () => {});
    expect(status()).toBe('The history view could not be loaded.');
  });
});
