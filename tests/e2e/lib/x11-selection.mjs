// Who owns an X selection: the one question the command-line tools cannot answer. A compositor
// shows itself by owning _NET_WM_CM_S<screen>; its helper window appears a round trip earlier.
import net from 'node:net';

const pad4 = (n) => (4 - (n % 4)) % 4;

function request(socket, bytes, replyLength) {
  return new Promise((resolve, reject) => {
    let buffer = Buffer.alloc(0);
    const onData = (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      if (buffer.length < replyLength) return;
      socket.off('data', onData);
      if (buffer[0] !== 1) reject(new Error(`X error ${buffer[1]} on opcode ${bytes[0]}`));
      else resolve(buffer);
    };
    socket.on('data', onData);
    socket.write(bytes);
  });
}

function setup(socket) {
  return new Promise((resolve, reject) => {
    let buffer = Buffer.alloc(0);
    const onData = (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      if (buffer.length < 8) return;
      const total = 8 + buffer.readUInt16LE(6) * 4;
      if (buffer.length < total) return;
      socket.off('data', onData);
      if (buffer[0] !== 1) reject(new Error('the X server refused the connection'));
      else resolve();
    };
    socket.on('data', onData);
    // Little-endian, protocol 11.0, no authorisation.
    socket.write(Buffer.from([0x6c, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0]));
  });
}

// Answers the owner window of selection `name` on `display` (":N"), 0 when nobody owns it.
export async function selectionOwner(display, name) {
  const socket = net.connect(`/tmp/.X11-unix/X${display.slice(1)}`);
  socket.setTimeout(3_000, () => socket.destroy(new Error('the X server did not answer')));
  try {
    await new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('error', reject);
    });
    await setup(socket);
    const nameBytes = Buffer.from(name, 'latin1');
    const intern = Buffer.alloc(8 + nameBytes.length + pad4(nameBytes.length));
    intern.writeUInt8(16, 0); // InternAtom, creating it if missing
    intern.writeUInt16LE(intern.length / 4, 2);
    intern.writeUInt16LE(nameBytes.length, 4);
    nameBytes.copy(intern, 8);
    const atom = (await request(socket, intern, 32)).readUInt32LE(8);
    const owner = Buffer.alloc(8);
    owner.writeUInt8(23, 0); // GetSelectionOwner
    owner.writeUInt16LE(2, 2);
    owner.writeUInt32LE(atom, 4);
    return (await request(socket, owner, 32)).readUInt32LE(8);
  } finally {
    socket.destroy();
  }
}
