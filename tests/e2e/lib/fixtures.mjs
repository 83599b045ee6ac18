// Set-up shared by the tests of one file, opened before the first and closed after the last.
import { after, before } from 'node:test';

import { openDesktop } from './harness.mjs';
import { Scope } from './scope.mjs';

// One private desktop for the file's launches, and a scope for what its tests start beside them
// (a session bus, a server the shell left behind); the scope closes first.
export function sharedDesktop() {
  const shared = { desktop: null, scope: null };
  before(async () => {
    shared.desktop = await openDesktop();
    shared.scope = new Scope();
  }, { timeout: 30_000 });
  after(async () => {
    await shared.scope?.close();
    await shared.desktop?.close();
  }, { timeout: 30_000 });
  return shared;
}
