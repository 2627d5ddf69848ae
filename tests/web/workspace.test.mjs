// The page as a drawing workspace, by mouse and keyboard: windows that open and stay clear
// of the function keys and remember where they were dragged, a traced path and its dashed
// offset shown in the plan, edit boxes that refuse keys with a beep and turn red when left
// with text they cannot read, View Help opening the manual, and Fit on a one-point drawing.
import assert from 'node:assert/strict';
import { writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  DATA, clickDrawing, closeSession, key, openSession, settled, state,
} from './harness.mjs';

let session, page, shot;

before(async () => {
  session = await openSession(`${DATA}square-and-line.json`, 'workspace');
  ({ page, shot } = session);
});

after(async () => closeSession(session));

const rect = (selector) => page.locator(selector).first().boundingBox();
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// Each window of the page lies clear of the function keys, the toolbar and the command line.
async function assertClear(selector, what) {
  const win = await rect(selector);
  assert.ok(win, `${what} is shown`);
  for (const free of ['#menu', '#toolbar', '#command'])
    assert.ok(!overlaps(win, await rect(free)), `${what} ${JSON.stringify(win)} leaves ${free} free`);
}

test('the profile is picked; its window opens clear of the function keys and keeps its place', async () => {
  await key(page, 'F1');
  await clickDrawing(page, -136, 32);
  await clickDrawing(page, -199, 1);  // the corner (-200, 0) as reference point
  let s = await state(page);
  assert.ok(s.windows.length > 0, 'the profile window is shown');
  const selector = `#windows .window[data-handle="${s.windows[0].handle}"]`;
  await shot(page, 'profile-window');
  await assertClear(selector, 'the profile window');

  // The function keys under where the window stood in the form model take their clicks.
  const f7 = page.locator('#keys button[data-key="F7"]');
  const confirmOn = (await state(page)).menu.labels.find((l) => l.key === 'F7').on;
  await f7.click();
  await settled(page);
  assert.equal((await state(page)).menu.labels.find((l) => l.key === 'F7').on, !confirmOn, 'F7 takes the click');
  await f7.click();
  await settled(page);

  // Dragged by its caption it moves; dragged onto the keys it stops at their edge.
  const caption = page.locator(`${selector} .caption`);
  const start = await caption.boundingBox();
  await page.mouse.move(start.x + 30, start.y + 10);
  await page.mouse.down();
  await page.mouse.move(start.x + 110, start.y + 70, { steps: 5 });
  await page.mouse.up();
  const moved = await rect(selector);
  assert.ok(Math.abs(moved.x - (start.x + 80)) < 2 && Math.abs(moved.y - (start.y + 60)) < 2, `moved to ${JSON.stringify(moved)}`);
  await page.mouse.move(moved.x + 30, moved.y + 10);
  await page.mouse.down();
  await page.mouse.move(5, moved.y + 10, { steps: 5 });
  await page.mouse.up();
  await assertClear(selector, 'the window dragged towards the keys');
  const menu = await rect('#menu');
  const kept = await rect(selector);
  assert.ok(Math.abs(kept.x - (menu.x + menu.width)) < 2, 'it stops at the edge of the keys');
  await shot(page, 'profile-window-dragged');

  // A reload shows it where it was put.
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 60000 });
  const again = await rect(selector);
  assert.ok(Math.abs(again.x - kept.x) < 2 && Math.abs(again.y - kept.y) < 2, `after a reload at ${JSON.stringify(again)}`);
  await shot(page, 'profile-window-after-reload');
});

