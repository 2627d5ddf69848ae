// The keyboard in the page's windows, by keyboard and mouse: keys typed faster than the
// session answers each act where the one before left the focus (and are sent with the state
// version the answer before returned); a dialog moved by its caption still answers Esc and
// Enter; Esc leaves a Yes/No box open; hidden controls stay hidden; captions show whole.
// Function keys pressed while the macro works are not lost either.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { DATA, clickDrawing, closeSession, key, openSession, settled, state } from './harness.mjs';

let session, page, shot;

before(async () => {
  session = await openSession(`${DATA}square-and-line.json`, 'keyboard');
  ({ page, shot } = session);
});

after(async () => closeSession(session));

const dialog = () => page.locator('#modal-layer .window').last();
const control = (name) => dialog().locator(`[data-control="${name}"]`).first();
const input = (name) => dialog().locator(`input[data-control="${name}"], [data-control="${name}"] input`).first();
const modelFocus = async () => (await state(page)).modal.form.focus;
const browserFocus = () => page.evaluate(() => document.activeElement.closest('[data-control]')?.dataset.control);
const find = (cs, n) => cs.reduce((hit, c) => hit || (c.name === n ? c : find(c.controls, n)), null);

// Every answer to `path` held back a while, so that keys typed meanwhile find it on its way;
// gives the log of [version sent, version answered, status] of each call.
async function slowAnswers(path) {
  const log = [];
  await page.route(`**/${path}`, async (route) => {
    const sent = JSON.parse(route.request().postData()).version;
    await new Promise((r) => setTimeout(r, 200));
    const response = await route.fetch();
    const body = await response.text();
    log.push([sent, JSON.parse(body).version, response.status()]);
    await route.fulfill({ response, body });
  });
  return log;
}

// Keys pressed one after another without waiting for the page.
async function quickly(...keys) {
  for (const k of keys) await page.keyboard.press(k);
  await settled(page);
}

// Each call was made on the state the one before it returned, and none was refused.
function chained(log, what) {
  for (let i = 0; i < log.length; ++i) {
    assert.equal(log[i][2], 200, `${what}: call ${i} answered`);
    if (i > 0) assert.equal(log[i][0], log[i - 1][1], `${what}: call ${i} carries the version the one before returned`);
  }
}

async function drag(win, dx, dy) {
  const caption = win.locator('.caption .title');
  const box = await caption.boundingBox();
  const x = box.x + 20, y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y + dy, { steps: 5 });
  await page.mouse.up();
  await page.waitForTimeout(100);
}

test('function keys pressed while the macro answers are all sent, in order', async () => {
  const f6 = async () => (await state(page)).menu.labels.find((l) => l.key === 'F6').on;
  const was = await f6();
  const log = await slowAnswers('api/input');
  await quickly('F6', 'F6');
  assert.equal(await f6(), was, 'twice F6 switches the layer search and back');
  await quickly('F6', 'F6', 'F6');
  assert.equal(await f6(), !was, 'three times leaves it switched');
  await page.unroute('**/api/input');
  assert.equal(log.length, 5, 'every press reached the macro');
  chained(log, 'function keys');
  await key(page, 'F6');
  await shot(page, 'function-keys');

  // Up to the confirm dialog: the square as profile, its corner as reference, the line as path.
  await key(page, 'F1');
  await clickDrawing(page, -136, 32);
  await clickDrawing(page, -199, 1);
  await key(page, 'F1');
  await clickDrawing(page, 700, 0);
  assert.equal((await state(page)).modal?.form?.className, 'TfmConfirmParam');
});

test('quick Tabs move the focus one control each, and typing follows them', async () => {
  const start = await modelFocus();
  const slow = [];
  for (let i = 0; i < 5; ++i) {
    await key(page, 'Tab');
    slow.push(await modelFocus());
  }
  assert.equal(new Set([start, ...slow]).size, 6, `each Tab moves on: ${[start, ...slow]}`);
  await shot(page, 'five-tabs-one-by-one');

  const log = await slowAnswers('api/control');
  await quickly('Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab');
  assert.equal(await modelFocus(), start, 'five quick Shift+Tabs come back to the start');
  assert.equal(await browserFocus(), start, 'the browser focus follows the model');
  await quickly('Tab', 'Tab', 'Tab', 'Tab', 'Tab');
  assert.equal(await modelFocus(), slow[4], 'five quick Tabs go as far as five slow ones');
  assert.equal(await browserFocus(), slow[4]);
  await shot(page, 'five-quick-tabs');

  // Into the enlargement edit from the control before it, its text replaced by what is typed.
  await control('dceEnlEnd').click();
  await settled(page);
  await quickly('Shift+Tab', 'Tab', '2', 'Tab');
  const form = (await state(page)).modal.form;
  assert.equal(find(form.controls, 'dceEnlEnd').value, '2', 'the digit went into the edit the Tab reached');
  assert.notEqual(form.focus, 'dceEnlEnd', 'the last Tab left it');
  await page.unroute('**/api/control');
  chained(log, 'dialog keys');
  assert.equal(await page.locator('#notice').textContent(), '', 'nothing was refused');
  await shot(page, 'typed-after-tab');
});

