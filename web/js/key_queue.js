// Keys typed faster than the session answers. A key acts on what the previous one left: five
// quick Tabs move the focus five controls, Enter after them presses the button the last Tab
// reached, text typed after a Tab lands in the control it moved to. So each key waits here,
// in the order typed, until every earlier input has been answered and drawn; only then is
// its target read from the page and its request made (with the version of the state that
// answer returned, as every call is).
import { whenAnswered } from './api.js';

let tail = Promise.resolve();
let waiting = 0;

// True while a key is queued or its request has not been answered and drawn.
export function keysWaiting() { return waiting > 0; }

const nextTask = () => new Promise((r) => { setTimeout(r, 0); });

// Runs act (which may return a promise) in its turn; gives what it gives.
export function queueKey(act) {
  waiting += 1;
  const run = tail.then(async () => {
    await whenAnswered();
    // The answers' states are drawn right after they arrive: a task later they are shown.
    await nextTask();
    return act();
  }).finally(() => { waiting -= 1; });
  tail = run.catch(() => {});
  return run;
}

// A key that only types: inserted where the focus is when its turn comes, as typing would.
export function typing(e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return false;
  return e.key.length === 1 || e.key === 'Backspace' || e.key === 'Delete';
}

export function typeInto(target, key) {
  const editable = target && !target.readOnly && !target.disabled
    && (target.tagName === 'TEXTAREA' || (target.tagName === 'INPUT' && (target.type === 'text' || target.type === 'number')));
  if (!editable) return;
  if (key === 'Backspace') document.execCommand('delete');
  else if (key === 'Delete') document.execCommand('forwardDelete');
  else document.execCommand('insertText', false, key);
}
