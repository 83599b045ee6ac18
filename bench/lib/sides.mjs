// One side of a comparison (ours or the peer) on its own private desktop, and the rounds that
// measure both sides back to back (or ours alone) while holding the measurement lock and port 8000.
import { openSnapshotBackend } from '../../tests/e2e/lib/backend.mjs';
import { openDesktop } from '../../tests/e2e/lib/harness.mjs';
import { withMeasureLock } from './lock.mjs';
import { launchOurs } from './ours.mjs';
import { launchPeer } from './peer.mjs';

export const SIDES = ['ours', 'peer'];
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function openSide(name, site, options = {}) {
  const desktop = await openDesktop();
  try {
    // Off every window: a pointer over an orb would set its liquid moving.
    await desktop.x11.xdotool('mousemove', '0', '1079');
    const side = name === 'ours' ? await launchOurs(desktop, options) : await launchPeer(desktop, site, options);
    return {
      ...side,
      name,
      displayPids: desktop.pids,
      display: desktop.display,
      close: async () => {
        try {
          await side.close();
        } finally {
          await desktop.close();
        }
      },
    };
  } catch (error) {
    await desktop.close().catch(() => {});
    throw error;
  }
}

async function measureSide(name, site, measure, options) {
  const side = await openSide(name, site, options);
  try {
    return await measure(side);
  } finally {
    await side.close();
  }
}

// One failed start or page on a busy machine should not lose a long run: a second try, said aloud.
async function measureWithRetry(name, site, measure, options) {
  try {
    return await measureSide(name, site, measure, options);
  } catch (error) {
    log(`${name}: ${error.message}; measuring again`);
    return measureSide(name, site, measure, options);
  }
}

// Runs `measure(side)` for both sides, in alternating order from round to round, with the backend
// serving `snapshot`; answers { ours, peer }. `sideOptions` go to both launches (reducedMotion).
export function measureRound({ site, index, snapshot, sideOptions = {} }, measure) {
  const order = index % 2 === 0 ? SIDES : [...SIDES].reverse();
  return withMeasureLock(async () => {
    const backend = await openSnapshotBackend({ snapshot, allowedOrigins: [site.origin] });
    try {
      const results = {};
      for (const name of order) results[name] = await measureWithRetry(name, site, measure, sideOptions);
      return results;
    } finally {
      await backend.stop();
    }
  });
}

// Runs `measure(side)` for ours alone, with the backend serving `snapshot`, under the lock.
export function measureOurs({ snapshot, sideOptions = {} }, measure) {
  return withMeasureLock(async () => {
    const backend = await openSnapshotBackend({ snapshot });
    try {
      return await measureSide('ours', null, measure, sideOptions);
    } finally {
      await backend.stop();
    }
  });
}

export function log(text) {
  process.stderr.write(`bench: ${text}\n`);
}
