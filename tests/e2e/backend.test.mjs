// How the shell finds, watches and ends its backend: its own server with a configuration written
// once, the per-user data folder, a backend that ends at once or dies later, and a shell that is
// killed outright.
import assert from 'node:assert/strict';
import { readFileSync, realpathSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';

import { BACKEND_PORT, ensurePortFree, streamAnswers } from './lib/backend.mjs';
import { binaries } from './lib/binaries.mjs';
import { sharedDesktop } from './lib/fixtures.mjs';
import { launchApp, readPid, writeFakeInterpreter } from './lib/harness.mjs';
import { makeHome } from './lib/home.mjs';
import { isAlive, waitFor, within } from './lib/processes.mjs';

const shared = sharedDesktop();

const STARTED = /^Started Sorvane backend \(pid (\d+)\)$/gm;
const startedPids = (output) => [...output.matchAll(STARTED)].map((match) => Number(match[1]));
const argv = (pid) => readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').slice(0, -1);

async function withApp(options, body) {
  const launched = await launchApp(shared.desktop, options);
  try {
    await body(launched);
  } finally {
    await launched.close();
  }
}

test('without overrides the shell runs its own server with the configuration it writes once', { timeout: 90_000 }, async () => {
  await ensurePortFree(BACKEND_PORT);
  await withApp({ backend: 'none' }, async (launched) => {
    const [pid] = await waitFor('the launch report', () => startedPids(launched.app.output()).length && startedPids(launched.app.output()));
    shared.scope.adopt('bundled server', pid, { signal: 'SIGKILL' });
    const config = join(launched.home.env.XDG_CONFIG_HOME, 'quenbry', 'sorvane.json');
    assert.deepEqual(argv(pid), [realpathSync(binaries.server), config]);
    const written = JSON.parse(await readFile(config, 'utf8'));
    assert.deepEqual(written.sources.map((source) => source.type), ['codex', 'claude', 'antigravity']);
    assert.ok(readFileSync(written.video).length > 0, 'the video path names the built video');
    await waitFor('the server to answer', streamAnswers, { timeoutMs: 15_000 });

    // Killed outright, the shell still takes its backend with it.
    process.kill(launched.pid, 'SIGKILL');
    await waitFor('the backend to end with the shell', () => !isAlive(pid), { timeoutMs: 5_000 });
  });

  // A later start keeps what the user made of the configuration.
  const home = await makeHome(shared.scope);
  const config = join(home.env.XDG_CONFIG_HOME, 'quenbry', 'sorvane.json');
  await writeFile(join(home.env.XDG_CONFIG_HOME, 'marker'), '');
  await withApp({ backend: 'none', home }, async (launched) => {
    const [pid] = await waitFor('the launch report', () => startedPids(launched.app.output()).length && startedPids(launched.app.output()));
    shared.scope.adopt('bundled server', pid, { signal: 'SIGKILL' });
    const first = await readFile(config, 'utf8');
    await writeFile(config, first.replace('"claude"', '"demo"'));
  });
  await withApp({ backend: 'none', home }, async (launched) => {
    const [pid] = await waitFor('the launch report', () => startedPids(launched.app.output()).length && startedPids(launched.app.output()));
    shared.scope.adopt('bundled server', pid, { signal: 'SIGKILL' });
    assert.match(await readFile(config, 'utf8'), /"demo"/);
  });
});

test('the per-user data folder pair comes before the shell\'s own server', { timeout: 60_000 }, async () => {
  const home = await makeHome(shared.scope);
  const folder = join(home.env.XDG_DATA_HOME, 'Sorvane');
  const fake = await writeFakeInterpreter(home.dir, { interpreter: join(folder, 'venv/bin/python'), script: join(folder, 'server.py') });
  await withApp({ backend: 'none', home }, async (launched) => {
    const pid = await waitFor('the data folder backend', () => readPid(fake.pidFile), { timeoutMs: 15_000 });
    shared.scope.adopt('backend child', pid, { signal: 'SIGKILL' });
    // The stand-in wrote its pid beside the script it was given: the data folder's server.py.
    assert.deepEqual(startedPids(launched.app.output()), [pid]);
  });
});

test('a backend that ends at once is reported with its status and started again', { timeout: 60_000 }, async () => {
  const home = await makeHome(shared.scope);
  const script = join(home.dir, 'fails.sh');
  await writeFile(script, 'exit 3\n');
  await withApp({ backend: { SORVANE_PYTHON: '/bin/sh', SORVANE_SERVER: script }, home }, async (launched) => {
    await waitFor('a restart', () => startedPids(launched.app.output()).length >= 2, { timeoutMs: 10_000 });
    const [first] = startedPids(launched.app.output());
    assert.match(launched.app.output(), new RegExp(`^Sorvane backend \\(pid ${first}\\) exited at once with exit status 3; restarting it in 1 s$`, 'm'));
  });
});

test('a backend that dies later is reaped and started again, and ends with the app', { timeout: 60_000 }, () => withApp({}, async (launched) => {
  await new Promise((resolve) => setTimeout(resolve, 1_500));
  process.kill(launched.backendPid, 'SIGKILL');
  const next = await waitFor('a new backend', async () => {
    const pid = await readPid(launched.fake.pidFile);
    return pid !== launched.backendPid && pid;
  }, { timeoutMs: 10_000 });
  shared.scope.adopt('restarted backend', next, { signal: 'SIGKILL' });
  const output = launched.app.output();
  assert.match(output, new RegExp(`^Sorvane backend \\(pid ${launched.backendPid}\\) exited with signal 9 \\(Killed\\); restarting it in 1 s$`, 'm'));
  assert.deepEqual(startedPids(output), [launched.backendPid, next]);
  assert.ok(!isAlive(launched.backendPid), 'the dead backend is reaped, not a zombie');

  process.kill(launched.pid, 'SIGTERM');
  await within(launched.app.exited, 10_000, 'the app to end');
  await waitFor('the restarted backend to end with the app', () => !isAlive(next), { timeoutMs: 5_000 });
}));
