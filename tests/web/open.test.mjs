// `serve --open` hands the browser a file only the user can read, which sends it on to the
// address: the token is on no command line. The page takes the token out of the address bar
// once loaded and keeps it for the tab, so a reload still works.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { DATA, closeSession, screenshots, startBrowser, startServer } from './harness.mjs';

const session = { shot: screenshots('open') };
const fake = mkdtempSync(join(tmpdir(), 'qelvane-xdg-open-'));

before(async () => {
  // An xdg-open that notes how it was called and what it was given.
  writeFileSync(join(fake, 'xdg-open'), `#!/bin/sh
printf '%s\\n' "$@" > "${fake}/args.tmp"
f="\${1#file://}"
stat -c '%a %U' "$f" > "${fake}/mode"
cp "$f" "${fake}/page.html"
mv "${fake}/args.tmp" "${fake}/args"
`);
  chmodSync(join(fake, 'xdg-open'), 0o755);
  session.server = await startServer(`${DATA}square-and-line.json`,
    { args: ['--open'], env: { PATH: `${fake}:${process.env.PATH}` } });
  session.browser = await startBrowser();
});

after(async () => {
  await closeSession(session);
  rmSync(fake, { recursive: true, force: true });
});

test('the browser is given a file of the user\'s only, with no token on its command line', async () => {
  const t0 = Date.now();
  while (!existsSync(join(fake, 'args')) && Date.now() - t0 < 20000) await new Promise((r) => setTimeout(r, 100));
  const args = readFileSync(join(fake, 'args'), 'utf8').trim().split('\n');
  assert.equal(args.length, 1);
  assert.match(args[0], /^file:\/\/\/.+\.html$/);
  assert.ok(!args[0].includes(session.server.token), 'no token on the command line');
  const [mode, owner] = readFileSync(join(fake, 'mode'), 'utf8').trim().split(' ');
  assert.equal(mode, '600');
  assert.equal(owner, process.env.USER || owner);
  assert.equal(statSync(args[0].slice('file://'.length)).mode & 0o777, 0o600);
  assert.ok(readFileSync(join(fake, 'page.html'), 'utf8').includes(session.server.url), 'it leads to the address');
  session.opened = args[0];
});

test('the file leads the browser to the page, which clears the token from the address bar', async () => {
  const page = await session.browser.context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(session.opened);
  await page.waitForURL(`${session.server.origin}/**`, { timeout: 30000 });
  await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 60000 });
  await session.shot(page, 'opened');
  assert.equal(page.url(), `${session.server.origin}/`, 'no token in the address');
  assert.equal(await page.evaluate(() => sessionStorage.getItem('qelvane-token')), session.server.token);

  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 60000 });
  assert.equal(await page.locator('#menu-title').textContent(), 'Section Profile', 'a reload finds the session');
  assert.equal(await page.locator('#notice').textContent(), '');
  assert.deepEqual(problems, []);

  // A tab opened on the bare address has no token and says what to do.
  const bare = await session.browser.context.newPage();
  await bare.goto(`${session.server.origin}/`);
  await bare.waitForFunction(() => document.getElementById('notice').textContent !== '', null, { timeout: 30000 });
  assert.match(await bare.locator('#notice').textContent(), /token/);
});