test('tracing shows the traced segments and the dashed offset path', async () => {
  await key(page, 'F4');
  // Points to the right of the profile window, which stands over the plan's left side.
  await clickDrawing(page, 500, 200);
  await clickDrawing(page, 900, 200);
  let sketch = await page.evaluate(() => window.qelvane.sketch());
  const solid = () => sketch.filter((l) => !l.dashed).map((l) => l.lines[0].map(Math.round));
  assert.deepEqual(solid(), [[500, 200, 900, 200]], 'the segment between the picks');
  assert.equal(sketch.filter((l) => l.dashed).length, 0, 'no offset path without an offset');
  await shot(page, 'traced');

  // An offset of 20" (640 drawing units) typed in the offset menu for the segments to come:
  // the next segment's offset path runs dashed 640 beside it.
  await key(page, 'F8');
  await key(page, 'F3');
  await page.keyboard.type('20');
  await key(page, 'Enter');
  await clickDrawing(page, 900, 500);
  sketch = await page.evaluate(() => window.qelvane.sketch());
  assert.deepEqual(solid(), [[500, 200, 900, 200], [900, 200, 900, 500]], 'the segments between the picks');
  const dashed = sketch.filter((l) => l.dashed).map((l) => l.lines[0]);
  assert.ok(dashed.length >= 2, `the offset path is drawn dashed (${JSON.stringify(sketch)})`);
  // Some dashed segment runs parallel to a traced one, 640 beside it.
  const beside = ([ax, ay, bx, by], d) => {
    const away = (px, py) => Math.abs((bx - ax) * (ay - py) - (ax - px) * (by - ay)) / Math.hypot(bx - ax, by - ay);
    return Math.abs(away(d[0], d[1]) - 640) < 0.01 && Math.abs(away(d[2], d[3]) - 640) < 0.01;
  };
  assert.ok(dashed.some((d) => solid().some((t) => beside(t, d))),
    `a dashed segment lies 640 beside a traced one: ${JSON.stringify(dashed)}`);
  await shot(page, 'traced-with-offset');

  // Cancelling the trace takes both off the plan.
  await key(page, 'Shift+F8');
  sketch = await page.evaluate(() => window.qelvane.sketch());
  assert.deepEqual(sketch, [], 'nothing traced is left on the plan');
  await shot(page, 'trace-cancelled');
});

test('points typed relative to the last one: @dx,dy and @distance<angle', async () => {
  await key(page, 'F4');
  await clickDrawing(page, 500, 200);
  const entry = page.locator('#entry');
  for (const text of ['@12.5,0', '@10<90']) {  // 400 along X, then 320 (10") straight up
    await entry.fill(text);
    await key(page, 'Enter');
  }
  const sketch = await page.evaluate(() => window.qelvane.sketch());
  // The traced segments (the offset set before still draws its dashed path beside them).
  assert.deepEqual(sketch.filter((l) => !l.dashed).map((l) => l.lines[0].map(Math.round)),
    [[500, 200, 900, 200], [900, 200, 900, 520]]);
  await shot(page, 'typed-relative');
  await entry.fill('@1<north');
  await key(page, 'Enter');
  assert.match(await page.locator('#notice').textContent(), /angle/, 'an unreadable angle is named');
  await key(page, 'Shift+F8');
});

