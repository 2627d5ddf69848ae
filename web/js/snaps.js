// Snap geometry of the plan view, in drawing units: the nearest point of a segment, the
// midpoint and the foot of a perpendicular on a segment, where two segments cross, and the
// ortho lock. Plain functions of numbers, so they are tested without a browser.

export const SNAP_MODES = ['end', 'mid', 'intersection', 'perpendicular', 'nearest'];
export const SNAP_NAMES = {
  end: 'end point', mid: 'midpoint', intersection: 'intersection', perpendicular: 'perpendicular', nearest: 'on entity',
};

export function segmentNearest(ax, ay, bx, by, px, py) {
  const dx = bx - ax, dy = by - ay;
  const len2 = dx * dx + dy * dy;
  const t = len2 === 0 ? 0 : Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len2));
  return [ax + t * dx, ay + t * dy];
}

// The foot of the perpendicular from p onto the segment, or null when it falls outside it
// (or the segment has no length).
export function perpendicularFoot(ax, ay, bx, by, px, py) {
  const dx = bx - ax, dy = by - ay;
  const len2 = dx * dx + dy * dy;
  if (len2 === 0) return null;
  const t = ((px - ax) * dx + (py - ay) * dy) / len2;
  if (t < 0 || t > 1) return null;
  return [ax + t * dx, ay + t * dy];
}

// Where segments ab and cd cross (their ends included), or null when they do not or are
// parallel.
export function segmentIntersection(ax, ay, bx, by, cx, cy, dx, dy) {
  const rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
  const den = rx * sy - ry * sx;
  const scale = Math.hypot(rx, ry) * Math.hypot(sx, sy);
  if (scale === 0 || Math.abs(den) <= 1e-12 * scale) return null;
  const t = ((cx - ax) * sy - (cy - ay) * sx) / den;
  const u = ((cx - ax) * ry - (cy - ay) * rx) / den;
  const eps = 1e-9;
  if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) return null;
  return [ax + t * rx, ay + t * ry];
}

// The ortho lock: the point moved onto the horizontal or the vertical through the origin,
// whichever it is nearer.
export function orthoPoint(ox, oy, px, py) {
  return Math.abs(px - ox) >= Math.abs(py - oy) ? [px, oy] : [ox, py];
}
