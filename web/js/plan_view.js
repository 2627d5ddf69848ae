import { orthoPoint, perpendicularFoot, segmentIntersection, segmentNearest, SNAP_MODES } from './snaps.js';

// The plan view: the drawing from above with pan (drag, or the middle button) and zoom
// (wheel, about the cursor), the drawing's axes and a scale bar, the faces the macro made,
// the entities it highlights, the lines it draws on the display only (a traced path and
// its dashed offset), its rubber band, and picking: at a point request the cursor snaps,
// within a few pixels and by the modes switched on, to an end point or centre, a midpoint,
// a crossing of two entities, the foot of the perpendicular from the last point, else onto
// the nearest entity; the ortho lock (Shift, or its switch) keeps it level or plumb with
// the last point.

const SNAP_END = 9;      // pixels: end points and vertices win within this reach
const SNAP_CURVE = 7;    // pixels: else the nearest point on an entity
const DRAG_START = 4;    // pixels a press moves before it pans instead of picking
const PATH_SEGMENTS = 4096;  // segments stroked at a time of the faces' outlines
const REST_MS = 180;  // the view rests this long after a pan or zoom before faces are drawn
const MIN_FIT_EXTENT = 384;  // drawing units (a foot) a fit shows at the least

const MOST_CROSSING_SEGMENTS = 400;  // segments near the pointer tried pairwise for crossings

export class PlanView {
  constructor(canvas, hooks) {
    this.canvas = canvas;
    this.hooks = hooks;  // pick(point), cursor(point or null)
    this.entities = [];
    this.highlights = new Set();  // the keys of the entities the macro highlights
    this.faces = null;
    this.request = 'none';
    this.rubber = null;
    this.steps = [];
    this.scale = 1;      // pixels per drawing unit
    this.cx = 0;         // drawing point at the canvas centre
    this.cy = 0;
    this.fitted = false;
    this.cursor = null;  // {x, y, snap: 'end'|'curve'|null, entity}
    this.drag = null;
    this.dirty = true;
    this.snapModes = new Set(SNAP_MODES);
    this.orthoLock = false;
    this.drawnWaiters = [];
    this.lastPoint = null;  // the last point given: perpendicular and ortho measure from it
    new ResizeObserver(() => this.resize()).observe(canvas);
    canvas.addEventListener('wheel', (e) => this.onWheel(e), { passive: false });
    canvas.addEventListener('pointerdown', (e) => this.onDown(e));
    canvas.addEventListener('pointermove', (e) => this.onMove(e));
    canvas.addEventListener('pointerup', (e) => this.onUp(e));
    canvas.addEventListener('pointerleave', () => { this.cursor = null; this.hooks.cursor(null); this.redraw(); });
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    this.resize();
  }

  setPlan(plan) {
    this.entities = plan.entities.map((e) => {
      let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (const line of e.lines)
        for (let i = 0; i < line.length; i += 2) {
          x0 = Math.min(x0, line[i]); x1 = Math.max(x1, line[i]);
          y0 = Math.min(y0, line[i + 1]); y1 = Math.max(y1, line[i + 1]);
        }
      return { ...e, key: e.addr.join(','), box: [x0, y0, x1, y1] };
    });
    this.sketch = plan.sketch || [];
    this.planBounds = plan.bounds;
    this.dataStamp = (this.dataStamp || 0) + 1;
    if (!this.fitted) this.fit();
    this.redraw();
  }

  // The faces seen from above: their outlines, faint, and their drawn edges. Nothing is
  // built here: they are drawn straight from the buffer's arrays at the view's scale.
  setFaces(buffer) {
    this.faces = buffer;
    this.faceBounds = null;
    this.dataStamp = (this.dataStamp || 0) + 1;
    this.redraw();
  }

