// The macro's windows drawn from the form model: modal dialogs over a backdrop, message
// boxes, the file chooser, and the modeless windows (their pictures come from the server).
// The model keeps the truth: a person's click, pick or edit goes to the server as a control
// event, and the answer's form state is drawn again, focus included. Tab, Enter and Esc go
// to the model too, so focus moves, default and cancel buttons act as the toolkit's would.
// Those keys wait their turn behind the inputs before them (key_queue.js), and a modal
// window takes them wherever the browser's focus happens to be, as a modal window would.

import { showPicture } from './api.js';
import { keysWaiting, queueKey, typeInto, typing } from './key_queue.js';

// "&OK" shows as "OK"; "&&" is an ampersand.
function plain(caption) {
  return (caption || '').replace(/&(&?)/g, (m, amp) => amp);
}

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

function place(e, bounds) {
  const [left, top, width, height] = bounds;
  Object.assign(e.style, { left: `${left}px`, top: `${top}px`, width: `${width}px`, height: `${height}px` });
}

// Where floating windows may stand: the plan and 3D panes. The function keys, the toolbar
// and the command line stay free, so a window never takes their clicks.
export function workArea() {
  const plan = document.getElementById('plan-pane');
  const view = document.getElementById('view-pane');
  if (!plan) return { left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight };
  const a = plan.getBoundingClientRect();
  const b = view ? view.getBoundingClientRect() : a;
  return { left: a.left, top: Math.min(a.top, b.top), right: Math.max(a.right, b.right), bottom: Math.max(a.bottom, b.bottom) };
}

// A window's top left corner moved into the work area; one too big for it keeps its top
// left corner (and so its caption) inside.
export function keepInWork(x, y, width, height, area = workArea()) {
  const left = Math.max(area.left, Math.min(x, area.right - width));
  const top = Math.max(area.top, Math.min(y, area.bottom - height));
  return [Math.round(left), Math.round(top)];
}

// Where the person last put a window of this class, for this browser.
const PLACE_KEY = 'qelvane.window.';
function rememberedPlace(className) {
  try {
    const p = JSON.parse(localStorage.getItem(PLACE_KEY + className) || 'null');
    return Array.isArray(p) && p.length === 2 && p.every(Number.isFinite) ? p : null;
  } catch (err) {
    return null;
  }
}
function rememberPlace(className, win) {
  try {
    localStorage.setItem(PLACE_KEY + className, JSON.stringify([win.offsetLeft, win.offsetTop]));
  } catch (err) { /* a browser without storage forgets */ }
}

// The form's outer box: where the person last put it, else where the form model has it,
// each kept within the work area.
function placeWindow(e, form) {
  const [left, top, width, height] = form.bounds;
  const area = workArea();
  const [x, y] = rememberedPlace(form.className) || [left + area.left, top + area.top];
  const [px, py] = keepInWork(x, y, width, height, area);
  Object.assign(e.style, { left: `${px}px`, top: `${py}px`, width: `${width}px`, height: `${height}px` });
}

function signature(controls) {
  return controls.map((c) => `${c.name}:${c.kind}:${(c.items || []).join('|')}[${signature(c.controls)}]`).join(',');
}

// The toolkit's names of the keys the windows act on.
function keyName(e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return null;
  return { Tab: 'Tab', Enter: 'Enter', Escape: 'Esc' }[e.key] || null;
}

// A press on a window that is not on one of its controls (the caption, a label, the empty
// client area) leaves the keyboard focus where it is, as a desktop window does; activate()
// gives a window that does not hold the focus yet its focused control.
function keepsFocus(win, activate) {
  win.addEventListener('mousedown', (e) => {
    if (e.target.closest('input, select, textarea, button')) return;
    e.preventDefault();
    if (!win.contains(document.activeElement)) activate();
  });
}

// The next or previous of a window's tab stops, round and round.
function cycleFocus(win, back) {
  const stops = [...win.querySelectorAll('button, input, select, textarea')]
    .filter((e) => !e.disabled && e.tabIndex >= 0 && !e.closest('[hidden]'));
  if (!stops.length) return;
  const at = stops.indexOf(document.activeElement);
  const next = at < 0 ? (back ? stops.length - 1 : 0) : (at + (back ? -1 : 1) + stops.length) % stops.length;
  stops[next].focus();
}

// Inputs made with the mouse go out behind keys still waiting, so they keep their order.
function inOrder(act) {
  return keysWaiting() ? queueKey(act) : act();
}

