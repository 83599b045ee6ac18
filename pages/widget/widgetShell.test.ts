import { fakeShell } from './fakeShell';
import { ignoringFailure, openDashboard } from './widgetShell';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('openDashboard', () => {
  it.each([
    { name: 'shows then focuses a found dashboard', dashboard: true, calls: ['findWindow:main', 'show:main', 'focus:main'] },
    { name: 'does nothing more without a dashboard', dashboard: false, calls: ['findWindow:main'] },
    { name: 'stops quietly when the lookup fails', dashboard: true, fail: ['findWindow:main'], calls: ['findWindow:main'] },
    { name: 'stops quietly when showing fails', dashboard: true, fail: ['show:main'], calls: ['findWindow:main', 'show:main'] },
  ])('$name', async ({ dashboard, fail, calls: expected }) => {
    const { shell, calls } = fakeShell({ dashboard, fail });
    await expect(openDashboard(shell)).resolves.toBeUndefined();
    expect(calls).toEqual(expected);
  });

  it('waits for each answer before the next request', async () => {
    const calls: string[] = [];
    let answerShow!: () => void;
    const shell = fakeShell().shell;
    shell.findWindow = async () => ({
      show: () => {
        calls.push('show');
        return new Promise<null>((resolve) => (answerShow = () => resolve(null)));
      },
      focus: async () => void calls.push('focus'),
    });
    const done = openDashboard(shell);
    await settle();
    expect(calls).toEqual(['show']);
    answerShow();
    await done;
    expect(calls).toEqual(['show', 'focus']);
  });
});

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
