import { ignoringFailure } from './widgetShell';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('ignoringFailure', () => {
  it('swallows rejected and thrown requests alike', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      ignoringFailure(() => Promise.reject(new Error('refused')));
      ignoringFailure(() => {
        throw new Error('no bridge');
      });
      await settle();
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });
});
