import { basename, resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vite';

// The shell serves the two documents from the root of its origin.
function flattenDocuments(): Plugin {
  return {
    name: 'flatten-documents',
    enforce: 'post',
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle)) {
        if (file.fileName.endsWith('.html')) file.fileName = basename(file.fileName);
      }
    },
  };
}

// Five scripts exactly: the two entries, the shared chunk (view library, command channel,
// common components), the window-API chunk and the history panel's body, which the dashboard
// loads only when the panel opens. Style sheets stay with their entries.
function chunkOf(id: string): string | undefined {
  if (/\.css($|\?)/.test(id)) return undefined;
  if (id.includes('/common/window-api')) return 'window';
  if (id.includes('/dashboard/history/')) return 'history';
  if (id.includes('node_modules') || id.includes('/common/') || id.startsWith('\0')) return 'shared';
  return undefined;
}

export default defineConfig({
  root: __dirname,
  base: '/',
  publicDir: false,
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: process.env.QUENBRY_PAGES_OUT ?? resolve(__dirname, 'dist'),
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    rollupOptions: {
      input: {
        index: resolve(__dirname, 'dashboard/index.html'),
        widget: resolve(__dirname, 'widget/widget.html'),
      },
      output: {
        entryFileNames: 'assets/[name]-[hash:8].js',
        chunkFileNames: 'assets/[name]-[hash:8].js',
        assetFileNames: 'assets/[name]-[hash:8][extname]',
        manualChunks: chunkOf,
      },
    },
  },
  plugins: [flattenDocuments()],
  test: {
    environment: 'happy-dom',
    globals: true,
    include: ['common/**/*.test.{ts,tsx}', 'dashboard/**/*.test.{ts,tsx}', 'widget/**/*.test.{ts,tsx}'],
    setupFiles: ['./vitest.setup.ts'],
  },
});
