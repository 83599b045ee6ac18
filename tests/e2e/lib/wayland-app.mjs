// The real app on a Wayland compositor, driven through WebKitWebDriver, with the real
// sorvane-server on port 8000. The compositor's starter answers the variables that reach it.
import { join } from 'node:path';

import { startServer } from './backend.mjs';
import { binaries } from './binaries.mjs';
import { App, startDriver } from './harness.mjs';
import { makeHome } from './home.mjs';
import { childrenOf, waitFor } from './processes.mjs';
import { building } from './scope.mjs';
import { newSession } from './webdriver.mjs';

// Nothing of the caller's own session: no display, bus, toolkit backend or runtime folder.
function cleanEnvironment() {
  const env = { ...process.env };
  for (const name of Object.keys(env)) {
    if (/^(QUENBRY_|SORVANE_|WAYLAND_|DBUS_|XDG_|GDK_)|^DISPLAY$/.test(name)) delete env[name];
  }
  return env;
}

// `startCompositor(scope)` answers { env, ... }; the app gets `env` and decides its route itself.
export function openAppOnCompositor(startCompositor) {
  return building(async (scope) => {
    const home = await makeHome(scope);
    const server = await startServer(scope, binaries.demoConfig, { ...process.env, ...home.env });
    const compositor = await startCompositor(scope);
    const env = {
      ...cleanEnvironment(), ...home.env, ...compositor.env,
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home.dir, 'no-bus')}`,
      SORVANE_PYTHON: join(home.dir, 'no-backend'), SORVANE_SERVER: join(home.dir, 'no-backend'),
      NO_AT_BRIDGE: '1', QUENBRY_AUTOMATION: '1',
    };
    const { driver, baseUrl } = await startDriver(scope, env);
    const session = await newSession(baseUrl, {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: binaries.quenbry, args: [] } },
    }, 30_000);
    const appPid = await waitFor('the app under the driver',
      () => childrenOf(driver.pid).find((stat) => stat.comm === 'quenbry')?.pid, { timeoutMs: 5_000 });
    scope.adopt('quenbry', appPid);
    scope.defer('delete the WebDriver session', () => session.delete().catch(() => {}));
    await session.setTimeouts({ script: 10_000, implicit: 0 });
    const app = new App({ scope, desktop: { x11: compositor.x11 ?? null, display: compositor.env.DISPLAY },
      session, appPid, backendPid: null, server, mainWindow: null, home });
    app.compositor = compositor;
    app.driverOutput = () => driver.output();
    return app;
  });
}
