// The page: the session's state drawn as a CAD program's drawing window — the function-key
// menu, title, prompt and error line, the command line that holds the keyboard focus, the
// plan view to pick in, the 3D view of the result, the macro's windows and the downloads.
import {
  ApiError, SessionGone, callsPending, download, getBytes, getJson, hasToken, post,
} from './api.js';
import { readFaceBuffer } from './face_buffer.js';
import { Windows } from './forms.js';
import { keysWaiting, queueKey } from './key_queue.js';
import { PlanView } from './plan_view.js';
import { SNAP_NAMES } from './snaps.js';

const $ = (id) => document.getElementById(id);
const entry = $('entry');
const KEYS = ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F0', 'S1', 'S2', 'S3', 'S4', 'S5', 'S6', 'S7', 'S8', 'S9', 'S0'];
const REQUEST_LABEL = {
  point: 'Point:', entity: 'Pick:', distance: 'Distance:', real: 'Number:', integer: 'Whole number:',
  angle: 'Angle:', none: 'Command:',
};

let state = null;
let planVersion = -1;
let facesVersion = -1;
let faces = null;
let working = false;
let view = null;
let lastBeeps = null;
let lastDocuments = null;
let ended = false;

const plan = new PlanView($('plan'), {
  pick: (p) => send({ point: p }),
  cursor: (c) => showCursor(c),
});

// The windows keep their inputs in order themselves (keys and clicks alike).
const windows = new Windows($('modal-layer'), $('windows'), {
  control: (handle, body) => sendNow({ window: handle, ...body }, 'api/control'),
  message: (button) => sendNow({ button }, 'api/message'),
  file: (path) => sendNow({ path }, 'api/file'),
});

// The system beep: a short tone (where the browser lets the page play sound) and a flash.
let audio = null;
function beep() {
  try {
    audio = audio || new AudioContext();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    gain.gain.value = 0.08;
    tone.frequency.value = 880;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.08);
  } catch (err) { /* no sound here: the flash still shows it */ }
  const focused = document.activeElement;
  if (focused && focused.closest && focused.closest('.window')) {
    focused.classList.remove('flash');
    void focused.offsetWidth;
    focused.classList.add('flash');
  }
}

// A document the macro opened (View Help: the manual) in a tab of its own. Where the
// browser holds the tab back, the notice line offers it as a link.
const DOCUMENT_TYPES = { pdf: 'application/pdf', txt: 'text/plain', md: 'text/plain' };
async function openDocument(n, name) {
  try {
    const bytes = await getBytes(`api/document?n=${n}`);
    const ext = (/\.([^.]+)$/.exec(name || '') || [])[1] || '';
    const url = URL.createObjectURL(new Blob([bytes], { type: DOCUMENT_TYPES[ext.toLowerCase()] || 'application/octet-stream' }));
    if (window.open(url, '_blank')) return;
    const link = document.createElement('a');
    link.href = url;
    link.target = '_blank';
    link.textContent = `Open ${name}`;
    $('notice').replaceChildren(link);
  } catch (err) {
    notice(`${name || 'The document'} could not be opened: ${err.message}`);
  }
}

// A refusal or failure; `done` marks news that something worked.
function notice(text, done = false) {
  $('notice').textContent = text || '';
  $('notice').classList.toggle('done', done);
}

// The menu: F1…F0 in the left column, S1…S0 in the right, each with its state and hint.
function buildKeys() {
  const keys = $('keys');
  for (const k of KEYS) {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.key = k;
    b.tabIndex = -1;
    b.innerHTML = '<span class="k"></span><span class="t"></span>';
    b.querySelector('.k').textContent = k;
    b.addEventListener('click', () => send({ key: k }));
    b.addEventListener('mouseenter', () => { if (b.title) $('status').dataset.hint = b.title; showStatus(); });
    b.addEventListener('mouseleave', () => { delete $('status').dataset.hint; showStatus(); });
    keys.append(b);
  }
}

function showMenu(s) {
  const m = s.menu;
  $('menu-title').textContent = m.title;
  $('prompt').textContent = m.prompt;
  $('error').textContent = m.error;
  const idle = s.running && !s.modal && !working;
  for (const label of m.labels) {
    const b = document.querySelector(`#keys button[data-key="${label.key}"]`);
    b.querySelector('.t').textContent = label.text;
    b.title = label.hint || '';
    b.disabled = !idle || !label.text;
    b.classList.toggle('on', label.on === true);
    b.setAttribute('aria-pressed', label.on === null ? 'false' : String(label.on));
  }
  $('entry-label').textContent = REQUEST_LABEL[s.request] || 'Command:';
}

