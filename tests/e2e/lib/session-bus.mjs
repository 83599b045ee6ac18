// A private session bus with our fake desktop services (lib/fake-desktop-services.py) on it.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

import { waitFor } from './processes.mjs';

const SERVICES = fileURLToPath(new URL('./fake-desktop-services.py', import.meta.url));

// Starts dbus-daemon and the services; `scope` stops both. Answers the bus address and a client.
export async function startDesktopServices(scope) {
  const bus = await scope.spawn('dbus-daemon', 'dbus-daemon', ['--session', '--nofork', '--print-address=1']);
  const address = await waitFor('the session bus address', () => {
    if (bus.child.exitCode !== null) throw new Error(`dbus-daemon exited: ${bus.output()}`);
    return bus.output().split('\n').find((line) => line.startsWith('unix:')) ?? null;
  }, { timeoutMs: 10_000 });

  const child = spawn('/usr/bin/python3', [SERVICES], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  await new Promise((resolve, reject) => {
    child.once('spawn', resolve);
    child.once('error', reject);
  });
  scope.adopt('fake desktop services', child.pid);
  const services = new DesktopServices(child);
  await waitFor('the fake desktop services', () => {
    if (child.exitCode !== null) throw new Error(`fake desktop services exited: ${services.stderr}`);
    return services.events.some((e) => e.event === 'ready');
  }, { timeoutMs: 10_000 });
  return { address, services };
}

class DesktopServices {
  events = [];
  stderr = '';
  #pending = new Map();
  #seq = 0;

  constructor(child) {
    this.child = child;
    let buffered = '';
    child.stdout.on('data', (chunk) => {
      buffered += chunk.toString();
      const lines = buffered.split('\n');
      buffered = lines.pop();
      for (const line of lines.filter(Boolean)) {
        const event = JSON.parse(line);
        if (event.event === 'answer' && this.#pending.has(event.seq)) {
          const { resolve, reject } = this.#pending.get(event.seq);
          this.#pending.delete(event.seq);
          if (event.error) reject(new Error(event.error));
          else resolve(event.value);
        } else {
          this.events.push(event);
        }
      }
    });
    child.stderr.on('data', (chunk) => { this.stderr += chunk.toString(); });
  }

  #request(op, fields = {}) {
    const seq = ++this.#seq;
    return new Promise((resolve, reject) => {
      this.#pending.set(seq, { resolve, reject });
      this.child.stdin.write(`${JSON.stringify({ seq, op, ...fields })}\n`);
      setTimeout(() => {
        if (this.#pending.delete(seq)) reject(new Error(`fake desktop services: no answer to ${op}`));
      }, 10_000);
    });
  }

  /** The registered status item's properties, with `menu`: its items' ids, labels and states. */
  item() { return this.#request('item'); }
  click(label) { return this.#request('click', { label }); }
  invoke(id, action) { return this.#request('invoke', { id, action }); }
  notifications() { return this.events.filter((e) => e.event === 'notify'); }
}
