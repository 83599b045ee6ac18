import { render } from 'preact';
import './widget.css';
import { providerKeyFromSearch } from './providerChoice';
import { WidgetView } from './WidgetView';
import { currentWindowShell } from './widgetShell';

render(
  <WidgetView providerKey={providerKeyFromSearch(location.search)} shell={currentWindowShell()} />,
  document.getElementById('widget-root')!,
);