function showStatus(progress) {
  const st = $('status');
  if (st.dataset.hint) { st.textContent = st.dataset.hint; return; }
  if (progress) {
    st.textContent = `Working… ${progress.entities} entities added, ${progress.seconds.toFixed(1)} s`;
    return;
  }
  if (!state) return;
  const counts = view ? view.counts() : { faces: faces ? faces.faces : 0 };
  const ended = state.running ? '' : ' · the macro has finished';
  st.textContent = `${state.entities} entities added · ${counts.faces} faces${ended}`;
}

let cursorAsked = null;
let cursorBusy = false;
async function showCursor(c) {
  cursorAsked = c;
  if (cursorBusy || !state) return;
  cursorBusy = true;
  try {
    while (cursorAsked) {
      const p = cursorAsked;
      cursorAsked = null;
      const u = state.units;
      const v = (n) => encodeURIComponent(String(n));
      const q = `api/format?style=${u.unitStyle}&precision=${u.precision}&v=${v(p.x)}&v=${v(p.y)}`;
      const r = await getJson(q);
      $('readout').textContent = `X ${r.texts[0]}   Y ${r.texts[1]}${p.snap ? `   ${SNAP_NAMES[p.snap] || p.snap}` : ''}`;
    }
  } catch (err) {
    $('readout').textContent = '';
  } finally {
    cursorBusy = false;
  }
}

async function loadPlan(s) {
  if (s.planVersion === planVersion) return;
  planVersion = s.planVersion;
  plan.setPlan(await getJson('api/plan'));
}

async function loadFaces(s) {
  if (s.facesVersion === facesVersion) return;
  facesVersion = s.facesVersion;
  const version = s.facesVersion;
  const step = (name, from) => performance.measure(`qelvane-${name}`, { start: from, end: performance.now() });
  let t = performance.now();
  const bytes = await getBytes('api/faces');
  step('faces-fetch', t);
  t = performance.now();
  faces = readFaceBuffer(bytes);
  plan.setFaces(faces);
  step('plan-build', t);
  t = performance.now();
  if (view) view.setFaces(faces);
  step('view-build', t);
  t = performance.now();
  // Both views have drawn the new faces: a mark for the browser's performance timeline and
  // for whoever measures the page (bench/page_bench.mjs).
  await Promise.all([plan.drawn(), view ? view.drawn() : null]);
  step('faces-draw', t);
  performance.mark('qelvane-faces-drawn');
  document.body.dataset.facesDrawn = String(version);
}

function focusEntry() {
  if (!windows.hasModal() && document.activeElement !== entry && !document.activeElement?.closest?.('.window'))
    entry.focus();
}

// The server has stopped: the page keeps what it shows, says so, and takes no more input.
function sessionEnded() {
  if (ended) return;
  ended = true;
  working = false;
  document.body.classList.remove('working');
  document.body.classList.add('ended');
  notice('The session has ended: the server has stopped. What the page shows stays until you close it.');
  for (const b of document.querySelectorAll('#keys button, #finish, #restart')) b.disabled = true;
  entry.disabled = true;
}

function isGone(err) {
  return err instanceof SessionGone || (err instanceof ApiError && err.status === 503);
}

// A call that could not reach the server: ended, unless the server still answers.
async function checkGone(err) {
  if (!isGone(err)) return false;
  if (err instanceof SessionGone) {
    await new Promise((r) => setTimeout(r, 300));
    try {
      await getJson('api/state');
      return false;
    } catch (again) {
      if (!isGone(again)) return false;
    }
  }
  sessionEnded();
  return true;
}

// Answers being drawn (the plan and faces they bring are fetched before it counts as shown).
let showing = 0;
async function show(s) {
  showing += 1;
  try {
    await showState(s);
  } finally {
    showing -= 1;
  }
}

