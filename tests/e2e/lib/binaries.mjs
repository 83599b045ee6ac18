// The programs under test: from QUENBRY_BIN, SORVANE_SERVER_BIN and SORVANE_DEMO_CONFIG (CTest
// sets them), else from the build folder (QUENBRY_BUILD_DIR, or build/ at the top of the tree).
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const buildDir = process.env.QUENBRY_BUILD_DIR ?? fileURLToPath(new URL('../../../build', import.meta.url));

export const binaries = {
  quenbry: process.env.QUENBRY_BIN ?? join(buildDir, 'quenbry'),
  server: process.env.SORVANE_SERVER_BIN ?? join(buildDir, 'sorvane-server'),
  demoConfig: process.env.SORVANE_DEMO_CONFIG ?? join(buildDir, 'sorvane-demo.json'),
};
