// Private HOME and XDG folders, so nothing under test reads or writes the user's own.
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { guardian } from './processes.mjs';

export async function makeHome(scope) {
  const dir = await mkdtemp(join(tmpdir(), 'quenbry-e2e-'));
  guardian.registerFolder(dir);
  // Exiting web processes may still flush their shader cache for a moment.
  scope.defer(`remove ${dir}`, () => rm(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }));
  const folders = { HOME: 'home', XDG_DATA_HOME: 'data', XDG_STATE_HOME: 'state',
    XDG_CONFIG_HOME: 'config', XDG_CACHE_HOME: 'cache', XDG_RUNTIME_DIR: 'runtime' };
  const env = {};
  for (const [variable, name] of Object.entries(folders)) {
    env[variable] = join(dir, name);
    await mkdir(env[variable], { mode: 0o700 });
  }
  return { dir, env };
}
