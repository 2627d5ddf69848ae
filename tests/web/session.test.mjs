// A whole session in the browser by mouse and keyboard: the function keys from the keyboard,
// an error line, a profile and its reference point picked in the plan view (the second typed
// at the command line), a line path picked, the confirm dialog answered with Enter, the faces
// seen in the 3D view, and the STL downloaded.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  DATA, apiGet, clickDrawing, closeSession, downloadBy, key, openSession, settled, state, stlTriangles,
} from './harness.mjs';

let session, page, shot;

before(async () => {
  session = await openSession(`${DATA}square-and-line.json`, 'session');
  ({ page, shot } = session);
});

after(async () => closeSession(session));

const label = (k) => page.locator(`#keys button[data-key="${k}"]`);

test('the first menu, with the entry line holding the focus', async () => {
  await shot(page, 'first-menu');
  assert.equal(await page.locator('#menu-title').textContent(), 'Section Profile');
  assert.equal(await page.locator('#keys button').count(), 20);
  const s = await state(page);
  for (const l of s.menu.labels)
    assert.equal(await label(l.key).locator('.t').textContent(), l.text, `label ${l.key}`);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'entry');
});

test('F1…F10 and Shift+F1…F10 from the keyboard are the function keys', async () => {
  // Which key each press sends, held back from the macro.
  const sent = [];
  await page.route('**/api/input', (route) => {
    sent.push(JSON.parse(route.request().postData()).key);
    route.fulfill({ status: 409, contentType: 'application/json', body: '{"error":"held by the test"}' });
  });
  for (const shift of [false, true])
    for (let n = 1; n <= 10; ++n) await key(page, `${shift ? 'Shift+' : ''}F${n}`);
  await page.unroute('**/api/input');
  const names = (p) => ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'].map((d) => p + d);
  assert.deepEqual(sent, [...names('F'), ...names('S')]);

  // F6 switches the host's layer search; its label shows the state.
  const f6 = async () => (await state(page)).menu.labels.find((l) => l.key === 'F6').on;
  const before = await f6();
  assert.equal(typeof before, 'boolean', 'F6 shows an on/off state');
  await key(page, 'F6');
  assert.equal(await f6(), !before);
  // The button follows the state when the page next draws the menu.
  await page.waitForFunction(
    (want) => document.querySelector('#keys button[data-key="F6"]').classList.contains('on') === want, !before,
    { timeout: 10000 });
  await shot(page, 'layer-search-switched');
  await key(page, 'F6');
  assert.equal(await f6(), before);
  await key(page, 'F1');  // pick single entities as the profile
});

test('a click where there is no entity gives the macro\'s error line', async () => {
  assert.match((await state(page)).menu.prompt, /profile/i);
  await clickDrawing(page, 300, -300);
  await page.waitForFunction(() => document.getElementById('error').textContent !== '');
  const error = await page.locator('#error').textContent();
  assert.equal(error, (await state(page)).menu.error);
  assert.match(error, /No suitable entity found/);
  await shot(page, 'error-line');
});

test('the profile is picked in the plan view and its reference point typed', async () => {
  // The square's lower edge, a little off it: the click snaps onto the entity.
  await clickDrawing(page, -168, 1.5);
  const s = await state(page);
  assert.equal(s.menu.prompt, 'Select Reference Point for Profile');
  const plan = await apiGet(page, 'api/plan');
  assert.equal(s.highlights.length, 1, 'the picked profile is highlighted');
  assert.ok(plan.entities.some((e) => e.addr.join() === s.highlights[0].join()), 'the highlight is a plan entity');
  // With the pointer off it, the plan view draws it in the highlight's orange.
  const box = await page.locator('#plan').boundingBox();
  await page.mouse.move(box.x + box.width - 20, box.y + 20);
  await page.waitForFunction(() => {
    const c = document.getElementById('plan');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4)
      if (Math.abs(d[i] - 0xe0) < 30 && Math.abs(d[i + 1] - 0x7b) < 30 && d[i + 2] < 60) n += 1;
    return n > 20;
  }, null, { timeout: 10000 });
  await shot(page, 'profile-picked');
  // The drawing is in decimal inches: -6.25" is -200 drawing units.
  await page.keyboard.type('-6.25,0');
  await page.keyboard.press('Enter');
  await settled(page);
  assert.equal((await state(page)).menu.title, 'Qelvane Path');
  // The profile's preview window shows its picture, fetched with the page's token.
  await page.waitForFunction(() => [...document.querySelectorAll('#windows img')]
    .some((img) => img.complete && img.naturalWidth > 0 && img.src.startsWith('blob:')), null, { timeout: 30000 });
  await shot(page, 'path-menu');
  // Shift+F1 is S1, "Cap Ends": on, then off again for the sweep below.
  const s1 = async () => (await state(page)).menu.labels.find((l) => l.key === 'S1');
  assert.equal((await s1()).text, 'Cap Ends');
  const capped = (await s1()).on;
  await key(page, 'Shift+F1');
  assert.equal((await s1()).on, !capped);
  await key(page, 'Shift+F1');
  assert.equal((await s1()).on, capped);
});

test('a line path is picked, the confirm dialog answered, and the faces shown and exported', async () => {
  await label('F1').click();  // a single entity as the path
  await settled(page);
  await clickDrawing(page, 480, 0);
  const s = await state(page);
  assert.equal(s.modal?.kind, 'dialog');
  const dialog = page.locator('#modal-layer .window');
  assert.equal(await dialog.locator('.caption .title').textContent(), s.modal.form.caption);
  assert.equal(s.modal.form.caption, 'Confirm Qelvane Parameters');
  await shot(page, 'confirm-dialog');
  await key(page, 'Enter');  // the default button: OK
  await page.waitForFunction(() => window.qelvane.scene().faces > 0, null, { timeout: 120000 });
  await shot(page, 'faces');

  // Four sides of the square along the line; no caps.
  const scene = await page.evaluate(() => window.qelvane.scene());
  assert.equal(scene.faces, 4);
  assert.equal(scene.triangles, 8);
  assert.equal((await state(page)).entities, 4);
  assert.match(await page.locator('#status').textContent(), /\b4 faces\b/);

  const stl = await downloadBy(page, 'STL');
  assert.match(stl.name, /\.stl$/);
  const triangles = stlTriangles(stl.bytes);
  assert.equal(triangles.length, scene.triangles);
  // The sides run the line's length: 960 drawing units are 30 inches, 762 mm.
  const xs = triangles.flat().map((p) => p[0]);
  assert.ok(Math.abs(Math.max(...xs) - Math.min(...xs) - 762) < 0.01, 'the sweep spans the path');

  assert.deepEqual(page.foreignRequests, [], 'the page loads nothing from outside the machine');
  assert.deepEqual(page.problems, [], 'no script errors');
});
