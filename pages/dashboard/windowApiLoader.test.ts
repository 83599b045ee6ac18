import { startWindowApiLoad, type WindowApi } from './windowApiLoader';

const fakeApi = { createWebviewWindow: vi.fn(), getWindowByLabel: vi.fn() } as unknown as WindowApi;

describe('startWindowApiLoad', () => {
  it('holds no API until the module arrives, then the module', async () => {
    let resolve!: (api: WindowApi) => void;
    const loader = startWindowApiLoad(() => new Promise((done) => (resolve = done)));
    expect(loader.api).toBeNull();
    resolve(fakeApi);
    await Promise.resolve();
    expect(loader.api).toBe(fakeApi);
  });

  it('stays empty, without an unhandled rejection, when the load fails', async () => {
    const loader = startWindowApiLoad(() => Promise.reject(new Error('chunk missing')));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(loader.api).toBeNull();
  });
});
