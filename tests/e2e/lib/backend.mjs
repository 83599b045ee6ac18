// The real sorvane-server on the pages' fixed address, for the end-to-end tests and the benchmarks.
import { writeFile } from 'node:fs/promises';
import net from 'node:net';
import { join } from 'node:path';

import { binaries } from './binaries.mjs';
import { makeHome } from './home.mjs';
import { waitFor } from './processes.mjs';
import { building } from './scope.mjs';

export const BACKEND_PORT = 8000;

// The rendition the shipped configurations serve.
export const SERVED_VIDEO = join(binaries.server, '..', 'served', 'liquid-loop-orb.mp4');

// The pages' backend address is fixed; a stranger on it would feed the tests its own data.
export async function ensurePortFree(port) {
  const server = net.createServer();
  try {
    await new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(port, '127.0.0.1', resolve);
    });
  } catch (error) {
    if (error.code === 'EADDRINUSE') {
      throw new Error(`127.0.0.1:${port} is already taken by another process; ` +
        'these tests need that address for their own sorvane-server. Stop whatever listens there and rerun.');
    }
    throw error;
  } finally {
    await new Promise((resolve) => server.close(() => resolve()));
  }
}

// A configuration in `dir` whose one source is `snapshot`, written beside it; answers its path.
// `video`: the file it serves, if any; `allowedOrigins`: page origins besides the app's own (a
// browser serving the pages); `history`: the usage history's file, if not the default one.
export async function writeSnapshotConfig(dir, snapshot, { video, allowedOrigins = [], history } = {}) {
  const snapshotFile = join(dir, 'snapshot.json');
  const config = join(dir, 'sorvane.json');
  await writeFile(snapshotFile, JSON.stringify(snapshot));
  await writeFile(config, JSON.stringify({
    port: BACKEND_PORT,
    ...(video && { video }),
    ...(history && { history }),
    allowed_origins: allowedOrigins,
    sources: [{ type: 'file', path: snapshotFile }],
  }));
  return config;
}

// Whether a server on the pages' address answers its stream (whoever started it).
export async function streamAnswers() {
  const response = await fetch(`http://127.0.0.1:${BACKEND_PORT}/api/stream`, { signal: AbortSignal.timeout(2_000) });
  await response.body?.cancel();
  return response.ok;
}

// Starts the server with `config` and waits until its stream answers; `scope` stops it.
export async function startServer(scope, config, env = process.env) {
  await ensurePortFree(BACKEND_PORT);
  const server = await scope.spawn('sorvane-server', binaries.server, [config], { env });
  await waitFor(`sorvane-server on 127.0.0.1:${BACKEND_PORT}`, () => {
    if (server.child.exitCode !== null) throw new Error(`sorvane-server exited: ${server.output()}`);
    return streamAnswers();
  }, { timeoutMs: 15_000 });
  return server;
}

// A server of its own, in a private home, serving `snapshot`; answers { pid, stop }.
export function openSnapshotBackend({ snapshot, allowedOrigins = [] }) {
  return building(async (scope) => {
    const home = await makeHome(scope);
    const config = await writeSnapshotConfig(home.dir, snapshot, { video: SERVED_VIDEO, allowedOrigins });
    const server = await startServer(scope, config, { ...process.env, ...home.env });
    return { pid: server.pid, stop: () => scope.close() };
  });
}
