// Reads the server's binary face buffer (layout in src/app/serve/face_buffer.h).

export function readFaceBuffer(bytes) {
  const view = new DataView(bytes);
  const magic = String.fromCharCode(...new Uint8Array(bytes, 0, 4));
  if (magic !== 'QLVF' || view.getUint32(4, true) !== 2) throw new Error('not a face buffer');
  const faces = view.getUint32(8, true);
  const vertices = view.getUint32(12, true);
  const triangles = view.getUint32(16, true);
  const edges = view.getUint32(20, true);
  const origin = [view.getFloat64(24, true), view.getFloat64(32, true), view.getFloat64(40, true)];
  const faceVertices = view.getUint32(48, true);
  const lastFace = view.getUint32(52, true);
  const lastTriangle = view.getUint32(56, true);
  let at = 64;
  const positions = new Float32Array(bytes, at, vertices * 3);
  at += vertices * 12;
  const triangleIndex = new Uint32Array(bytes, at, triangles * 3);
  at += triangles * 12;
  const edgeIndex = new Uint32Array(bytes, at, edges * 2);
  at += edges * 8;
  const faceFirst = new Uint32Array(bytes, at, faces);
  return {
    faces, vertices, triangles, edges, origin, faceVertices, lastFace, lastTriangle,
    positions, triangleIndex, edgeIndex, faceFirst,
  };
}
