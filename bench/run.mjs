// Runs the benchmark sections against the Chromium peer, prints the medians and ratios and writes
// them as JSON. bench/run builds what is needed first; see bench/README.md.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { cpus, release } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { binaries } from '../tests/e2e/lib/binaries.mjs';
import { log } from './lib/sides.mjs';
import { CHROMIUM, chromiumArgs } from './lib/peer.mjs';
import { serveSite } from './lib/site.mjs';
import { formatTable } from './lib/table.mjs';
import { binary } from './sections/binary.mjs';
import { cpu } from './sections/cpu.mjs';
import { memory } from './sections/memory.mjs';
import { serving } from './sections/serving.mjs';
import { settings } from './sections/settings.mjs';
import { shipped } from './sections/shipped.mjs';
import { startup } from './sections/startup.mjs';

const SECTIONS = { startup, memory, cpu, settings, shipped, serving, binary };

const { values: flags } = parseArgs({
  options: {
    quick: { type: 'boolean', default: false },
    only: { type: 'string' },
    'startup-runs': { type: 'string' },
    runs: { type: 'string' },
    'cpu-seconds': { type: 'string' },
    'cpu-scenarios': { type: 'string' },
    'memory-rest': { type: 'string' },
    'settings-hover': { type: 'string' },
    out: { type: 'string' },
    help: { type: 'boolean', short: 'h', default: false },
  },
});

if (flags.help) {
  console.log(`bench/run [--quick] [--only ${Object.keys(SECTIONS).join(',')}]
          [--startup-runs N] [--runs N] [--cpu-seconds S] [--cpu-scenarios KEYS] [--memory-rest S]
          [--settings-hover MS] [--out FILE]`);
  process.exit(0);
}

const quick = flags.quick;
const options = {
  startupRuns: Number(flags['startup-runs'] ?? (quick ? 1 : 5)),
  runs: Number(flags.runs ?? (quick ? 1 : 3)),
  cpuSeconds: Number(flags['cpu-seconds'] ?? (quick ? 10 : 60)),
  cpuScenarios: flags['cpu-scenarios']?.split(',').map((key) => key.trim()),
  settleMs: quick ? 3_000 : 10_000,
  // Memory: also measured this long after the widgets' figure (their opening boosts end at 30 s).
  memoryRestMs: Number(flags['memory-rest'] ?? 0) * 1000,
  servingRepetitions: quick ? 3 : 10,
  // Settings: the pointer rests this long on the gear before the click, as a person's does.
  settingsHoverMs: Number(flags['settings-hover'] ?? 0),
};
const chosen = flags.only ? flags.only.split(',').map((name) => name.trim()) : Object.keys(SECTIONS);
for (const name of chosen) {
  if (!SECTIONS[name]) throw new Error(`unknown section ${name}; known: ${Object.keys(SECTIONS).join(', ')}`);
}

const buildDir = join(binaries.quenbry, '..');
const quiet = (command, args) => {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return null;
  }
};
const host = {
  cpus: cpus().length,
  cpu: cpus()[0]?.model,
  kernel: release(),
  webkitgtk: quiet('pkg-config', ['--modversion', 'webkit2gtk-4.1']),
  chromium: quiet(CHROMIUM, ['--version']),
  peerCommand: [CHROMIUM, ...chromiumArgs('PROFILE'), '--app=URL'].join(' '),
  node: process.version,
  commit: quiet('git', ['-C', join(buildDir, '..'), 'rev-parse', '--short', 'HEAD']),
};

const site = await serveSite();
const results = { createdAt: new Date().toISOString(), host, options: { quick, ...options, sections: chosen }, figures: [], details: {} };
try {
  for (const name of chosen) {
    log(`section ${name}`);
    const { figures, details } = await SECTIONS[name]({ site, options, servingBench: join(buildDir, 'serving-bench') });
    results.figures.push(...figures);
    if (details) results.details[name] = details;
  }
} finally {
  await site.close();
}

const out = flags.out ?? join(buildDir, 'bench', `results-${results.createdAt.replace(/[:.]/g, '-')}.json`);
mkdirSync(join(out, '..'), { recursive: true });
writeFileSync(out, `${JSON.stringify(results, null, 2)}\n`);
console.log(formatTable(results.figures));
console.log(`\nwritten to ${out}`);
