// The plan view's snap geometry, checked against points worked out by hand.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { orthoPoint, perpendicularFoot, segmentIntersection, segmentNearest } from '../../web/js/snaps.js';

const near = (a, b) => a && b && Math.abs(a[0] - b[0]) < 1e-9 && Math.abs(a[1] - b[1]) < 1e-9;

test('crossings of two segments, their ends included; none for parallel or apart ones', () => {
  const cases = [
    [[0, 0, 10, 10, 0, 10, 10, 0], [5, 5]],
    [[0, 0, 10, 0, 4, -3, 4, 3], [4, 0]],
    [[0, 0, 10, 0, 10, 0, 10, 5], [10, 0]],       // touching at an end
    [[0, 0, 10, 0, 0, 1, 10, 1], null],           // parallel
    [[0, 0, 10, 0, 5, 0, 15, 0], null],           // overlapping on one line
    [[0, 0, 10, 0, 11, -1, 11, 1], null],         // would cross beyond the first's end
    [[0, 0, 0, 0, 0, -1, 0, 1], null],            // a segment of no length
    [[1e6, 1e6, 1e6 + 2, 1e6 + 2, 1e6, 1e6 + 2, 1e6 + 2, 1e6], [1e6 + 1, 1e6 + 1]],
  ];
  for (const [args, want] of cases) {
    const got = segmentIntersection(...args);
    if (want === null) assert.equal(got, null, `${args}`);
    else assert.ok(near(got, want), `${args}: ${got}`);
  }
});

test('the foot of a perpendicular lies on the segment at a right angle, or there is none', () => {
  const foot = perpendicularFoot(0, 0, 10, 5, 2, 9);
  // On the segment's line, and the line from the point to it at a right angle.
  assert.ok(Math.abs(foot[0] * 5 - foot[1] * 10) < 1e-9);
  assert.ok(Math.abs((2 - foot[0]) * 10 + (9 - foot[1]) * 5) < 1e-9);
  assert.equal(perpendicularFoot(0, 0, 10, 0, 12, 3), null, 'beyond the end');
  assert.equal(perpendicularFoot(3, 3, 3, 3, 0, 0), null, 'no length');
  assert.ok(near(segmentNearest(0, 0, 10, 0, 12, 3), [10, 0]), 'the nearest point stops at the end');
});

test('the ortho lock keeps a point level or plumb with the origin, by the larger offset', () => {
  assert.deepEqual(orthoPoint(5, 5, 9, 6), [9, 5]);
  assert.deepEqual(orthoPoint(5, 5, 6, -9), [5, -9]);
  assert.deepEqual(orthoPoint(0, 0, -3, 3), [-3, 0], 'a tie goes level');
});
