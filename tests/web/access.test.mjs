// Who may reach the session and what the server gives out: API requests without the token in
// its header, from another origin, or with a foreign Host header are refused (403), as is
// every preflight; no cookie carries anything; files outside the page's folder are not found
// (404); malformed requests are refused with a message (400) and leave the session as it
// was; a request from a state the session has left is refused (409).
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

// A raw request, so the Host header and the path go out exactly as written.
function call(path, { method = 'GET', headers = {}, body, token = true } = {}) {
  return new Promise((resolve, reject) => {
    const h = { Host: `127.0.0.1:${server.port}`, ...headers };
    if (token) h['X-Qelvane-Token'] = server.token;
    const req = request({ host: '127.0.0.1', port: server.port, path, method, headers: h }, (res) => {
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve({ status: res.statusCode, body: data, headers: res.headers }));
    });
    req.on('error', reject);
    if (body !== undefined) req.end(body);
    else req.end();
  });
}

const post = (path, body, headers = {}) =>
  call(path, { method: 'POST', body, headers: { 'Content-Type': 'application/json', ...headers } });

// Bytes written as they are on a fresh connection; the client shuts its side once it has
// written them. Gives what the server answered before it closed.
function raw(text) {
  return new Promise((resolve) => {
    const socket = connect(server.port, '127.0.0.1', () => { socket.end(text); });
    let data = '';
    socket.on('data', (d) => { data += d; });
    socket.on('end', () => resolve(data));
    socket.on('error', (err) => resolve(`${data}[${err.message}]`));
    socket.setTimeout(10000, () => { socket.destroy(); resolve(data); });
  });
}

test('API requests need the token in its header and a loopback Host header', async () => {
  const own = `http://127.0.0.1:${server.port}`;
  const cases = [
    ['/api/state', { token: false }, 403],
    [`/api/state?token=${server.token}`, { token: false }, 403],
    ['/api/state', { token: false, headers: { Cookie: `qelvane-${server.port}=${server.token}` } }, 403],
    ['/api/state', { token: false, headers: { 'X-Qelvane-Token': server.token.slice(1) } }, 403],
    ['/api/state', { headers: { Host: 'evil.example:80' } }, 403],
    ['/api/state', { headers: { Host: `attacker.test:${server.port}` } }, 403],
    ['/api/state', {}, 200],
    ['/api/state', { headers: { Host: `localhost:${server.port}` } }, 200],
    ['/api/state', { headers: { Origin: own, 'Sec-Fetch-Site': 'same-origin' } }, 200],
    ['/api/state', { headers: { Origin: `http://localhost:${server.port}` } }, 200],
    // Another port of the same address is another origin; so is another scheme or a prefix.
    ['/api/state', { headers: { Origin: `http://127.0.0.1:${server.port + 1}` } }, 403],
    ['/api/state', { headers: { Origin: `https://127.0.0.1:${server.port}` } }, 403],
    ['/api/state', { headers: { Origin: `${own}.evil.example` } }, 403],
    ['/api/state', { headers: { Origin: 'null' } }, 403],
    ['/api/state', { headers: { 'Sec-Fetch-Site': 'same-site' } }, 403],
    ['/api/state', { headers: { 'Sec-Fetch-Site': 'cross-site' } }, 403],
    // The page's own files are the same for everyone.
    ['/', { token: false }, 200],
    ['/js/main.js', { token: false }, 200],
  ];
  for (const [path, opts, status] of cases) {
    const r = await call(path, opts);
    assert.equal(r.status, status, `${path} ${JSON.stringify(opts)}: ${r.body}`);
    if (status === 403) assert.match(JSON.parse(r.body).error, /forbidden/);
    assert.equal(r.headers['set-cookie'], undefined, 'no cookie is ever set');
  }
});

test('preflights are refused, so no other origin may send the token header', async () => {
  for (const path of ['/api/input', '/api/state', '/']) {
    const r = await call(path, {
      method: 'OPTIONS',
      headers: {
        Origin: `http://127.0.0.1:${server.port + 1}`,
        'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers': 'x-qelvane-token,content-type',
      },
    });
    assert.equal(r.status, 403, path);
    assert.equal(r.headers['access-control-allow-origin'], undefined);
    assert.equal(r.headers['access-control-allow-headers'], undefined);
  }
});

test('a body that is not JSON is refused before it reaches the session', async () => {
  for (const type of ['text/plain', 'application/x-www-form-urlencoded', 'multipart/form-data; boundary=x']) {
    const r = await post('/api/input', '{"key":"S9"}', { 'Content-Type': type });
    assert.equal(r.status, 415, `${type}: ${r.body}`);
  }
  assert.equal((await call('/api/state')).status, 200);
  assert.equal(JSON.parse((await call('/api/state')).body).modal, null, 'no dialog opened');
});

