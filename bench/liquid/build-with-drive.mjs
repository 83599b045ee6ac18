// Builds the pages with one of the drives of drives.ts in place of the shipped one, for the drive
// benchmarks of this folder:
//
//   node bench/liquid/build-with-drive.mjs DRIVE OUT_DIR
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));
const PAGES = resolve(HERE, '..', '..', 'pages');
const { build } = await import(join(PAGES, 'node_modules', 'vite', 'dist', 'node', 'index.js'));
const VIRTUAL = '\0liquid-drive';

// The playback's import of the driver module gets the module with its driver swapped.
function liquidDrive(name) {
  return {
    name: 'liquid-drive',
    enforce: 'pre',
    resolveId(source, importer) {
      return source === './liquidDriver' && importer?.endsWith('/common/liquidPlayback.ts') ? VIRTUAL : undefined;
    },
    load(id) {
      if (id !== VIRTUAL) return undefined;
      return [
        `export * from ${JSON.stringify(join(PAGES, 'common', 'liquidDriver.ts'))};`,
        `import { DRIVES } from ${JSON.stringify(join(HERE, 'drives.ts'))};`,
        `export const enginePlaybackDriver = DRIVES[${JSON.stringify(name)}];`,
      ].join('\n');
    },
  };
}

const [drive, outDir] = process.argv.slice(2);
if (!drive || !outDir) {
  console.error('usage: build-with-drive.mjs DRIVE OUT_DIR');
  process.exit(2);
}
// The drives' names, read off the table in drives.ts (a TypeScript file node cannot import).
const names = [...readFileSync(join(HERE, 'drives.ts'), 'utf8').matchAll(/^ {2}'?([\w-]+)'?: \w+,$/gm)].map((m) => m[1]);
if (!names.includes(drive)) {
  console.error(`no drive ${drive}; one of ${names.join(', ')}`);
  process.exit(2);
}
await build({
  configFile: join(PAGES, 'vite.config.ts'),
  logLevel: 'error',
  build: { outDir: resolve(outDir) },
  plugins: [liquidDrive(drive)],
});
