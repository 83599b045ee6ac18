// The shell itself: its main window, what its origin serves, and what a page may not do.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import { openApp } from './lib/harness.mjs';
import { waitFor } from './lib/processes.mjs';

let app;
before(async () => { app = await openApp(); }, { timeout: 60_000 });
after(() => app?.close(), { timeout: 60_000 });

// Runs `fetch(path)` in the current page and answers its status and the headers we care about.
function fetchFromPage(session, path) {
  return session.executeAsync(
    `const [path, done] = arguments;
     fetch(path).then(async (r) => done({
       status: r.status,
       type: r.headers.get('content-type'),
       policy: r.headers.get('content-security-policy'),
       body: (await r.text()).slice(0, 2000),
     }), (e) => done({ error: String(e) }));`,
    [path],
  );
}

function directives(policy) {
  return new Map(policy.split(';').map((part) => part.trim().split(/\s+/)).map(([name, ...sources]) => [name, sources]));
}

test('main is a centred 860×470 window titled Quenbry showing the dashboard document', async () => {
  const { session } = app;
  assert.equal(await session.title(), 'AI Compute & Log Dashboard');
  assert.equal(await session.url(), 'quenbry://localhost/index.html');
  const page = await session.execute(
    'return { width: innerWidth, height: innerHeight, root: !!document.getElementById("root"), label: window.__shell.label };');
  assert.deepEqual(page, { width: 860, height: 470, root: true, label: 'main' });

  const [main, ...others] = await app.clientWindows();
  assert.equal(others.length, 0, 'only main is open at start');
  assert.equal(main.properties.WM_NAME, '"Quenbry"');
  assert.equal(main.properties._NET_WM_NAME, '"Quenbry"');
  // The X window may carry the client-side frame's resize borders around the page.
  const { x, y, width, height } = main.geometry;
  assert.ok(width >= 860 && height >= 470, `window ${width}×${height}`);
  assert.ok(Math.abs(x + width / 2 - 960) <= 1 && Math.abs(y + height / 2 - 540) <= 1, `window at ${x},${y} is not centred`);
});

test('an unknown path answers the dashboard document with the script and connection policy', async () => {
  const answer = await fetchFromPage(app.session, '/settings');
  assert.equal(answer.status, 200);
  assert.match(answer.type ?? '', /^text\/html\b/);
  assert.match(answer.body, /<title>AI Compute &amp; Log Dashboard<\/title>/);
  assert.ok(answer.policy, 'the document carries a Content-Security-Policy header');
  const policy = directives(answer.policy);
  const scripts = policy.get('script-src') ?? [];
  assert.equal(scripts[0], "'self'");
  // 'self' and the five page scripts: two entries, the shared chunk, the window API, the history view.
  assert.equal(scripts.length, 6, `script-src ${scripts.join(' ')}`);
  for (const source of scripts.slice(1)) assert.match(source, /^'sha256-[A-Za-z0-9+/]{43}='$/);
  assert.ok(policy.get('connect-src')?.includes('http://127.0.0.1:8000'));
  assert.doesNotMatch(answer.policy, /nonce/);
});

test('a font is served as application/font-woff without a policy', async () => {
  const answer = await fetchFromPage(app.session, '/fonts/jetbrains-mono-400.woff2');
  assert.equal(answer.status, 200);
  assert.equal(answer.type, 'application/font-woff');
  assert.equal(answer.policy, null);
});

test('closing main hides it and keeps its page, whether asked by a page or by Ctrl+W', async (t) => {
  const { session, x11 } = app;
  const ways = {
    'window:close': async () => {
      assert.deepEqual(await session.invoke('window:close', { label: 'main' }), { ok: true, value: null });
    },
    'Ctrl+W': async () => {
      await x11.xdotool('windowactivate', '--sync', String(app.mainWindow));
      await x11.xdotool('key', '--clearmodifiers', 'ctrl+w');
    },
  };
  for (const [way, close] of Object.entries(ways)) {
    await t.test(way, async () => {
      await app.switchTo('main');
      const marker = `kept through ${way}`;
      await session.execute('window.__marker = arguments[0];', [marker]);
      await close();
      await waitFor('main to be hidden', async () => !(await app.isMapped(app.mainWindow)));
      assert.deepEqual(await session.invoke('window:list'), { ok: true, value: ['main'] });
      assert.deepEqual(await session.invoke('window:show', { label: 'main' }), { ok: true, value: null });
      await waitFor('main to be shown again', () => app.isMapped(app.mainWindow));
      assert.equal(await session.execute('return window.__marker;'), marker);
    });
  }
});

test('a window outside the permitted labels reaches no window handler', async () => {
  const { session } = app;
  await app.switchTo('main');
  assert.deepEqual(
    await session.invoke('window:create', { label: 'other', url: 'index.html', width: 400, height: 300, x: 10, y: 10 }),
    { ok: true, value: null });
  try {
    await app.switchTo('other');
    await app.waitForLoad();
    const handles = (await session.windowHandles()).length;
    const refused = {
      'window:list': {},
      'window:create': { label: 'widget-claude', url: 'widget.html?orb=claude', width: 240, height: 300 },
      'window:close': { label: 'main' },
    };
    for (const [command, args] of Object.entries(refused)) {
      const answer = await session.invoke(command, args);
      assert.equal(answer.ok, false, `${command} was answered: ${JSON.stringify(answer)}`);
    }
    // The program's own command is open to every window: this one reaches its handler.
    assert.deepEqual(await session.invoke('open_provider_app', { provider: 'nobody' }),
      { ok: false, error: 'unknown provider: nobody' });

    await app.switchTo('main');
    assert.deepEqual(await session.invoke('window:list'), { ok: true, value: ['main', 'other'] });
    assert.equal((await session.windowHandles()).length, handles, 'no window appeared');
    assert.ok(await app.isMapped(app.mainWindow), 'main stayed open');
  } finally {
    await app.switchTo('main');
    await session.invoke('window:close', { label: 'other' });
  }
});

test('a page cannot reach another origin by navigation, frame or pop-up', async () => {
  const requests = [];
  const outside = http.createServer((request, response) => {
    requests.push(request.url);
    response.end('<!doctype html><title>outside</title>');
  });
  await new Promise((resolve) => outside.listen(0, '127.0.0.1', resolve));
  try {
    const url = `http://127.0.0.1:${outside.address().port}/`;
    const { session } = app;
    await app.switchTo('main');
    const handles = (await session.windowHandles()).length;
    await session.execute('window.__marker = "still here";');
    await session.execute(`
      const url = arguments[0];
      const frame = document.createElement('iframe');
      frame.src = url + 'frame';
      document.body.append(frame);
      window.open(url + 'popup');
      location.href = url + 'navigation';`, [url]);
    // Nothing to wait for when all goes well: give a broken lock a moment to show.
    await waitFor('a request to the outside page', () => requests.length > 0, { timeoutMs: 1_500 }).catch(() => {});
    assert.deepEqual(requests, []);
    assert.equal(await session.url(), 'quenbry://localhost/index.html');
    assert.equal(await session.execute('return window.__marker;'), 'still here');
    assert.equal((await session.windowHandles()).length, handles);
    assert.equal((await session.invoke('window:list')).ok, true);
  } finally {
    outside.closeAllConnections();
    await new Promise((resolve) => outside.close(resolve));
  }
});