test('two Host headers are refused, whichever comes first', async () => {
  const good = `127.0.0.1:${server.port}`;
  for (const hosts of [[good, 'evil.example'], ['evil.example', good], [good, good]]) {
    const answer = await raw(`GET /api/state HTTP/1.1\r\n${hosts.map((h) => `Host: ${h}\r\n`).join('')}`
      + `X-Qelvane-Token: ${server.token}\r\nConnection: close\r\n\r\n`);
    assert.match(answer, /^HTTP\/1\.1 400 /, hosts.join(' + '));
    assert.match(answer, /Host/);
  }
});

test('a client that shuts its side after a whole request is answered every time', async () => {
  const request = `GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nX-Qelvane-Token: ${server.token}\r\n\r\n`;
  const answers = await Promise.all(Array.from({ length: 20 }, () => raw(request)));
  const bad = answers.filter((a) => !/^HTTP\/1\.1 200 /.test(a) || !a.includes('"busy"'));
  assert.deepEqual(bad, []);
});

test('requests too large, or of no stated length, are refused before a worker takes them', async () => {
  const head = (extra) => `POST /api/input HTTP/1.1\r\nHost: 127.0.0.1:${server.port}\r\nX-Qelvane-Token: ${server.token}\r\n`
    + `Content-Type: application/json\r\n${extra}\r\n`;
  const cases = [
    [head('Content-Length: 70000\r\n'), 413],
    [head('Transfer-Encoding: chunked\r\n') + '5\r\n{"a":\r\n', 411],
    [head(`X-Long: ${'a'.repeat(20000)}\r\n`), 431],
    [head('Content-Length: 12x\r\n'), 400],
  ];
  for (const [text, status] of cases) {
    const answer = await raw(text);
    assert.match(answer, new RegExp(`^HTTP/1\\.1 ${status} `), answer.slice(0, 80));
    assert.ok(JSON.parse(answer.slice(answer.indexOf('\r\n\r\n') + 4)).error.length > 0);
  }
});

test('nothing outside the page\'s folder is served', async () => {
  for (const path of ['/../CMakeLists.txt', '/%2e%2e/CMakeLists.txt', '/js/../../CMakeLists.txt', '/.gitignore',
    '/node_modules/three/package.json', '/vendor/three/package.json', '/vendor/three/../../index.html',
    '/no-such-file.js', '/api/no-such-call'])
    assert.equal((await call(path)).status, 404, path);
  for (const path of ['/', '/index.html', '/js/main.js', '/favicon.svg', '/vendor/three/build/three.module.js'])
    assert.equal((await call(path)).status, 200, path);
});

test('bad requests are refused with a message and change nothing', async () => {
  const before = JSON.parse((await call('/api/state')).body);
  const cases = [
    ['/api/input', '{"point": [1, 2', 400],
    ['/api/input', '[1, 2]', 400],
    ['/api/input', '{"point": [1e300, 0]}', 400],
    ['/api/input', '{"point": ["1", 0]}', 400],
    ['/api/input', '{"point": null}', 400],
    ['/api/input', '{"key": "F11"}', 400],
    ['/api/input', '{"key": 5.5}', 400],
    ['/api/input', '{"text": "not a point"}', 400],
    ['/api/input', '{"text": 5}', 400],
    ['/api/input', '{"finish": "yes"}', 400],
    ['/api/input', '{"finish": null}', 400],
    ['/api/input', '{"finish": false}', 400],
    ['/api/input', '{"key": "F9", "point": [0, 0]}', 400],
    ['/api/input', '{"text": "1,1", "finish": true}', 400],
    ['/api/input', '{"key": "F1", "colour": 3}', 400],
    ['/api/input', '{"key": "F1", "version": "3"}', 400],
    ['/api/input', '{}', 400],
    ['/api/control', '{"control": "btnOK", "action": "click"}', 409],
    ['/api/control', '{"control": "btnOK", "action": "explode"}', 400],
    ['/api/control', '{"control": 5, "action": "click"}', 400],
    ['/api/control', '{"action": "click"}', 400],
    ['/api/control', '{"control": "edName", "action": "set"}', 400],
    ['/api/control', '{"control": "edName", "action": "set", "value": 3}', 400],
    ['/api/control', '{"control": "btnOK", "action": "click", "value": "x"}', 400],
    ['/api/control', '{"action": null}', 400],
    ['/api/control', '{"window": 131088, "control": "x", "action": "click"}', 400],
    ['/api/control', '{"window": "0123456789abcdef0123456789abcdef", "control": "x", "action": "click"}', 404],
    ['/api/message', '{"button": "OK"}', 409],
    ['/api/message', '{"button": "Maybe"}', 400],
    ['/api/message', '{"button": 5}', 400],
    ['/api/message', '{}', 400],
    ['/api/file', '{"path": "/tmp/x.dsf"}', 409],
    ['/api/file', '{"path": 7}', 400],
    ['/api/file', '{}', 400],
    ['/api/restart', '{}', 409],
    ['/api/restart', '{"now": true}', 400],
    ['/api/restart', 'x', 400],
  ];
  for (const [path, body, status] of cases) {
    const r = await post(path, body);
    assert.equal(r.status, status, `${path} ${body}: ${r.body}`);
    assert.ok(JSON.parse(r.body).error.length > 0, 'the answer says why');
  }
  for (const [path, status] of [['/api/state?after=x', 400], ['/api/state?after=1&after=2', 400],
    ['/api/format?style=5&precision=2', 400], ['/api/format?style=5&style=6&precision=2&v=1', 400],
    ['/api/format?style=5&precision=2&v=%zz', 400], ['/api/picture', 400]])
    assert.equal((await call(path)).status, status, path);
  const unchanged = JSON.parse((await call('/api/state')).body);
  for (const k of ['menu', 'request', 'entities', 'modal', 'state', 'version']) assert.deepEqual(unchanged[k], before[k], k);
  assert.equal((await call('/api/download/stl')).status, 409, 'no faces yet');
  assert.equal((await call('/api/download/exe')).status, 404);
  const drawing = JSON.parse((await call('/api/download/drawing')).body);
  assert.equal(drawing.entities.length, 3);
});

