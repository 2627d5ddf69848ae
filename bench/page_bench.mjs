#!/usr/bin/env node
// The page at work on the standard workload: `qelvane serve` on the drawing that
// bench/program_bench.py generates, the session driven through the API the page uses (the
// same script `qelvane run` reads), Debian's Chromium showing it. Prints, beside `qelvane
// run`'s session time and peak memory on the same script:
//   - the session: from sending the first input to the last answer (the bench's own driving
//     between inputs included, and the page showing each answer before the next input goes,
//     as a user waits to see it), the answers alone (the time the inputs waited), the
//     server's own time over them (its Server-Timing header), the sweep's above all, and the
//     browser's round trip for a state the server answers at once;
//   - the page's first draw of the result after that answer (the page marks when its plan
//     and 3D views have drawn new faces: body[data-faces-drawn] and a performance mark),
//     with how many bytes of face data it fetched;
//   - the server's peak memory (VmHWM of /proc/PID/status) after the sweep, after the page
//     has drawn and after each download, and each download's time and size.
// Chromium draws WebGL in software (SwiftShader) here unless the machine has a GPU it may use.
//
//   bench/page_bench.mjs [--qelvane build/src/app/qelvane] [--stations 10000] [--repeat 1]
//                        [--downloads stl,obj,glb,dxf,drawing,transcript] [--trace FILE]
//                        [--shot FILE.png] [--no-run]
// --trace writes Chromium's performance timeline from the sweep's answer to the first draw
// (open it in the browser's performance panel).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(HERE, '..', 'tests', 'web', 'package.json'));
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
];

function options() {
  const o = {
    qelvane: join(HERE, '..', 'build', 'src', 'app', 'qelvane'), stations: 10000, repeat: 1,
    downloads: 'stl,obj,glb,dxf,drawing,transcript', trace: '', shot: '', run: true,
    chromium: process.env.QELVANE_CHROMIUM || '/usr/bin/chromium',
  };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; ++i) {
    const a = args[i];
    if (a === '--no-run') o.run = false;
    else if (['--qelvane', '--stations', '--repeat', '--downloads', '--trace', '--shot', '--chromium'].includes(a)) o[a.slice(2)] = args[++i];
    else throw new Error(`unknown option ${a} (see the head of bench/page_bench.mjs)`);
  }
  o.qelvane = resolve(o.qelvane);
  o.stations = Number(o.stations);
  o.repeat = Number(o.repeat);
  return o;
}

// The drawing and the session script of bench/program_bench.py; gives the faces the sweep adds.
function writeWorkload(folder, stations) {
  const code = `import sys; sys.path.insert(0, ${JSON.stringify(HERE)}); import program_bench as p; `
    + `print(p.write_workload(${JSON.stringify(folder)}, ${stations}))`;
  return Number(execFileSync('python3', ['-c', code], { encoding: 'utf8' }).trim());
}

// The script's lines as API calls, with the checks its expect lines make.
function scriptSteps(text) {
  const steps = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (!line || line.startsWith('#')) continue;
    const [word, ...rest] = line.split(' ');
    const arg = rest.join(' ');
    if (word === 'key') steps.push({ line, body: { key: arg } });
    else if (word === 'point') steps.push({ line, body: { point: arg.split(',').map(Number) } });
    else if (word === 'type') steps.push({ line, body: { text: arg } });
    else if (word === 'expect') {
      const m = /^(title|prompt|entities) "?(.*?)"?$/.exec(arg);
      if (!m) throw new Error(`cannot check "${line}"`);
      steps.push({ line, expect: { what: m[1], value: m[2] } });
    } else throw new Error(`the bench does not drive "${line}"`);
  }
  return steps;
}

function vmHWM(pid) {
  const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) * 1024 : NaN;
}
function vmRSS(pid) {
  const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) * 1024 : NaN;
}

const MB = (b) => (b / 1e6).toFixed(1);

// On a virtual machine the host may take back, within seconds, the memory a process frees: a
// program started right after another freed hundreds of MB fills its store from pages still
// at hand, and runs up to three times faster than one started later. The page's sweep comes
// seconds after the last process ended, so the `run` measured beside it waits as long first.
function settle() {
  execFileSync('sleep', ['4']);
}

