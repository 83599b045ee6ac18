// The real sorvane-server on the pages' fixed address, serving one snapshot from a file.
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { BACKEND_PORT, binaries, ensurePortFree } from '../../tests/e2e/lib/harness.mjs';
import { makeHome } from '../../tests/e2e/lib/home.mjs';
import { waitFor } from '../../tests/e2e/lib/processes.mjs';
import { Scope } from '../../tests/e2e/lib/scope.mjs';

// The rendition the shipped configurations serve.
export const VIDEO = join(binaries.server, '..', 'served', 'liquid-loop-orb.mp4');

// `allowedOrigins`: the peer's page origin (ours is allowed by default).
export async function startBackend({ snapshot, allowedOrigins = [] }) {
  const scope = new Scope();
  try {
    await ensurePortFree(BACKEND_PORT);
    const home = await makeHome(scope);
    const snapshotFile = join(home.dir, 'snapshot.json');
    const config = join(home.dir, 'sorvane.json');
    await writeFile(snapshotFile, JSON.stringify(snapshot));
    await writeFile(config, JSON.stringify({
      port: BACKEND_PORT,
      video: VIDEO,
      allowed_origins: allowedOrigins,
      sources: [{ type: 'file', path: snapshotFile }],
    }));
    const server = await scope.spawn('sorvane-server', binaries.server, [config], { env: { ...process.env, ...home.env } });
    await waitFor(`sorvane-server on 127.0.0.1:${BACKEND_PORT}`, async () => {
      if (server.child.exitCode !== null) throw new Error(`sorvane-server exited: ${server.output()}`);
      const response = await fetch(`http://127.0.0.1:${BACKEND_PORT}/api/stream`, { signal: AbortSignal.timeout(2_000) });
      await response.body?.cancel();
      return response.ok;
    }, { timeoutMs: 15_000 });
    return { pid: server.pid, stop: () => scope.close() };
  } catch (error) {
    await scope.close().catch(() => {});
    throw error;
  }
}
