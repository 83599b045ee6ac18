// What a set of processes costs right now: memory from smaps_rollup, CPU time from stat.
import { readFileSync } from 'node:fs';

import { readStat } from '../../tests/e2e/lib/processes.mjs';

const TICKS_PER_SECOND = 100; // USER_HZ on Linux

function rollup(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
    return { rssKb: field('Rss'), pssKb: field('Pss') };
  } catch {
    return null;
  }
}

// The command name, with Chromium's process type where it gives one.
function nameOf(pid) {
  const comm = readStat(pid)?.comm;
  try {
    // Chromium rewrites its command line into one space-separated text.
    const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    const type = args.find((arg) => arg.startsWith('--utility-sub-type=')) ?? args.find((arg) => arg.startsWith('--type='));
    return type ? `${comm} ${type.slice(type.indexOf('=') + 1)}` : comm;
  } catch {
    return comm;
  }
}

export function memoryOf(pids) {
  const each = pids
    .map((pid) => ({ pid, name: nameOf(pid), ...rollup(pid) }))
    .filter((p) => p.rssKb !== undefined);
  return {
    rssKb: each.reduce((sum, p) => sum + p.rssKb, 0),
    pssKb: each.reduce((sum, p) => sum + p.pssKb, 0),
    each,
  };
}

// CPU ticks used so far, per process (keyed with the start time so a reused pid is not mixed up).
export function cpuSample(pids) {
  const sample = new Map();
  for (const pid of pids) {
    const stat = readStat(pid);
    if (stat) sample.set(`${pid}:${stat.startTicks}`, stat.cpuTicks);
  }
  return sample;
}

// Percent of one core used between two samples; processes born in between count from zero.
export function cpuPercent(before, after, seconds) {
  let ticks = 0;
  for (const [key, value] of after) ticks += value - (before.get(key) ?? 0);
  return (100 * ticks) / TICKS_PER_SECOND / seconds;
}

// The moment a process was started, in wall-clock milliseconds (10 ms resolution).
export function execTimeMs(pid) {
  const uptimeMs = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  const bootMs = Date.now() - uptimeMs;
  return bootMs + (readStat(pid).startTicks * 1000) / TICKS_PER_SECOND;
}
