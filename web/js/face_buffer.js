// Reads the server's binary face buffer (layout in src/app/serve/face_buffer.h) into typed
// arrays the views draw from: positions relative to the origin, the triangles' and the drawn
// edges' vertex indices and each face's first vertex. No object is made per face.

const pad = (n) => Math.ceil(n / 4) * 4;

export function readFaceBuffer(bytes) {
  const view = new DataView(bytes);
  const magic = String.fromCharCode(...new Uint8Array(bytes, 0, 4));
  if (magic !== 'QLVF' || view.getUint32(4, true) !== 3) throw new Error('not a face buffer');
  const faces = view.getUint32(8, true);
  const vertices = view.getUint32(12, true);
  const triangles = view.getUint32(16, true);
  const edges = view.getUint32(20, true);
  const origin = [view.getFloat64(24, true), view.getFloat64(32, true), view.getFloat64(40, true)];
  const faceVertices = view.getUint32(48, true);
  const lastFace = view.getUint32(52, true);
  const lastTriangle = view.getUint32(56, true);
  const listed = view.getUint32(60, true);

  // The blocks come first; the positions start where they end.
  let blocks = 0;
  for (let n = 0; n < vertices; ++blocks) n += view.getUint32(64 + 28 * blocks + 24, true);
  let at = 64 + 28 * blocks;
  const q = new Uint16Array(bytes, at, vertices * 3);
  at += pad(vertices * 6);
  const positions = new Float32Array(vertices * 3);
  for (let b = 0, v = 0; b < blocks; ++b) {
    const r = 64 + 28 * b;
    const bx = view.getFloat32(r, true), by = view.getFloat32(r + 4, true), bz = view.getFloat32(r + 8, true);
    const sx = view.getFloat32(r + 12, true), sy = view.getFloat32(r + 16, true), sz = view.getFloat32(r + 20, true);
    const end = v + view.getUint32(r + 24, true);
    for (; v < end; ++v) {
      const i = v * 3;
      positions[i] = bx + q[i] * sx;
      positions[i + 1] = by + q[i + 1] * sy;
      positions[i + 2] = bz + q[i + 2] * sz;
    }
  }
  const faceFirst = new Uint32Array(bytes, at, faces);
  at += faces * 4;
  const list = new Uint32Array(bytes, at, listed * 3);
  at += listed * 12;
  const flags = new Uint8Array(bytes, at, Math.ceil(faceVertices / 8));
  at += pad(Math.ceil(faceVertices / 8));

  // A face of three corners is its own triangle; a larger one's are listed, in face order.
  const triangleIndex = new Uint32Array(triangles * 3);
  const edgeIndex = new Uint32Array(edges * 2);
  let t = 0, l = 0, e = 0;
  for (let f = 0; f < faces; ++f) {
    const from = faceFirst[f], to = f + 1 < faces ? faceFirst[f + 1] : faceVertices;
    if (to - from === 3) {
      triangleIndex[t++] = from; triangleIndex[t++] = from + 1; triangleIndex[t++] = from + 2;
    } else {
      while (l < listed * 3 && list[l] >= from && list[l] < to) {
        triangleIndex[t++] = list[l++]; triangleIndex[t++] = list[l++]; triangleIndex[t++] = list[l++];
      }
    }
    for (let k = from; k < to; ++k)
      if (flags[k >> 3] & (1 << (k & 7))) { edgeIndex[e++] = k; edgeIndex[e++] = k + 1 < to ? k + 1 : from; }
  }
  // The lines' pieces follow as they are.
  edgeIndex.set(new Uint32Array(bytes, at, edges * 2 - e), e);
  return {
    faces, vertices, triangles, edges, origin, faceVertices, lastFace, lastTriangle,
    positions, triangleIndex, edgeIndex, faceFirst,
  };
}
