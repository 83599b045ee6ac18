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

// What a mapping of /proc/PID/smaps holds, by its name; first match wins.
const MAPPING_KINDS = [
  ['GL (Mesa, llvmpipe)', /libgallium|libLLVM|swrast|_dri\.so|libGLX|libGL\.|libEGL|libgbm|libglapi|libdrm|mesa_shader_cache|libvulkan|lvp_icd/],
  ['media (GStreamer, libav)', /gstreamer|libgst|libav(codec|format|util|filter)|libsw(scale|resample)|libx26|libdav1d|libvpx|libopenh264|liborc/],
  ['JavaScriptCore', /libjavascriptcore/],
  ['WebKit', /libwebkit2gtk|libWPE|libwebkit/],
  ['Chromium', /\/chromium(\/|$)|libcef|\.pak$/],
  ['fonts', /\.(ttf|otf|ttc|pfb|woff2?)$|fontconfig|\.cache-\d+$/],
  ['shared memory', /^\/memfd:|^\/dev\/shm|^\[anon_shmem|SYSV|^\/dev\/dri|dmabuf/],
  ['heap', /^\[heap\]$/],
  ['stacks', /^\[stack/],
  ['other libraries', /\.so(\.[\d.]+)?$/],
];

function kindOf(name) {
  if (!name) return 'anonymous';
  for (const [kind, pattern] of MAPPING_KINDS) if (pattern.test(name)) return kind;
  return name.startsWith('[anon:') ? 'anonymous' : 'other files';
}

// PSS in kB by kind of mapping (anonymous memory is what no file or name accounts for: the
// allocators' arenas, decoded frames, textures drawn by the CPU, the JavaScript heap).
export function pssByMapping(pid) {
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return null;
  }
  const kinds = {};
  let kind = 'anonymous';
  for (const line of text.split('\n')) {
    const header = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (header) {
      kind = kindOf(header[1].trim());
      continue;
    }
    const pss = line.match(/^Pss:\s+(\d+) kB/);
    if (pss) kinds[kind] = (kinds[kind] ?? 0) + Number(pss[1]);
  }
  return kinds;
}
