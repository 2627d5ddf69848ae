// The 3D view shows the whole drawing: a polygon and a 3D line from an earlier session beside
// what the macro sweeps now, the faces made last in their own colour, the standard views and
// the orthographic switch, each pressed with the mouse; a slab in the drawing as well.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { apiGet, clickDrawing, closeSession, key, openSession, settled, state } from './harness.mjs';

let session, page, shot, dir;

// A drawing file of these entities in the test's folder; gives its path.
function drawingOf(name, entities) {
  const path = join(dir, name);
  writeFileSync(path, JSON.stringify({
    format: 'qelvane-drawing', version: 1,
    settings: { unitStyle: 5, angleStyle: 1, zBase: 0, zHeight: 96 },
    layers: ['Default'],
    entities,
  }));
  return path;
}

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'qelvane-web-3d-'));
  const drawing = drawingOf('earlier.json', [
    { kind: 'polyline', color: 3, plnclose: true, plbase: 0, plnhite: 0,
      vertices: [{ pnt: [-200, 0, 0] }, { pnt: [-136, 0, 0] }, { pnt: [-136, 64, 0] }, { pnt: [-200, 64, 0] }] },
    { kind: 'line', color: 1, linpt1: [0, 0, 0], linpt2: [960, 0, 0] },
    // From an earlier session: a wall standing at y 600 and a 3D line up from its corner.
    { kind: 'polygon', color: 2, plypnt: [[0, 600, 0], [500, 600, 0], [500, 600, 300], [0, 600, 300]] },
    { kind: 'line3d', color: 4, ln3pt1: [500, 600, 300], ln3pt2: [500, 600, 700] },
  ]);
  session = await openSession(drawing, 'view3d');
  ({ page, shot } = session);
});

after(async () => {
  await closeSession(session);
  rmSync(dir, { recursive: true, force: true });
});

const scene = () => page.evaluate(() => window.qelvane.scene());

// Pixels of the 3D view near a colour, read back from its canvas.
async function pixelsNear(rgb) {
  return page.evaluate(([r, g, b]) => {
    const c = document.querySelector('#view3d canvas');
    const t = document.createElement('canvas');
    t.width = c.width;
    t.height = c.height;
    const ctx = t.getContext('2d');
    ctx.drawImage(c, 0, 0);
    const d = ctx.getImageData(0, 0, t.width, t.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4)
      if (Math.abs(d[i] - r) < 40 && Math.abs(d[i + 1] - g) < 40 && Math.abs(d[i + 2] - b) < 60) n += 1;
    return n;
  }, rgb);
}

// The drawing's point at the centre of the 3D view seen from a direction: where the camera
// stands relative to its target.
const looking = () => page.evaluate(() => window.qelvane.camera());

test('the drawing\'s own polygon and 3D line are in the 3D view before any sweep', async () => {
  await page.waitForFunction(() => window.qelvane.scene()?.faces > 0, null, { timeout: 30000 });
  const s = await scene();
  assert.equal(s.faces, 1, 'the polygon');
  assert.equal(s.triangles, 2);
  assert.equal(s.edges, 4 + 1, 'its four edges and the 3D line');
  assert.equal(s.last, 0, 'nothing made yet');
  await shot(page, 'earlier-drawing');
});

test('a sweep adds its faces, shown as the ones made last', async () => {
  await key(page, 'F1');
  await clickDrawing(page, -136, 32);
  await clickDrawing(page, -199, 1);
  await key(page, 'F7');  // no confirm dialog
  await clickDrawing(page, 700, 0);
  await page.waitForFunction(() => window.qelvane.scene().faces > 1, null, { timeout: 120000 });
  await settled(page);
  const s = await scene();
  assert.equal(s.faces, 1 + 4, 'the polygon and the four sides swept');
  assert.equal(s.last, 4, 'the sweep\'s faces are the ones made last');
  await page.locator('#view-tools button[data-view="iso"]').click();
  await page.waitForTimeout(300);
  assert.ok(await pixelsNear([240, 160, 64]) > 200, 'the faces made last are drawn in their colour');
  await shot(page, 'swept-last-marked');
});

