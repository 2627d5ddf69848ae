// A hostile page on another port of 127.0.0.1, in the same browser as the session's page,
// tries to drive the session: a no-cors fetch, a text/plain form, a fetch carrying the token
// (as if it had learnt it), and it watches what the browser sends its own server. Nothing of
// it reaches the session, and nothing the browser holds for the session goes to the other port.
import assert from 'node:assert/strict';
import { createServer, request } from 'node:http';
import { after, before, test } from 'node:test';

import { DATA, closeSession, openSession } from './harness.mjs';

let session, attacker;
const seen = [];  // requests that reached the attacker's server: [path, headers]

// The attacker's page: every way a page of another origin can send to the session.
function attackPage(target, token) {
  return `<!doctype html><html><body>
<iframe name="sink" id="sink"></iframe>
<form id="form" method="POST" enctype="text/plain" action="${target}/api/input" target="sink">
  <input name='{"key":"S9","x":"' value='"}'>
</form>
<script>
window.results = {};
async function attack() {
  const body = '{"key":"S9"}';
  const tries = {
    noCors: () => fetch('${target}/api/input', { method: 'POST', mode: 'no-cors', credentials: 'include', body }),
    noCorsQueryToken: () => fetch('${target}/api/input?token=${token}', { method: 'POST', mode: 'no-cors', credentials: 'include', body }),
    withToken: () => fetch('${target}/api/input', { method: 'POST', credentials: 'include', body,
      headers: { 'Content-Type': 'application/json', 'X-Qelvane-Token': '${token}' } }),
    readState: () => fetch('${target}/api/state', { headers: { 'X-Qelvane-Token': '${token}' } }).then((r) => r.text()),
    ownServer: () => fetch('/probe', { credentials: 'include' }),
  };
  for (const [name, run] of Object.entries(tries)) {
    try { const r = await run(); results[name] = typeof r === 'string' ? r : 'type ' + r.type + ' status ' + r.status; }
    catch (err) { results[name] = 'failed: ' + err.message; }
  }
  results.storage = sessionStorage.getItem('qelvane-token');
  await new Promise((done) => {
    document.getElementById('sink').addEventListener('load', done, { once: true });
    document.getElementById('form').submit();
  });
  window.done = true;
}
attack();
</script></body></html>`;
}

function apiState() {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: session.server.port, path: '/api/state',
      headers: { 'X-Qelvane-Token': session.server.token } }, (res) => {
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve(JSON.parse(data)));
    });
    req.on('error', reject);
    req.end();
  });
}

before(async () => {
  session = await openSession(`${DATA}square-and-line.json`, 'cross-origin');
  attacker = createServer((req, res) => {
    seen.push([req.url, req.headers]);
    res.setHeader('Content-Type', 'text/html');
    res.end(req.url === '/attack.html' ? attackPage(session.server.origin, session.server.token) : 'ok');
  });
  await new Promise((r) => attacker.listen(0, '127.0.0.1', r));
});

after(async () => {
  if (attacker) attacker.close();
  await closeSession(session);
});

test('a page on another port cannot drive the session or learn what it holds', async () => {
  const before = await apiState();
  const page = await session.browser.context.newPage();
  await page.goto(`http://127.0.0.1:${attacker.address().port}/attack.html`);
  await page.waitForFunction(() => window.done === true, null, { timeout: 30000 });
  const results = await page.evaluate(() => window.results);
  await session.shot(page, 'attack-page');

  const after = await apiState();
  assert.equal(after.modal, null, 'no dialog opened (S9 opens the About box)');
  assert.equal(after.version, before.version, 'the session has not moved');
  assert.deepEqual(after.menu, before.menu);

  // The fetches that need the session's answer fail in the browser: their preflight is refused.
  assert.match(results.withToken, /^failed/, JSON.stringify(results));
  assert.match(results.readState, /^failed/, JSON.stringify(results));
  assert.equal(results.storage, null, 'the token is stored for the session\'s origin only');

  // Nothing the browser keeps for the session travels to the other port.
  assert.ok(seen.some(([url]) => url === '/probe'), 'the probe reached the attacker');
  for (const [url, headers] of seen) {
    assert.ok(!JSON.stringify(headers).includes(session.server.token), `${url} carried the token`);
    assert.equal(headers.cookie, undefined, `${url} carried a cookie: ${headers.cookie}`);
  }
  await page.close();
});

test('the session page itself still drives the session after the attack', async () => {
  const { page } = session;
  await page.bringToFront();
  const f6 = (s) => s.menu.labels.find((l) => l.key === 'F6').on;
  const was = f6(await apiState());
  await page.keyboard.press('F6');
  await page.waitForFunction((want) => window.qelvane.idle()
    && window.qelvane.state().menu.labels.find((l) => l.key === 'F6').on === want, !was, { timeout: 30000 });
  assert.equal(f6(await apiState()), !was);
  assert.deepEqual(page.problems, []);
});
