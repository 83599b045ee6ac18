import { render } from 'preact';
import { pauseAnimationsWhenHidden } from '../common/pauseWhenHidden';
import { applyStoredTheme } from '../common/theme';
import './widget.css';
import { providerKeyFromSearch } from './providerChoice';
import { WidgetView } from './WidgetView';
import { currentWindowShell } from './widgetShell';

applyStoredTheme();
pauseAnimationsWhenHidden();
render(
  <WidgetView providerKey={providerKeyFromSearch(location.search)} shell={currentWindowShell()} />,
  document.getElementById('widget-root')!,
);
