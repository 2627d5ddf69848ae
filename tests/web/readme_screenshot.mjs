// Makes docs/images/serve.png, the page after the handrail example's sweep, with Chromium as
// the browser tests drive it (run it from the sources' folder after a build):
//   QELVANE_PROGRAM=build/src/app/qelvane node tests/web/readme_screenshot.mjs
import { fileURLToPath } from 'node:url';

import { clickDrawing, closeSession, key, openSession, settled, state } from './harness.mjs';

const root = fileURLToPath(new URL('../../', import.meta.url));
const session = await openSession(`${root}examples/handrail/drawing.json`, 'readme');
const { page } = session;
const label = async (k) => (await state(page)).menu.labels.find((l) => l.key === k);
try {
  await key(page, 'F6');  // layer search: the profile is on another layer
  await key(page, 'F1');
  await clickDrawing(page, -168, 0);
  await clickDrawing(page, -200, 0);
  if ((await state(page)).modal?.kind === 'message') {
    await page.locator('#modal-layer button[data-button="No"]').click();
    await settled(page);
  }
  if ((await label('F7')).on) await key(page, 'F7');
  if (!(await label('S1')).on) await key(page, 'Shift+F1');
  await key(page, 'F1');
  await clickDrawing(page, 960, 0);
  await page.waitForFunction(() => window.qelvane.scene().faces > 0, null, { timeout: 120000 });
  await settled(page);
  await page.locator('#plan-fit').click();
  // The 3D view from the standard iso direction, framed; the pointer back on the path in
  // the plan, where it snaps.
  await page.locator('#view-tools button[data-view="iso"]').click();
  await page.locator('#view-fit').click();
  const [px, py] = await page.evaluate(() => window.qelvane.toScreen(960, 0));
  const box = await page.locator('#plan').boundingBox();
  await page.mouse.move(box.x + px + 2, box.y + py + 2, { steps: 3 });
  await page.waitForTimeout(500);
  await page.screenshot({ path: `${root}docs/images/serve.png` });
} finally {
  await closeSession(session);
}
