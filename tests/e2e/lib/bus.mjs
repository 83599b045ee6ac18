// A private session bus for the tests that need one (single instance, desktop services).
import { waitFor } from './processes.mjs';

export async function startSessionBus(scope) {
  const bus = await scope.spawn('dbus-daemon', 'dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1']);
  const address = await waitFor('the session bus address', () => {
    if (bus.child.exitCode !== null) throw new Error(`dbus-daemon exited: ${bus.output()}`);
    return bus.output().match(/^(unix:\S+)$/m)?.[1];
  }, { timeoutMs: 10_000 });
  return { address, env: { DBUS_SESSION_BUS_ADDRESS: address } };
}
