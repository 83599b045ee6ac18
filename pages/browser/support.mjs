// Shared pieces of the browser tests: a fresh page build, a static server for it, the real
// sorvane-server on the pages' fixed address, and Chromium. Everything started is stopped by id.
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { createServer as createHttpServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const PAGES_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const REPO_DIR = resolve(PAGES_DIR, '..');
export const BACKEND_PORT = 8000;

export function tempDir(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

/** Fails at once, with the reason, when something else holds the pages' fixed backend port. */
export async function assertPortFree(port) {
  const probe = createServer();
  probe.listen(port, '127.0.0.1');
  try {
    await once(probe, 'listening');
  } catch (error) {
    throw new Error(`127.0.0.1:${port} is taken (${error.code}); stop whatever listens there and run again`);
  } finally {
    probe.close();
  }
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

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

/** Serves a directory on 127.0.0.1 at a free port; resolves to { origin, close }. */
export async function serveStatic(root) {
  const server = createHttpServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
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

function canConnect(port) {
  return new Promise((done) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => socket.end(() => done(true)));
    socket.once('error', () => done(false));
  });
}

export function sorvaneServerBinary() {
  const binary = process.env.SORVANE_SERVER_BIN ?? join(REPO_DIR, 'build', 'sorvane-server');
  if (!existsSync(binary)) throw new Error(`no sorvane-server at ${binary}; build the target or set SORVANE_SERVER_BIN`);
  return binary;
}

/** The video rendition the backend serves to the orbs, as built. */
export function orbVideo() {
  const video = process.env.QUENBRY_ORB_VIDEO ?? join(REPO_DIR, 'build', 'served', 'liquid-loop-orb.mp4');
  if (!existsSync(video)) throw new Error(`no orb video at ${video}; build the target orb_video or set QUENBRY_ORB_VIDEO`);
  return video;
}

/**
 * Starts the real backend on 127.0.0.1:8000 with a snapshot file as its source; waits (bounded)
 * until it listens. Resolves to { snapshotFile, stop }.
 */
export async function startBackend({ dir, snapshot, allowedOrigin, video }) {
  await assertPortFree(BACKEND_PORT);
  const snapshotFile = join(dir, 'snapshot.json');
  writeFileSync(snapshotFile, JSON.stringify(snapshot));
  const config = join(dir, 'sorvane.json');
  writeFileSync(
    config,
    JSON.stringify({
      port: BACKEND_PORT,
      allowed_origins: [allowedOrigin],
      sources: [{ type: 'file', path: snapshotFile }],
      ...(video && { video }),
    }),
  );
  const child = spawn(sorvaneServerBinary(), [config], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      process.kill(child.pid, 'SIGKILL');
      await once(child, 'exit');
    }
  };
  for (let attempt = 0; attempt < 100; attempt++) {
    if (child.exitCode !== null) throw new Error(`sorvane-server exited at start:\n${stderr}`);
    if (await canConnect(BACKEND_PORT)) return { snapshotFile, stop };
    await new Promise((done) => setTimeout(done, 100));
  }
  await stop();
  throw new Error(`sorvane-server did not listen within 10 s:\n${stderr}`);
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
