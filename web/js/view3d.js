// The 3D view of the drawing: one BufferGeometry straight from the server's face buffer
// (however many faces), flat shaded, the faces made last in a colour of their own, with
// the drawn edges (and the drawing's 3D lines) and without the hidden ones, a grid at Z 0,
// orbit controls, the standard views and a perspective or orthographic camera; drawn only
// when something changes.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';

// Where the camera looks from, towards the target, for each standard view. Up is always Z
// (the orbit turns about it), so the view from above leans a hair towards -Y: Y points up
// the screen.
const VIEWS = {
  top: [0, -1e-4, 1],
  front: [0, -1, 0],
  side: [1, 0, 0],
  iso: [-0.55, -0.75, 0.45],
};
const FACE_COLOUR = 0xb9c4d4;
const LAST_COLOUR = 0xf0a040;

export class View3D {
  constructor(element, note) {
    this.element = element;
    this.note = note;
    this.scene = new THREE.Scene();
    this.scene.background = new THREE.Color(0xf3f4f6);
    this.perspective = new THREE.PerspectiveCamera(40, 1, 1, 1e6);
    this.orthographic = new THREE.OrthographicCamera(-1, 1, 1, -1, 1, 1e6);
    this.camera = this.perspective;
    this.camera.up.set(0, 0, 1);
    this.view = 'iso';
    this.scene.add(new THREE.HemisphereLight(0xffffff, 0x667788, 2.0));
    const sun = new THREE.DirectionalLight(0xffffff, 1.6);
    sun.position.set(-0.4, -0.7, 1);
    this.scene.add(sun);
    this.group = new THREE.Group();
    this.scene.add(this.group);
    this.grid = null;
    this.mesh = null;
    this.edges = null;
    this.faces = 0;
    this.drawnWaiters = [];
    try {
      this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
      this.renderer.setPixelRatio(window.devicePixelRatio || 1);
      element.append(this.renderer.domElement);
      this.controls = new OrbitControls(this.camera, this.renderer.domElement);
      this.controls.addEventListener('change', () => this.render());
    } catch (err) {
      // No WebGL here: the scene is still built (and counted), only not drawn.
      this.renderer = null;
      this.say(`No 3D drawing in this browser: ${err.message}`);
    }
    new ResizeObserver(() => this.resize()).observe(element);
    this.setFaces(null);
  }

  say(text) {
    this.note.textContent = text;
    this.note.hidden = !text;
  }

  // Replaces the result with the faces of a buffer (readFaceBuffer's result, or null).
  setFaces(buffer) {
    for (const old of [this.mesh, this.edges, this.grid]) {
      if (!old) continue;
      this.group.remove(old);
      old.geometry.dispose();
    }
    this.mesh = this.edges = this.grid = null;
    this.faces = buffer ? buffer.faces : 0;
    const origin = buffer ? buffer.origin : [0, 0, 0];
    if (buffer && buffer.triangles > 0) {
      const geometry = new THREE.BufferGeometry();
      const position = new THREE.BufferAttribute(buffer.positions, 3);
      geometry.setAttribute('position', position);
      geometry.setIndex(new THREE.BufferAttribute(buffer.triangleIndex, 1));
      geometry.computeBoundingSphere();
      const material = (color) => new THREE.MeshLambertMaterial({
        color, flatShading: true, side: THREE.DoubleSide,
        polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
      });
      // The faces made last come at the end of the buffer: a group of their own.
      const split = Math.min(buffer.lastTriangle, buffer.triangles) * 3;
      geometry.addGroup(0, split, 0);
      geometry.addGroup(split, buffer.triangles * 3 - split, 1);
      this.mesh = new THREE.Mesh(geometry, [material(FACE_COLOUR), material(LAST_COLOUR)]);
      this.mesh.userData.last = buffer.faces - Math.min(buffer.lastFace, buffer.faces);
      this.mesh.position.set(...origin);
      this.mesh.userData.faces = buffer.faces;
      this.group.add(this.mesh);
    }
    if (buffer && buffer.edges > 0) {
      const lines = new THREE.BufferGeometry();
      lines.setAttribute('position', this.mesh ? this.mesh.geometry.getAttribute('position')
        : new THREE.BufferAttribute(buffer.positions, 3));
      lines.setIndex(new THREE.BufferAttribute(buffer.edgeIndex, 1));
      lines.computeBoundingSphere();
      this.edges = new THREE.LineSegments(lines, new THREE.LineBasicMaterial({ color: 0x39475a }));
      this.edges.position.set(...origin);
      this.group.add(this.edges);
    }
    this.grid = this.makeGrid();
    this.group.add(this.grid);
    this.fit();
  }

