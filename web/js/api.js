// The server's API (docs/serve.md). Calls that drive the macro go through one queue, so they
// reach the session in the order the person made them; the token travels in the cookie the
// first visit set.

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function answer(response) {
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

export async function getJson(path) {
  return (await answer(await fetch(path, { cache: 'no-store' }))).json();
}

export async function getBytes(path) {
  return (await answer(await fetch(path, { cache: 'no-store' }))).arrayBuffer();
}

// POSTs a JSON body in queue order; gives the session state the server answers with.
export function post(path, body) {
  return queued(async () => {
    const response = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body ?? {}),
    });
    return (await answer(response)).json();
  });
}

// A download as a file the browser saves, named as the server names it.
export async function download(what) {
  const response = await answer(await fetch(`api/download/${what}`, { cache: 'no-store' }));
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
