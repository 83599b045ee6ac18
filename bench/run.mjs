// Runs the benchmark sections, prints the medians (and, against the Chromium peer, the ratios)
// and writes them as JSON. bench/run builds what is needed first; see bench/README.md.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { cpus, release } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { log } from './lib/sides.mjs';
import { CHROMIUM, chromiumArgs } from './lib/peer.mjs';
import { BUILD_DIR, serveSite } from './lib/site.mjs';
import { formatTable } from './lib/table.mjs';
import { binary } from './sections/binary.mjs';
import { cpu } from './sections/cpu.mjs';
import { layers } from './sections/layers.mjs';
import { memory } from './sections/memory.mjs';
import { responsive } from './sections/responsive.mjs';
import { server } from './sections/server.mjs';
import { serving } from './sections/serving.mjs';
import { settings } from './sections/settings.mjs';
import { shipped } from './sections/shipped.mjs';
import { shots } from './sections/shots.mjs';
import { startup } from './sections/startup.mjs';
import { threads } from './sections/threads.mjs';
import { windows } from './sections/windows.mjs';

// The comparison with the peer runs by default; the sections of ours alone only when named.
const SECTIONS = {
  startup: { run: startup },
  memory: { run: memory },
  cpu: { run: cpu },
  settings: { run: settings },
  shipped: { run: shipped },
  serving: { run: serving },
  binary: { run: binary },
  threads: { run: threads, onRequest: true },
  windows: { run: windows, onRequest: true },
  responsive: { run: responsive, onRequest: true },
  layers: { run: layers, onRequest: true },
  shots: { run: shots, onRequest: true },
  server: { run: server, onRequest: true },
};

const { values: flags } = parseArgs({
  options: {
    quick: { type: 'boolean', default: false },
    only: { type: 'string' },
    runs: { type: 'string' },
    out: { type: 'string' },
    'startup-runs': { type: 'string' },
    'cpu-seconds': { type: 'string' },
    'cpu-scenarios': { type: 'string' },
    'memory-rest': { type: 'string' },
    'settings-hover': { type: 'string' },
    'settings-press': { type: 'string' },
    perf: { type: 'string' },
    'perf-all': { type: 'boolean', default: false },
    'window-settle': { type: 'string' },
    minutes: { type: 'string' },
    page: { type: 'string', default: 'dashboard' },
    orb: { type: 'string', default: 'claude' },
    set: { type: 'string' },
    css: { type: 'string', multiple: true },
    builds: { type: 'string' },
    moving: { type: 'boolean', default: false },
    wait: { type: 'string' },
    seconds: { type: 'string' },
    flags: { type: 'string', default: '' },
    probe: { type: 'string' },
    script: { type: 'string' },
    shots: { type: 'string' },
    at: { type: 'string' },
    clients: { type: 'string' },
    'server-seconds': { type: 'string' },
    cycles: { type: 'string' },
    help: { type: 'boolean', short: 'h', default: false },
  },
});

if (flags.help) {
  console.log(`bench/run [--quick] [--only SECTIONS] [--runs N] [--out FILE]  (sections: bench/README.md)
  by default:  ${Object.keys(SECTIONS).filter((name) => !SECTIONS[name].onRequest).join(',')}
  on request:  ${Object.keys(SECTIONS).filter((name) => SECTIONS[name].onRequest).join(',')}
  startup      --startup-runs N
  memory       --memory-rest S
  cpu, threads --cpu-seconds S --cpu-scenarios KEYS; threads: --perf PREFIX [--perf-all]
  settings     --settings-hover MS --settings-press MS
  windows      --window-settle S
  responsive   --minutes M
  layers,shots --page dashboard|widget --orb P --set NAME --css RULES... --builds NAME=DIR,...
               --moving --wait S --seconds S --flags 'PLAIN_WINDOW_FLAGS' --probe JS --script JS
               --shots DIR; shots: --at S
  server       --clients N --server-seconds S --cycles C`);
  process.exit(0);
}

const quick = flags.quick;
const number = (value, full, short) => Number(value ?? (quick ? short : full));
const options = {
  startupRuns: number(flags['startup-runs'], 5, 1),
  runs: number(flags.runs, 3, 1),
  cpuSeconds: number(flags['cpu-seconds'], 60, 10),
  cpuScenarios: flags['cpu-scenarios']?.split(',').map((key) => key.trim()),
  settleMs: quick ? 3_000 : 10_000,
  // Memory: also measured this long after the widgets' figure (their opening boosts end at 30 s).
  memoryRestMs: Number(flags['memory-rest'] ?? 0) * 1000,
  servingRepetitions: quick ? 3 : 10,
  // Settings: the pointer rests this long on the gear before the click, as a person's does.
  settingsHoverMs: Number(flags['settings-hover'] ?? 0),
  settingsPressMs: Number(flags['settings-press'] ?? 0),
  perf: flags.perf,
  perfAll: flags['perf-all'],
  // Windows: each step read this long after it, past one of the engine's memory releases (60 s).
  windowSettleMs: number(flags['window-settle'], 70, 15) * 1000,
  responsiveMinutes: number(flags.minutes, 10, 0.5),
  page: flags.page,
  orb: flags.orb,
  set: flags.set,
  css: flags.css,
  builds: flags.builds,
  moving: flags.moving,
  wait: flags.wait === undefined ? undefined : Number(flags.wait),
  windowSeconds: number(flags.seconds, 10, 5),
  flags: flags.flags.split(' ').filter(Boolean),
  probe: flags.probe,
  script: flags.script,
  shots: flags.shots,
  at: flags.at,
  serverClients: number(flags.clients, 100, 20),
  serverSeconds: number(flags['server-seconds'], 60, 10),
  serverCycles: number(flags.cycles, 10_000, 500),
};
const chosen = flags.only
  ? flags.only.split(',').map((name) => name.trim())
  : Object.keys(SECTIONS).filter((name) => !SECTIONS[name].onRequest);
for (const name of chosen) {
  if (!SECTIONS[name]) throw new Error(`unknown section ${name}; known: ${Object.keys(SECTIONS).join(', ')}`);
}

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
  commit: quiet('git', ['-C', join(BUILD_DIR, '..'), 'rev-parse', '--short', 'HEAD']),
};

const binaries = { servingBench: join(BUILD_DIR, 'serving-bench'), serverBench: join(BUILD_DIR, 'sorvane-server-bench') };
const site = await serveSite();
const results = { createdAt: new Date().toISOString(), host, options: { quick, ...options, sections: chosen }, figures: [], details: {} };
try {
  for (const name of chosen) {
    log(`section ${name}`);
    const { figures, details } = await SECTIONS[name].run({ site, options, ...binaries });
    results.figures.push(...figures);
    if (details) results.details[name] = details;
  }
} finally {
  await site.close();
}

const out = flags.out ?? join(BUILD_DIR, 'bench', `results-${results.createdAt.replace(/[:.]/g, '-')}.json`);
mkdirSync(join(out, '..'), { recursive: true });
writeFileSync(out, `${JSON.stringify(results, null, 2)}\n`);
console.log(formatTable(results.figures));
console.log(`\nwritten to ${out}`);