async function showState(s) {
  if (s.busy || ended) return;
  // Answers can come back out of order (the state fetched after a refused call may arrive
  // after a newer answer): an older state never replaces a newer one.
  if (state && s.version < state.version) return;
  if (s.failure) {
    notice(s.failure);
    return;
  }
  state = s;
  showMenu(s);
  plan.setState(s);
  windows.update(s);
  showDrawing(s);
  $('finish').hidden = !s.running;
  $('restart').hidden = s.running;
  $('plan-pane').classList.toggle('busy', working);
  if (s.beeps !== lastBeeps) {
    if (lastBeeps !== null && s.beeps > lastBeeps) beep();
    lastBeeps = s.beeps;
    $('error-line').classList.remove('flash');
    void $('error-line').offsetWidth;
    $('error-line').classList.add('flash');
  }
  if (lastDocuments !== null && s.documents > lastDocuments) openDocument(s.documents, s.document);
  lastDocuments = s.documents;
  await Promise.all([loadPlan(s), loadFaces(s)]);
  showStatus();
  focusEntry();
  document.body.dataset.version = s.version;
}

// The drawing's file, whether it has unsaved changes, and what undo and redo can do.
function showDrawing(s) {
  const d = s.drawing || {};
  const free = !s.modal && !working;
  $('undo').disabled = !free || !d.undo;
  $('redo').disabled = !free || !d.redo;
  $('save').disabled = !free;
  $('save').classList.toggle('modified', d.modified === true);
  document.title = `${d.modified ? '● ' : ''}${d.file || 'Untitled'} — Qelvane`;
}

function drawingCommandsFree() {
  return state && !windows.hasModal() && !working;
}

function undo() { if (drawingCommandsFree()) send({}, 'api/undo'); }
function redo() { if (drawingCommandsFree()) send({}, 'api/redo'); }

// Saves to the drawing's file, or to a name: asked for when the drawing has none yet.
async function save(name) {
  if (!drawingCommandsFree()) return;
  if (!name && !state.drawing?.file) {
    name = window.prompt('Save the drawing as (a file name ending in .json or .dxf):', 'drawing.json');
    if (!name) return;
  }
  await send(name ? { name } : {}, 'api/save');
  if (!state.drawing?.modified && !$('notice').textContent) notice(`Saved ${state.drawing.file}`, true);
}

// While a call runs, the state is polled for the macro's progress.
async function watchProgress() {
  while (working) {
    await new Promise((r) => setTimeout(r, 250));
    if (!working) break;
    try {
      const s = await getJson('api/state');
      if (s.busy) showStatus(s.progress);
    } catch (err) {
      await checkGone(err);
    }
  }
}

// An input goes out behind the keys still waiting their turn, so inputs keep their order.
function send(body, path) {
  return keysWaiting() ? queueKey(() => sendNow(body, path)) : sendNow(body, path);
}

async function sendNow(body, path = 'api/input') {
  if (ended) return;
  notice('');
  working = true;
  document.body.classList.add('working');
  const watching = setTimeout(watchProgress, 150);
  try {
    const s = await post(path, body);
    working = callsPending() > 0;
    await show(s);
  } catch (err) {
    working = callsPending() > 0;
    if (await checkGone(err)) return;
    notice(err instanceof ApiError ? err.message : String(err));
    try {
      if (!working) await show(await getJson('api/state'));
    } catch (again) {
      await checkGone(again);
    }
  } finally {
    clearTimeout(watching);
    if (!working) document.body.classList.remove('working');
  }
}

// The command line: a point at a point request, a value at a value request; the names of
// the function keys and `finish` are understood as well.
entry.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') { entry.value = ''; return; }
  if (e.key !== 'Enter') return;
  e.preventDefault();
  const text = entry.value.trim();
  if (!text) return;
  entry.value = '';
  const word = text.toLowerCase();
  if (/^[fs][0-9]$/i.test(text)) send({ key: text.toUpperCase() });
  else if (word === 'finish') send({ finish: true });
  else if (word === 'undo') undo();
  else if (word === 'redo') redo();
  else if (word === 'save' || word.startsWith('save ')) save(text.slice(4).trim());
  else send({ text });
});

// Ctrl+Z undoes and Ctrl+Y or Ctrl+Shift+Z redoes on the drawing, Ctrl+S saves it — except
// while text is being typed in an edit box, where they act on the text.
document.addEventListener('keydown', (e) => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
  const k = e.key.toLowerCase();
  if (k !== 'z' && k !== 'y' && k !== 's') return;
  const editing = e.target instanceof HTMLInputElement && e.target.value !== '' && k !== 's';
  if (editing || e.target.closest?.('.window, #modal-layer')) return;
  e.preventDefault();
  if (k === 's') save();
  else if (k === 'y' || e.shiftKey) redo();
  else undo();
});