// `qelvane run` on the same script: wall, peak and the session's own time (--timing); its
// report and /usr/bin/time's come on stderr.
function runQelvane(o, folder, extra) {
  execFileSync('sync');
  const home = mkdtempSync(join(tmpdir(), 'qelvane-bench-home-'));
  try {
    const cmd = ['/usr/bin/time', '-f', '@@ %e %M', o.qelvane, 'run', 'drawing.json', '--script', 'session.script',
      '--home', home, '--timing', ...extra].map((a) => `'${a}'`).join(' ');
    const err = execFileSync('sh', ['-c', `${cmd} 2>&1 >/dev/null`], { cwd: folder, encoding: 'utf8' });
    const time = /@@ ([0-9.]+) (\d+)/.exec(err);
    const session = /session ([0-9.]+) s/.exec(err);
    if (!time || !session) throw new Error(`qelvane run gave no figures:\n${err}`);
    return { wall: Number(time[1]), peak: Number(time[2]) * 1024, session: Number(session[1]) };
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

// Each session starts with the system's dirty pages written out (the last session's files
// would otherwise be written to disk during this one) and ends killed: a clean stop saves the
// unsaved sweep as a recovery file (868 MB), which is not what is measured and would weigh on
// the next session. Its temporary folder goes with its home.
async function startServe(o, folder) {
  execFileSync('sync');
  const home = mkdtempSync(join(tmpdir(), 'qelvane-bench-home-'));
  const child = spawn(o.qelvane, ['serve', join(folder, 'drawing.json'), '--home', home],
    { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, TMPDIR: home } });
  let out = '', err = '';
  child.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((r) => child.on('exit', (code, signal) => r({ code, signal })));
  const url = await new Promise((res, rej) => {
    child.stdout.on('data', (d) => {
      out += d;
      const m = /served at (http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+)/.exec(out);
      if (m) res(m[1]);
    });
    exited.then(({ code }) => rej(new Error(`qelvane serve ended (${code}):\n${err}`)));
  });
  return {
    url, pid: child.pid,
    async stop() {
      child.kill('SIGKILL');
      const status = await exited;
      rmSync(home, { recursive: true, force: true });
      return status;
    },
  };
}

// One call of the page's API from inside the page, timed there.
async function call(page, path, body) {
  return page.evaluate(async ([p, b]) => {
    const t0 = performance.now();
    const r = await fetch(p, {
      method: b ? 'POST' : 'GET',
      headers: { 'X-Qelvane-Token': sessionStorage.getItem('qelvane-token'), ...(b ? { 'Content-Type': 'application/json' } : {}) },
      body: b ? JSON.stringify(b) : undefined,
      cache: 'no-store',
    });
    const bytes = await r.arrayBuffer();
    const t1 = performance.now();
    const text = r.headers.get('Content-Type')?.startsWith('application/json') ? new TextDecoder().decode(bytes) : null;
    const server = /dur=([0-9.]+)/.exec(r.headers.get('Server-Timing') || '');
    return { status: r.status, t0, t1, size: bytes.byteLength, json: text ? JSON.parse(text) : null,
      serverMs: server ? Number(server[1]) : null };
  }, [path, body || null]);
}

async function pageShows(page, version) {
  await page.waitForFunction((v) => document.body.dataset.version === String(v), version, { timeout: 120000, polling: 20 });
}

function check(state, expect, line) {
  const got = expect.what === 'entities' ? String(state.entities) : state.menu[expect.what];
  if (got !== expect.value) throw new Error(`${line}: the session shows ${JSON.stringify(got)}`);
}

async function pageSession(o, folder, browser) {
  const server = await startServe(o, folder);
  const context = await browser.newContext({ viewport: { width: 1400, height: 860 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const faceBytes = [];
  page.on('response', async (r) => {
    if (r.url().endsWith('/api/faces')) faceBytes.push(Number(r.headers()['content-length'] || 0));
  });
  const figures = { calls: [], downloads: [] };
  try {
    await page.goto(server.url);
    await page.waitForFunction(() => document.body.dataset.ready === '1', null, { timeout: 120000 });
    figures.idleRSS = vmRSS(server.pid);
    // The browser's own round trip: a state the server answers at once, asked ten times.
    const trips = [];
    for (let i = 0; i < 10; ++i) {
      const r = await call(page, 'api/state');
      trips.push(r.t1 - r.t0);
    }
    figures.roundTrip = trips.sort((a, b) => a - b)[5] / 1000;
    const steps = scriptSteps(readFileSync(join(folder, 'session.script'), 'utf8'));
    let state = (await call(page, 'api/state')).json, sweep = null, sessionStart = null, sessionEnd = null;
    for (const step of steps) {
      if (step.expect) { check(state, step.expect, step.line); continue; }
      const inputs = step.body.point ? 'sweep' : '';
      const before = state.entities;
      let answer = await call(page, 'api/input', step.body);
      if (answer.status !== 200) throw new Error(`${step.line}: ${answer.status} ${JSON.stringify(answer.json)}`);
      sessionStart ??= answer.t0;
      figures.calls.push({ line: step.line, ms: answer.t1 - answer.t0, serverMs: answer.serverMs });
      // The confirm dialog, when the macro's settings show it: its OK starts the sweep.
      if (answer.json.modal?.kind === 'dialog') {
        answer = await call(page, 'api/control', { action: 'enter' });
        figures.calls.push({ line: 'confirm OK', ms: answer.t1 - answer.t0, serverMs: answer.serverMs });
      }
      state = answer.json;
      sessionEnd = answer.t1;
      // As a user does, the next input waits until the page shows this state (its plan and
      // 3D view brought up to date): the browser's work is not measured as the server's.
      if (step !== steps[steps.length - 1]) await pageShows(page, state.version);
      // The sweep: the input that added the most entities.
      const added = state.entities - before;
      if (inputs && added > 0 && (!sweep || added > sweep.added)) sweep = { ...answer, added, facesVersion: state.facesVersion };
    }
    if (!sweep) throw new Error('the script made no faces');
    figures.session = (sessionEnd - sessionStart) / 1000;
    figures.answers = figures.calls.reduce((t, c) => t + c.ms, 0) / 1000;
    figures.serverTime = figures.calls.reduce((t, c) => t + (c.serverMs ?? NaN), 0) / 1000;
    figures.sweep = (sweep.t1 - sweep.t0) / 1000;
    figures.afterSweep = vmHWM(server.pid);
    figures.rssAfterSweep = vmRSS(server.pid);
    if (o.trace) await browser.startTracing(page, { path: o.trace, screenshots: false });
    const drawn = await page.waitForFunction((v) => {
      const d = Number(document.body.dataset.facesDrawn);
      if (!(d >= v)) return null;
      const marks = performance.getEntriesByName('qelvane-faces-drawn');
      return marks[marks.length - 1].startTime;
    }, sweep.facesVersion, { timeout: 600000, polling: 50 });
    figures.firstDraw = ((await drawn.jsonValue()) - sweep.t1) / 1000;
    if (o.trace) await browser.stopTracing();
    if (o.shot) await page.screenshot({ path: o.shot });
    figures.faceBytes = faceBytes.reduce((a, b) => a + b, 0);
    figures.steps = await page.evaluate(() => performance.getEntriesByType('measure')
      .filter((m) => m.name.startsWith('qelvane-')).slice(-4).map((m) => `${m.name.slice(8)} ${(m.duration / 1000).toFixed(2)} s`));
    figures.scene = await page.evaluate(() => window.qelvane.scene());
    figures.afterDraw = vmHWM(server.pid);
    figures.heap = await page.evaluate(() => (performance.memory ? performance.memory.usedJSHeapSize : null));
    for (const what of o.downloads.split(',').filter(Boolean)) {
      let r;
      try {
        r = await call(page, `api/download/${what}`);
      } catch (err) {
        r = { status: err.message.split('\n')[0] };
      }
      if (r.status !== 200) {
        figures.downloads.push({ what, failed: r.status, peak: vmHWM(server.pid) });
        continue;
      }
      figures.downloads.push({ what, ms: r.t1 - r.t0, size: r.size, peak: vmHWM(server.pid) });
    }
    figures.end = vmHWM(server.pid);
    figures.errors = errors;
  } finally {
    await context.close();
    const status = await server.stop();
    if (status.signal !== 'SIGKILL') console.error(`qelvane serve ended before it was stopped: ${JSON.stringify(status)}`);
  }
  return figures;
}

async function main() {
  const o = options();
  const folder = mkdtempSync(join(tmpdir(), 'qelvane-page-bench-'));
  try {
    const faces = writeWorkload(folder, o.stations);
    console.log(`workload: ${o.stations} stations, ${faces.toLocaleString('en')} faces; ${o.qelvane}`);
    if (o.run) {
      for (const [name, extra] of [['run', []], ['run --transcript', ['--transcript', 'out.jsonl']]]) {
        const runs = Array.from({ length: o.repeat }, () => runQelvane(o, folder, extra));
        const best = (k) => Math.min(...runs.map((r) => r[k]));
        console.log(`${name}: session ${best('session').toFixed(3)} s, wall ${best('wall').toFixed(2)} s, peak ${MB(best('peak'))} MB`);
      }
    }
    const { chromium } = require('playwright-core');
    const browser = await chromium.launch({ executablePath: o.chromium, headless: true, args: CHROMIUM_FLAGS });
    const renderer = await (async () => {
      const p = await browser.newPage();
      const r = await p.evaluate(() => {
        const gl = document.createElement('canvas').getContext('webgl2');
        const ext = gl && gl.getExtension('WEBGL_debug_renderer_info');
        return gl ? gl.getParameter(ext ? ext.UNMASKED_RENDERER_WEBGL : gl.RENDERER) : 'no WebGL';
      });
      await p.close();
      return r;
    })();
    console.log(`browser: Chromium ${browser.version()}, WebGL renderer: ${renderer}`);
    const besides = [], servers = [];
    try {
      for (let i = 0; i < o.repeat; ++i) {
        // `run` again just before, the browser open as it is for the page: the same machine.
        const beside = o.run ? (settle(), runQelvane(o, folder, [])) : null;
        const f = await pageSession(o, folder, browser);
        if (beside) besides.push(beside.session);
        servers.push(f.serverTime);
        if (beside) console.log(`run just before, the browser open, after 4 s idle as the page's sweep is: session ${beside.session.toFixed(3)} s`);
        console.log(`serve #${i + 1}: session ${f.session.toFixed(3)} s, of which the answers ${f.answers.toFixed(3)} s `
          + `(the sweep's ${f.sweep.toFixed(3)} s); `
          + `first draw ${f.firstDraw.toFixed(3)} s after it; face data ${MB(f.faceBytes)} MB `
          + `(${f.scene.faces} faces, ${f.scene.triangles} triangles, ${f.scene.edges} edges); page JS heap ${f.heap ? MB(f.heap) : '?'} MB`);
        console.log(`  server's own time over the ${f.calls.length} answers (Server-Timing): ${f.serverTime.toFixed(3)} s; `
          + `the browser's round trip for a state answered at once: ${(f.roundTrip * 1000).toFixed(1)} ms (median of 10)`);
        console.log(`  page: ${f.steps.join(', ')}`);
        console.log(`  server: ${MB(f.idleRSS)} MB idle, peak ${MB(f.afterSweep)} MB after the sweep (RSS ${MB(f.rssAfterSweep)} MB), `
          + `${MB(f.afterDraw)} MB once drawn, ${MB(f.end)} MB after the downloads`);
        for (const d of f.downloads)
          if (d.failed) console.log(`  download ${d.what} FAILED: ${d.failed}; server peak ${MB(d.peak)} MB`);
          else console.log(`  download ${d.what}: ${(d.ms / 1000).toFixed(2)} s, ${MB(d.size)} MB, server peak ${MB(d.peak)} MB`);
        for (const c of f.calls)
          if (c.ms > 100) console.log(`  ${c.line}: ${(c.ms / 1000).toFixed(3)} s (the server's own ${(c.serverMs / 1000).toFixed(3)} s)`);
        if (f.errors.length) console.log(`  page errors: ${f.errors.join('; ')}`);
      }
      if (besides.length > 1) {
        const median = (a) => {
          const v = [...a].sort((x, y) => x - y), m = v.length >> 1;
          return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
        };
        const best = (a) => Math.min(...a);
        console.log(`over ${servers.length} sessions: run beside, median ${median(besides).toFixed(3)} s, best ${best(besides).toFixed(3)} s; `
          + `serve, the server's own time over the answers, median ${median(servers).toFixed(3)} s, best ${best(servers).toFixed(3)} s; `
          + `serve against run ${(median(servers) / median(besides)).toFixed(2)}× median against median, `
          + `${(best(servers) / best(besides)).toFixed(2)}× best against best`);
      }
    } finally {
      await browser.close();
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((err) => { console.error(err.stack || String(err)); process.exit(1); });
