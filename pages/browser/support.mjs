// Shared pieces of the browser tests: a fresh page build, a static server for it, the real
// sorvane-server on the pages' fixed address, and Chromium. Everything started is stopped by id.
import { spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { copyFileSync, createReadStream, existsSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { startServer, writeSnapshotConfig } from '../../tests/e2e/lib/backend.mjs';
import { binaries } from '../../tests/e2e/lib/binaries.mjs';
import { building } from '../../tests/e2e/lib/scope.mjs';

export const PAGES_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const REPO_DIR = resolve(PAGES_DIR, '..');

export function tempDir(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

export function buildPages(outDir, extraEnv = {}) {
  const result = spawnSync('npx', ['vite', 'build', '--logLevel', 'error'], {
    cwd: PAGES_DIR,
    env: { ...process.env, QUENBRY_PAGES_OUT: outDir, ...extraEnv },
    encoding: 'utf8',
    timeout: 180_000,
  });
  if (result.status !== 0) throw new Error(`page build failed:\n${result.stderr || result.error}`);
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.png': 'image/png', '.mp4': 'video/mp4' };

/** The liquid's still frames, which the shell embeds beside the pages, copied into a page build. */
export function copyLiquidStills(outDir) {
  const resources = join(binaries.server, '..', 'resources');
  const stills = readdirSync(resources).filter((name) => /^liquid-still-\d+\.png$/.test(name));
  if (!stills.length) throw new Error(`no liquid still frames in ${resources}: build the resources first`);
  for (const name of stills) copyFileSync(join(resources, name), join(outDir, name));
}

/**
 * Serves a directory on 127.0.0.1 at a free port; resolves to { origin, close }. `replaced` maps
 * paths ('/liquid-still-0.png') to the bytes served in place of the file, and may change between
 * requests.
 */
export async function serveStatic(root, replaced = new Map()) {
  const server = createHttpServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (replaced.has(path)) {
      response.writeHead(200, { 'Content-Type': TYPES[extname(path)] ?? 'application/octet-stream' }).end(replaced.get(path));
      return;
    }
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => server.close(done)),
  };
}

/**
 * Starts the real backend on 127.0.0.1:8000 with a snapshot file in `dir` as its source; waits
 * (bounded) until it answers. Resolves to { stop }.
 */
export function startBackend({ dir, snapshot, allowedOrigin, video }) {
  return building(async (scope) => {
    const config = await writeSnapshotConfig(dir, snapshot, { video, allowedOrigins: [allowedOrigin] });
    await startServer(scope, config);
    return { stop: () => scope.close() };
  });
}

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchChromium() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, timeout: 30_000 });
}

/** Keeps the page on loopback: the web-font service is out of reach here and must not stall it. */
export async function loopbackOnly(page) {
  await page.route(
    (url) => url.hostname !== '127.0.0.1',
    (route) => route.abort(),
  );
}

export function removeDir(dir) {
  rmSync(dir, { recursive: true, force: true });
}

/**
 * The RGBA pixels of a PNG inside each rectangle ({ x, y, width, height }, whole pixels), read
 * back through a canvas in the browser: one flat array of 4 channels a pixel per rectangle.
 */
export async function pixelsIn(browser, png, rects) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(
      async ({ dataUrl, rects }) => {
        const image = new Image();
        image.src = dataUrl;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return rects.map(({ x, y, width, height }) => [...context.getImageData(x, y, width, height).data]);
      },
      { dataUrl: `data:image/png;base64,${png.toString('base64')}`, rects },
    );
  } finally {
    await page.close();
  }
}
