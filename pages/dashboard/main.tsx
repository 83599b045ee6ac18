import { render } from 'preact';
import { pauseAnimationsWhenHidden } from '../common/pauseWhenHidden';
import { applyStoredTheme } from '../common/theme';
import './index.css';
import { DashboardView } from './DashboardView';
import { bakeInnerShadow } from './innerShadow';
import { startWindowApiLoad } from './windowApiLoader';

// Pop-outs need the window API; fetch it alongside the first render instead of before it.
const windowApi = startWindowApiLoad(() => import('../common/window-api'));

applyStoredTheme();
pauseAnimationsWhenHidden();
// Once the first frames are out of the way. Drawing the inner shadow takes about 100 ms of this
// thread, and the live shadow shows the same picture until then.
window.addEventListener(
  'load',
  () => {
    setTimeout(() => bakeInnerShadow(), 1000);
  },
  { once: true },
);
render(<DashboardView windowApi={windowApi} />, document.getElementById('root')!);
