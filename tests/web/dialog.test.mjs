// The confirm dialog edited through the page: its focus and default button as the toolkit
// gives them, a refused combination answered in a message box, and edited values that reach
// the sweep (capped ends, an enlargement at the path's end), measured in the exported STL.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  DATA, clickDrawing, closeSession, downloadBy, key, openSession, settled, state, stlTriangles,
} from './harness.mjs';

let session, page, shot;

before(async () => {
  session = await openSession(`${DATA}square-and-line.json`, 'dialog');
  ({ page, shot } = session);
  // Up to the confirm dialog: the square as profile, its corner as reference, the line as path.
  await key(page, 'F1');
  await clickDrawing(page, -136, 32);
  await clickDrawing(page, -199, 1);  // snaps to the corner (-200, 0)
  await key(page, 'F1');
  await clickDrawing(page, 700, 0);
});

after(async () => closeSession(session));

const dialog = () => page.locator('#modal-layer .window.form');
const control = (name) => dialog().locator(`[data-control="${name}"]`).first();
const input = (name) => dialog().locator(`input[data-control="${name}"], [data-control="${name}"] input`).first();

test('the dialog opens with the focus on its first tab stop', async () => {
  const s = await state(page);
  assert.equal(s.modal.kind, 'dialog');
  assert.equal(s.modal.form.className, 'TfmConfirmParam');
  assert.match(s.modal.form.handle, /^[0-9a-f]{32}$/, 'the page knows the window by a random name');
  await shot(page, 'dialog-open');
  const focused = await page.evaluate(() => document.activeElement.closest('[data-control]')?.dataset.control);
  assert.equal(focused, s.modal.form.focus, 'the browser focus is where the form model has it');
  assert.equal(await page.evaluate(() => document.activeElement.id), '', 'the entry line gives up the focus');
});

test('a refused combination brings a Yes/No message box; Esc leaves it open, No answers it', async () => {
  // An enlargement at the path's end with neither axis to enlarge.
  await control('dceEnlEnd').click();
  await control('dceEnlEnd').fill('2');
  await key(page, 'Tab');
  for (const name of ['cbEnlX', 'cbEnlY']) {
    await input(name).click();
    await settled(page);
    assert.equal((await input(name).isChecked()), false, `${name} unchecked`);
  }
  await key(page, 'Enter');
  const s = await state(page);
  assert.equal(s.modal.kind, 'message');
  assert.deepEqual(s.modal.buttons, ['Yes', 'No']);
  const box = page.locator('#modal-layer .window.message');
  assert.match(await box.locator('.text').textContent(), /disabled on both X & Y axis/);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.button), 'Yes', 'the default button has the focus');
  await shot(page, 'message-box');
  await key(page, 'Escape');
  assert.equal((await state(page)).modal.kind, 'message', 'a Yes/No box has no cancel button for Esc');
  await box.locator('button[data-button="No"]').click();
  await settled(page);
  const back = await state(page);
  assert.equal(back.modal.kind, 'dialog', 'No keeps the dialog open');
  assert.equal(back.modal.form.focus, 'cbEnlX', 'the dialog puts the focus on the X box');
  await shot(page, 'back-in-dialog');
});

test('the edited values reach the sweep', async () => {
  for (const name of ['cbEnlX', 'cbEnlY', 'chbCap']) {
    await input(name).click();
    await settled(page);
    assert.equal(await input(name).isChecked(), true, `${name} checked`);
  }
  const form = (await state(page)).modal.form;
  const find = (cs, n) => cs.reduce((hit, c) => hit || (c.name === n ? c : find(c.controls, n)), null);
  assert.equal(find(form.controls, 'dceEnlEnd').value, '2', 'the typed value is in the form model');
  await shot(page, 'dialog-edited');
  await key(page, 'Enter');
  await page.waitForFunction(() => window.qelvane.scene().faces > 0, null, { timeout: 120000 });
  await shot(page, 'swept');

  // Four sides and two caps.
  const scene = await page.evaluate(() => window.qelvane.scene());
  assert.equal(scene.faces, 6);
  const triangles = stlTriangles((await downloadBy(page, 'STL')).bytes);
  assert.equal(triangles.length, scene.triangles);
  // Each corner of the mesh is used by an even number of triangle edges: it is closed.
  const edges = new Map();
  const id = (p) => p.map((v) => v.toFixed(3)).join(',');
  for (const t of triangles)
    for (let k = 0; k < 3; ++k) {
      const e = [id(t[k]), id(t[(k + 1) % 3])].sort().join('|');
      edges.set(e, (edges.get(e) || 0) + 1);
    }
  assert.ok([...edges.values()].every((n) => n === 2), 'capped ends close the mesh');
  // The profile is 64 units (2", 50.8 mm) high at the path's start and twice that at its end.
  const corners = triangles.flat();
  const xs = corners.map((p) => p[0]);
  const height = (x) => {
    const zs = corners.filter((p) => Math.abs(p[0] - x) < 0.01).map((p) => p[2]);
    return Math.max(...zs) - Math.min(...zs);
  };
  assert.ok(Math.abs(height(Math.min(...xs)) - 50.8) < 0.01, `start height ${height(Math.min(...xs))}`);
  assert.ok(Math.abs(height(Math.max(...xs)) - 101.6) < 0.01, `end height ${height(Math.max(...xs))}`);
  assert.deepEqual(page.problems, []);
  // Windows opened and closed on the way (the profile preview among them): no failed load.
  assert.deepEqual(page.consoleErrors, []);
});