test('the same value twice is formatted twice', async () => {
  const r = await call('/api/format?style=5&precision=2&v=32&v=32&v=-16');
  assert.equal(r.status, 200, r.body);
  assert.deepEqual(JSON.parse(r.body).texts.length, 3);
  const [a, b, c] = JSON.parse(r.body).texts;
  assert.equal(a, b);
  assert.notEqual(a, c);
});

test('a state asked for after a version comes once the session moves on', async () => {
  const now = JSON.parse((await call('/api/state')).body);
  const t0 = Date.now();
  const waiting = call(`/api/state?after=${now.version}`);
  await new Promise((r) => setTimeout(r, 500));
  await post('/api/input', JSON.stringify({ key: 'F6' }));  // the layer search switch
  const moved = JSON.parse((await waiting).body);
  assert.ok(moved.version > now.version);
  assert.ok(Date.now() - t0 < 10000, 'answered when the state changed, not at the time limit');
  const past = await call(`/api/state?after=${now.version - 1}`);
  assert.equal(JSON.parse(past.body).version, moved.version, 'a version already past is answered at once');
  await post('/api/input', JSON.stringify({ key: 'F6' }));
});

test('an accepted input changes the session; one from a state it has left is refused', async () => {
  const send = (body) => post('/api/input', JSON.stringify(body));
  const first = JSON.parse((await call('/api/state')).body);
  const r = await send({ key: 'F2', version: first.version });  // groups instead of entities
  assert.equal(r.status, 200, r.body);
  const s = JSON.parse(r.body);
  assert.equal(s.busy, false);
  assert.ok(s.version > first.version, 'a changed state has a new version');
  // A second input made on the first state is stale now.
  const stale = await send({ key: 'F1', version: first.version });
  assert.equal(stale.status, 409, stale.body);
  assert.match(JSON.parse(stale.body).error, /changed/);
  assert.deepEqual(JSON.parse((await call('/api/state')).body), s, 'the stale input changed nothing');
  // Made on the state the session has, it is taken.
  const back = JSON.parse((await send({ key: 'F1', version: s.version })).body);
  assert.ok(back.version > s.version);
  // A refused input publishes the same state again under the same version.
  const miss = JSON.parse((await send({ point: [300, -300], version: back.version })).body);
  assert.match(miss.menu.error, /No suitable entity found/);
  const refused = await send({ text: 'not a point', version: miss.version });
  assert.equal(refused.status, 400);
  assert.equal(JSON.parse((await call('/api/state')).body).version, miss.version);
  const picked = JSON.parse((await send({ point: [-168, 0], version: miss.version })).body);
  assert.equal(picked.menu.prompt, 'Select Reference Point for Profile');
  const plan = JSON.parse((await call('/api/plan')).body);
  const highlighted = new Set(picked.highlights.map((a) => a.join()));
  assert.deepEqual(plan.entities.filter((e) => highlighted.has(e.addr.join())).map((e) => e.kind), [25],
    'the picked polyline is highlighted');
});
