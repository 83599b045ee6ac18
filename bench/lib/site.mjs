// The peer's web server: the built pages and resources on loopback, under the same paths as the
// shell's embedded table.
import { once } from 'node:events';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

import { binaries } from '../../tests/e2e/lib/binaries.mjs';

export const BUILD_DIR = join(binaries.quenbry, '..');
// QUENBRY_PAGES_DIR: another build of the pages (a variant compared against the built one).
export const PAGES_DIR = process.env.QUENBRY_PAGES_DIR ?? join(BUILD_DIR, 'pages-dist');
export const RESOURCES_DIR = join(BUILD_DIR, 'resources');

const RESOURCE_FILES = new Set(['/liquid-loop.mp4', '/liquid-poster.png', '/icons.svg', '/favicon.svg']);
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.mp4': 'video/mp4',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

export function fileFor(urlPath, pagesDir = PAGES_DIR) {
  const path = normalize(urlPath === '/' ? '/index.html' : urlPath);
  if (path.includes('..')) return null;
  const fromResources =
    RESOURCE_FILES.has(path) || /^\/fonts\/[\w.-]+\.woff2$/.test(path) || /^\/liquid-still-\d+\.png$/.test(path);
  return join(fromResources ? RESOURCES_DIR : pagesDir, path);
}

export async function serveSite(pagesDir = PAGES_DIR) {
  const server = createServer((request, response) => {
    const file = fileFor(decodeURIComponent(new URL(request.url, 'http://x').pathname), pagesDir);
    let size;
    try {
      size = file && statSync(file).isFile() ? statSync(file).size : null;
    } catch {
      size = null;
    }
    if (size === null) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', 'Content-Length': size });
    createReadStream(file).pipe(response);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  };
}

// `--builds name=DIR,name=DIR` (pages built elsewhere, compared side by side); without it, the
// pages of this tree under `fallbackName`.
export function parseBuilds(option, fallbackName) {
  if (!option) return [{ name: fallbackName, dir: undefined }];
  return option.split(',').map((entry) => {
    const [name, dir] = entry.split('=');
    return { name, dir: dir || undefined };
  });
}

// One site per build, stopped with the scope; maps each build to its origin.
export async function serveBuilds(builds, scope) {
  const origins = new Map();
  for (const build of builds) {
    // A build folder instead of its pages would serve nothing but 404s, and the pages would draw nothing.
    if (build.dir && !existsSync(join(build.dir, 'index.html'))) {
      throw new Error(`${build.name}: no index.html in ${build.dir}; give a built pages folder (e.g. build/pages-dist)`);
    }
    const site = await serveSite(build.dir);
    scope.defer('stop the site', site.close);
    origins.set(build, site.origin);
  }
  return origins;
}
