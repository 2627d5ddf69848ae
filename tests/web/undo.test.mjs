// Undo, redo and save in the browser by keyboard and mouse: a sweep taken back and done
// again with Ctrl+Z / Ctrl+Y / Ctrl+Shift+Z, the toolbar's buttons and the entry line's
// words; the drawing saved on the server with Ctrl+S and the Save button and read back from
// its file, and saved as a new name typed at the command line; a drawing from no file saved
// under the name Save asks for; a tab closed with unsaved changes asks first; a server stopped
// with unsaved changes keeps them in a recovery file.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { DATA, apiGet, clickDrawing, closeSession, key, openSession, settled, state } from './harness.mjs';

let session, page, shot, dir, drawing;

before(async () => {
  // The server works on a copy of the drawing in a folder of its own: saving writes it.
  session = await openSession(`${DATA}square-and-line.json`, 'undo');
  ({ page, shot } = session);
  ({ drawing, folder: dir } = session.server);
});

after(async () => {
  if (session) await closeSession(session).catch(() => {});
  rmSync(dir, { recursive: true, force: true });
});

const faces = async () => page.evaluate(() => window.qelvane.scene().faces);
const fileEntities = () => JSON.parse(readFileSync(drawing, 'utf8')).entities;
const kinds = (entities) => entities.map((e) => e.kind).join(',');

// Waits for the 3D view to show n faces; the server counts the same (the count comes once the
// faces are laid out, after the answer the page holds).
async function showsFaces(n) {
  await settled(page);
  await page.waitForFunction((want) => window.qelvane.scene().faces === want, n, { timeout: 60000 });
  assert.equal((await apiGet(page, 'api/state')).faces, n);
}

async function typeCommand(text) {
  await page.locator('#entry').fill(text);
  await page.keyboard.press('Enter');
  await settled(page);
}

test('a sweep is made and the drawing shows unsaved changes', async () => {
  assert.equal(await page.locator('#undo').isDisabled(), true, 'nothing to undo yet');
  assert.equal((await state(page)).drawing.modified, false);
  await key(page, 'F1');
  await clickDrawing(page, -168, 1.5);
  await typeCommand('-6.25,0');
  await page.locator('#keys button[data-key="F1"]').click();
  await settled(page);
  await clickDrawing(page, 480, 0);
  await key(page, 'Enter');  // the confirm dialog's OK
  await showsFaces(4);
  const d = (await state(page)).drawing;
  assert.deepEqual(d, { file: 'square-and-line.json', modified: true, undo: true, redo: false });
  assert.match(await page.title(), /^● square-and-line\.json/);
  assert.equal(await page.locator('#undo').isDisabled(), false);
  await shot(page, 'swept');
});

test('Ctrl+Z takes the sweep back, Ctrl+Y and Ctrl+Shift+Z do it again', async () => {
  assert.equal(await page.evaluate(() => document.activeElement.id), 'entry');
  await key(page, 'Control+z');
  await showsFaces(0);
  assert.equal((await state(page)).entities, 0);
  assert.equal(await page.locator('#redo').isDisabled(), false);
  await shot(page, 'ctrl-z');
  await key(page, 'Control+y');
  await showsFaces(4);
  await key(page, 'Control+z');
  await showsFaces(0);
  await key(page, 'Control+Shift+Z');
  await showsFaces(4);
  assert.equal((await state(page)).entities, 4);
  await shot(page, 'ctrl-shift-z');
});

test('the toolbar buttons and the entry line\'s words undo and redo', async () => {
  await page.locator('#undo').click();
  await showsFaces(0);
  await shot(page, 'undo-button');
  await page.locator('#redo').click();
  await showsFaces(4);
  await typeCommand('undo');
  await showsFaces(0);
  await typeCommand('redo');
  await showsFaces(4);
  assert.equal(await page.locator('#redo').isDisabled(), true, 'nothing left to redo');
});

test('Ctrl+S and the Save button write the drawing on the server', async () => {
  const original = fileEntities();
  await key(page, 'Control+s');
  await page.waitForFunction(() => window.qelvane.state().drawing.modified === false);
  let saved = fileEntities();
  assert.equal(saved.length, original.length + 4);
  assert.equal(kinds(saved), `${kinds(original)},polygon,polygon,polygon,polygon`);
  assert.deepEqual(saved.slice(0, original.length).map((e) => e.kind), original.map((e) => e.kind));
  assert.match(await page.locator('#notice').textContent(), /Saved square-and-line\.json/);
  assert.doesNotMatch(await page.title(), /●/);
  await shot(page, 'saved-by-ctrl-s');

  await page.locator('#undo').click();
  await showsFaces(0);
  assert.equal((await state(page)).drawing.modified, true, 'undone after the save: a change');
  await page.locator('#save').click();
  await page.waitForFunction(() => window.qelvane.state().drawing.modified === false);
  saved = fileEntities();
  assert.equal(kinds(saved), kinds(original));
  await shot(page, 'saved-by-button');
});

