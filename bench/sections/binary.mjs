// The size of the shell program, as built and stripped of its symbols.
import { execFile } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { binaries } from '../../tests/e2e/lib/binaries.mjs';
import { figure } from '../lib/stats.mjs';

const run = promisify(execFile);
const mb = (bytes) => bytes / (1024 * 1024);

export async function binary() {
  const dir = mkdtempSync(join(tmpdir(), 'quenbry-bench-'));
  try {
    const stripped = join(dir, 'quenbry');
    await run('strip', ['-o', stripped, binaries.quenbry]);
    return {
      figures: [
        figure({ key: 'binary.size', label: 'shell binary (build/quenbry)', unit: 'MB', ours: [mb(statSync(binaries.quenbry).size)] }),
        figure({ key: 'binary.stripped', label: 'shell binary, stripped', unit: 'MB', ours: [mb(statSync(stripped).size)] }),
      ],
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
