import { render } from 'preact';
import { pauseAnimationsWhenHidden } from '../common/pauseWhenHidden';
import './widget.css';
import { providerKeyFromSearch } from './providerChoice';
import { WidgetView } from './WidgetView';
import { currentWindowShell } from './widgetShell';

pauseAnimationsWhenHidden();
render(
  <WidgetView providerKey={providerKeyFromSearch(location.search)} shell={currentWindowShell()} />,
  document.getElementById('widget-root')!,
);