  // The faces' outlines and drawn edges in screen pixels. A million faces are far more than
  // the view has pixels: a piece shorter than a pixel is passed over, and a face that falls
  // within one pixel marks that pixel once, so the work drawn is bounded by what shows.
  drawFaces(ctx, w, h) {
    const b = this.faces;
    if (!b || b.vertices === 0) return;
    const p = b.positions, first = b.faceFirst, e = b.edgeIndex;
    const k = this.scale, x0 = w / 2 + (b.origin[0] - this.cx) * k, y0 = h / 2 + (this.cy - b.origin[1]) * k;
    const seen = new Uint8Array(Math.ceil(w) * Math.ceil(h));
    const W = Math.ceil(w);
    let segments = 0;
    const flush = () => { ctx.stroke(); ctx.beginPath(); segments = 0; };
    // A pixel, once: a short stroke across it.
    const dot = (x, y) => {
      if (x < 0 || y < 0 || x >= w || y >= h) return;
      const i = (y | 0) * W + (x | 0);
      if (seen[i]) return;
      seen[i] = 1;
      ctx.moveTo(x, y);
      ctx.lineTo(x + 0.7, y);
      if (++segments >= PATH_SEGMENTS) flush();
    };
    const outline = (from, to, closed) => {
      const sx = x0 + p[from * 3] * k, sy = y0 - p[from * 3 + 1] * k;
      let lx = sx, ly = sy, drawn = false, lo = sx, hi = sx, top = sy, bottom = sy;
      for (let v = from + 1; v < to; ++v) {
        const x = x0 + p[v * 3] * k, y = y0 - p[v * 3 + 1] * k;
        lo = Math.min(lo, x); hi = Math.max(hi, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
        if (Math.abs(x - lx) < 0.75 && Math.abs(y - ly) < 0.75) continue;
        if (!drawn) ctx.moveTo(lx, ly);
        ctx.lineTo(x, y);
        lx = x; ly = y; drawn = true;
        ++segments;
      }
      if (hi < 0 || lo > w || bottom < 0 || top > h) return;
      if (!drawn) dot(sx, sy);
      else if (closed) ctx.lineTo(sx, sy);
      if (segments >= PATH_SEGMENTS) flush();
    };
    ctx.lineWidth = 1;
    ctx.strokeStyle = '#c3d0e0';
    ctx.beginPath();
    for (let f = 0; f < first.length; ++f) outline(first[f], f + 1 < first.length ? first[f + 1] : b.faceVertices, true);
    ctx.stroke();
    seen.fill(0);
    ctx.strokeStyle = '#6f8cb0';
    ctx.beginPath();
    segments = 0;
    for (let i = 0; i < e.length; i += 2) {
      const a = e[i], c = e[i + 1];
      const ax = x0 + p[a * 3] * k, ay = y0 - p[a * 3 + 1] * k, cx = x0 + p[c * 3] * k, cy = y0 - p[c * 3 + 1] * k;
      if (Math.max(ax, cx) < 0 || Math.min(ax, cx) > w || Math.max(ay, cy) < 0 || Math.min(ay, cy) > h) continue;
      if (Math.abs(cx - ax) < 0.75 && Math.abs(cy - ay) < 0.75) { dot(ax, ay); continue; }
      ctx.moveTo(ax, ay);
      ctx.lineTo(cx, cy);
      if (++segments >= PATH_SEGMENTS) flush();
    }
    ctx.stroke();
  }

  // While the view is dragged or zoomed the faces are left out; they come back once it rests.
  interact() {
    this.interacting = true;
    clearTimeout(this.restTimer);
    this.restTimer = setTimeout(() => { this.interacting = false; this.redraw(); }, REST_MS);
  }

  setState(state) {
    this.request = state.request;
    const highlights = state.highlights.map((a) => a.join(','));
    if (highlights.length !== this.highlights.size || highlights.some((k) => !this.highlights.has(k))) {
      this.highlights = new Set(highlights);
      this.dataStamp = (this.dataStamp || 0) + 1;
    }
    if (this.steps.length !== state.units.scaleSteps.length) this.dataStamp = (this.dataStamp || 0) + 1;
    this.steps = state.units.scaleSteps;
    const r = state.rubber;
    this.rubber = r.box ? { kind: 'box', origin: r.origin } : r.line ? { kind: 'line', origin: r.origin } : null;
    this.canvas.classList.toggle('picking', state.request !== 'none');
    this.redraw();
  }

  bounds() {
    let b = this.planBounds ? [...this.planBounds] : null;
    if (this.faces && this.faces.vertices > 0) {
      if (!this.faceBounds) {
        const [ox, oy] = this.faces.origin;
        const p = this.faces.positions;
        let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
        for (let i = 0; i < p.length; i += 3) {
          x0 = Math.min(x0, p[i]); x1 = Math.max(x1, p[i]);
          y0 = Math.min(y0, p[i + 1]); y1 = Math.max(y1, p[i + 1]);
        }
        this.faceBounds = [x0 + ox, y0 + oy, x1 + ox, y1 + oy];
      }
      const fb = this.faceBounds;
      b = b ? [Math.min(b[0], fb[0]), Math.min(b[1], fb[1]), Math.max(b[2], fb[2]), Math.max(b[3], fb[3])] : fb;
    }
    return b;
  }

  // The whole drawing in the view. A drawing that is one point, or nothing, is shown with
  // a foot or more round it, so the readout, the scale bar and the next pick stay usable.
  fit() {
    const known = this.bounds();
    const b = known || [0, 0, 0, 0];
    const w = this.canvas.clientWidth, h = this.canvas.clientHeight;
    if (w === 0 || h === 0) return;
    // An empty view is fitted again once there is something to fit.
    this.fitted = !!known;
    const bw = Math.max(b[2] - b[0], 1e-6), bh = Math.max(b[3] - b[1], 1e-6);
    const inner = (size) => Math.max(size - 60, 20);
    this.scale = Math.min(inner(w) / bw, inner(h) / bh, inner(Math.min(w, h)) / MIN_FIT_EXTENT);
    if (!(this.scale > 0) || !Number.isFinite(this.scale)) this.scale = 1;
    this.cx = (b[0] + b[2]) / 2;
    this.cy = (b[1] + b[3]) / 2;
    this.redraw();
  }

  // Canvas pixels (CSS) to drawing units and back.
  toWorld(px, py) {
    return [this.cx + (px - this.canvas.clientWidth / 2) / this.scale, this.cy - (py - this.canvas.clientHeight / 2) / this.scale];
  }
  toScreen(x, y) {
    return [this.canvas.clientWidth / 2 + (x - this.cx) * this.scale, this.canvas.clientHeight / 2 - (y - this.cy) * this.scale];
  }

  resize() {
    const dpr = window.devicePixelRatio || 1;
    this.canvas.width = Math.max(1, Math.round(this.canvas.clientWidth * dpr));
    this.canvas.height = Math.max(1, Math.round(this.canvas.clientHeight * dpr));
    if (!this.fitted) this.fit();
    this.redraw();
  }

  onWheel(e) {
    e.preventDefault();
    const [wx, wy] = this.toWorld(e.offsetX, e.offsetY);
    this.interact();
    const factor = Math.exp(-e.deltaY * (e.deltaMode === 1 ? 0.05 : 0.0015));
    this.scale = Math.min(1e7, Math.max(1e-9, this.scale * factor));
    // The point under the cursor stays under it.
    this.cx = wx - (e.offsetX - this.canvas.clientWidth / 2) / this.scale;
    this.cy = wy + (e.offsetY - this.canvas.clientHeight / 2) / this.scale;
    this.updateCursor(e.offsetX, e.offsetY);
  }

  onDown(e) {
    if (e.button !== 0 && e.button !== 1) return;
    this.canvas.setPointerCapture(e.pointerId);
    this.drag = { x: e.offsetX, y: e.offsetY, cx: this.cx, cy: this.cy, panning: e.button === 1, button: e.button };
    e.preventDefault();
  }

  onMove(e) {
    this.shiftHeld = e.shiftKey;
    const d = this.drag;
    if (d) {
      const dx = e.offsetX - d.x, dy = e.offsetY - d.y;
      if (!d.panning && Math.hypot(dx, dy) > DRAG_START) d.panning = true;
      if (d.panning) {
        this.interact();
        this.cx = d.cx - dx / this.scale;
        this.cy = d.cy + dy / this.scale;
        this.canvas.style.cursor = 'grabbing';
      }
    }
    this.updateCursor(e.offsetX, e.offsetY);
  }

  onUp(e) {
    this.shiftHeld = e.shiftKey;
    const d = this.drag;
    this.drag = null;
    this.canvas.style.cursor = '';
    if (!d || d.panning || d.button !== 0) return;
    this.updateCursor(e.offsetX, e.offsetY);
    if (this.request !== 'none' && this.cursor) {
      this.lastPoint = [this.cursor.x, this.cursor.y];
      this.hooks.pick([this.cursor.x, this.cursor.y]);
    }
  }

  setSnapMode(mode, on) {
    if (on) this.snapModes.add(mode);
    else this.snapModes.delete(mode);
  }

  // The cursor's drawing point, snapped at a point request; with the ortho lock (or Shift
  // held) and a last point, level or plumb with it — except when an entity is picked, which
  // must be the one under the pointer.
  updateCursor(px, py, shift = this.shiftHeld) {
    const [wx, wy] = this.toWorld(px, py);
    this.cursor = { x: wx, y: wy, snap: null, entity: null };
    if (this.request !== 'none') {
      const origin = this.rubber ? this.rubber.origin : this.lastPoint;
      if ((this.orthoLock || shift) && origin && this.request !== 'entity') {
        const [ox, oy] = orthoPoint(origin[0], origin[1], wx, wy);
        this.cursor = { x: ox, y: oy, snap: 'ortho', entity: null };
      } else {
        const snap = this.snapAt(wx, wy, origin);
        if (snap) this.cursor = snap;
      }
    }
    this.hooks.cursor(this.cursor);
    this.redraw();
  }

  // The best snap near (wx, wy): points (end, midpoint, crossing, perpendicular foot) within
  // SNAP_END pixels win over the nearest point on an entity within SNAP_CURVE.
  snapAt(wx, wy, from) {
    const on = (m) => this.snapModes.has(m);
    const endReach = SNAP_END / this.scale, curveReach = SNAP_CURVE / this.scale;
    let best = null, bestD = endReach, curve = null, curveD = curveReach;
    const offer = (x, y, snap, entity) => {
      const d = Math.hypot(x - wx, y - wy);
      if (d < bestD) { bestD = d; best = { x, y, snap, entity }; }
    };
    const near = [];  // segments near the pointer, for crossings
    for (const e of this.entities) {
      const [x0, y0, x1, y1] = e.box;
      if (wx < x0 - endReach || wx > x1 + endReach || wy < y0 - endReach || wy > y1 + endReach) continue;
      const snaps = e.snaps || [];
      if (on('end')) for (let i = 0; i < snaps.length; i += 2) offer(snaps[i], snaps[i + 1], 'end', e);
      for (const line of e.lines) {
        const n = line.length / 2;
        for (let i = 0; i + 1 < n; ++i) {
          const ax = line[2 * i], ay = line[2 * i + 1], bx = line[2 * i + 2], by = line[2 * i + 3];
          const [qx, qy] = segmentNearest(ax, ay, bx, by, wx, wy);
          const d = Math.hypot(qx - wx, qy - wy);
          if (d > endReach) continue;
          // A straight piece's midpoint (arcs are many short pieces: their midpoints mean nothing).
          if (on('mid') && n === 2) offer((ax + bx) / 2, (ay + by) / 2, 'mid', e);
          if (on('perpendicular') && from) {
            const foot = perpendicularFoot(ax, ay, bx, by, from[0], from[1]);
            if (foot) offer(foot[0], foot[1], 'perpendicular', e);
          }
          if (near.length < MOST_CROSSING_SEGMENTS) near.push([ax, ay, bx, by, e]);
          if (on('nearest') && d < curveD) { curveD = d; curve = { x: qx, y: qy, snap: 'nearest', entity: e }; }
        }
      }
    }
    if (on('intersection'))
      for (let i = 0; i < near.length; ++i)
        for (let j = i + 1; j < near.length; ++j) {
          if (near[i][4] === near[j][4]) continue;
          const p = segmentIntersection(...near[i].slice(0, 4), ...near[j].slice(0, 4));
          if (p) offer(p[0], p[1], 'intersection', near[i][4]);
        }
    return best || curve;
  }

  redraw() {
    if (this.dirty && this.frame) return;
    this.dirty = true;
    this.frame = requestAnimationFrame(() => {
      this.frame = null;
      this.dirty = false;
      this.draw();
      for (const done of this.drawnWaiters.splice(0)) done();
    });
  }

  // Resolves once the view as it is now has been drawn (at once when nothing is pending).
  drawn() {
    if (!this.frame) return Promise.resolve();
    return new Promise((done) => this.drawnWaiters.push(done));
  }

  // The drawing and the faces are drawn into a layer of their own, again only when the view
  // or the data change; the pointer's marks are drawn over it on every move.
  draw() {
    const ctx = this.canvas.getContext('2d');
    const dpr = window.devicePixelRatio || 1;
    const w = this.canvas.clientWidth, h = this.canvas.clientHeight;
    const key = [this.scale, this.cx, this.cy, this.canvas.width, this.canvas.height, this.steps.length,
      !!this.interacting].join('|');
    if (!this.base || this.baseKey !== key || this.baseData !== this.dataStamp) {
      this.base = this.base || document.createElement('canvas');
      this.base.width = this.canvas.width;
      this.base.height = this.canvas.height;
      this.drawBase(this.base.getContext('2d'), dpr, w, h);
      this.baseKey = key;
      this.baseData = this.dataStamp;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
    ctx.drawImage(this.base, 0, 0);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    this.inDrawing(ctx, w, h, (px) => {
      const hovered = this.cursor && this.cursor.entity;
      if (hovered) this.strokeEntity(ctx, hovered, '#2f6fb3', 2.2 * px, []);
      if (this.rubber && this.cursor) {
        const [ox, oy] = this.rubber.origin;
        ctx.strokeStyle = '#2f6fb3';
        ctx.lineWidth = px;
        ctx.setLineDash([4 * px, 4 * px]);
        ctx.beginPath();
        if (this.rubber.kind === 'box') ctx.rect(ox, oy, this.cursor.x - ox, this.cursor.y - oy);
        else { ctx.moveTo(ox, oy); ctx.lineTo(this.cursor.x, this.cursor.y); }
        ctx.stroke();
        ctx.setLineDash([]);
      }
    });
    if (this.cursor && this.cursor.snap) {
      const [sx, sy] = this.toScreen(this.cursor.x, this.cursor.y);
      ctx.strokeStyle = '#2f6fb3';
      ctx.lineWidth = 1.5;
      ctx.beginPath();
      switch (this.cursor.snap) {
        case 'end': ctx.rect(sx - 5, sy - 5, 10, 10); break;
        case 'mid': ctx.moveTo(sx, sy - 6); ctx.lineTo(sx + 6, sy + 5); ctx.lineTo(sx - 6, sy + 5); ctx.closePath(); break;
        case 'intersection': ctx.arc(sx, sy, 6, 0, 2 * Math.PI); ctx.moveTo(sx - 4, sy - 4); ctx.lineTo(sx + 4, sy + 4); ctx.moveTo(sx + 4, sy - 4); ctx.lineTo(sx - 4, sy + 4); break;
        case 'perpendicular': ctx.moveTo(sx - 6, sy + 5); ctx.lineTo(sx + 6, sy + 5); ctx.moveTo(sx, sy + 5); ctx.lineTo(sx, sy - 6); break;
        case 'ortho': ctx.moveTo(sx - 7, sy); ctx.lineTo(sx + 7, sy); ctx.moveTo(sx, sy - 7); ctx.lineTo(sx, sy + 7); break;
        default: ctx.moveTo(sx - 5, sy - 5); ctx.lineTo(sx + 5, sy + 5); ctx.moveTo(sx + 5, sy - 5); ctx.lineTo(sx - 5, sy + 5);
      }
      ctx.stroke();
    }
  }

  // Runs fn with the context in drawing units (y up); fn gets the size of a pixel.
  inDrawing(ctx, w, h, fn) {
    ctx.save();
    ctx.translate(w / 2, h / 2);
    ctx.scale(this.scale, -this.scale);
    ctx.translate(-this.cx, -this.cy);
    fn(1 / this.scale);
    ctx.restore();
  }

  strokeEntity(ctx, e, color, width, dash) {
    ctx.strokeStyle = color;
    ctx.lineWidth = width;
    ctx.setLineDash(dash);
    ctx.beginPath();
    for (const line of e.lines) {
      ctx.moveTo(line[0], line[1]);
      for (let i = 2; i < line.length; i += 2) ctx.lineTo(line[i], line[i + 1]);
    }
    ctx.stroke();
    ctx.setLineDash([]);
  }

  drawBase(ctx, dpr, w, h) {
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.clearRect(0, 0, w, h);
    this.drawAxes(ctx, w, h);
    if (!this.interacting) this.drawFaces(ctx, w, h);
    this.inDrawing(ctx, w, h, (px) => {
      ctx.lineWidth = px;
      for (const e of this.entities)
        if (this.highlights.has(e.key)) this.strokeEntity(ctx, e, '#e07b00', 2.2 * px, [6 * px, 3 * px]);
        else this.strokeEntity(ctx, e, '#222', 1.1 * px, []);
      // What the macro drew on the display only: the traced path, its offset path dashed.
      for (const line of this.sketch || [])
        this.strokeEntity(ctx, line, '#b8336a', (line.dashed ? 1.4 : 1.8) * px, line.dashed ? [8 * px, 5 * px] : []);
    });
    this.drawScaleBar(ctx, h);
  }

  drawAxes(ctx, w, h) {
    const [ox, oy] = this.toScreen(0, 0);
    ctx.lineWidth = 1;
    ctx.font = '11px sans-serif';
    if (oy > 0 && oy < h) {
      ctx.strokeStyle = ctx.fillStyle = '#d98a8a';
      ctx.beginPath(); ctx.moveTo(0, oy); ctx.lineTo(w, oy); ctx.stroke();
      ctx.fillText('X', w - 14, oy - 4);
    }
    if (ox > 0 && ox < w) {
      ctx.strokeStyle = ctx.fillStyle = '#7fb87f';
      ctx.beginPath(); ctx.moveTo(ox, 0); ctx.lineTo(ox, h); ctx.stroke();
      ctx.fillText('Y', ox + 4, 12);
    }
  }

  // The longest of the server's round lengths that fits 160 pixels.
  drawScaleBar(ctx, h) {
    let step = null;
    for (const s of this.steps) if (s[0] * this.scale <= 160) step = s;
    if (!step) return;
    const x0 = 14, y = h - 14, x1 = x0 + step[0] * this.scale;
    ctx.strokeStyle = ctx.fillStyle = '#333';
    ctx.lineWidth = 2;
    ctx.beginPath(); ctx.moveTo(x0, y - 5); ctx.lineTo(x0, y); ctx.lineTo(x1, y); ctx.lineTo(x1, y - 5); ctx.stroke();
    ctx.font = '12px sans-serif';
    ctx.fillText(step[1], x1 + 6, y);
  }
}
