// The themes in the real shell: "System" follows the desktop's settings portal live, and GTK's
// own dark preference where the portal says nothing; a light page really draws light, on the
// dashboard and in a widget's menu.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { startSessionBus } from './lib/bus.mjs';
import { openApp } from './lib/harness.mjs';
import { clickPopOut, openContextMenu } from './lib/pages.mjs';
import { waitFor } from './lib/processes.mjs';
import { Scope } from './lib/scope.mjs';
import { screenStats } from './lib/screen.mjs';

const PORTAL = fileURLToPath(new URL('./lib/fake-settings-portal.py', import.meta.url));
const NO_PREFERENCE = 0;
const DARK = 1;
const LIGHT = 2;

// Our fake settings portal on a private session bus; `set` changes the desktop's preference.
async function startPortal(scope, scheme) {
  const bus = await startSessionBus(scope);
  const child = spawn('/usr/bin/python3', [PORTAL, String(scheme)], {
    env: { ...process.env, ...bus.env },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  await new Promise((resolve, reject) => {
    child.once('spawn', resolve);
    child.once('error', reject);
  });
  scope.adopt('fake settings portal', child.pid);
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { output += chunk; });
  await waitFor('the fake settings portal', () => {
    if (child.exitCode !== null) throw new Error(`fake settings portal exited: ${output}`);
    return output.includes('ready');
  });
  return {
    env: bus.env,
    async set(value) {
      const seen = `changed ${value}\n`;
      const before = output.split(seen).length;
      child.stdin.write(`${value}\n`);
      await waitFor(`the portal to signal ${value}`, () => output.split(seen).length > before);
    },
  };
}

const THEME = `return { theme: document.documentElement.dataset.theme,
  dark: matchMedia('(prefers-color-scheme: dark)').matches };`;

// The part of the frame left of the footer's clock: plain plate, as it reached the screen.
const PLATE = `const box = document.querySelector('.popover-footer-accent').getBoundingClientRect();
  return { x: Math.round(window.screenX + box.left + 4), y: Math.round(window.screenY + box.top + 2), width: 20, height: 8 };`;

let scope;
let portal;
let app;
before(async () => {
  scope = new Scope();
  portal = await startPortal(scope, NO_PREFERENCE);
  app = await openApp({ env: portal.env, gtkSettings: ['gtk-application-prefer-dark-theme=true'] });
  await app.switchTo('main');
  await app.session.execute(`localStorage.setItem('sorvane_theme', '"auto"'); location.reload();`);
  await app.waitForLoad();
}, { timeout: 90_000 });
after(async () => {
  await app?.close();
  await scope?.close();
}, { timeout: 60_000 });

async function waitForTheme(theme, what) {
  return waitFor(what, async () => {
    const shown = await app.session.execute(THEME);
    return shown.theme === theme ? shown : null;
  }, { timeoutMs: 15_000 });
}

async function plateGrey() {
  const rect = await app.session.execute(PLATE);
  return (await screenStats(app.display, rect)).mean;
}

test('"System" follows the portal live, and GTK\'s preference while the portal has none', async () => {
  await app.switchTo('main');
  assert.deepEqual(await waitForTheme('dark', 'GTK\'s dark preference'), { theme: 'dark', dark: true });
  await waitFor('a dark plate on the screen', async () => (await plateGrey()) < 60, { timeoutMs: 30_000 });

  await portal.set(LIGHT);
  assert.deepEqual(await waitForTheme('light', 'the portal\'s light preference'), { theme: 'light', dark: false });
  await waitFor('a light plate on the screen', async () => (await plateGrey()) > 190, { timeoutMs: 30_000 });

  // No preference any more: GTK's own setting stands again.
  await portal.set(NO_PREFERENCE);
  await waitForTheme('dark', 'GTK\'s dark preference again');
  await portal.set(LIGHT);
  await waitForTheme('light', 'the portal\'s light preference again');
});

test('a widget follows the theme: its menu is drawn light or dark with the dashboard', async () => {
  await app.switchTo('main');
  await clickPopOut(app, 'claude');
  await app.switchTo('widget-claude');
  await app.waitForLoad('the widget to load');
  await waitForTheme('light', 'the widget to be light');
  await openContextMenu(app);
  const menuColour = () => app.session.execute(
    `return getComputedStyle(document.querySelector('.widget-context-menu')).backgroundColor;`);
  assert.equal(await menuColour(), 'rgb(247, 246, 243)');

  await portal.set(DARK);
  await waitForTheme('dark', 'the widget to turn dark');
  assert.equal(await menuColour(), 'rgb(28, 28, 32)');
});
