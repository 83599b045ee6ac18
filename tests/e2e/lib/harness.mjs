// The real app on a private desktop, driven through WebKitWebDriver (binaries.mjs says which).
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import net from 'node:net';
import { dirname, join } from 'node:path';

import { startServer } from './backend.mjs';
import { binaries } from './binaries.mjs';
import { desktopEnvironment, startDesktop } from './desktop.mjs';
import { makeHome } from './home.mjs';
import { childrenOf, waitFor } from './processes.mjs';
import { building } from './scope.mjs';
import { newSession } from './webdriver.mjs';

const SESSION_START_MS = 30_000;

export async function freePort() {
  const server = net.createServer();
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Stands in for the backend's interpreter: records its pid beside the script it is given, then
// idles like a server would.
export async function writeFakeInterpreter(dir, { interpreter = join(dir, 'fake-python.sh'), script = join(dir, 'server.py') } = {}) {
  await mkdir(dirname(interpreter), { recursive: true });
  await mkdir(dirname(script), { recursive: true });
  await writeFile(interpreter, '#!/bin/sh\necho $$ > "$1.pid.tmp" && mv "$1.pid.tmp" "$1.pid"\nexec sleep 600\n');
  await chmod(interpreter, 0o755);
  await writeFile(script, '');
  return { pidFile: `${script}.pid`, env: { SORVANE_PYTHON: interpreter, SORVANE_SERVER: script } };
}

function appEnvironment(display, home, backendEnv, extra) {
  return { ...desktopEnvironment(display, home), ...backendEnv, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1', ...extra };
}

export async function startDriver(scope, env) {
  const port = await freePort();
  const driver = await scope.spawn('WebKitWebDriver', 'WebKitWebDriver', [`--port=${port}`], { env });
  const baseUrl = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver to listen', async () => {
    if (driver.child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${driver.output()}`);
    const response = await fetch(`${baseUrl}/status`, { signal: AbortSignal.timeout(1_000) });
    return (await response.json()).value?.ready;
  }, { timeoutMs: 10_000 });
  return { driver, baseUrl };
}

export async function readPid(file) {
  const text = await readFile(file, 'utf8').catch(() => '');
  return /^\d+\n$/.test(text) ? Number(text) : null;
}

// The top-level X windows of process `pid`, with their properties and geometry.
export async function appWindows(x11, pid) {
  const found = [];
  for (const id of await x11.clientWindows()) {
    const properties = await x11.properties(id).catch(() => null);
    if (!properties || Number(properties._NET_WM_PID) !== pid) continue;
    found.push({ id, properties, geometry: await x11.geometry(id) });
  }
  return found;
}

function waitForMainWindow(x11, pid) {
  return waitFor('the main window to be mapped', async () => {
    const [main] = await appWindows(x11, pid);
    return main?.geometry.mapped ? main.id : null;
  }, { timeoutMs: 15_000, intervalMs: 100 });
}

// Options: `backend`: 'fake' (a recorded stand-in), 'demo' (the real sorvane-server on port 8000,
// started here, with `serverConfig` or the demo configuration) or 'none'; `desktop`: one from
// openDesktop() to run on instead of a new one; `env`: more of the app's environment;
// `prepareHome`: fills the private home before the app starts; `gtkSettings`: lines of the private
// home's GTK 3 settings.ini (e.g. 'gtk-enable-animations=false').
export function openApp({
  backend = 'fake', desktop: sharedDesktop = null, serverConfig, env: extraEnv = {}, prepareHome = null, gtkSettings = [],
} = {}) {
  return building(async (scope) => {
    const home = await makeHome(scope);
    if (gtkSettings.length) {
      await mkdir(join(home.env.XDG_CONFIG_HOME, 'gtk-3.0'), { recursive: true });
      await writeFile(join(home.env.XDG_CONFIG_HOME, 'gtk-3.0', 'settings.ini'), ['[Settings]', ...gtkSettings, ''].join('\n'));
    }
    await prepareHome?.(home);
    let backendEnv = { SORVANE_PYTHON: join(home.dir, 'no-backend'), SORVANE_SERVER: join(home.dir, 'no-backend') };
    let fake = null;
    if (backend === 'fake') {
      fake = await writeFakeInterpreter(home.dir);
      backendEnv = fake.env;
    }
    const server = backend === 'demo'
      ? await startServer(scope, serverConfig ?? binaries.demoConfig, { ...process.env, ...home.env })
      : null;
    const desktop = sharedDesktop ?? await startDesktop(scope);
    const env = appEnvironment(desktop.display, home, backendEnv, { QUENBRY_AUTOMATION: '1', ...extraEnv });
    const { driver, baseUrl } = await startDriver(scope, env);
    const session = await newSession(baseUrl, {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: binaries.quenbry, args: [] } },
    }, SESSION_START_MS);
    const appPid = await waitFor('the app under the driver',
      () => childrenOf(driver.pid).find((stat) => stat.comm === 'quenbry')?.pid, { timeoutMs: 5_000 });
    scope.adopt('quenbry', appPid);
    let backendPid = null;
    if (fake) {
      backendPid = await waitFor('the backend child to record its pid', () => readPid(fake.pidFile), { timeoutMs: 10_000 });
      scope.adopt('backend child', backendPid, { signal: 'SIGKILL' });
    }
    scope.defer('delete the WebDriver session', () => session.delete().catch(() => {}));
    await session.setTimeouts({ script: 10_000, implicit: 0 });
    const mainWindow = await waitForMainWindow(desktop.x11, appPid);
    return new App({ scope, desktop, session, appPid, backendPid, server, mainWindow, home });
  });
}

export class App {
  constructor({ scope, desktop, session, appPid, backendPid, server, mainWindow, home }) {
    this.scope = scope;
    this.home = home;
    this.mainWindow = mainWindow;
    this.x11 = desktop.x11;
    this.display = desktop.display;
    this.session = session;
    this.pid = appPid;
    this.backendPid = backendPid;
    this.server = server;
  }

  close() {
    return this.scope.close();
  }

  // Switches the session to the page whose window has `label`.
  async switchTo(label, { timeoutMs = 10_000 } = {}) {
    return waitFor(`a browsing context for window ${label}`, async () => {
      for (const handle of await this.session.windowHandles()) {
        await this.session.switchToWindow(handle);
        const own = await this.session.execute('return window.__shell ? window.__shell.label : null;');
        if (own === label) return handle;
      }
      return null;
    }, { timeoutMs, intervalMs: 100 });
  }

  async waitForLoad(what = 'the page to load') {
    await waitFor(what, () => this.session.execute('return document.readyState === "complete";'), { timeoutMs: 10_000 });
  }

  clientWindows() {
    return appWindows(this.x11, this.pid);
  }

  async isMapped(windowId) {
    return (await this.x11.geometry(windowId)).mapped;
  }
}

// A private desktop on its own, for tests that launch the app several times without a driver.
export function openDesktop() {
  return building(async (scope) => {
    const desktop = await startDesktop(scope);
    return { ...desktop, close: () => scope.close() };
  });
}

// The app run directly on `desktop`, for what needs no page: its output, signals and keys.
// Options: `backend`: 'fake' (a recorded stand-in), 'none' (no overrides: the shell looks for a
// backend itself) or an environment of overrides; `home`: a private home shared with another
// launch; `env`: more variables (a session bus address); `waitForWindow`: false for a launch
// that is expected to hand over to a running instance.
export function launchApp(desktop, { backend = 'fake', home: sharedHome = null, env: extra = {}, waitForWindow = true } = {}) {
  return building(async (scope) => {
    const home = sharedHome ?? await makeHome(scope);
    let backendEnv = {};
    let fake = null;
    if (backend === 'fake') {
      fake = await writeFakeInterpreter(home.dir);
      backendEnv = fake.env;
    } else if (typeof backend === 'object') {
      backendEnv = backend;
    }
    const env = appEnvironment(desktop.display, home, backendEnv, extra);
    const app = await scope.spawn('quenbry', binaries.quenbry, [], { env });
    let backendPid = null;
    if (fake) {
      backendPid = await waitFor('the backend child to record its pid', () => readPid(fake.pidFile), { timeoutMs: 15_000 });
      scope.adopt('backend child', backendPid, { signal: 'SIGKILL' });
    }
    const mainWindow = waitForWindow ? await waitForMainWindow(desktop.x11, app.pid) : null;
    return { app, pid: app.pid, backendPid, mainWindow, home, fake, scope, close: () => scope.close() };
  });
}
