// A pointer for a headless wlroots compositor, which has no input device of its own: a
// Wayland client speaking the wire protocol itself (no bindings needed) that creates a
// virtual pointer (zwlr_virtual_pointer_v1) and moves and presses it as a user would.
import net from 'node:net';

import { within } from './processes.mjs';

export const BUTTON_LEFT = 0x110;
export const BUTTON_RIGHT = 0x111;

const DISPLAY_ID = 1;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function encode(objectId, opcode, args) {
  const parts = args.map(([type, value]) => {
    if (type === 'string') {
      const bytes = Buffer.from(`${value}\0`);
      const padded = Buffer.alloc(4 + Math.ceil(bytes.length / 4) * 4);
      padded.writeUInt32LE(bytes.length, 0);
      bytes.copy(padded, 4);
      return padded;
    }
    const word = Buffer.alloc(4);
    if (type === 'int') word.writeInt32LE(value, 0);
    else word.writeUInt32LE(value >>> 0, 0);
    return word;
  });
  const body = Buffer.concat(parts);
  const header = Buffer.alloc(8);
  header.writeUInt32LE(objectId, 0);
  header.writeUInt32LE(((8 + body.length) << 16) | opcode, 4);
  return Buffer.concat([header, body]);
}

function readString(body, offset) {
  const length = body.readUInt32LE(offset);
  return [body.toString('utf8', offset + 4, offset + 4 + length - 1), offset + 4 + Math.ceil(length / 4) * 4];
}

export class VirtualPointer {
  #socket;
  #nextId = 2;
  #buffer = Buffer.alloc(0);
  #globals = new Map();
  #callbacks = new Map();
  #failure = null;
  #pointer = 0;
  #time = 0;
  #extent;

  static async connect(socketPath, { width, height }) {
    const pointer = new VirtualPointer(socketPath, { width, height });
    await pointer.#setUp();
    return pointer;
  }

  constructor(socketPath, { width, height }) {
    this.#extent = { width, height };
    this.#socket = net.createConnection(socketPath);
    this.#socket.on('data', (chunk) => this.#receive(chunk));
    this.#socket.on('error', (error) => { this.#failure ??= error; });
  }

  #send(objectId, opcode, args = []) {
    if (this.#failure) throw this.#failure;
    this.#socket.write(encode(objectId, opcode, args));
  }

  #receive(chunk) {
    this.#buffer = Buffer.concat([this.#buffer, chunk]);
    while (this.#buffer.length >= 8) {
      const objectId = this.#buffer.readUInt32LE(0);
      const word = this.#buffer.readUInt32LE(4);
      const size = word >>> 16;
      if (this.#buffer.length < size) return;
      const body = this.#buffer.subarray(8, size);
      this.#event(objectId, word & 0xffff, body);
      this.#buffer = this.#buffer.subarray(size);
    }
  }

  #event(objectId, opcode, body) {
    if (objectId === DISPLAY_ID && opcode === 0) {
      const [message] = readString(body, 8);
      this.#failure = new Error(`Wayland protocol error: ${message}`);
    } else if (objectId === this.registry && opcode === 0) {
      const name = body.readUInt32LE(0);
      const [iface, next] = readString(body, 4);
      this.#globals.set(iface, { name, version: body.readUInt32LE(next) });
    } else if (this.#callbacks.has(objectId)) {
      this.#callbacks.get(objectId)();
      this.#callbacks.delete(objectId);
    }
  }

  // Waits until the compositor has handled everything sent so far.
  async roundtrip() {
    const id = this.#nextId++;
    const done = new Promise((resolve) => this.#callbacks.set(id, resolve));
    this.#send(DISPLAY_ID, 0, [['uint', id]]);
    await within(done, 5_000, 'the compositor to answer');
    if (this.#failure) throw this.#failure;
  }

  async #setUp() {
    await within(new Promise((resolve, reject) => {
      this.#socket.once('connect', resolve);
      this.#socket.once('error', reject);
    }), 5_000, 'a connection to the compositor');
    this.registry = this.#nextId++;
    this.#send(DISPLAY_ID, 1, [['uint', this.registry]]);
    await this.roundtrip();
    const manager = this.#globals.get('zwlr_virtual_pointer_manager_v1');
    if (!manager) throw new Error('the compositor offers no virtual pointer');
    const managerId = this.#nextId++;
    this.#send(this.registry, 0, [['uint', manager.name], ['string', 'zwlr_virtual_pointer_manager_v1'], ['uint', 1], ['uint', managerId]]);
    this.#pointer = this.#nextId++;
    this.#send(managerId, 0, [['uint', 0], ['uint', this.#pointer]]);  // on the default seat
    await this.roundtrip();
  }

  #stamp() {
    this.#time += 8;
    return this.#time;
  }

  async moveTo(x, y) {
    this.#send(this.#pointer, 1, [['uint', this.#stamp()], ['uint', Math.round(x)], ['uint', Math.round(y)],
      ['uint', this.#extent.width], ['uint', this.#extent.height]]);
    this.#send(this.#pointer, 4);
    await this.roundtrip();
  }

  async button(button, pressed) {
    this.#send(this.#pointer, 2, [['uint', this.#stamp()], ['uint', button], ['uint', pressed ? 1 : 0]]);
    this.#send(this.#pointer, 4);
    await this.roundtrip();
  }

  async click(x, y, button = BUTTON_LEFT) {
    await this.moveTo(x, y);
    await this.button(button, true);
    await sleep(30);
    await this.button(button, false);
  }

  // Presses at `from`, moves to `to` in small steps as a hand would, releases there.
  async drag(from, to, { steps = 30, stepMs = 16 } = {}) {
    await this.moveTo(from.x, from.y);
    await this.button(BUTTON_LEFT, true);
    await sleep(100);  // the page asks for the drag on the press
    for (let i = 1; i <= steps; i++) {
      await this.moveTo(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
      await sleep(stepMs);
    }
    await sleep(100);
    await this.button(BUTTON_LEFT, false);
  }

  close() {
    this.#socket.destroy();
  }
}
