// The machine-wide measurement lock that every user of port 8000 and every timing run shares.
// `flock` holds it for as long as its `cat` reads our pipe: when we close the pipe, or this
// process dies, the lock is released.
import { spawn } from 'node:child_process';

export const MEASURE_LOCK = '/tmp/quenbry-measure.lock';

function acquire() {
  const holder = spawn('flock', [MEASURE_LOCK, 'sh', '-c', 'echo held; exec cat >/dev/null'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const exited = new Promise((resolve) => holder.once('exit', resolve));
  const waiting = setTimeout(() => process.stderr.write(`bench: waiting for ${MEASURE_LOCK}\n`), 2_000);
  const held = new Promise((resolve, reject) => {
    holder.stdout.on('data', (chunk) => {
      if (chunk.toString().includes('held')) resolve();
    });
    holder.once('error', reject);
    exited.then((code) => reject(new Error(`flock ended (${code}) before the lock was held`)));
  }).finally(() => clearTimeout(waiting));
  return {
    held,
    release: async () => {
      holder.stdin.end();
      await exited;
    },
  };
}

export async function withMeasureLock(run) {
  const lock = acquire();
  try {
    await lock.held;
    return await run();
  } finally {
    await lock.release();
  }
}
