// What the browser tests share: the real program serving a drawing, Debian's Chromium driven
// by Playwright, screenshots of every step in the test output folder, and the helpers that
// act as a person would (clicks in the plan view at drawing points, keys, downloads).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

export const DATA = new URL('./data/', import.meta.url).pathname;
const PROGRAM = process.env.QELVANE_PROGRAM;
const OUTPUT = process.env.QELVANE_TEST_OUTPUT || join(tmpdir(), 'qelvane-web-shots');
const CHROMIUM = process.env.QELVANE_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // WebGL without a GPU, drawn by the software renderer, for the 3D view.
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
];

async function playwright() {
  try {
    return await import('playwright-core');
  } catch (err) {
    throw new Error(`playwright-core is not installed in tests/web (the set-up runs \`npm ci\` there: make deps): ${err.message}`);
  }
}

// Runs `qelvane serve` on a copy of DRAWING in a folder of its own (saves and recovery files
// go beside the copy, never into the test data), with its own host folders; resolves once it
// prints its address. options: more arguments, and environment variables to set.
export async function startServer(drawing, { args = [], env = {} } = {}) {
  assert.ok(PROGRAM, 'QELVANE_PROGRAM must name the qelvane program');
  const home = mkdtempSync(join(tmpdir(), 'qelvane-web-home-'));
  const folder = mkdtempSync(join(tmpdir(), 'qelvane-web-drawing-'));
  // Without a drawing the session starts on an empty one, in the folder as its current one.
  const copy = drawing ? join(folder, basename(drawing)) : null;
  if (copy) copyFileSync(drawing, copy);
  const child = spawn(PROGRAM, ['serve', ...(copy ? [copy] : []), '--home', home, ...args], {
    cwd: folder,
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ASAN_OPTIONS: process.env.ASAN_OPTIONS || 'detect_leaks=1', ...env },
  });
  let out = '', err = '';
  child.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`qelvane serve printed no address in 60 s; stderr:\n${err}`)), 60000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /served at (http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+)/.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    exited.then(({ code }) => reject(new Error(`qelvane serve ended (${code}) before it listened; stderr:\n${err}`)));
  });
  const u = new URL(url);
  return {
    url,
    origin: u.origin,
    port: Number(u.port),
    token: new URLSearchParams(u.hash.slice(1)).get('token'),
    pid: child.pid,
    drawing: copy,
    folder,
    stderr: () => err,
    // Ends the session as Ctrl+C would; gives the exit status. The drawing's folder goes too,
    // unless kept for the test to read what was written there.
    async stop({ keep = false } = {}) {
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 60000);
      const status = await exited;
      clearTimeout(killer);
      rmSync(home, { recursive: true, force: true });
      if (!keep) rmSync(folder, { recursive: true, force: true });
      return status;
    },
  };
}

// Debian's Chromium with a fresh profile; a browser that cannot start fails the test run.
export async function startBrowser() {
  const { chromium } = await playwright();
  const profile = mkdtempSync(join(tmpdir(), 'qelvane-web-profile-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_FLAGS,
      acceptDownloads: true,
      viewport: { width: 1400, height: 860 },
    });
  } catch (err) {
    rmSync(profile, { recursive: true, force: true });
    throw new Error(`Chromium could not start from ${CHROMIUM} (the set-up installs the Debian package chromium): ${err.message}`);
  }
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page; every request it makes must go to the server (nothing from outside).
export async function openPage(browser, server, shots) {
  const page = await browser.context.newPage();
  const foreign = [];
  page.on('request', (r) => {
    if (!r.url().startsWith(server.origin) && !r.url().startsWith('blob:') && !r.url().startsWith('data:')) foreign.push(r.url());
  });
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  // What the browser reports as errors in the console: failed loads and the like.
  const consoleErrors = [];
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(`${m.text()} ${m.location()?.url || ''}`); });
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 60000 });
  page.foreignRequests = foreign;
  page.problems = problems;
  page.consoleErrors = consoleErrors;
  page.shots = shots;
  return page;
}

// A server on the drawing, a browser and the page open on it, screenshots under `name`.
export async function openSession(drawing, name) {
  const session = { shot: screenshots(name) };
  session.server = await startServer(drawing);
  session.browser = await startBrowser();
  session.page = await openPage(session.browser, session.server, session.shot);
  return session;
}

// Closes the browser and stops the server, which must end cleanly on SIGTERM.
export async function closeSession(session) {
  if (session?.browser) await session.browser.close();
  if (session?.server) {
    const status = await session.server.stop();
    assert.deepEqual(status, { code: 0, signal: null },
      `qelvane serve ends cleanly on SIGTERM; stderr:\n${session.server.stderr()}`);
  }
}

// Screenshots numbered in the order they are taken, under the test's own folder.
export function screenshots(name) {
  const dir = join(OUTPUT, name);
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  let n = 0;
  return async (page, step) => {
    n += 1;
    await page.screenshot({ path: join(dir, `${String(n).padStart(2, '0')}-${step}.png`) });
  };
}

// Waits until no call is on its way and the page shows the session's answer.
export async function settled(page) {
  await page.waitForFunction(() => window.qelvane.idle() && window.qelvane.state() !== null, null, { timeout: 120000 });
}

// A GET of the API as the page makes it, with the token the page keeps.
export async function apiGet(page, path) {
  return page.evaluate(async (p) => {
    const r = await fetch(p, { headers: { 'X-Qelvane-Token': sessionStorage.getItem('qelvane-token') } });
    return r.json();
  }, path);
}

export async function state(page) {
  return page.evaluate(() => window.qelvane.state());
}

// Moves the mouse to a drawing point in the plan view and clicks there.
export async function clickDrawing(page, x, y) {
  const [px, py] = await page.evaluate(([a, b]) => window.qelvane.toScreen(a, b), [x, y]);
  const box = await page.locator('#plan').boundingBox();
  await page.mouse.move(box.x + px, box.y + py, { steps: 3 });
  await page.mouse.click(box.x + px, box.y + py);
  await settled(page);
}

export async function key(page, name) {
  await page.keyboard.press(name);
  await settled(page);
}

// Clicks a download button; gives the file's bytes and the name the browser was offered.
export async function downloadBy(page, label) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.locator('#downloads button', { hasText: new RegExp(`^${label}$`) }).click(),
  ]);
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

// A binary STL's triangles: each three corners [x, y, z].
export function stlTriangles(bytes) {
  assert.ok(bytes.length >= 84, 'an STL has a header and a count');
  const count = bytes.readUInt32LE(80);
  assert.equal(bytes.length, 84 + 50 * count, 'a binary STL holds 50 bytes a triangle');
  const triangles = [];
  for (let i = 0; i < count; ++i) {
    const at = 84 + 50 * i + 12;
    const corner = (k) => [0, 1, 2].map((c) => bytes.readFloatLE(at + 12 * k + 4 * c));
    triangles.push([corner(0), corner(1), corner(2)]);
  }
  return triangles;
}
