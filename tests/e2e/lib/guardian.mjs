// Reads "kill PID STARTTIME" and "remove PATH" lines. When the test process's end of the pipe
// closes, however it ended, SIGKILLs every listed process that still has the same start time
// (a reused pid is left alone), then removes the listed folders.
import { readFileSync, rmSync } from 'node:fs';

const processes = [];
const folders = [];
let pending = '';

function startTicks(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(text.slice(text.lastIndexOf(')') + 2).split(' ')[19]);
  } catch {
    return null;
  }
}

process.stdin.on('data', (chunk) => {
  pending += chunk.toString();
  const lines = pending.split('\n');
  pending = lines.pop();
  for (const line of lines) {
    const [verb, ...rest] = line.split(' ');
    if (verb === 'kill') processes.push({ pid: Number(rest[0]), ticks: Number(rest[1]) });
    if (verb === 'remove') folders.push(rest.join(' '));
  }
});

process.stdin.on('close', () => {
  for (const { pid, ticks } of processes.reverse()) {
    if (pid > 0 && startTicks(pid) === ticks) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {}
    }
  }
  for (const folder of folders) {
    try {
      rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch {}
  }
  process.exit(0);
});
