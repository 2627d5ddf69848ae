// Who may reach the session and what the server gives out: requests without the token or
// with a foreign Host header are refused (403), files outside the page's folder are not
// found (404), and bad requests are refused with a message and leave the session as it was.
import assert from 'node:assert/strict';
import { request } from 'node:http';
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

test('requests need the token and a loopback Host header', async () => {
  const cases = [
    ['/api/state', { token: false }, 403],
    ['/', { token: false }, 403],
    ['/api/state', { token: false, headers: { Cookie: `qelvane-${server.port}=not-the-token` } }, 403],
    ['/api/state', { headers: { Host: 'evil.example:80' } }, 403],
    ['/api/state', { headers: { Host: `attacker.test:${server.port}` } }, 403],
    ['/api/state', {}, 200],
    ['/api/state', { headers: { Host: `localhost:${server.port}` } }, 200],
    [`/api/state?token=${server.token}`, { token: false }, 200],
  ];
  for (const [path, opts, status] of cases) {
    const r = await call(path, opts);
    assert.equal(r.status, status, `${path} ${JSON.stringify(opts)}: ${r.body}`);
    if (status === 403) assert.match(JSON.parse(r.body).error, /forbidden/);
  }
});

test('the first visit sets the token cookie that later requests carry', async () => {
  const r = await call(`/?token=${server.token}`, { token: false });
  assert.equal(r.status, 200);
  const cookie = r.headers['set-cookie'][0];
  assert.match(cookie, /HttpOnly/);
  assert.match(cookie, /SameSite=Strict/);
  const pair = cookie.split(';')[0];
  assert.equal((await call('/api/state', { token: false, headers: { Cookie: pair } })).status, 200);
});

test('nothing outside the page\'s folder is served', async () => {
  for (const path of ['/../CMakeLists.txt', '/%2e%2e/CMakeLists.txt', '/js/../../CMakeLists.txt', '/.gitignore',
    '/node_modules/three/package.json', '/vendor/three/package.json', '/vendor/three/../../index.html',
    '/no-such-file.js', '/api/no-such-call'])
    assert.equal((await call(path)).status, 404, path);
  for (const path of ['/', '/index.html', '/js/main.js', '/vendor/three/build/three.module.js'])
    assert.equal((await call(path)).status, 200, path);
});

test('bad requests are refused with a message and change nothing', async () => {
  const before = JSON.parse((await call('/api/state')).body);
  const post = (path, body) => call(path, { method: 'POST', body, headers: { 'Content-Type': 'application/json' } });
  const cases = [
    ['/api/input', '{"point": [1, 2', 400],
    ['/api/input', '[1, 2]', 400],
    ['/api/input', '{"point": [1e300, 0]}', 400],
    ['/api/input', '{"point": ["1", 0]}', 400],
    ['/api/input', '{"key": "F11"}', 400],
    ['/api/input', '{"text": "not a point"}', 400],
    ['/api/input', '{}', 400],
    ['/api/control', '{"control": "btnOK", "action": "click"}', 409],
    ['/api/control', '{"control": "btnOK", "action": "explode"}', 400],
    ['/api/control', '{"window": 123456789, "control": "x", "action": "click"}', 404],
    ['/api/message', '{"button": "OK"}', 409],
    ['/api/message', '{"button": "Maybe"}', 400],
    ['/api/file', '{"path": "/tmp/x.dsf"}', 409],
    ['/api/restart', '{}', 409],
  ];
  for (const [path, body, status] of cases) {
    const r = await post(path, body);
    assert.equal(r.status, status, `${path} ${body}: ${r.body}`);
    assert.ok(JSON.parse(r.body).error.length > 0, 'the answer says why');
  }
  const unchanged = JSON.parse((await call('/api/state')).body);
  for (const k of ['menu', 'request', 'entities', 'modal', 'state']) assert.deepEqual(unchanged[k], before[k], k);
  assert.equal((await call('/api/download/stl')).status, 409, 'no faces yet');
  assert.equal((await call('/api/download/exe')).status, 404);
  const drawing = JSON.parse((await call('/api/download/drawing')).body);
  assert.equal(drawing.entities.length, 3);
});

test('an accepted input changes the session and answers with the new state', async () => {
  const post = (body) => call('/api/input', { method: 'POST', body: JSON.stringify(body) });
  const r = await post({ key: 'F1' });
  assert.equal(r.status, 200, r.body);
  const s = JSON.parse(r.body);
  assert.equal(s.busy, false);
  const miss = JSON.parse((await post({ point: [300, -300] })).body);
  assert.match(miss.menu.error, /No suitable entity found/);
  const picked = JSON.parse((await post({ point: [-168, 0] })).body);
  assert.equal(picked.menu.prompt, 'Select Reference Point for Profile');
  const plan = JSON.parse((await call('/api/plan')).body);
  assert.deepEqual(plan.entities.filter((e) => e.highlight).map((e) => e.kind), [25], 'the picked polyline is highlighted');
});