test('an edit box refuses letters with a beep and turns red when left with unreadable text', async () => {
  await key(page, 'F1');
  await clickDrawing(page, 700, 0);  // the line as path: the confirm dialog opens
  const s = await state(page);
  assert.equal(s.modal?.form?.className, 'TfmConfirmParam', JSON.stringify([s.menu, s.modal]));
  const edit = page.locator('#modal-layer input[data-control="dceEnlEnd"]');
  const model = async () => {
    const find = (cs, n) => cs.reduce((hit, c) => hit || (c.name === n ? c : find(c.controls, n)), null);
    return find((await state(page)).modal.form.controls, 'dceEnlEnd');
  };
  await edit.click();
  await key(page, 'End');
  const before = await model();
  const beeps = (await state(page)).beeps;
  for (const ch of 'abc') await key(page, ch);
  assert.equal((await model()).value, before.value, 'letters do not reach the text');
  assert.equal(await edit.inputValue(), before.value, 'the box shows the text unchanged');
  assert.equal((await state(page)).beeps, beeps + 3, 'each refused letter beeps');
  await shot(page, 'letters-refused');

  // Text the box cannot read: left with Tab, it turns the error colour, white on red.
  for (let i = 0; i < before.value.length; ++i) await key(page, 'Backspace');
  for (const ch of '..') await key(page, ch);
  assert.equal(await edit.inputValue(), '..');
  await key(page, 'Tab');
  const bad = await model();
  assert.equal(bad.color, '#ff0000', 'the model holds the error colour');
  const painted = await edit.evaluate((e) => [getComputedStyle(e).backgroundColor, getComputedStyle(e).color]);
  assert.deepEqual(painted, ['rgb(255, 0, 0)', 'rgb(255, 255, 255)'], 'the page shows it');
  await shot(page, 'unreadable-left-red');

  // Readable text again: it turns back when left.
  await edit.click();
  await key(page, 'End');
  await key(page, 'Backspace');
  await key(page, 'Backspace');
  await key(page, '2');
  await key(page, 'Tab');
  assert.equal((await model()).color, '#ffffff');
  assert.equal(await edit.evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(255, 255, 255)');
  await shot(page, 'readable-again');
  await key(page, 'Escape');  // the run is abandoned: back in the path menu
  assert.equal((await state(page)).modal, null);
});

test('View Help opens the manual served by the page in a tab of its own', async () => {
  await key(page, 'Shift+F9');
  const s = await state(page);
  assert.equal(s.modal?.form?.className, 'TfmAbout');
  await assertClear('#modal-layer .window.form', 'the About window');
  const [tab] = await Promise.all([
    page.context().waitForEvent('page', { timeout: 30000 }),
    page.locator('#modal-layer [data-control="btnHelp"]').click(),
  ]);
  await settled(page);
  assert.match(tab.url(), /^blob:http:\/\/127\.0\.0\.1:\d+\//, 'the tab shows what the page fetched');
  const head = await page.evaluate(async () => {
    const r = await fetch('api/document?n=1', {
      cache: 'no-store', headers: { 'X-Qelvane-Token': sessionStorage.getItem('qelvane-token') },
    });
    return [r.headers.get('Content-Type'), new TextDecoder().decode((await r.arrayBuffer()).slice(0, 5))];
  });
  assert.deepEqual(head, ['application/pdf', '%PDF-'], 'the document is the manual as a PDF');
  await shot(page, 'help-opened');
  await tab.close();
  await key(page, 'Escape');
  assert.equal((await state(page)).modal, null, 'Esc closes the About window');
  assert.deepEqual(page.problems, []);
});

test('snap modes: the midpoint of the line, and switched off, the nearest point on it', async () => {
  assert.notEqual((await state(page)).request, 'none', 'the path menu waits for a pick');
  const plan = await page.locator('#plan').boundingBox();
  const hover = async (x, y) => {
    const [px, py] = await page.evaluate(([a, b]) => window.qelvane.toScreen(a, b), [x, y]);
    await page.mouse.move(plan.x + px, plan.y + py + 3, { steps: 2 });  // 3 pixels below the line
    await page.waitForTimeout(300);
    return page.locator('#readout').textContent();
  };
  const mid = await page.locator('#plan-tools button[data-snap="mid"]');
  assert.match(await hover(484, 0), /midpoint/, 'near the middle of the line');
  await shot(page, 'snap-midpoint');
  await mid.click();
  assert.equal(await mid.getAttribute('aria-pressed'), 'false');
  assert.match(await hover(484, 0), /on entity/, 'with midpoints off, onto the line');
  await shot(page, 'snap-midpoint-off');
  await mid.click();
  assert.match(await hover(484, 0), /midpoint/, 'and on again');
});

test('Fit on a drawing that is one point shows a usable view', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'qelvane-web-point-'));
  const drawing = join(dir, 'one-point.json');
  writeFileSync(drawing, JSON.stringify({
    format: 'qelvane-drawing', version: 1,
    settings: { unitStyle: 5, angleStyle: 1, zBase: 0, zHeight: 96 },
    layers: ['Default'],
    entities: [{ kind: 'line', color: 1, linpt1: [500, 500, 0], linpt2: [500, 500, 0] }],
  }));
  const one = await openSession(drawing, 'workspace-one-point');
  try {
    const p = one.page;
    await p.locator('#plan-fit').click();
    const [x0] = await p.evaluate(() => window.qelvane.toScreen(0, 0));
    const [x1] = await p.evaluate(() => window.qelvane.toScreen(384, 0));
    const plan = await p.locator('#plan').boundingBox();
    assert.ok(x1 - x0 > 20 && x1 - x0 <= plan.width, `a foot is ${x1 - x0} pixels wide: visible and within the view`);
    // The readout tells points apart that lie 40 pixels apart.
    const read = async (dx) => {
      await p.mouse.move(plan.x + plan.width / 2 + dx, plan.y + plan.height / 2);
      await p.waitForFunction(() => /X \S/.test(document.getElementById('readout').textContent));
      await p.waitForTimeout(200);
      return p.locator('#readout').textContent();
    };
    assert.notEqual(await read(-20), await read(20), 'the readout changes across the view');
    await one.shot(p, 'one-point-fitted');
  } finally {
    await closeSession(one);
    rmSync(dir, { recursive: true, force: true });
  }
});
