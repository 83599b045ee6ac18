import { act, render } from '@testing-library/preact';
import {
  animationSpeedPercent,
  applyMotionFactor,
  useRootMotionFactor,
  useStoredMotionFactor,
} from './motionSpeed';

describe('animationSpeedPercent', () => {
  it.each([
    [undefined, 100],
    [null, 100],
    [150, 150],
    ['150', 150],
    ['0', 0],
    [0, 0],
    [250, 200],
    [-5, 0],
    ['', 100],
    ['fast', 100],
    [Number.NaN, 100],
    [true, 100],
  ])('%j reads as %d %%', (stored, percent) => {
    expect(animationSpeedPercent(stored)).toBe(percent);
  });
});

describe('root motion factor', () => {
  it('sets the duration divisor, and at 0 holds the breathing still instead', () => {
    const root = document.createElement('div');
    applyMotionFactor(root, 1.5);
    expect(root.style.getPropertyValue('--orb-motion-speed')).toBe('1.5');
    expect(root.classList.contains('orb-motion-still')).toBe(false);
    applyMotionFactor(root, 0);
    expect(root.style.getPropertyValue('--orb-motion-speed')).toBe('');
    expect(root.classList.contains('orb-motion-still')).toBe(true);
    applyMotionFactor(root, 1);
    expect(root.classList.contains('orb-motion-still')).toBe(false);
  });
});

describe('stored motion factor (widget windows)', () => {
  function Probe() {
    const factor = useStoredMotionFactor();
    useRootMotionFactor(factor);
    return <span data-testid="factor">{factor}</span>;
  }
  afterEach(() => {
    localStorage.clear();
    applyMotionFactor(document.documentElement, 1);
  });

  it('starts from storage and follows another window changing or clearing it', () => {
    localStorage.setItem('sorvane_animationSpeed', '"50"');
    const { getByTestId } = render(<Probe />);
    expect(getByTestId('factor').textContent).toBe('0.5');

    localStorage.setItem('sorvane_animationSpeed', '0');
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'sorvane_animationSpeed' }));
    });
    expect(getByTestId('factor').textContent).toBe('0');
    expect(document.documentElement.classList.contains('orb-motion-still')).toBe(true);

    localStorage.setItem('sorvane_animationSpeed', '"200"');
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'sorvane_theme' }));
    });
    expect(getByTestId('factor').textContent).toBe('0');

    localStorage.clear();
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: null }));
    });
    expect(getByTestId('factor').textContent).toBe('1');
    expect(document.documentElement.classList.contains('orb-motion-still')).toBe(false);
  });
});
