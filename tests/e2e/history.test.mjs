// The usage history end to end: the real sorvane-server records what a changing snapshot file
// says, is restarted, and the dashboard's History panel shows what it kept.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { BACKEND_PORT, startServer, writeSnapshotConfig } from './lib/backend.mjs';
import { openApp } from './lib/harness.mjs';
import { makeHome } from './lib/home.mjs';
import { waitForStatus } from './lib/pages.mjs';
import { waitFor } from './lib/processes.mjs';
import { building, Scope } from './lib/scope.mjs';

const HOUR = 3_600_000;
const now = Date.now();
const at = (offset) => new Date(now + offset).toISOString();
const quota = (id, label, windowMinutes, usedPct, resetsAt) =>
  ({ id, label, used_pct: usedPct, resets_at: at(resetsAt), window_minutes: windowMinutes, pace: null });

// Three readings, each dated by the record itself: three days ago Claude's 5-hour window filled
// up within the hour and then reset; an hour ago new windows had begun.
const READINGS = [
  { at: -72 * HOUR, claude: [40, -70 * HOUR, 20], codex: [10, -68 * HOUR] },
  { at: -71 * HOUR, claude: [100, -70 * HOUR, 20], codex: [10, -68 * HOUR] },
  { at: -HOUR, claude: [20, 4 * HOUR, 45], codex: [30, 3 * HOUR] },
];
// The file source wants each record's old fields too. Antigravity is closed (no figures to keep),
// so it has no history.
const snapshot = ({ at: measured, claude: [fiveHour, fiveHourReset, weekly], codex: [codex, codexReset] }) => ({
  claude: {
    updated_at: at(measured),
    rate_limit_pct: fiveHour,
    rate_limit_pct_secondary: weekly,
    quotas: [quota('five_hour', '5-hour', 300, fiveHour, fiveHourReset), quota('seven_day', 'Weekly', 10080, weekly, 48 * HOUR)],
  },
  codex: { updated_at: at(measured), rate_limit_pct: codex, quotas: [quota('five_hour', '5-hour', 300, codex, codexReset)] },
  antigravity: { rate_limit_pct: 0, rate_limit_pct_secondary: 0, available: false },
});

async function historyPoints() {
  const response = await fetch(`http://127.0.0.1:${BACKEND_PORT}/api/history?days=7`, { signal: AbortSignal.timeout(2_000) });
  if (!response.ok) return 0;
  return (await response.json()).quotas.reduce((sum, quota) => sum + quota.points.length, 0);
}

let folder;
let config;
let app;
before(async () => {
  folder = new Scope();
  const { dir, env } = await makeHome(folder);
  config = await writeSnapshotConfig(dir, snapshot(READINGS[0]), { history: join(dir, 'history.sqlite') });
  // The first run records the readings as the file changes, then stops.
  await building(async (scope) => {
    await startServer(scope, config, { ...process.env, ...env });
    await waitFor('the first reading in the history', async () => (await historyPoints()) === 3);
    await writeFile(join(dir, 'snapshot.json'), JSON.stringify(snapshot(READINGS[1])));
    await waitFor('the second reading', async () => (await historyPoints()) === 4);
    await writeFile(join(dir, 'snapshot.json'), JSON.stringify(snapshot(READINGS[2])));
    await waitFor('the third reading', async () => (await historyPoints()) === 7);
    await scope.close();
  });
  app = await openApp({ backend: 'demo', serverConfig: config });
}, { timeout: 90_000 });
after(async () => {
  await app?.close();
  await folder?.close();
}, { timeout: 60_000 });

test('after a restart the History panel shows what the service recorded before it', async () => {
  const { session } = app;
  await app.switchTo('main');
  await waitForStatus(session, 'LIVE_SYNC');
  await session.execute('document.querySelector(\'button[aria-label="History"]\').click();');

  // Its charts come in a script of their own, loaded now: under the shell's content policy.
  const lines = await waitFor('the history panel\'s figures', async () => {
    const { figures, status } = await session.execute(`return {
      figures: [...document.querySelectorAll('.history-figures')].map((p) => p.textContent),
      status: document.querySelector('.history-panel [role="status"]')?.textContent ?? null,
    };`);
    if (status === 'The history view could not be loaded.') throw new Error(status);
    return figures.length > 0 ? figures : null;
  }, { timeoutMs: 15_000 });
  const [fiveHour, weekly, codex] = lines;
  assert.equal(lines.length, 3);
  assert.match(fiveHour, /^5-hour limit reached 1× in 7 days · At 1 reset: peak 100%, typical 100% · This week \d+% on average, nothing recorded the week before$/);
  assert.match(weekly, /^Weekly limit not reached in 7 days · No reset in 7 days · /);
  assert.match(codex, /^5-hour limit not reached in 7 days · At 1 reset: peak 10%, typical 10% · /);
  assert.deepEqual(
    await session.execute('return [...document.querySelectorAll(".history-panel .section-title")].map((h) => h.textContent);'),
    ['Claude', 'Codex'],
  );
  // The limit reached three days ago, as a dot on Claude's chart.
  assert.equal(await session.execute('return document.querySelectorAll(".history-reached").length;'), 1);
});
