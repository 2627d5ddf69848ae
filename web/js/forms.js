// The macro's windows drawn from the form model: modal dialogs over a backdrop, message
// boxes, the file chooser, and the modeless windows (their pictures come from the server).
// The model keeps the truth: a person's click, pick or edit goes to the server as a control
// event, and the answer's form state is drawn again, focus included. Tab, Enter and Esc go
// to the model too, so focus moves, default and cancel buttons act as the toolkit's would.

import { showPicture } from './api.js';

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
  constructor(form, send) {
    this.send = send;  // (body) => Promise; body without the window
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
    this.client = el('div', 'client');
    this.root.append(caption, this.client);
    for (const c of form.controls) this.client.append(this.build(c));
    this.root.addEventListener('keydown', (e) => this.onKey(e));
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
  commit(e, name) {
    if (e.value === e.dataset.model) return Promise.resolve();
    e.dataset.model = e.value;
    return this.send({ control: name, action: 'set', value: e.value });
  }

  focusedName() {
    const a = document.activeElement;
    const c = a && this.root.contains(a) ? a.closest('[data-control]') : null;
    return c ? c.dataset.control : this.modelFocus;
  }

  async onKey(e) {
    const key = e.key === 'Tab' ? 'Tab' : e.key === 'Enter' ? 'Enter' : e.key === 'Escape' ? 'Esc' : null;
    if (!key || (key === 'Enter' && e.target.tagName === 'TEXTAREA')) return;
    e.preventDefault();
    e.stopPropagation();
    const name = this.focusedName();
    const edit = name && this.elements.get(name.toLowerCase());
    if (edit && edit.tagName === 'INPUT' && (edit.type === 'text' || edit.type === 'number')) await this.commit(edit, name);
    if (key === 'Tab' && e.shiftKey) await this.send({ action: 'backtab' });
    else if (name) await this.send({ control: name, action: 'key', value: key });
    else if (key !== 'Tab') await this.send({ action: key === 'Esc' ? 'escape' : 'enter' });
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

  // Gives the browser's focus to the control the model says has it.
  focusModel() {
    const e = this.modelFocus && this.elements.get(this.modelFocus.toLowerCase());
    const target = e && (e.input || e);
    if (target && document.activeElement !== target && typeof target.focus === 'function') target.focus();
  }
}

function messageBox(m, answer) {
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
  win.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') { e.preventDefault(); answer(m.cancel); }
  });
  draggable(win, caption);
  return win;
}

function fileChooser(f, choose) {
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
  win.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') { e.preventDefault(); choose(null); }
    if (e.key === 'Enter' && e.target !== cancel) { e.preventDefault(); choose(name.value); }
  });
  return { win, focus: () => name.focus() };
}

export class Windows {
  constructor(modalLayer, windowLayer, hooks) {
    this.modalLayer = modalLayer;
    this.windowLayer = windowLayer;
    this.hooks = hooks;  // control(handle, body), message(button), file(path)
    this.modal = null;   // {key, form?: FormWindow}
    this.modeless = new Map();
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
      this.modal = { key, form };
      form.focusModel();
    } else if (m.kind === 'message') {
      const box = messageBox(m, (b) => this.hooks.message(b));
      this.modalLayer.append(box);
      this.center(box);
      this.modal = { key };
      const first = box.querySelector(`button[data-button="${m.default}"]`);
      if (first) first.focus();
    } else {
      const chooser = fileChooser(m, (path) => this.hooks.file(path));
      this.modalLayer.append(chooser.win);
      this.center(chooser.win);
      this.modal = { key };
      chooser.focus();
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
      w.root.inert = blocked;
    }
    for (const [id, w] of this.modeless)
      if (!seen.has(id)) {
        w.root.remove();
        this.modeless.delete(id);
      }
  }
}
