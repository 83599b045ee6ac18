// The desktop asks for less motion: the pages hold their endless motions still and, painted
// without compositing, still show every orb on the screen.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openApp } from './lib/harness.mjs';
import { clickPopOut, waitForStatus } from './lib/pages.mjs';
import { waitFor } from './lib/processes.mjs';
import { screenStats } from './lib/screen.mjs';

let app;
before(async () => {
  app = await openApp({ backend: 'demo', gtkSettings: ['gtk-enable-animations=false'] });
  await app.switchTo('main');
  await waitForStatus(app.session, 'LIVE_SYNC');
}, { timeout: 60_000 });
after(() => app?.close(), { timeout: 60_000 });

// What the page says of its look, and where each orb's sphere is on the screen (boxes inside a
// CSS `zoom` are reported unzoomed: scaled here).
const LOOK = `
  const spheres = [...document.querySelectorAll('.orb-glass')].map((el) => {
    let zoom = 1;
    for (let node = el; node; node = node.parentElement) zoom *= parseFloat(getComputedStyle(node).zoom) || 1;
    const box = el.getBoundingClientRect();
    return { x: Math.round(window.screenX + box.left * zoom), y: Math.round(window.screenY + box.top * zoom),
             width: Math.round(box.width * zoom), height: Math.round(box.height * zoom) };
  });
  return {
    reduced: matchMedia('(prefers-reduced-motion: reduce)').matches,
    // Transitions of figures that just arrived end by themselves; an endless motion does not.
    endless: document.getAnimations().filter((a) => a.effect?.getTiming().iterations === Infinity)
      .map((a) => a.animationName),
    spheres,
  };`;

// The sphere drawn on the screen: its glass, rings and figures give it contrast that an empty
// or blank window (one flat colour) has not.
async function assertDrawn(spheres, count) {
  assert.equal(spheres.length, count);
  for (const sphere of spheres) {
    const inner = { x: sphere.x + sphere.width / 4, y: sphere.y + sphere.height / 4, width: sphere.width / 2, height: sphere.height / 2 };
    // A loaded machine may take many seconds to bring a new window's first frame to the screen.
    let last = null;
    await waitFor(`the sphere at ${sphere.x},${sphere.y} on the screen`, async () => {
      last = await screenStats(app.display, inner);
      return last.sd > 6;
    }, { timeoutMs: 45_000, intervalMs: 500 }).catch((error) => {
      throw new Error(`${error.message}; last seen ${JSON.stringify(last)}`);
    });
  }
}

test('the dashboard and a widget hold still and show their orbs', async () => {
  await app.switchTo('main');
  const dashboard = await app.session.execute(LOOK);
  assert.equal(dashboard.reduced, true);
  assert.deepEqual(dashboard.endless, []);
  await assertDrawn(dashboard.spheres, 3);

  await clickPopOut(app, 'claude');
  await app.switchTo('widget-claude');
  await app.waitForLoad('the widget to load');
  const widget = await waitFor('the widget orb', async () => {
    const look = await app.session.execute(LOOK);
    return look.spheres.length ? look : null;
  });
  assert.equal(widget.reduced, true);
  assert.deepEqual(widget.endless, []);
  await assertDrawn(widget.spheres, 1);
});
