import { act, render, screen } from '@testing-library/preact';
import type { Fetch } from '../history/historyFetch';
import { OnThisMachine } from './OnThisMachine';
import { SOURCES_URL } from './sourcesFetch';
import { SOURCES_REFRESH_MS } from './useSources';

const ANSWER = {
  sources: [
    // Out of order, with a field the page has no use for: shown in the providers' order, only
    // what the rows are made of.
    { provider: 'antigravity', source: 'Language server', where: '', state: 'Not running', ok: false },
    { provider: 'claude', source: 'Sign-in file', where: '~/.claude/.credentials.json', state: 'Usage service answered 2 min ago', ok: true, token: 'sk-ant-secret' },
    { provider: 'codex', source: 'Session logs', where: '~/.codex/sessions', state: 'No reading found yet', ok: false },
  ],
};

/** A service answering each request with the next of `answers` (the last one repeated). */
function fakeService(...answers: (() => Response | Promise<Response>)[]) {
  const requests: { url: string; signal: AbortSignal }[] = [];
  const fetchFn: Fetch = async (url, init) => {
    requests.push({ url, signal: init.signal! });
    return answers[Math.min(requests.length, answers.length) - 1]();
  };
  return { fetchFn, requests };
}

const advance = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
const settle = () => advance(0);
const rows = () =>
  [...document.querySelectorAll('.source-row')].map((row) => ({
    text: [...row.querySelectorAll('.source-text > span')].map((span) => span.textContent),
    ok: row.querySelector('.source-mark')!.classList.contains('ok'),
  }));

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('On this machine', () => {
  it("shows each provider's source, its place when it has one, its state and whether it reads", async () => {
    const service = fakeService(() => Response.json(ANSWER));
    render(<OnThisMachine fetchFn={service.fetchFn} />);
    await settle();
    expect(service.requests.map((request) => request.url)).toEqual([SOURCES_URL]);
    expect(SOURCES_URL).toBe('http://127.0.0.1:8000/api/sources');
    expect(screen.getByText('On this machine')).toBeTruthy();
    expect(rows()).toEqual([
      { text: ['Claude · Sign-in file', '~/.claude/.credentials.json', 'Usage service answered 2 min ago'], ok: true },
      { text: ['Codex · Session logs', '~/.codex/sessions', 'No reading found yet'], ok: false },
      { text: ['Antigravity · Language server', 'Not running'], ok: false },
    ]);
    expect(document.body.textContent).not.toContain('sk-ant-secret');
  });

  it('says so when no service answers', async () => {
    render(<OnThisMachine fetchFn={fakeService(() => Promise.reject(new TypeError('Load failed'))).fetchFn} />);
    await settle();
    expect(rows()).toEqual([]);
    expect(screen.getByText('The service is not running, so nothing can be read on this machine.')).toBeTruthy();
  });

  it.each([
    ['an error status (a service without the route)', () => new Response('not found\n', { status: 404 })],
    ['an answer that is not JSON', () => new Response('<html>')],
    ['JSON that is not a list of sources', () => Response.json({ sources: 'none' })],
  ])('shows nothing, not even its title, for %s', async (_case, answer) => {
    const view = render(<OnThisMachine fetchFn={fakeService(answer).fetchFn} />);
    await settle();
    expect(view.container.innerHTML).toBe('');
  });

  it('asks again every 10 s while shown, follows the service stopping and starting, and stops when hidden', async () => {
    const service = fakeService(
      () => Response.json(ANSWER),
      () => Promise.reject(new TypeError('Load failed')),
      () => Response.json({ sources: ANSWER.sources.map((row) => ({ ...row, ok: true, state: 'Running' })) }),
    );
    const view = render(<OnThisMachine fetchFn={service.fetchFn} />);
    await settle();
    expect(rows().map((row) => row.ok)).toEqual([true, false, false]);

    await advance(SOURCES_REFRESH_MS - 1);
    expect(service.requests).toHaveLength(1);
    await advance(1);
    expect(service.requests).toHaveLength(2);
    expect(screen.getByText(/The service is not running/)).toBeTruthy();

    await advance(SOURCES_REFRESH_MS);
    expect(rows().map((row) => row.ok)).toEqual([true, true, true]);
    expect(screen.queryByText(/The service is not running/)).toBeNull();

    view.unmount();
    await advance(5 * SOURCES_REFRESH_MS);
    expect(service.requests).toHaveLength(3);
  });

  it('holds a row per provider while the first answer is on its way, and cancels it when hidden', async () => {
    const service = fakeService(() => new Promise<Response>(() => {}));
    const view = render(<OnThisMachine fetchFn={service.fetchFn} />);
    await settle();
    // The rows' lines are there before the answer, so that the panel does not grow when it comes.
    expect(rows()).toEqual(
      ['Claude', 'Codex', 'Antigravity'].map((name) => ({ text: [name, '\u00a0', 'Asking the service…'], ok: false })),
    );
    expect(document.querySelector('.source-list')!.getAttribute('aria-busy')).toBe('true');
    expect(screen.queryAllByRole('img')).toEqual([]);
    view.unmount();
    expect(service.requests[0].signal.aborted).toBe(true);
  });
});