// A tab closed with changes nobody saved asks first.
window.addEventListener('beforeunload', (e) => {
  if (state?.drawing?.modified) {
    e.preventDefault();
    e.returnValue = '';
  }
});

// F1…F10 are F1…F0 and Shift+F1…F10 are S1…S0, wherever the focus is, unless a dialog is up.
document.addEventListener('keydown', (e) => {
  const m = /^F([1-9]|10)$/.exec(e.key);
  if (!m) {
    if (e.key === 'Home' && e.target === entry && !entry.value) plan.fit();
    return;
  }
  e.preventDefault();
  // Keys pressed while the macro works wait their turn; one that finds a dialog up then
  // goes nowhere, as it would on the desktop.
  const k = `${e.shiftKey ? 'S' : 'F'}${Number(m[1]) % 10}`;
  queueKey(() => (windows.hasModal() || !state || !state.running ? null : sendNow({ key: k })));
});

document.addEventListener('pointerup', () => setTimeout(focusEntry, 0));
$('plan-fit').addEventListener('click', () => plan.fit());
// The snap modes and the ortho lock, each a switch.
for (const b of document.querySelectorAll('#plan-tools button[data-snap]'))
  b.addEventListener('click', () => {
    const on = b.getAttribute('aria-pressed') !== 'true';
    b.setAttribute('aria-pressed', String(on));
    if (b.dataset.snap === 'ortho') plan.orthoLock = on;
    else plan.setSnapMode(b.dataset.snap, on);
  });
$('view-fit').addEventListener('click', () => view && view.fit());
for (const b of document.querySelectorAll('#view-tools button[data-view]'))
  b.addEventListener('click', () => view && view.setView(b.dataset.view));
$('view-ortho').addEventListener('click', () => {
  if (!view) return;
  const on = $('view-ortho').getAttribute('aria-pressed') !== 'true';
  $('view-ortho').setAttribute('aria-pressed', String(on));
  view.setProjection(on);
});
$('finish').addEventListener('click', () => send({ finish: true }));
$('restart').addEventListener('click', () => send({}, 'api/restart'));
$('undo').addEventListener('click', undo);
$('redo').addEventListener('click', redo);
$('save').addEventListener('click', () => save());
for (const b of document.querySelectorAll('#downloads button'))
  b.addEventListener('click', async () => {
    try {
      notice('');
      await download(b.dataset.download);
    } catch (err) {
      notice(err.message);
    }
  });

// What the page holds, for people debugging it and for the browser tests.
window.qelvane = {
  state: () => state,
  scene: () => (view ? view.counts() : null),
  camera: () => (view ? view.cameraState() : null),
  project: (x, y, z) => (view ? view.project(x, y, z) : null),
  toScreen: (x, y) => plan.toScreen(x, y),
  sketch: () => plan.sketch || [],
  idle: () => !working && callsPending() === 0 && showing === 0 && !keysWaiting(),
};

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Every tab on the session follows it: the server answers once the state has moved past
// the one this page shows (or after a while), and the page draws what it gets.
async function follow() {
  while (!ended) {
    const seen = state ? state.version : 0;
    let s;
    try {
      s = await getJson(`api/state?after=${seen}`);
    } catch (err) {
      if (!await checkGone(err)) await pause(1000);
      continue;
    }
    if (s.failure) return;  // the session never started: nothing to follow
    if (s.busy) {
      if (!working) showStatus(s.progress);
      await pause(250);
    } else if (s.version > seen) {
      if (!state || s.version > state.version) await show(s);
    } else {
      await pause(1000);  // the server did not wait: too many tabs wait already
    }
  }
}

async function start() {
  buildKeys();
  if (!hasToken()) throw new Error('open the address with its token that `qelvane serve` printed');
  try {
    const { View3D } = await import('./view3d.js');
    view = new View3D($('view3d'), $('view-note'));
  } catch (err) {
    $('view-note').hidden = false;
    $('view-note').textContent = `No 3D view: ${err.message}`;
  }
  for (;;) {
    const s = await getJson('api/state');
    if (!s.busy) {
      await show(s);
      break;
    }
    showStatus(s.progress);
    await new Promise((r) => setTimeout(r, 250));
  }
  if (faces && view) view.setFaces(faces);
  document.body.dataset.ready = '1';
  follow();
}

start().catch(async (err) => {
  if (!await checkGone(err)) notice(`The page could not start: ${err.message}`);
});
