// Our app on a private desktop: the real shell under WebKitWebDriver, its web and network
// processes; widgets are opened the way the dashboard opens them, by `window:create`.
import { openApp } from '../../tests/e2e/lib/harness.mjs';
import { centreOf, widgetSlot } from '../../tests/e2e/lib/pages.mjs';
import { treeOf, waitFor } from '../../tests/e2e/lib/processes.mjs';
import { DOCUMENT_TIMING } from './document.mjs';
import { execTimeMs } from './usage.mjs';

const LOAD_TIMEOUT_MS = 60_000;

async function documentTiming(session) {
  await waitFor('the load event', () => session.execute('return performance.timing.loadEventEnd > 0;'), {
    timeoutMs: LOAD_TIMEOUT_MS,
  });
  return session.execute(DOCUMENT_TIMING);
}

// `reducedMotion`: the desktop asks for less motion (GTK's animations off).
export async function launchOurs(desktop, { reducedMotion = false } = {}) {
  // Without a backend of its own: the benchmark's sorvane-server already listens on port 8000.
  const gtkSettings = reducedMotion ? ['gtk-enable-animations=false'] : [];
  const app = await openApp({ backend: 'none', desktop, gtkSettings });
  const widgets = [];
  try {
    const execMs = execTimeMs(app.pid);
    await app.switchTo('main');
    const timing = await documentTiming(app.session);
    return {
      execMs,
      timing,
      processes: () => treeOf(app.pid).map((stat) => stat.pid),

      // Milliseconds from the request to the widget page's load event.
      async openWidget(provider) {
        const label = `widget-${provider}`;
        await app.switchTo('main');
        const requested = await app.session.execute('return Date.now();');
        const answer = await app.session.invoke('window:create', {
          label, url: `widget.html?orb=${provider}`, decorations: false, transparent: true, shadow: false,
          alwaysOnTop: true, skipTaskbar: true, focus: false, center: false, ...widgetSlot(provider),
        });
        if (!answer.ok) throw new Error(`window:create ${label}: ${answer.error}`);
        widgets.push(label);
        await app.switchTo(label, { timeoutMs: 30_000 });
        return (await documentTiming(app.session)).load - requested;
      },

      // Orbs drawn critical, over every window.
      async criticalOrbs() {
        let count = 0;
        for (const label of ['main', ...widgets]) {
          await app.switchTo(label);
          count += await app.session.execute('return document.querySelectorAll(".critical-state").length;');
        }
        return count;
      },

      // Hidden as its close button hides it; the app and its widgets keep running.
      async hideDashboard() {
        await app.switchTo('main');
        await app.session.invoke('window:hide', { label: 'main' });
      },

      // A click on the first element matching `selector`; answers Date.now() just before it.
      async clickInDashboard(selector) {
        await app.switchTo('main');
        const element = await app.session.findElement(selector);
        const at = Date.now();
        await app.session.click(element);
        return at;
      },

      // A press on the centre of the first element matching `selector`, held `holdMs`, by the
      // desktop's pointer; answers Date.now() just before the release (the click).
      async pressInDashboard(selector, holdMs) {
        await app.switchTo('main');
        const element = await app.session.findElement(selector);
        const [x, y, windowX, windowY] = await centreOf(app.session, element);
        await app.x11.xdotool('mousemove', String(windowX + x), String(windowY + y));
        await app.x11.xdotool('mousedown', '1');
        await new Promise((resolve) => setTimeout(resolve, holdMs));
        const at = Date.now();
        await app.x11.xdotool('mouseup', '1');
        return at;
      },

      // The desktop's pointer moved onto the centre of the `index`-th element matching `selector`.
      async pointerOverInDashboard(selector, index = 0) {
        await app.switchTo('main');
        const element = (await app.session.findElements(selector))[index];
        const [x, y, windowX, windowY] = await centreOf(app.session, element);
        await app.x11.xdotool('mousemove', String(windowX + x), String(windowY + y));
      },

      // Runs a function body in the dashboard page and answers what it returns.
      async inDashboard(body) {
        await app.switchTo('main');
        return app.session.execute(body);
      },

      close: () => app.close(),
    };
  } catch (error) {
    await app.close().catch(() => {});
    throw error;
  }
}