// Dragging by the caption; the window stays in the work area and its place is remembered
// by `moved`.
function draggable(win, handle, moved) {
  handle.addEventListener('pointerdown', (e) => {
    if (e.target.closest('button') || e.button !== 0) return;
    const x = e.clientX - win.offsetLeft, y = e.clientY - win.offsetTop;
    const move = (m) => {
      const [left, top] = keepInWork(m.clientX - x, m.clientY - y, win.offsetWidth, win.offsetHeight);
      win.style.left = `${left}px`;
      win.style.top = `${top}px`;
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
      if (moved) moved();
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  });
}

// One window of the form model, kept in step with the form state it is given.
class FormWindow {
  constructor(form, post) {
    this.post = post;  // (body) => Promise; body without the window
    this.send = (body) => inOrder(() => post(body));
    this.handle = form.handle;
    this.signature = signature(form.controls);
    this.elements = new Map();
    this.root = el('div', `window form ${form.modal ? 'modal' : 'modeless'}`);
    this.root.dataset.form = form.className;
    this.root.dataset.handle = form.handle;
    this.root.setAttribute('role', 'dialog');
    const caption = el('div', 'caption');
    this.title = el('span', 'title');
    const close = el('button', 'close', '\u2715');
    close.type = 'button';
    close.title = 'Close';
    close.tabIndex = -1;
    close.addEventListener('click', () => this.send({ action: 'close' }));
    caption.append(this.title, close);
    draggable(this.root, caption, () => rememberPlace(form.className, this.root));
    keepsFocus(this.root, () => this.focusModel());
    this.client = el('div', 'client');
    this.root.append(caption, this.client);
    for (const c of form.controls) this.client.append(this.build(c));
    placeWindow(this.root, form);
    this.update(form);
  }

  build(c) {
    let e;
    const on = (type, fn) => e.addEventListener(type, fn);
    switch (c.kind) {
      case 'Button':
        e = el('button', 'ctl');
        e.type = 'button';
        on('click', () => this.send({ control: c.name, action: 'click' }));
        break;
      case 'CheckBox':
      case 'RadioButton': {
        e = el('label', 'ctl');
        const box = el('input');
        box.type = c.kind === 'CheckBox' ? 'checkbox' : 'radio';
        box.dataset.control = c.name;
        box.addEventListener('click', (ev) => {
          ev.preventDefault();
          this.send({ control: c.name, action: 'click' });
        });
        e.append(box, el('span', 'text'));
        e.input = box;
        break;
      }
      case 'RadioGroup': {
        e = el('div', 'ctl GroupBox');
        e.append(el('span', 'legend'));
        const grid = el('div', 'radios');
        grid.style.gridTemplateColumns = `repeat(${Math.max(1, c.columns)}, 1fr)`;
        c.items.forEach((item, i) => {
          const row = el('label');
          const radio = el('input');
          radio.type = 'radio';
          radio.name = `${this.handle}-${c.name}`;
          radio.addEventListener('click', (ev) => {
            ev.preventDefault();
            this.send({ control: c.name, action: 'set', value: String(i) });
          });
          row.append(radio, el('span', null, plain(item)));
          grid.append(row);
        });
        e.append(grid);
        e.input = grid.querySelector('input');
        break;
      }
      case 'Edit':
      case 'SpinEdit':
        e = el('input', 'ctl');
        e.type = c.kind === 'SpinEdit' ? 'number' : 'text';
        e.autocomplete = 'off';
        on('change', () => this.commit(e, c.name));
        on('click', () => this.send({ control: c.name, action: 'click' }));
        if (c.kind === 'Edit') on('beforeinput', (ev) => this.typed(ev, e, c.name));
        break;
      case 'ComboBox':
        e = el('select', 'ctl');
        for (const item of c.items) e.append(el('option', null, item));
        on('change', () => this.send({ control: c.name, action: 'set', value: String(e.selectedIndex) }));
        break;
      case 'Memo':
        e = el('textarea', 'ctl');
        break;
      case 'Image':
        e = el('img', 'ctl');
        e.alt = c.name;
        e.draggable = false;
        break;
      case 'GroupBox':
        e = el('div', 'ctl GroupBox');
        e.append(el('span', 'legend'));
        break;
      case 'Panel':
        e = el('div', 'ctl Panel raised');
        break;
      default:
        e = el('div', `ctl ${c.kind}`);
    }
    e.classList.add(c.kind);
    e.dataset.control = c.name;
    this.elements.set(c.name.toLowerCase(), e);
    for (const k of c.controls) e.append(this.build(k));
    return e;
  }

  // A key typed at the end of an edit's text (or over its whole text, when the model has it
  // selected too) goes to the model as the key itself: the edit's own key check refuses
  // what cannot belong to its value, with a beep, and the answer shows the model's text.
  // Typing elsewhere in the text is the browser's, and the text goes over when committed.
  typed(ev, e, name) {
    if (e.readOnly || e.value !== e.dataset.model) return;
    const key = ev.inputType === 'insertText' && ev.data && ev.data.length === 1 ? ev.data
      : ev.inputType === 'deleteContentBackward' ? 'Backspace' : null;
    if (!key) return;
    const n = e.value.length;
    const atEnd = e.selectionStart === n && e.selectionEnd === n;
    const whole = n > 0 && e.selectionStart === 0 && e.selectionEnd === n && e.dataset.selected === 'true';
    if (!atEnd && !whole) return;
    ev.preventDefault();
    this.send({ control: name, action: 'key', value: key });
  }

  // An edit's text goes to the model when the person leaves it or presses Enter.
  commit(e, name, send = this.send) {
    if (e.value === e.dataset.model) return Promise.resolve();
    e.dataset.model = e.value;
    return send({ control: name, action: 'set', value: e.value });
  }

  focusedName() {
    const a = document.activeElement;
    const c = a && this.root.contains(a) ? a.closest('[data-control]') : null;
    return c ? c.dataset.control : this.modelFocus;
  }

  // A key in its turn, on the control that has the focus now.
  async key(key, back) {
    this.keyed = true;
    try {
      await this.press(key, back);
    } finally {
      this.keyed = false;
    }
  }

  async press(key, back) {
    const name = this.focusedName();
    const edit = name && this.elements.get(name.toLowerCase());
    if (key === 'Space') {
      const pressable = edit && ['Button', 'CheckBox', 'RadioButton'].some((k) => edit.classList.contains(k));
      if (pressable) await this.post({ control: name, action: 'click' });
      return;
    }
    if (edit && edit.tagName === 'INPUT' && (edit.type === 'text' || edit.type === 'number')) await this.commit(edit, name, this.post);
    if (key === 'Tab' && back) await this.post({ action: 'backtab' });
    else if (name) await this.post({ control: name, action: 'key', value: key });
    else if (key !== 'Tab') await this.post({ action: key === 'Esc' ? 'escape' : 'enter' });
  }

  update(form) {
    this.title.textContent = plain(form.caption);
    this.client.style.height = `${form.client[1]}px`;
    this.modelFocus = form.focus;
    const walk = (controls) => {
      for (const c of controls) {
        this.apply(c, this.elements.get(c.name.toLowerCase()));
        walk(c.controls);
      }
    };
    walk(form.controls);
  }

  apply(c, e) {
    if (!e) return;
    place(e, c.bounds);
    e.hidden = !c.visible;
    e.title = c.hint || '';
    e.classList.toggle('disabled', !c.enabled);
    if (c.bold) e.style.fontWeight = 'bold';
    const focusable = c.tabIndex >= 0 ? c.tabIndex + 1 : -1;
    switch (c.kind) {
      case 'Label':
        e.textContent = plain(c.caption);
        e.classList.toggle('wrap', c.wordWrap);
        e.style.textAlign = c.alignment;
        break;
      case 'Button':
        e.textContent = plain(c.caption);
        e.disabled = !c.enabled;
        e.tabIndex = focusable;
        e.classList.toggle('default', c.default);
        break;
      case 'CheckBox':
      case 'RadioButton':
        e.querySelector('.text').textContent = plain(c.caption);
        e.input.checked = c.checked;
        e.input.disabled = !c.enabled;
        e.input.tabIndex = focusable;
        break;
      case 'RadioGroup':
        e.querySelector('.legend').textContent = plain(c.caption);
        e.querySelectorAll('input').forEach((r, i) => {
          r.checked = i === c.itemIndex;
          r.disabled = !c.enabled;
          r.tabIndex = i === Math.max(0, c.itemIndex) ? focusable : -1;
        });
        break;
      case 'Edit':
      case 'SpinEdit':
        // A text the person is typing is left alone until it is committed.
        if (document.activeElement !== e || e.value === e.dataset.model) e.value = c.value;
        e.dataset.model = c.value;
        e.dataset.selected = String(!!c.selected);
        // The model's colours: an edit left with text it cannot read shows its error colour.
        if (c.color) e.style.backgroundColor = c.color;
        if (c.fontColor) e.style.color = c.fontColor;
        e.readOnly = !!c.readOnly;
        e.disabled = !c.enabled;
        e.tabIndex = focusable;
        if (c.maxLength > 0) e.maxLength = c.maxLength;
        break;
      case 'ComboBox':
        e.selectedIndex = c.itemIndex;
        e.disabled = !c.enabled;
        e.tabIndex = focusable;
        break;
      case 'Memo':
        e.value = c.value;
        e.readOnly = c.readOnly;
        e.tabIndex = focusable;
        break;
      case 'Image':
        if (c.picture && e.dataset.picture !== c.picture) showPicture(e, c.picture);
        e.style.objectFit = c.stretch ? 'fill' : 'none';
        e.style.objectPosition = 'left top';
        break;
      case 'GroupBox':
        e.querySelector('.legend').textContent = plain(c.caption);
        break;
      case 'Panel':
        if (!e.querySelector(':scope > .ctl') && c.caption) e.textContent = plain(c.caption);
        break;
      default:
        break;
    }
  }

  // The page's font is wider than the toolkit's: a caption that does not fit its control (or
  // its row of a radio group) is drawn smaller until it does. Needs the window on the page.
  fitCaptions() {
    for (const t of this.root.querySelectorAll('.ctl > .text, .radios span, button.ctl')) {
      if (t.closest('[hidden]')) continue;
      t.style.fontSize = '';
      let size = parseFloat(getComputedStyle(t).fontSize);
      while (size > 7 && overflows(t)) {
        size -= 0.5;
        t.style.fontSize = `${size}px`;
      }
    }
  }

  // Gives the browser's focus to the control the model says has it. An edit the keyboard
  // brings the focus to has its text selected, so what is typed next replaces it.
  focusModel(byKeyboard = this.keyed) {
    const e = this.modelFocus && this.elements.get(this.modelFocus.toLowerCase());
    const target = e && (e.input || e);
    if (!target || document.activeElement === target || typeof target.focus !== 'function') return;
    target.focus();
    if (byKeyboard && target.tagName === 'INPUT' && (target.type === 'text' || target.type === 'number')) target.select();
  }
}

function overflows(t) {
  const range = document.createRange();
  range.selectNodeContents(t);
  const text = range.getBoundingClientRect();
  const room = (t.closest('.radios label') || t.closest('.ctl')).getBoundingClientRect();
  return text.right > room.right + 0.5 || text.bottom > room.bottom + 0.5;
}

// A message box answers Enter with the focused button, and Esc with its cancel button when it
// has one (Cancel, or OK when OK is all it has); a Yes/No box has none and stays open.
function messageBox(m, answer, answerNow) {
  const win = el('div', 'window message');
  win.setAttribute('role', 'alertdialog');
  const caption = el('div', 'caption');
  caption.append(el('span', 'title', m.caption));
  const text = el('div', 'text', m.text);
  const buttons = el('div', 'buttons');
  for (const b of m.buttons) {
    const button = el('button', null, b);
    button.type = 'button';
    button.dataset.button = b;
    button.addEventListener('click', () => answer(b));
    buttons.append(button);
  }
  win.append(caption, text, buttons);
  const focusDefault = () => win.querySelector(`button[data-button="${m.default}"]`)?.focus();
  draggable(win, caption);
  keepsFocus(win, focusDefault);
  const key = async (name, back) => {
    if (name === 'Tab') cycleFocus(win, back);
    else if (name === 'Esc') { if (m.cancel) await answerNow(m.cancel); }
    else await answerNow(document.activeElement?.closest('.message') === win ? document.activeElement.dataset.button || m.default : m.default);
  };
  return { win, key, focus: focusDefault };
}

function fileChooser(f, choose, chooseNow) {
  const win = el('div', 'window chooser');
  const caption = el('div', 'caption');
  caption.append(el('span', 'title', f.caption || 'Open'));
  const body = el('div', 'body');
  body.append(el('div', null, `Folder: ${f.folder}`), el('div', null, `Files of type: ${f.filter}`));
  const list = el('select');
  list.size = 8;
  for (const name of f.files) list.append(el('option', null, name));
  const name = el('input');
  name.type = 'text';
  name.value = f.fileName || '';
  name.placeholder = 'File name or full path';
  list.addEventListener('change', () => { name.value = list.value; });
  list.addEventListener('dblclick', () => choose(name.value));
  body.append(list, name);
  const buttons = el('div', 'buttons');
  const ok = el('button', null, 'Open');
  const cancel = el('button', null, 'Cancel');
  ok.addEventListener('click', () => choose(name.value));
  cancel.addEventListener('click', () => choose(null));
  buttons.append(ok, cancel);
  win.append(caption, body, buttons);
  keepsFocus(win, () => name.focus());
  const key = async (k, back) => {
    if (k === 'Tab') cycleFocus(win, back);
    else if (k === 'Esc' || document.activeElement === cancel) await chooseNow(null);
    else if (k === 'Enter' || document.activeElement === ok) await chooseNow(name.value);
  };
  return { win, key, focus: () => name.focus() };
}

export class Windows {
  constructor(modalLayer, windowLayer, hooks) {
    this.modalLayer = modalLayer;
    this.windowLayer = windowLayer;
    this.hooks = hooks;  // control(handle, body), message(button), file(path)
    this.modal = null;   // {key, form?: FormWindow, keys(name, back): its keyboard}
    this.modeless = new Map();
    // Captured before the page's own keys: a modal window has the keyboard to itself.
    document.addEventListener('keydown', (e) => this.onKey(e), true);
  }

  // Tab, Enter and Esc for a window wait their turn and then go to the window that has the
  // keyboard then; while keys wait, what is typed waits behind them.
  onKey(e) {
    const inWindow = this.modal || e.target.closest?.('.window');
    if (!inWindow) return;
    const key = keyName(e);
    const typed = !key || (key === 'Enter' && e.target.tagName === 'TEXTAREA');
    if (typed && !(keysWaiting() && typing(e))) return;
    e.preventDefault();
    e.stopPropagation();
    if (typed) queueKey(() => this.type(e.key === 'Enter' ? '\n' : e.key));
    else queueKey(() => this.keyboardWindow()?.keys(key, e.shiftKey));
  }

  // A typed key in its turn: text where the focus is, Space presses a focused button or box.
  type(key) {
    const at = document.activeElement;
    if (key === ' ' && at && (at.tagName === 'BUTTON' || at.type === 'checkbox' || at.type === 'radio'))
      return this.keyboardWindow()?.keys('Space', false);
    return typeInto(at, key);
  }

  // The modal window, else the modeless window holding the focus.
  keyboardWindow() {
    if (this.modal) return this.modal;
    const root = document.activeElement?.closest?.('.window.modeless');
    const form = root && this.modeless.get(root.dataset.handle);
    return form ? { keys: (k, back) => form.key(k, back) } : null;
  }

  hasModal() { return this.modal !== null; }

  update(state) {
    this.updateModal(state.modal);
    this.updateModeless(state.windows || [], !!state.modal);
  }

  updateModal(m) {
    const key = !m ? null : m.kind === 'dialog' ? `dialog:${m.form.handle}:${signature(m.form.controls)}`
      : `${m.kind}:${JSON.stringify(m)}`;
    if (this.modal && this.modal.key === key) {
      if (this.modal.form) {
        this.modal.form.update(m.form);
        this.modal.form.fitCaptions();
        this.modal.form.focusModel();
      }
      return;
    }
    this.modalLayer.replaceChildren();
    this.modal = null;
    this.modalLayer.hidden = !m;
    if (!m) return;
    if (m.kind === 'dialog') {
      const form = new FormWindow(m.form, (body) => this.hooks.control(m.form.handle, body));
      this.modalLayer.append(form.root);
      form.fitCaptions();
      this.modal = { key, form, keys: (k, back) => form.key(k, back) };
      form.focusModel(true);
    } else {
      const box = m.kind === 'message'
        ? messageBox(m, (b) => inOrder(() => this.hooks.message(b)), (b) => this.hooks.message(b))
        : fileChooser(m, (path) => inOrder(() => this.hooks.file(path)), (path) => this.hooks.file(path));
      this.modalLayer.append(box.win);
      this.center(box.win);
      this.modal = { key, keys: box.key };
      box.focus();
    }
  }

  // Message boxes and the file chooser stand in the middle of the work area.
  center(win) {
    const r = win.getBoundingClientRect();
    const a = workArea();
    const [left, top] = keepInWork((a.left + a.right - r.width) / 2, a.top + (a.bottom - a.top - r.height) / 3,
      r.width, r.height, a);
    win.style.left = `${left}px`;
    win.style.top = `${top}px`;
  }

  updateModeless(forms, blocked) {
    const seen = new Set();
    for (const f of forms) {
      const id = `${f.handle}`;
      seen.add(id);
      let w = this.modeless.get(id);
      if (w && w.signature !== signature(f.controls)) {
        w.root.remove();
        w = null;
      }
      if (!w) {
        w = new FormWindow(f, (body) => this.hooks.control(f.handle, body));
        this.modeless.set(id, w);
        this.windowLayer.append(w.root);
      } else {
        w.update(f);
      }
      w.fitCaptions();
      w.root.inert = blocked;
    }
    for (const [id, w] of this.modeless)
      if (!seen.has(id)) {
        w.root.remove();
        this.modeless.delete(id);
      }
  }
}