test('controls the model hides are not drawn', async () => {
  const hidden = [];
  const walk = (cs) => cs.forEach((c) => { if (!c.visible) hidden.push(c.name); walk(c.controls); });
  walk((await state(page)).modal.form.controls);
  assert.ok(hidden.includes('cbZProfile'), 'the Z profile box is hidden in this dialog');
  for (const name of hidden) assert.equal(await control(name).isVisible(), false, `${name} is not drawn`);
  await shot(page, 'z-settings');
});

test('every caption of the advanced options shows whole', async () => {
  await control('btnAdvancedOpt').click();
  await settled(page);
  assert.equal((await state(page)).modal.form.className, 'TfmAdvanced');
  await shot(page, 'advanced-options');
  // Each caption's text lies within its control and within the window.
  const clipped = await dialog().evaluate((win) => {
    const client = win.querySelector('.client').getBoundingClientRect();
    const texts = win.querySelectorAll('.ctl .text, .ctl .radios span, .ctl.Button, .ctl.CheckBox .text, .ctl.Label');
    const out = [];
    for (const t of texts) {
      if (!t.textContent.trim() || t.closest('[hidden]')) continue;
      const range = document.createRange();
      range.selectNodeContents(t);
      const text = range.getBoundingClientRect();
      const box = t.closest('.ctl').getBoundingClientRect();
      // The box a caption may use: its row in a radio group, else its control.
      const row = t.closest('.radios label')?.getBoundingClientRect() || box;
      const right = Math.min(row.right, client.right);
      const bottom = Math.min(row.bottom, client.bottom);
      if (text.right > right + 0.5 || text.left < box.left - 0.5 || text.bottom > bottom + 0.5)
        out.push(`${t.textContent} (${text.left.toFixed(0)}…${text.right.toFixed(0)} in ${box.left.toFixed(0)}…${right.toFixed(0)})`);
    }
    return out;
  });
  assert.deepEqual(clipped, []);
});

test('a dialog moved by its caption still answers Esc and Enter', async () => {
  const before = await dialog().boundingBox();
  await drag(dialog(), 60, 40);
  const moved = await dialog().boundingBox();
  assert.ok(Math.abs(moved.x - before.x - 60) < 2 && Math.abs(moved.y - before.y - 40) < 2, 'the dialog moved');
  await shot(page, 'advanced-options-moved');
  await key(page, 'Escape');
  assert.equal((await state(page)).modal.form.className, 'TfmConfirmParam', 'Esc closed the advanced options');

  await drag(dialog(), -50, 30);
  await shot(page, 'confirm-moved');
  assert.ok(await browserFocus(), 'the focus stays on a control of the dialog');
  await key(page, 'Tab');
  assert.equal(await browserFocus(), await modelFocus(), 'Tab moves the focus after the move too');
});

test('Esc leaves a Yes/No message box open; Tab and Enter answer it', async () => {
  // The enlargement typed above, with neither axis to enlarge, is refused with a question.
  for (const name of ['cbEnlX', 'cbEnlY']) {
    if (await input(name).isChecked()) await input(name).click();
    await settled(page);
  }
  await key(page, 'Enter');
  let s = await state(page);
  assert.equal(s.modal.kind, 'message');
  assert.deepEqual(s.modal.buttons, ['Yes', 'No']);
  assert.equal(s.modal.cancel, null, 'a Yes/No box has no cancel button');
  await shot(page, 'yes-no-box');
  await key(page, 'Escape');
  s = await state(page);
  assert.equal(s.modal.kind, 'message', 'Esc leaves the box open');
  await drag(page.locator('#modal-layer .window.message'), 40, 20);
  await key(page, 'Escape');
  assert.equal((await state(page)).modal.kind, 'message', 'also once it was moved');
  await key(page, 'Tab');
  assert.equal(await page.evaluate(() => document.activeElement.dataset.button), 'No');
  await shot(page, 'yes-no-box-on-no');
  await key(page, 'Enter');
  s = await state(page);
  assert.equal(s.modal.kind, 'dialog', 'No goes back to the dialog');
  assert.equal(s.modal.form.focus, 'cbEnlX');

  // The X axis enlarged, the dialog moved, Enter gives the sweep.
  await input('cbEnlX').click();
  await settled(page);
  await drag(dialog(), 30, -20);
  await key(page, 'Enter');
  await page.waitForFunction(() => window.qelvane.scene().faces > 0, null, { timeout: 120000 });
  assert.equal((await state(page)).modal, null);
  await shot(page, 'swept');
  assert.deepEqual(page.problems, []);
});