test('closing the tab with unsaved changes asks first', async () => {
  await typeCommand('redo');
  await showsFaces(4);
  assert.equal((await state(page)).drawing.modified, true);
  const asked = new Promise((resolve) => page.once('dialog', async (d) => {
    resolve(d.type());
    await d.dismiss();  // stay on the page
  }));
  await page.close({ runBeforeUnload: true });
  assert.equal(await asked, 'beforeunload');
  assert.deepEqual(page.problems, [], 'no script errors');
});

test('a server stopped with unsaved changes keeps them in a recovery file', async () => {
  const server = session.server;
  await session.browser.close();
  const status = await server.stop({ keep: true });
  session = null;
  assert.deepEqual(status, { code: 0, signal: null }, server.stderr());
  const recovered = join(dir, 'square-and-line.recovered.json');
  assert.match(server.stderr(), new RegExp(`changes that were not saved; they are kept in ${recovered.replace(/[.]/g, '\\.')}`));
  assert.ok(existsSync(recovered));
  const entities = JSON.parse(readFileSync(recovered, 'utf8')).entities;
  assert.equal(kinds(entities), `${kinds(fileEntities())},polygon,polygon,polygon,polygon`);
});

test('`save NAME` typed at the command line writes a new file, the drawing\'s from then on', async () => {
  const other = await openSession(`${DATA}square-and-line.json`, 'undo-save-as');
  try {
    const p = other.page;
    const { folder } = other.server;
    const original = JSON.parse(readFileSync(other.server.drawing, 'utf8')).entities;
    const type = async (text) => {
      await p.locator('#entry').fill(text);
      await p.keyboard.press('Enter');
      await settled(p);
    };
    await type('save copy.json');
    const copy = join(folder, 'copy.json');
    assert.ok(existsSync(copy), 'the new file is written beside the drawing');
    assert.equal(kinds(JSON.parse(readFileSync(copy, 'utf8')).entities), kinds(original));
    assert.equal((await state(p)).drawing.file, 'copy.json');
    assert.match(await p.title(), /^copy\.json/);
    assert.match(await p.locator('#notice').textContent(), /Saved copy\.json/);
    await other.shot(p, 'saved-as');

    // A name that is taken, or that names a folder, is refused and nothing is written.
    const before = readFileSync(copy, 'utf8');
    await type('save square-and-line.json');
    assert.match(await p.locator('#notice').textContent(), /exists already/);
    await type('save ../outside.json');
    assert.match(await p.locator('#notice').textContent(), /plain file name/);
    assert.equal(existsSync(join(folder, '..', 'outside.json')), false);
    assert.equal(readFileSync(copy, 'utf8'), before);
    assert.equal((await state(p)).drawing.file, 'copy.json', 'still the drawing\'s file');
    await other.shot(p, 'save-as-refused');
    assert.deepEqual(p.problems, []);
  } finally {
    await closeSession(other);
  }
});

test('a drawing from no file is saved under the name Save asks for, the drawing\'s file from then on', async () => {
  const untitled = await openSession(null, 'undo-untitled');
  try {
    const p = untitled.page;
    const { folder } = untitled.server;
    assert.equal((await state(p)).drawing.file, null);
    assert.match(await p.title(), /^Untitled/);
    // Asked for a name and cancelled: nothing is written.
    p.once('dialog', (d) => d.dismiss());
    await p.locator('#save').click();
    await settled(p);
    assert.deepEqual(readdirSync(folder), []);
    // Given one: written in the server's folder, and the drawing's file from then on.
    const asked = new Promise((resolve) => p.once('dialog', async (d) => {
      resolve(d.message());
      await d.accept('plan.json');
    }));
    await p.locator('#save').click();
    assert.match(await asked, /Save the drawing as/);
    await p.waitForFunction(() => window.qelvane.state().drawing.file === 'plan.json');
    assert.ok(existsSync(join(folder, 'plan.json')));
    assert.equal(JSON.parse(readFileSync(join(folder, 'plan.json'), 'utf8')).format, 'qelvane-drawing');
    assert.match(await p.title(), /^plan\.json/);
    assert.match(await p.locator('#notice').textContent(), /Saved plan\.json/);
    await untitled.shot(p, 'saved-untitled');
    // Saved again with Ctrl+S: no question now.
    let askedAgain = false;
    p.once('dialog', async (d) => { askedAgain = true; await d.dismiss(); });
    await key(p, 'Control+s');
    await settled(p);
    assert.equal(askedAgain, false);
    assert.deepEqual(p.problems, []);
  } finally {
    await closeSession(untitled);
  }
});
