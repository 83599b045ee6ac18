import { render } from 'preact';
import { pauseAnimationsWhenHidden } from '../common/pauseWhenHidden';
import './index.css';
import { DashboardView } from './DashboardView';
import { bakeInnerShadow } from './innerShadow';
import { warmTabIcons } from './SettingsPanel';
import { startWindowApiLoad } from './windowApiLoader';

// Pop-outs need the window API; fetch it alongside the first render instead of before it.
const windowApi = startWindowApiLoad(() => import('../common/window-api'));

pauseAnimationsWhenHidden();
bakeInnerShadow();
// Once the first frames are out of the way.
window.addEventListener('load', () => setTimeout(() => warmTabIcons(), 3000), { once: true });
render(<DashboardView windowApi={windowApi} />, document.getElementById('root')!);
