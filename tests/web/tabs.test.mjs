// Two tabs on one session: each follows what the other does without being touched, and an
// input from a tab that has not yet seen the change is refused and changes nothing. The
// cursor readout for a point whose X and Y are the same. A normal load leaves no error in
// the console. When the server stops, the page says the session has ended and keeps its view.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { DATA, clickDrawing, closeSession, openPage, openSession, settled, state } from './harness.mjs';

let session, first, second;

before(async () => {
  session = await openSession(`${DATA}square-and-line.json`, 'tabs');
  first = session.page;
  second = await openPage(session.browser, session.server, session.shot);
});

after(async () => closeSession(session));

const f6 = (page) => page.evaluate(() => document.querySelector('#keys button[data-key="F6"]').classList.contains('on'));

test('a tab follows what another tab does, untouched', async () => {
  const was = await f6(second);
  await first.bringToFront();
  await first.keyboard.press('F6');
  await settled(first);
  await second.waitForFunction((want) => document.querySelector('#keys button[data-key="F6"]').classList.contains('on') === want,
    !was, { timeout: 30000 });
  await session.shot(second, 'second-tab-followed');
  assert.equal((await state(second)).version, (await state(first)).version);
});

test('input from a tab that has not seen the last change is refused', async () => {
  // The second tab stops hearing of changes, as a tab whose request is still on its way:
  // its next wait for a change is held (the one on its way hears of this first change).
  const held = [];
  await second.route('**/api/state?after=*', (route) => { held.push(route); });
  await first.bringToFront();
  await first.keyboard.press('F6');
  await settled(first);
  await second.waitForFunction((want) => document.querySelector('#keys button[data-key="F6"]').classList.contains('on') === want,
    await f6(first), { timeout: 30000 });
  const t0 = Date.now();
  while (held.length === 0 && Date.now() - t0 < 10000) await new Promise((r) => setTimeout(r, 50));
  assert.equal(held.length, 1, 'the second tab waits for the next change');
  const was = await f6(first);
  await first.keyboard.press('F6');
  await settled(first);
  assert.equal(await f6(first), !was);
  assert.equal(await f6(second), was, 'the second tab has not heard');

  await second.bringToFront();
  await second.locator('#keys button[data-key="F6"]').click();
  await second.waitForFunction(() => document.getElementById('notice').textContent !== '', null, { timeout: 30000 });
  await settled(second);
  await session.shot(second, 'stale-input-refused');
  assert.match(await second.locator('#notice').textContent(), /changed/);
  // The switch is where the first tab put it, and the second tab shows it now.
  assert.equal(await f6(second), !was);
  const s = await state(second);
  assert.equal(s.menu.labels.find((l) => l.key === 'F6').on, !was);
  for (const route of held) await route.continue();
  await second.unroute('**/api/state?after=*');
});

test('the readout shows a point whose X and Y are the same', async () => {
  await first.bringToFront();
  // The line's end at the origin: the pointer snaps onto it at the pick request.
  const [px, py] = await first.evaluate(() => window.qelvane.toScreen(0, 0));
  const box = await first.locator('#plan').boundingBox();
  await first.mouse.move(box.x + px + 2, box.y + py + 1, { steps: 3 });
  await first.waitForFunction(() => /end point/.test(document.getElementById('readout').textContent), null, { timeout: 10000 });
  const text = await first.locator('#readout').textContent();
  await session.shot(first, 'readout-origin');
  const m = /X (\S+)\s+Y (\S+)/.exec(text);
  assert.ok(m, text);
  assert.equal(m[1], m[2], text);
  assert.doesNotMatch(text, /undefined/);
});

test('a normal load and use leaves no error in the console', async () => {
  await clickDrawing(first, 300, -300);  // a miss: the macro's error line
  assert.deepEqual(first.consoleErrors, []);
  // The second tab's only one is the refusal of its stale input above.
  assert.equal(second.consoleErrors.length, 1, second.consoleErrors.join('\n'));
  assert.match(second.consoleErrors[0], /409 \(Conflict\).*api\/input/);
  for (const page of [first, second]) assert.deepEqual(page.problems, []);
});

test('when the server stops, the page says the session has ended and keeps its view', async () => {
  const before = await state(first);
  const status = await session.server.stop();
  session.server = null;
  assert.deepEqual(status, { code: 0, signal: null });
  for (const page of [first, second])
    await page.waitForFunction(() => /session has ended/.test(document.getElementById('notice').textContent), null,
      { timeout: 30000 });
  await session.shot(first, 'session-ended');
  // The view stays: the menu, the plan and the state the page had.
  assert.equal(await first.locator('#menu-title').textContent(), before.menu.title);
  assert.equal((await state(first)).version, before.version);
  const drawn = await first.evaluate(() => {
    const c = document.getElementById('plan');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let ink = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] !== data[0] || data[i + 1] !== data[1]) ink += 1;
    return ink;
  });
  assert.ok(drawn > 100, 'the plan is still drawn');
  // Keys do nothing now, and say nothing new.
  assert.equal(await first.locator('#keys button[data-key="F1"]').isDisabled(), true);
  await first.keyboard.press('F6');
  assert.match(await first.locator('#notice').textContent(), /session has ended/);
  assert.deepEqual(first.problems, []);
});
