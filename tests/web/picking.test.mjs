// Picking points in the plan view by mouse and keyboard while a path is traced: the foot of
// a perpendicular and a crossing of two lines snapped to, the ortho lock switched on with
// its button and held with Shift, and a plain click with both off. Each point is checked as
// the macro got it — the traced segments in the session's plan data — not as the page shows it.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { apiGet, clickDrawing, closeSession, key, openSession, settled, state } from './harness.mjs';

// The square profile, a level line along the X axis and a slanted line crossing it at (600, 0).
const DRAWING = {
  format: 'qelvane-drawing', version: 1,
  settings: { unitStyle: 5, angleStyle: 1, zBase: 0, zHeight: 96 },
  layers: ['Default'],
  entities: [
    {
      kind: 'polyline', color: 3, plnclose: true, plbase: 0, plnhite: 0,
      vertices: [{ pnt: [-200, 0, 0] }, { pnt: [-136, 0, 0] }, { pnt: [-136, 64, 0] }, { pnt: [-200, 64, 0] }],
    },
    { kind: 'line', color: 1, linpt1: [0, 0, 0], linpt2: [960, 0, 0] },
    { kind: 'line', color: 2, linpt1: [500, -100, 0], linpt2: [800, 200, 0] },
  ],
};

let dir, session, page, shot, plan;

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'qelvane-web-picking-'));
  const drawing = join(dir, 'picking.json');
  writeFileSync(drawing, JSON.stringify(DRAWING));
  session = await openSession(drawing, 'picking');
  ({ page, shot } = session);
  plan = await page.locator('#plan').boundingBox();
  // The profile and its reference point, then tracing a path.
  await key(page, 'F1');
  await clickDrawing(page, -136, 32);
  await clickDrawing(page, -199, 1);
  await key(page, 'F4');
  assert.equal((await state(page)).request, 'point', 'tracing asks for points');
});

after(async () => {
  await closeSession(session);
  rmSync(dir, { recursive: true, force: true });
});

// The last point the macro was given, as the session holds it: where its rubber band starts.
async function lastGiven() {
  const s = await apiGet(page, 'api/state');
  assert.ok(s.rubber.line, 'the rubber band runs from the last point');
  return s.rubber.origin.slice(0, 2);
}

// The traced segments the macro drew, from the session's plan data.
async function traced() {
  return (await apiGet(page, 'api/plan')).sketch.filter((l) => !l.dashed).flatMap((l) => l.lines);
}

// Where a drawing point is on the screen; it must be inside the plan view.
async function screenAt(x, y) {
  const [px, py] = await page.evaluate(([a, b]) => window.qelvane.toScreen(a, b), [x, y]);
  assert.ok(px > 0 && py > 0 && px < plan.width && py < plan.height, `(${x}, ${y}) is in the plan view`);
  return [plan.x + px, plan.y + py];
}

// Moves to a few pixels beside a drawing point, as a hand does, and clicks there.
async function clickBeside(x, y, dx, dy) {
  const [sx, sy] = await screenAt(x, y);
  await page.mouse.move(sx + dx, sy + dy, { steps: 3 });
  await page.mouse.click(sx + dx, sy + dy);
  await settled(page);
}

const pixel = async () => {
  const [a] = await page.evaluate(() => window.qelvane.toScreen(0, 0));
  const [b] = await page.evaluate(() => window.qelvane.toScreen(1, 0));
  return 1 / (b - a);  // drawing units a pixel
};

const near = (p, x, y, tolerance) => Math.abs(p[0] - x) <= tolerance && Math.abs(p[1] - y) <= tolerance;

test('the foot of the perpendicular from the last point and a crossing of two lines', async () => {
  const unit = await pixel();
  await clickDrawing(page, 300, 300);
  const start = await lastGiven();
  assert.ok(near(start, 300, 300, 2 * unit), `the first point is where clicked: ${start}`);
  await shot(page, 'first-point');

  // Beside the level line, below the first point: the foot of the perpendicular, exactly.
  await clickBeside(start[0], 0, 3, 2);
  const foot = await lastGiven();
  assert.ok(near(foot, start[0], 0, 1e-9), `the foot under ${start} is ${foot}`);
  await shot(page, 'perpendicular-foot');

  // Beside where the lines cross: that point, which lies on both.
  await clickBeside(600, 0, -3, 3);
  const crossing = await lastGiven();
  assert.ok(near(crossing, 600, 0, 1e-9), `the crossing is ${crossing}`);
  await shot(page, 'intersection');

  // The macro drew its traced path through exactly these points.
  assert.deepEqual(await traced(), [[...start, ...foot], [...foot, ...crossing]]);
});

test('the ortho lock by its button, by holding Shift, and a plain click without it', async () => {
  const ortho = page.locator('#plan-tools button[data-snap="ortho"]');
  const unit = await pixel();
  const from = await lastGiven();

  // Switched on with the mouse: a click 20 off the vertical through the last point lands on it.
  await ortho.click();
  assert.equal(await ortho.getAttribute('aria-pressed'), 'true');
  await clickDrawing(page, from[0] + 20, 450);
  const up = await lastGiven();
  assert.equal(up[0], from[0], `plumb with ${from}: ${up}`);
  assert.ok(Math.abs(up[1] - 450) < 2 * unit, `as far up as the click: ${up}`);
  await shot(page, 'ortho-button-plumb');

  // Switched off, then Shift held: a click 30 above the level through the last point lands on it.
  await ortho.click();
  assert.equal(await ortho.getAttribute('aria-pressed'), 'false');
  await page.keyboard.down('Shift');
  try {
    await clickDrawing(page, 880, up[1] + 30);
    await shot(page, 'shift-held-level');
  } finally {
    await page.keyboard.up('Shift');
  }
  const level = await lastGiven();
  assert.equal(level[1], up[1], `level with ${up}: ${level}`);
  assert.ok(Math.abs(level[0] - 880) < 2 * unit, `as far across as the click: ${level}`);

  // Neither: the point is where the click was, off both lines through the last point.
  await clickDrawing(page, 760, 560);
  const free = await lastGiven();
  assert.ok(near(free, 760, 560, 2 * unit), `where clicked: ${free}`);
  await shot(page, 'ortho-off-free');

  assert.deepEqual((await traced()).slice(-3), [[...from, ...up], [...up, ...level], [...level, ...free]],
    'the traced path runs through the points given');
  assert.deepEqual(page.problems, []);
});

test('with the ortho lock on, an entity is picked where the pointer is', async () => {
  const ortho = page.locator('#plan-tools button[data-snap="ortho"]');
  await key(page, 'Shift+F8');  // the trace is given up: back in the path menu
  await key(page, 'F1');
  assert.equal((await state(page)).request, 'entity', 'the path is picked as an entity');
  await ortho.click();
  assert.equal(await ortho.getAttribute('aria-pressed'), 'true');
  // On the slanted line, far off the level and the plumb through the last point.
  await clickDrawing(page, 650, 50);
  const s = await state(page);
  assert.equal(s.modal?.form?.className, 'TfmConfirmParam', `the line is taken as the path: ${s.menu.error}`);
  await shot(page, 'ortho-entity-picked');
  await key(page, 'Escape');
  await ortho.click();
});
