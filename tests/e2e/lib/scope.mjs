// Everything one test file starts, stopped in reverse order by pid: on success, on failure,
// on SIGINT/SIGTERM, and through the guardian even when this process is killed outright.
import { descendantsOf, guardian, isAlive, readStat, startProcess, stopProcess, within } from './processes.mjs';

const STEP_LIMIT_MS = 10_000;
const openScopes = new Set();
let signalsHandled = false;

function stopOnSignals() {
  if (signalsHandled) return;
  signalsHandled = true;
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.once(signal, async () => {
      await Promise.allSettled([...openScopes].map((scope) => scope.close()));
      guardian.close();
      process.exit(128 + (signal === 'SIGINT' ? 2 : signal === 'SIGTERM' ? 15 : 1));
    });
  }
}

// Stops `pid`, then SIGKILLs whatever of its descendants outlived it (web processes, a backend).
export async function stopTree(pid, { signal = 'SIGTERM', graceMs = 3_000 } = {}) {
  const before = descendantsOf(pid);
  await stopProcess(pid, { signal, graceMs });
  for (const stat of before.reverse()) {
    const now = readStat(stat.pid);
    if (now && now.startTicks === stat.startTicks && isAlive(stat.pid)) {
      await stopProcess(stat.pid, { signal: 'SIGKILL', graceMs: 2_000, startTicks: stat.startTicks });
    }
  }
}

export class Scope {
  #steps = [];
  #closing = null;

  constructor() {
    stopOnSignals();
    openScopes.add(this);
  }

  defer(what, step) {
    this.#steps.push({ what, step });
  }

  // Starts a program, records it with the guardian and defers its stop.
  async spawn(name, command, args, options) {
    const proc = startProcess(name, command, args, options);
    await proc.started;
    this.adopt(name, proc.pid);
    return proc;
  }

  // A process this scope did not start itself (the driver's app, the app's backend child).
  adopt(name, pid, { signal = 'SIGTERM' } = {}) {
    const stat = readStat(pid);
    if (!stat) return;
    guardian.register(pid);
    this.defer(`stop ${name} (pid ${pid})`, async () => {
      const now = readStat(pid);
      if (now && now.startTicks === stat.startTicks) await stopTree(pid, { signal });
    });
  }

  close() {
    this.#closing ??= (async () => {
      const errors = [];
      while (this.#steps.length > 0) {
        const { what, step } = this.#steps.pop();
        const started = Date.now();
        try {
          await within(Promise.resolve().then(step), STEP_LIMIT_MS, what);
          if (process.env.QUENBRY_E2E_DEBUG) console.error(`[e2e] ${what}: ${Date.now() - started} ms`);
        } catch (error) {
          errors.push(`${what}: ${error.message}`);
        }
      }
      openScopes.delete(this);
      if (openScopes.size === 0) guardian.close();
      if (errors.length > 0) throw new Error(`cleanup failed: ${errors.join('; ')}`);
    })();
    return this.#closing;
  }
}

// Runs `build` with a fresh scope; if it fails, whatever it started so far is stopped.
export async function building(build) {
  const scope = new Scope();
  try {
    return await build(scope);
  } catch (error) {
    await scope.close().catch((cleanupError) => { error.message += `; ${cleanupError.message}`; });
    throw error;
  }
}
