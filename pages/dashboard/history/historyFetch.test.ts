import { fakeService } from './fakeHistory';
import { historyUrl, loadHistory } from './historyFetch';

const signal = () => new AbortController().signal;

describe('loadHistory', () => {
  it('asks for the range, and for two weeks beside a shorter one', async () => {
    expect(historyUrl(7)).toBe('http://127.0.0.1:8000/api/history?days=7');
    const service = fakeService();
    const loaded = await loadHistory(7, signal(), service.fetch);
    expect(service.requests.map((request) => request.days)).toEqual([7, 14]);
    expect(loaded.kind === 'ready' && [loaded.range.from, loaded.weeks.from]).toEqual([
      Date.parse('2026-12-11T12:00:00Z'),
      Date.parse('2026-12-04T12:00:00Z'),
    ]);

    const month = fakeService();
    const monthLoaded = await loadHistory(30, signal(), month.fetch);
    expect(month.requests.map((request) => request.days)).toEqual([30]);
    expect(monthLoaded.kind === 'ready' && monthLoaded.weeks).toBe(monthLoaded.kind === 'ready' && monthLoaded.range);
  });

  it.each([
    ['a service that keeps no history', () => new Response('history is turned off\n', { status: 404 }), 'off'],
    ['a failing store', () => new Response('history unavailable\n', { status: 503 }), 'unavailable'],
    ['no service at all', () => Promise.reject(new TypeError('Load failed')), 'unavailable'],
    ['an answer that is not JSON', () => new Response('<html>', { status: 200 }), 'unavailable'],
    ['JSON that is not a history', () => Response.json({ quotas: 'none' }), 'unavailable'],
  ])('says so for %s', async (_case, answer, kind) => {
    expect((await loadHistory(1, signal(), fakeService(answer).fetch)).kind).toBe(kind);
  });

  it('says the history is off when only the two-week request is refused', async () => {
    const service = fakeService((days) =>
      days === 14 ? new Response('', { status: 404 }) : Response.json({ from: '2026-12-17T12:00:00Z', to: '2026-12-18T12:00:00Z', quotas: [] }),
    );
    expect((await loadHistory(1, signal(), service.fetch)).kind).toBe('off');
  });
});
