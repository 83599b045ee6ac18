// Server: sorvane-server under load (build/sorvane-server-bench, on a free port with a `file`
// source). N event streams while the file is rewritten once a second for S seconds, then C
// connect / first event / disconnect cycles. A soak is the same for an hour: it passes when the
// server's RSS grows by less than 5 % after the warm-up and its descriptors end where they began.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { withMeasureLock } from '../lib/lock.mjs';
import { log } from '../lib/sides.mjs';
import { figure } from '../lib/stats.mjs';

const run = promisify(execFile);
const SOAK_SECONDS = 600;
const RSS_GROWTH_LIMIT = 5;

// The benchmark's report, line by line: each pattern's numbers become figures.
const LINES = [
  [/^streams: (\d+) clients, (\d+) changes in [\d.]+ s, (\d+) reached every client$/m, (m) => [
    ['changes', 'changes written', 'count', m[2]], ['complete', 'changes that reached every client', 'count', m[3]]]],
  [/^server CPU: ([\d.]+) %/m, (m) => [['cpu', 'server CPU under the streams', '% core', m[1]]]],
  [/^server RSS: [\d.]+ MiB at start, ([\d.]+) MiB at end, peak ([\d.]+) MiB$/m, (m) => [
    ['rss', 'server RSS at the end of the streams', 'MB', m[1]], ['rssPeak', 'server RSS, peak', 'MB', m[2]]]],
  [/^server RSS growth: ([-+\d.]+) %$/m, (m) => [['rssGrowth', 'server RSS growth after the warm-up', '%', m[1]]]],
  [/^server descriptors: (\d+) at start, (\d+) at end$/m, (m) => [
    ['fdsStart', 'server descriptors, streams start', 'count', m[1]], ['fdsEnd', 'server descriptors, streams end', 'count', m[2]]]],
  [/^file change -> last client: p50 ([\d.]+) ms, p99 ([\d.]+) ms, max ([\d.]+) ms$/m, (m) => [
    ['toLast.p50', 'file change → last client, p50', 'ms', m[1]], ['toLast.p99', 'file change → last client, p99', 'ms', m[2]],
    ['toLast.max', 'file change → last client, max', 'ms', m[3]]]],
  [/^first -> last client \(fan-out\): p50 ([\d.]+) ms, p99 ([\d.]+) ms/m, (m) => [
    ['fanOut.p50', 'fan-out first → last client, p50', 'ms', m[1]], ['fanOut.p99', 'fan-out first → last client, p99', 'ms', m[2]]]],
  [/^connect\/disconnect: \d+ cycles in [\d.]+ s, descriptors (\d+) before, (\d+) after/m, (m) => [
    ['cyclesFdsBefore', 'descriptors before the connect cycles', 'count', m[1]], ['cyclesFdsAfter', 'descriptors after them', 'count', m[2]]]],
];

export async function server({ serverBench, options }) {
  const seconds = options.serverSeconds;
  // A soak's figures are taken after its first minute; a short run's after a tenth of it.
  const warmup = seconds >= SOAK_SECONDS ? 60 : Math.floor(seconds / 10);
  const args = ['--clients', String(options.serverClients), '--seconds', String(seconds),
    '--cycles', String(options.serverCycles), '--warmup', String(warmup)];
  log(`server: sorvane-server-bench ${args.join(' ')}`);
  const { stdout } = await withMeasureLock(() => run(serverBench, args, { maxBuffer: 16 * 1024 * 1024 }));
  process.stderr.write(stdout);
  const values = {};
  const figures = LINES.flatMap(([pattern, read]) => {
    const match = stdout.match(pattern);
    return match ? read(match).map(([key, label, unit, value]) => {
      values[key] = Number(value);
      return figure({ key: `server.${key}`, label, unit, ours: [Number(value)] });
    }) : [];
  });
  if (values.fdsEnd > values.fdsStart || values.cyclesFdsAfter > values.cyclesFdsBefore) {
    throw new Error('sorvane-server kept descriptors it should have closed');
  }
  if (seconds >= SOAK_SECONDS) {
    const passed = values.rssGrowth < RSS_GROWTH_LIMIT;
    log(`soak: ${seconds} s, RSS growth ${values.rssGrowth} % (limit ${RSS_GROWTH_LIMIT} %): ${passed ? 'pass' : 'fail'}`);
    if (!passed) process.exitCode = 1;
  }
  return { figures, details: { args } };
}