  // A grid at Z 0 under the middle of the result: a round size in drawing units, 20 squares a
  // side.
  makeGrid() {
    const { centre, radius } = this.extent();
    const want = Math.max(radius * 2.5, 1);
    const decade = 10 ** Math.floor(Math.log10(want));
    const size = [1, 2, 5, 10].map((m) => m * decade).find((s) => s >= want);
    const grid = new THREE.GridHelper(size, 20, 0x9aa3ad, 0xd0d5db);
    grid.rotation.x = Math.PI / 2;
    grid.position.set(centre.x, centre.y, 0);
    grid.geometry.computeBoundingSphere();
    return grid;
  }

  // Counts of the scene as built: what the view holds, for the status line and checks.
  counts() {
    const triangles = this.mesh ? this.mesh.geometry.index.count / 3 : 0;
    const edges = this.edges ? this.edges.geometry.index.count / 2 : 0;
    return {
      faces: this.mesh ? this.mesh.userData.faces : 0, triangles, edges,
      last: this.mesh ? this.mesh.userData.last : 0,
      view: this.view, projection: this.camera === this.orthographic ? 'orthographic' : 'perspective',
    };
  }

  // Where the camera stands and looks, and a drawing point's place in the view (pixels
  // from the top left): for checks.
  cameraState() {
    return { position: this.camera.position.toArray(), target: this.controls ? this.controls.target.toArray() : null };
  }

  project(x, y, z) {
    const p = new THREE.Vector3(x, y, z).project(this.camera);
    return [(p.x + 1) / 2 * this.element.clientWidth, (1 - p.y) / 2 * this.element.clientHeight];
  }

  // One of the standard views (top, front, side, iso), fitted.
  setView(name) {
    if (!VIEWS[name]) return;
    this.view = name;
    this.fit();
  }

  // The perspective or the orthographic camera, fitted in the current standard view.
  setProjection(orthographic) {
    const next = orthographic ? this.orthographic : this.perspective;
    if (next === this.camera) return;
    next.position.copy(this.camera.position);
    next.up.set(0, 0, 1);
    this.camera = next;
    if (this.controls) this.controls.object = next;
    this.fit();
  }

  // The sphere round everything shown (faces and lines).
  extent() {
    const shown = this.mesh || this.edges;
    if (!shown) return { centre: new THREE.Vector3(), radius: 384 };
    const s = shown.geometry.boundingSphere;
    return { centre: s.center.clone().add(shown.position), radius: Math.max(s.radius, 1) };
  }

  fit() {
    const { centre, radius } = this.extent();
    const from = VIEWS[this.view];
    // The narrower of the two fields of view decides how far back the camera stands.
    const half = Math.atan(Math.tan((this.perspective.fov * Math.PI) / 360) * Math.min(1, this.perspective.aspect));
    const distance = (radius / Math.sin(half)) * 1.05;
    this.camera.position.copy(centre).add(new THREE.Vector3(...from).normalize().multiplyScalar(distance));
    this.camera.near = distance / 1000;
    this.camera.far = distance * 20;
    if (this.camera === this.orthographic) {
      const aspect = this.perspective.aspect;
      const h = radius * 1.05 * Math.max(1, 1 / aspect);
      Object.assign(this.orthographic, { left: -h * aspect, right: h * aspect, top: h, bottom: -h, zoom: 1 });
    }
    this.camera.lookAt(centre);
    this.camera.updateProjectionMatrix();
    if (this.controls) {
      this.controls.target.copy(centre);
      this.controls.update();
    }
    this.render();
  }

  resize() {
    const w = this.element.clientWidth, h = this.element.clientHeight;
    if (w === 0 || h === 0) return;
    const first = !this.sized;
    this.sized = true;
    this.perspective.aspect = w / h;
    this.perspective.updateProjectionMatrix();
    if (this.renderer) this.renderer.setSize(w, h);
    if (first || this.camera === this.orthographic) this.fit();
    else this.render();
  }

  render() {
    if (!this.renderer || this.pending) return;
    this.pending = requestAnimationFrame(() => {
      this.pending = null;
      this.renderer.render(this.scene, this.camera);
      for (const done of this.drawnWaiters.splice(0)) done();
    });
  }

  // Resolves once the scene as it is now has been drawn (at once when nothing is pending).
  drawn() {
    if (!this.renderer || !this.pending) return Promise.resolve();
    return new Promise((done) => this.drawnWaiters.push(done));
  }
}
