// The server's API (docs/serve.md). Every call carries the session's token in a header: the
// address `qelvane serve` printed brings it after the #, the page keeps it in this tab's
// session storage (so a reload still works) and takes it out of the address bar. Calls that
// drive the macro go through one queue, so they reach the session in the order the person
// made them, each with the version of the newest state the page has: the server refuses
// one that comes from a state the session has left (another tab acted meanwhile).

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

// The server could not be reached at all: it has stopped.
export class SessionGone extends Error {}

const TOKEN_KEY = 'qelvane-token';

function takeToken() {
  const given = new URLSearchParams(location.hash.slice(1)).get('token')
    || new URLSearchParams(location.search).get('token');
  if (given) {
    sessionStorage.setItem(TOKEN_KEY, given);
    history.replaceState(history.state, '', location.pathname);
  }
  return sessionStorage.getItem(TOKEN_KEY) || '';
}

const token = takeToken();
export function hasToken() { return token !== ''; }

let newestVersion = null;
// Notes a state the page got, whichever way it came.
export function saw(s) {
  if (s && !s.busy && typeof s.version === 'number' && (newestVersion === null || s.version > newestVersion))
    newestVersion = s.version;
}

async function call(path, init = {}) {
  let response;
  try {
    response = await fetch(path, { cache: 'no-store', ...init, headers: { ...init.headers, 'X-Qelvane-Token': token } });
  } catch (err) {
    throw new SessionGone(err.message);
  }
  const type = response.headers.get('Content-Type') || '';
  if (!response.ok) {
    let message = `${response.status} ${response.statusText}`;
    if (type.startsWith('application/json')) message = (await response.json()).error || message;
    throw new ApiError(response.status, message);
  }
  return response;
}

let queue = Promise.resolve();
let pending = 0;

// Runs fn after every call queued before it; gives its result.
function queued(fn) {
  pending += 1;
  const run = queue.then(fn).finally(() => { pending -= 1; });
  queue = run.catch(() => {});
  return run;
}

export function callsPending() { return pending; }

// Resolves once every call queued so far (and any queued meanwhile) has been answered.
export async function whenAnswered() {
  while (pending > 0) await queue;
}

export async function getJson(path) {
  const json = await (await call(path)).json();
  if (path.startsWith('api/state')) saw(json);
  return json;
}

export async function getBytes(path) {
  return (await call(path)).arrayBuffer();
}

// POSTs a JSON body in queue order; gives the session state the server answers with.
export function post(path, body) {
  return queued(async () => {
    const withVersion = newestVersion === null ? { ...body } : { ...body, version: newestVersion };
    const response = await call(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(withVersion),
    });
    const s = await response.json();
    saw(s);
    return s;
  });
}

// Shows a picture the server holds in an <img>; a newer picture asked for meanwhile wins.
export async function showPicture(img, url) {
  img.dataset.picture = url;
  try {
    const blob = await (await call(url)).blob();
    if (img.dataset.picture !== url) return;
    const old = img.src;
    img.src = URL.createObjectURL(blob);
    if (old.startsWith('blob:')) URL.revokeObjectURL(old);
  } catch (err) {
    // The window closed meanwhile, or the session ended: nothing to show.
  }
}

// A download as a file the browser saves, named as the server names it.
export async function download(what) {
  const response = await call(`api/download/${what}`);
  const disposition = response.headers.get('Content-Disposition') || '';
  const name = (disposition.match(/filename="([^"]+)"/) || [])[1] || `qelvane.${what}`;
  const url = URL.createObjectURL(await response.blob());
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
  return name;
}
