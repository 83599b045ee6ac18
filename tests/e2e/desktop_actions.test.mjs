// What the pages do to the desktop through the real shell: launch at login (an XDG autostart
// entry), the dashboard's place in the taskbar, and a provider's web app when its desktop
// application is missing.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, realpathSync } from 'node:fs';
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { binaries } from './lib/binaries.mjs';
import { openApp } from './lib/harness.mjs';
import { waitFor } from './lib/processes.mjs';

// A default browser of our own that only writes down what it was asked to open.
async function installFakeBrowser(home) {
  const applications = join(home.env.XDG_DATA_HOME, 'applications');
  await mkdir(applications, { recursive: true });
  const script = join(home.dir, 'browser.sh');
  await writeFile(script, `#!/bin/sh\necho "$1" >> '${join(home.dir, 'opened')}'\n`);
  await chmod(script, 0o755);
  await writeFile(join(applications, 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=${script} %u\nMimeType=x-scheme-handler/https;\n`);
  await writeFile(join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\n');
}

let app;
before(async () => { app = await openApp({ prepareHome: installFakeBrowser }); }, { timeout: 60_000 });
after(() => app?.close(), { timeout: 60_000 });

const entry = () => join(app.home.env.XDG_CONFIG_HOME, 'autostart', 'quenbry.desktop');

// Opens the settings' GENERAL tab and clicks the check box with this label; answers its state.
async function clickCheckbox(label) {
  // The panel opens once the still beneath its veil is in.
  await app.session.execute(`if (!document.querySelector('.settings-modal-overlay')) document.querySelector('.settings-icon-btn').click();`);
  await waitFor('the settings panel', () => app.session.execute(`return !!document.querySelector('.settings-modal-overlay');`));
  return app.session.execute(`
    const label = arguments[0];
    [...document.querySelectorAll('.settings-tab')].find((tab) => tab.textContent.includes('GENERAL')).click();
    const box = [...document.querySelectorAll('label')].find((l) => l.textContent.includes(label)).querySelector('input');
    box.click();
    return box.checked;`, [label]);
}

async function taskbarStates() {
  const [main] = (await app.clientWindows()).filter((window) => window.id === app.mainWindow);
  return main.properties._NET_WM_STATE ?? '';
}

test('launch at login: a build-folder run writes nothing by itself, the check box writes and removes the entry', async () => {
  const { session } = app;
  await app.switchTo('main');
  await app.waitForLoad();
  await waitFor('the page to learn the truth', () => session.execute('return localStorage.getItem("sorvane_launchAtLogin") === "false";'));
  assert.equal(existsSync(entry()), false);

  assert.equal(await clickCheckbox('Launch Sorvane at login'), true);
  await waitFor('the autostart entry', () => existsSync(entry()));
  assert.match(readFileSync(entry(), 'utf8'), new RegExp(`^Exec=${realpathSync(binaries.quenbry)}$`, 'm'));
  assert.deepEqual(await session.invoke('desktop:get_launch_at_login'), { ok: true, value: { enabled: true, installed: false } });

  assert.equal(await clickCheckbox('Launch Sorvane at login'), false);
  await waitFor('the entry to be removed', () => !existsSync(entry()));
});

test('show in dock puts the dashboard in the taskbar; by default it stays out', async () => {
  await app.switchTo('main');
  await waitFor('main to leave the taskbar', async () => (await taskbarStates()).includes('_NET_WM_STATE_SKIP_TASKBAR'));
  assert.equal(await clickCheckbox('Show in Dock'), true);
  await waitFor('main in the taskbar', async () => !(await taskbarStates()).includes('_NET_WM_STATE_SKIP_TASKBAR'));
});

test('only the dashboard may change desktop preferences', async () => {
  await app.switchTo('main');
  const created = await app.session.invoke('window:create', { label: 'widget-claude', url: 'widget.html?orb=claude', width: 240, height: 300 });
  assert.equal(created.ok, true);
  await app.switchTo('widget-claude');
  const refused = await app.session.invoke('desktop:set_launch_at_login', { value: true });
  assert.equal(refused.ok, false);
  assert.equal(existsSync(entry()), false);
  await app.session.invoke('window:close', { label: 'widget-claude' });
});

test('a provider without its desktop application opens its web app, and the command still succeeds', async () => {
  await app.switchTo('main');
  const opened = join(app.home.dir, 'opened');
  for (const provider of ['codex', 'claude']) {
    assert.deepEqual(await app.session.invoke('open_provider_app', { provider }), { ok: true, value: null });
  }
  await waitFor('the browser to be asked twice', () => existsSync(opened) && readFileSync(opened, 'utf8').split('\n').length === 3);
  assert.deepEqual(readFileSync(opened, 'utf8').trim().split('\n').sort(), ['https://chatgpt.com/codex', 'https://claude.ai/']);
});
