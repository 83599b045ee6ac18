// The real app and service on a home whose Codex logs report one weekly window only: the orb
// shows the weekly figure and calls it weekly, instead of a full five-hour quota.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { openApp } from './lib/harness.mjs';
import { waitForStatus } from './lib/pages.mjs';
import { waitFor } from './lib/processes.mjs';

const DAY_MS = 24 * 3600 * 1000;
const two = (n) => String(n).padStart(2, '0');

// A session log as today's Codex CLI writes it for a weekly-only plan: the weekly window sits in
// the `primary` slot and `secondary` is null.
async function writeWeeklyOnlyCodexLog(home) {
  const now = new Date();
  const folder = join(home.env.HOME, '.codex', 'sessions',
    String(now.getFullYear()), two(now.getMonth() + 1), two(now.getDate()));
  await mkdir(folder, { recursive: true });
  const line = {
    timestamp: now.toISOString(),
    type: 'event_msg',
    payload: {
      type: 'token_count',
      info: null,
      rate_limits: {
        primary: { used_percent: 34, window_minutes: 10080, resets_at: Math.floor((now.getTime() + 4 * DAY_MS) / 1000) },
        secondary: null,
      },
    },
  };
  await writeFile(join(folder, 'rollout-2026-weekly-only.jsonl'), `${JSON.stringify(line)}\n`);
}

// The service reads the logs of the private home it is started with.
async function writeCodexOnlyConfig() {
  const dir = await mkdtemp(join(tmpdir(), 'quenbry-e2e-config-'));
  const config = join(dir, 'sorvane.json');
  await writeFile(config, JSON.stringify({ port: 8000, sources: [{ type: 'codex', poll_seconds: 1 }] }));
  return { dir, config };
}

let app;
let configDir;
before(async () => {
  const { dir, config } = await writeCodexOnlyConfig();
  configDir = dir;
  app = await openApp({ backend: 'demo', serverConfig: config, prepareHome: writeWeeklyOnlyCodexLog });
}, { timeout: 90_000 });
after(async () => {
  await app?.close();
  if (configDir) await rm(configDir, { recursive: true, force: true });
}, { timeout: 60_000 });

const codexOrb = (session) => session.execute(
  `const wrapper = [...document.querySelectorAll('.orb-wrapper')]
     .find((w) => w.querySelector('.orb-title')?.textContent.trim() === 'CODEX');
   if (!wrapper) return null;
   return {
     subtitles: [...wrapper.querySelectorAll('.orb-subtitle')].map((s) => s.textContent.trim()),
     timer: wrapper.querySelector('.orb-timer')?.textContent.trim(),
     tooltip: wrapper.querySelector('[title]')?.getAttribute('title') ?? '',
   };`);

test('a weekly-only Codex account shows its weekly figure, named weekly', { timeout: 60_000 }, async () => {
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
  const orb = await waitFor('the Codex orb to show the weekly figure', async () => {
    const read = await codexOrb(app.session);
    // Four days ahead: the days form, once the first tick has come.
    return read?.subtitles.includes('WEEKLY REMAINING 66%') && /^[34]d:\d\d:\d\d$/.test(read.timer) ? read : null;
  }, { timeoutMs: 20_000 });
  assert.equal(orb.subtitles.length, 1, 'one ring, one caption');
  assert.match(orb.tooltip, /^Weekly: 66 % left · resets in /);
  assert.doesNotMatch(orb.subtitles.join(' '), /CODEX REMAINING|5-HOUR/);
});
