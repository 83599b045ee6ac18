// Processes the tests start, found and stopped by pid; waits that always end.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it answers something truthy; throws once `timeoutMs` has passed.
export async function waitFor(what, probe, { timeoutMs = 10_000, intervalMs = 50 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() >= deadline) {
      const cause = lastError ? ` (last error: ${lastError.message})` : '';
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}${cause}`);
    }
    await sleep(intervalMs);
  }
}

// Settles like `promise`, or rejects once `timeoutMs` has passed.
export function within(promise, timeoutMs, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${timeoutMs} ms waiting for ${what}`)), timeoutMs);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// /proc/PID/stat fields after the command name: state is field 3, ppid 4, utime 14, stime 15,
// starttime 22.
export function readStat(pid) {
  let text;
  try {
    text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  } catch {
    return null;
  }
  const close = text.lastIndexOf(')');
  const fields = text.slice(close + 2).split(' ');
  return {
    pid,
    comm: text.slice(text.indexOf('(') + 1, close),
    state: fields[0],
    ppid: Number(fields[1]),
    cpuTicks: Number(fields[11]) + Number(fields[12]),
    startTicks: Number(fields[19]),
  };
}

export function isAlive(pid) {
  const stat = readStat(pid);
  return stat !== null && stat.state !== 'Z' && stat.state !== 'X';
}

function allPids() {
  return readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
}

function allStats() {
  return allPids().map(readStat).filter(Boolean);
}

export function childrenOf(pid) {
  return allStats().filter((stat) => stat.ppid === pid);
}

export function descendantsOf(pid) {
  const stats = allStats();
  const found = [];
  const queue = [pid];
  while (queue.length > 0) {
    const parent = queue.shift();
    for (const stat of stats) {
      if (stat.ppid === parent) {
        found.push(stat);
        queue.push(stat.pid);
      }
    }
  }
  return found;
}

// The process and all its descendants, the process first; none once it has gone.
export function treeOf(pid) {
  const root = readStat(pid);
  return root ? [root, ...descendantsOf(pid)] : [];
}

// Processes whose command line holds `text` (Chromium's crash handlers leave its tree but
// name its profile).
export function processesNaming(text) {
  return allPids().filter((pid) => {
    if (pid === process.pid) return false;
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(text);
    } catch {
      return false;
    }
  });
}

// Sends `signal`, then SIGKILL if the process is still there after `graceMs`. A recorded start
// time guards against signalling a pid the system has since given to someone else.
export async function stopProcess(pid, { signal = 'SIGTERM', graceMs = 3_000, startTicks } = {}) {
  const stat = readStat(pid);
  if (!stat || (startTicks !== undefined && stat.startTicks !== startTicks)) return;
  try {
    process.kill(pid, signal);
  } catch {
    return;
  }
  try {
    await waitFor(`pid ${pid} to end`, () => !isAlive(pid), { timeoutMs: graceMs });
  } catch {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
    await waitFor(`pid ${pid} to end after SIGKILL`, () => !isAlive(pid), { timeoutMs: 2_000 }).catch(() => {});
  }
}

// A detached watcher that SIGKILLs every registered process and removes every registered
// folder once this process is gone, even when it was killed outright (its pipe closes then).
class Guardian {
  #child = null;

  #send(line) {
    if (!this.#child) {
      const script = fileURLToPath(new URL('./guardian.mjs', import.meta.url));
      this.#child = spawn(process.execPath, [script], { detached: true, stdio: ['pipe', 'ignore', 'ignore'] });
      this.#child.unref();
      this.#child.stdin.unref?.();
      this.#child.stdin.on('error', () => {});
    }
    this.#child.stdin.write(`${line}\n`);
  }

  register(pid) {
    const stat = readStat(pid);
    if (stat) this.#send(`kill ${pid} ${stat.startTicks}`);
  }

  registerFolder(path) {
    this.#send(`remove ${path}`);
  }

  close() {
    this.#child?.stdin.end();
    this.#child = null;
  }
}

export const guardian = new Guardian();

// Starts a program in this process group, keeps the tail of its output for error messages.
export function startProcess(name, command, args, { env, extraStdio = [] } = {}) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe', ...extraStdio] });
  const output = [];
  const keep = (chunk) => {
    output.push(chunk.toString());
    if (output.length > 200) output.shift();
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  const started = new Promise((resolve, reject) => {
    child.once('spawn', resolve);
    child.once('error', (error) => reject(new Error(`${name}: cannot start ${command}: ${error.message}`)));
  });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  return {
    name,
    child,
    started,
    exited,
    get pid() { return child.pid; },
    output: () => output.join(''),
  };
}

// Why a test cannot run here: the programs of `names` that are not installed (scripts/bootstrap
// installs them), or false when all are.
export function missingPrograms(names) {
  const path = (process.env.PATH ?? '').split(':').filter(Boolean);
  const missing = names.filter((name) => !path.some((dir) => {
    try {
      return statSync(join(dir, name)).isFile();
    } catch {
      return false;
    }
  }));
  return missing.length ? `not installed (scripts/bootstrap installs them): ${missing.join(', ')}` : false;
}
