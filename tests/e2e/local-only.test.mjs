// Nothing leaves the machine: the real app, started, with its dashboard live, a widget popped out
// and the settings open, sends no packet anywhere but loopback. Runs in a network namespace of
// its own (lib/private-net) whose default route is a trap that records every packet routed to it.
import assert from 'node:assert/strict';
import dgram from 'node:dgram';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { openApp } from './lib/harness.mjs';
import { clickPopOut, waitForStatus } from './lib/pages.mjs';
import { waitFor } from './lib/processes.mjs';
import { Scope } from './lib/scope.mjs';

const TRAP = fileURLToPath(new URL('./lib/packet-trap.py', import.meta.url));
const LOCAL = /^(quenbry:\/\/localhost\/|http:\/\/127\.0\.0\.1:8000\/)/;

// The trap's records: one JSON object per packet that would have left loopback.
async function startTrap(scope) {
  const trap = await scope.spawn('packet-trap', '/usr/bin/python3', [TRAP]);
  const packets = [];
  let ready = false;
  let pending = '';
  trap.child.stdout.on('data', (chunk) => {
    pending += chunk.toString();
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) {
      if (line === 'ready') ready = true;
      else if (line) packets.push(JSON.parse(line));
    }
  });
  await waitFor('the packet trap', () => {
    if (trap.child.exitCode !== null) throw new Error(`packet trap exited: ${trap.output()}`);
    return ready;
  }, { timeoutMs: 10_000 });
  return packets;
}

// Every resource the page in the current context has fetched, by address.
function fetchedByPage(session) {
  return session.execute(
    `return performance.getEntriesByType('resource').map((e) => e.name)
       .concat([location.href]);`);
}

let scope;
let packets;
let app;
before(async () => {
  scope = new Scope();
  packets = await startTrap(scope);
  // The trap must really see what leaves: a datagram to a documentation address lands in it.
  const probe = dgram.createSocket('udp4');
  await new Promise((resolve, reject) => probe.send('probe', 9, '192.0.2.1', (e) => (e ? reject(e) : resolve())));
  probe.close();
  await waitFor('the trap to record the probe', () => packets.some((p) => p.destination === '192.0.2.1'));
  packets.length = 0;
  app = await openApp({ backend: 'demo' });
}, { timeout: 90_000 });
after(async () => {
  await app?.close();
  await scope?.close();
}, { timeout: 60_000 });

test('start, live dashboard, a widget and the settings reach nothing but loopback', async () => {
  const { session } = app;
  await app.switchTo('main');
  await waitForStatus(session, 'LIVE_SYNC');
  await clickPopOut(app, 'codex');
  await app.switchTo('widget-codex');
  await app.waitForLoad('the widget page');
  const widgetFetched = await fetchedByPage(session);

  await app.switchTo('main');
  await session.execute('document.querySelector(".settings-icon-btn").click();');
  await waitFor('the settings panel', () => session.execute('return !!document.querySelector(".settings-modal-overlay");'));
  for (const tab of ['ALERTS', 'APPEARANCE', 'GENERAL', 'DATA SOURCE']) {
    await session.execute(
      `[...document.querySelectorAll('.settings-tab')].find((b) => b.textContent.includes(arguments[0])).click();`, [tab]);
    await waitFor(`the ${tab} tab`, () => session.execute(
      'return document.querySelector(".settings-tab.active")?.textContent.includes(arguments[0]);', [tab]));
  }
  // Every weight of the text face comes from the shell (a face the page has not used yet loads now).
  const inter = await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     Promise.all([400, 500, 600, 700, 800].map((w) => document.fonts.load(w + ' 16px Inter')))
       .then((sets) => done(sets.map((faces) => faces.map((f) => f.status + ' ' + f.weight).join())))
       .catch((error) => done(String(error)));`);
  assert.deepEqual(inter, ['loaded 400', 'loaded 500', 'loaded 600', 'loaded 700', 'loaded 800']);
  // Whatever a late style or font would fetch has had time to go out.
  await new Promise((resolve) => setTimeout(resolve, 2_000));
  const mainFetched = await fetchedByPage(session);

  assert.deepEqual(packets, [], 'packets routed off this machine');
  for (const address of [...mainFetched, ...widgetFetched]) assert.match(address, LOCAL);
});
