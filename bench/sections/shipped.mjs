// What the build ships of scripts and style sheets: ours as stored in the binary (Brotli), the
// peer as the files it serves from disk. Both are the same page build.
import { execFile } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { PAGES_DIR } from '../lib/site.mjs';
import { figure } from '../lib/stats.mjs';

const run = promisify(execFile);

function filesOnDisk(extension) {
  const dir = join(PAGES_DIR, 'assets');
  return readdirSync(dir)
    .filter((name) => name.endsWith(extension))
    .reduce((sum, name) => sum + statSync(join(dir, name)).size, 0);
}

export async function shipped({ servingBench }) {
  const { stdout } = await run(servingBench, ['--shipped-sizes']);
  const table = JSON.parse(stdout);
  const figures = [];
  for (const [kind, extension] of [['js', '.js'], ['css', '.css']]) {
    const plain = filesOnDisk(extension);
    if (plain !== table[kind].plain) {
      throw new Error(`${kind}: the binary holds ${table[kind].plain} bytes, the page build ${plain}: rebuild`);
    }
    figures.push(figure({
      key: `shipped.${kind}`, label: `${kind.toUpperCase()} shipped`, unit: 'bytes',
      ours: [table[kind].stored], peer: [plain], note: `${plain} bytes minified on both sides`,
    }));
  }
  return { figures };
}