test('standard views and the orthographic switch', async () => {
  const directions = { top: [0, 0, 1], front: [0, -1, 0], side: [1, 0, 0] };
  for (const [name, want] of Object.entries(directions)) {
    await page.locator(`#view-tools button[data-view="${name}"]`).click();
    await page.waitForTimeout(200);
    const cam = await looking();
    const d = cam.position.map((v, i) => v - cam.target[i]);
    const len = Math.hypot(...d);
    want.forEach((w, i) => assert.ok(Math.abs(d[i] / len - w) < 1e-3, `${name}: looks from ${d.map((v) => v / len)}`));
    assert.equal((await scene()).view, name);
    await shot(page, `view-${name}`);
  }
  await page.locator('#view-ortho').click();
  assert.equal((await scene()).projection, 'orthographic');
  assert.equal(await page.locator('#view-ortho').getAttribute('aria-pressed'), 'true');
  // From the front, orthographic: the wall at y 600 and the profile's side at y 0 keep their
  // true heights on screen, 300 to 64, though one stands 600 further back.
  await page.waitForTimeout(300);
  const height = async (x, y, z0, z1) => {
    const [a, b] = await Promise.all([[x, y, z0], [x, y, z1]].map((p) => page.evaluate((q) => window.qelvane.project(...q), p)));
    return Math.abs(a[1] - b[1]);
  };
  const ratio = (await height(0, 600, 0, 300)) / (await height(700, 0, 0, 64));
  assert.ok(Math.abs(ratio - 300 / 64) < 1e-3, `true heights in the orthographic front view: ratio ${ratio}`);
  await shot(page, 'front-orthographic');
  await page.locator('#view-ortho').click();
  assert.equal((await scene()).projection, 'perspective');
  assert.deepEqual(page.problems, []);
  assert.equal((await state(page)).running, true);
});

test('a second sweep: only its faces are the ones made last', async () => {
  await clickDrawing(page, 300, 0);  // the line again
  await page.waitForFunction(() => window.qelvane.scene().faces > 5, null, { timeout: 120000 });
  await settled(page);
  const s = await scene();
  assert.equal(s.faces, 1 + 4 + 4);
  assert.equal(s.last, 4, 'the first sweep\'s faces are no longer marked');
  await shot(page, 'second-sweep');
});

test('a slab of the drawing is in the 3D view, seen from above where it lies', async () => {
  // A floor slab 400 square, 20 thick, at Z 200, and the line to stand the view on.
  const drawing = drawingOf('slab.json', [
    { kind: 'line', color: 1, linpt1: [0, 0, 0], linpt2: [960, 0, 0] },
    { kind: 'slab', color: 2, slbthick: [100, 100, 220],  // the top of its first corner
      slbpnt: [[100, 100, 200], [500, 100, 200], [500, 500, 200], [100, 500, 200]] },
  ]);
  const other = await openSession(drawing, 'view3d-slab');
  try {
    const p = other.page;
    await p.waitForFunction(() => window.qelvane.scene()?.faces > 0, null, { timeout: 30000 });
    const s = await p.evaluate(() => window.qelvane.scene());
    assert.deepEqual([s.faces, s.triangles, s.edges], [6, 12, 24], 'the slab\'s solid: outline, top and four sides, their edges drawn');
    assert.equal((await apiGet(p, 'api/state')).faces, 6, 'the session counts its faces among the drawing\'s');
    await p.locator('#view-tools button[data-view="top"]').click();
    await p.waitForTimeout(300);
    // From above, its middle is drawn in the faces' colour and its corners lie in the view.
    const box = await p.locator('#view3d').boundingBox();
    for (const [x, y] of [[100, 100], [500, 100], [500, 500], [100, 500]]) {
      const [sx, sy] = await p.evaluate((q) => window.qelvane.project(...q), [x, y, 200]);
      assert.ok(sx > 0 && sy > 0 && sx < box.width && sy < box.height, `corner ${x},${y} at ${sx},${sy}`);
    }
    // Round its middle (a patch 21 pixels square) hardly any of the background shows, where
    // without it only the grid's thin lines would cover any.
    const [cx, cy] = await p.evaluate((q) => window.qelvane.project(...q), [300, 300, 200]);
    const background = await p.evaluate(([x, y]) => {
      const c = document.querySelector('#view3d canvas');
      const t = document.createElement('canvas');
      t.width = c.width;
      t.height = c.height;
      const ctx = t.getContext('2d');
      ctx.drawImage(c, 0, 0);
      const k = c.width / c.clientWidth;
      const d = ctx.getImageData(Math.round(x * k) - 10, Math.round(y * k) - 10, 21, 21).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4)
        if (Math.abs(d[i] - 0xf3) + Math.abs(d[i + 1] - 0xf4) + Math.abs(d[i + 2] - 0xf6) < 8) n += 1;
      return n / (d.length / 4);
    }, [cx, cy]);
    assert.ok(background < 0.1, `the slab covers its middle: ${background} of it is background`);
    await other.shot(p, 'slab-from-above');
    assert.deepEqual(p.problems, []);
  } finally {
    await closeSession(other);
  }
});
