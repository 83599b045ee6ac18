// The peer: the same built pages in Chromium app windows (`chromium --app=URL`, one launch per
// window, one temporary profile), reached through the DevTools protocol.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { desktopEnvironment } from '../../tests/e2e/lib/desktop.mjs';
import { makeHome } from '../../tests/e2e/lib/home.mjs';
import { widgetSlot } from '../../tests/e2e/lib/pages.mjs';
import { processesNaming, treeOf, waitFor, within } from '../../tests/e2e/lib/processes.mjs';
import { building } from '../../tests/e2e/lib/scope.mjs';
import { DOCUMENT_TIMING } from './document.mjs';
import { execTimeMs } from './usage.mjs';

// playwright-core is installed with the pages' packages.
const { chromium } = createRequire(new URL('../../pages/package.json', import.meta.url))('playwright-core');

export const CHROMIUM = '/usr/bin/chromium';
const LOAD_TIMEOUT_MS = 60_000;
const DASHBOARD = { width: 860, height: 470 };
const SCREEN = { width: 1920, height: 1080 };

// The distribution's launcher with a private profile. Root cannot run the sandbox; background
// services are off because nothing but loopback is reachable here.
export function chromiumArgs(profile) {
  return [
    `--user-data-dir=${profile}`,
    '--no-sandbox',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--password-store=basic',
  ];
}

async function documentTiming(page) {
  await page.waitForFunction(() => performance.timing.loadEventEnd > 0, null, { timeout: LOAD_TIMEOUT_MS });
  return page.evaluate(`(() => { ${DOCUMENT_TIMING} })()`);
}

function pageAt(context, url) {
  return waitFor(`a Chromium page at ${url}`, () => context.pages().find((page) => page.url() === url), {
    timeoutMs: 30_000,
  });
}

async function placeWindow(page, bounds) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { windowId } = await cdp.send('Browser.getWindowForTarget');
    await cdp.send('Browser.setWindowBounds', { windowId, bounds });
  } finally {
    await cdp.detach().catch(() => {});
  }
}

export function launchPeer(desktop, site, { reducedMotion = false } = {}) {
  return building(async (scope) => {
    const home = await makeHome(scope);
    const profile = join(home.dir, 'profile');
    const env = desktopEnvironment(desktop.display, home);
    const args = [...chromiumArgs(profile), ...(reducedMotion ? ['--force-prefers-reduced-motion'] : [])];
    // Closed last: whatever still names the profile once the browser is gone (crash handlers).
    scope.defer('stop what still names the profile', async () => {
      for (const pid of processesNaming(profile)) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {}
      }
    });

    const dashboardUrl = `${site.origin}/index.html`;
    const browserProcess = await scope.spawn('chromium', CHROMIUM, [
      ...args,
      '--remote-debugging-port=0',
      `--window-size=${DASHBOARD.width},${DASHBOARD.height}`,
      `--window-position=${(SCREEN.width - DASHBOARD.width) / 2},${(SCREEN.height - DASHBOARD.height) / 2}`,
      `--app=${dashboardUrl}`,
    ], { env });
    const browserPid = browserProcess.pid;
    const execMs = execTimeMs(browserPid);

    const portFile = join(profile, 'DevToolsActivePort');
    const port = await waitFor('Chromium to open its DevTools port', () => {
      if (browserProcess.child.exitCode !== null) throw new Error(`chromium exited: ${browserProcess.output()}`);
      return existsSync(portFile) && readFileSync(portFile, 'utf8').split('\n')[0];
    }, { timeoutMs: 30_000 });
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: 30_000 });
    scope.defer('disconnect from Chromium', () => browser.close().catch(() => {}));
    const context = browser.contexts()[0];
    const dashboard = await pageAt(context, dashboardUrl);
    const timing = await documentTiming(dashboard);
    // The crash handlers leave the browser's tree; the guardian must know them too.
    const outside = () => processesNaming(profile).filter((pid) => !treeOf(browserPid).some((s) => s.pid === pid));
    for (const pid of outside()) scope.adopt('chromium crash handler', pid, { signal: 'SIGKILL' });

    return {
      execMs,
      timing,
      processes: () => [...treeOf(browserPid).map((stat) => stat.pid), ...outside()],

      // Milliseconds from the launch of `chromium --app=…` to the widget page's load event.
      async openWidget(provider) {
        const url = `${site.origin}/widget.html?orb=${provider}`;
        const requested = Date.now();
        const launcher = await scope.spawn(`chromium --app ${provider}`, CHROMIUM, [...args, `--app=${url}`], { env });
        // It hands the request to the running browser and exits.
        const { code } = await within(launcher.exited, 30_000, 'the second Chromium launch to hand over');
        if (code !== 0) throw new Error(`chromium --app ${provider} exited with ${code}: ${launcher.output()}`);
        const page = await pageAt(context, url);
        const slot = widgetSlot(provider);
        await placeWindow(page, { left: slot.x, top: slot.y, width: slot.width, height: slot.height });
        return (await documentTiming(page)).load - requested;
      },

      async criticalOrbs() {
        let count = 0;
        for (const page of context.pages()) {
          count += await page.evaluate(() => document.querySelectorAll('.critical-state').length);
        }
        return count;
      },

      async pointerOverInDashboard(selector) {
        const box = await dashboard.locator(selector).boundingBox();
        await dashboard.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      },

      async clickInDashboard(selector) {
        const box = await dashboard.locator(selector).boundingBox();
        const at = Date.now();
        await dashboard.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        return at;
      },

      async pressInDashboard(selector, holdMs) {
        const box = await dashboard.locator(selector).boundingBox();
        await dashboard.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await dashboard.mouse.down();
        await new Promise((resolve) => setTimeout(resolve, holdMs));
        const at = Date.now();
        await dashboard.mouse.up();
        return at;
      },

      inDashboard: (body) => dashboard.evaluate(`(() => { ${body} })()`),

      // The nearest a browser window comes to a hidden one: minimised, so nothing of it is drawn.
      async hideDashboard() {
        const cdp = await context.newCDPSession(dashboard);
        try {
          const { windowId } = await cdp.send('Browser.getWindowForTarget');
          await cdp.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
        } finally {
          await cdp.detach().catch(() => {});
        }
      },

      close: () => scope.close(),
    };
  });
}
