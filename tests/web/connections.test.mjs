// Connections that bring no request, or bring it a byte at a time, cost the session nothing:
// with many of them open the state is still answered at once, the server closes them once
// they have waited too long, and when more wait than it keeps, it closes the oldest. Real
// sockets on the loopback address, a bounded number, for a bounded time.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { connect } from 'node:net';
import { after, before, test } from 'node:test';

import { DATA, startServer } from './harness.mjs';

let server;

before(async () => { server = await startServer(`${DATA}square-and-line.json`); });
after(async () => {
  if (server) assert.deepEqual(await server.stop(), { code: 0, signal: null }, server.stderr());
});

// A connection that is open and, with a trickle, sends a request head that never ends.
function open(trickle = false) {
  return new Promise((resolve, reject) => {
    const socket = connect(server.port, '127.0.0.1');
    socket.closedAt = null;
    socket.on('close', () => { socket.closedAt = Date.now(); });
    socket.on('error', () => {});
    socket.once('connect', () => {
      if (trickle) {
        socket.write(`GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\n`);
        let n = 0;
        socket.timer = setInterval(() => { if (!socket.destroyed) socket.write(`X-Slow-${n++}: a\r\n`); }, 400);
      }
      resolve(socket);
    });
    socket.once('error', reject);
  });
}

function closeAll(sockets) {
  for (const s of sockets) {
    clearInterval(s.timer);
    s.destroy();
  }
}

// The state on a new connection, as the page asks for it; gives the time it took.
function timedState() {
  const t0 = Date.now();
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: server.port, path: '/api/state', agent: false,
      headers: { 'X-Qelvane-Token': server.token } }, (res) => {
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve({ status: res.statusCode, ms: Date.now() - t0, body: data }));
    });
    req.setTimeout(20000, () => req.destroy(new Error('no answer in 20 s')));
    req.on('error', reject);
    req.end();
  });
}

async function openMany(count, trickle) {
  const sockets = [];
  for (let i = 0; i < count; i += 50)
    sockets.push(...await Promise.all(Array.from({ length: Math.min(50, count - i) }, () => open(trickle))));
  return sockets;
}

test('32 idle and 200 slow connections leave the state answering within 2 s', async () => {
  const sockets = [...await openMany(32, false), ...await openMany(200, true)];
  try {
    await new Promise((r) => setTimeout(r, 1500));  // the slow ones have sent a few lines
    for (let round = 0; round < 5; ++round) {
      const r = await timedState();
      assert.equal(r.status, 200);
      assert.equal(JSON.parse(r.body).busy, false);
      assert.ok(r.ms < 2000, `the state took ${r.ms} ms`);
    }
  } finally {
    closeAll(sockets);
  }
});

test('connections that bring no whole request are closed after a while', async () => {
  const [idle, slow] = [await open(false), await open(true)];
  const t0 = Date.now();
  try {
    await new Promise((resolve, reject) => {
      const check = setInterval(() => {
        if (idle.closedAt && slow.closedAt) { clearInterval(check); resolve(); }
        if (Date.now() - t0 > 25000) { clearInterval(check); reject(new Error('still open after 25 s')); }
      }, 100);
    });
    assert.ok(idle.closedAt - t0 < 15000 && slow.closedAt - t0 < 15000, 'closed within 15 s');
  } finally {
    closeAll([idle, slow]);
  }
});

test('more waiting connections than the server keeps: the oldest go, the page is answered', async () => {
  const sockets = await openMany(800, false);
  try {
    const r = await timedState();
    assert.equal(r.status, 200);
    assert.ok(r.ms < 2000, `the state took ${r.ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const closed = sockets.filter((s) => s.closedAt !== null);
    assert.ok(closed.length >= 800 - 512, `${closed.length} of 800 closed`);
    // The first to come are the first to go.
    assert.ok(sockets.slice(0, 100).every((s) => s.closedAt !== null), 'the oldest were closed');
  } finally {
    closeAll(sockets);
  }
});
