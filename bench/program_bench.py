#!/usr/bin/env python3
"""The whole program at work, as a user runs it.

Generates the standard workload -- a 64-gon profile swept along an open polyline of
STATIONS vertices, two full turns of twist, enlarged from 1 to 0.5, capped -- at several
sizes, runs the real `qelvane run` in a fresh process for each, and prints the wall time,
faces a second (of the whole process, and of the session alone: from the first call of the
macro to its last, as `--timing` reports it), peak memory a face and a triangle, and how the
time scales with size.
When `openscad` is installed, the same section, twist, scale and slices go through its
linear_extrude side by side.

    bench/program_bench.py [--qelvane build/src/app/qelvane] [--stations 10000]
                           [--scales 0.25,0.5,1,2] [--outputs none,stl,obj,glb] [--repeat 3]

Outputs: `none` (no file written), `stl`, `obj`, `glb`, `dxf`, `transcript`, or a
combination joined by `+` (e.g. `stl+transcript`). Each figure is the best of --repeat runs.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

SIDES = 64
RADIUS = 16.0      # the profile's radius, drawing units
SPACING = 8.0      # between path stations along x
WAVE = 40.0        # the path's sideways swing


def profile_polygon():
    pts = []
    for k in range(SIDES):
        a = 2 * math.pi * k / SIDES
        pts.append([round(-400 + RADIUS * math.cos(a), 9), round(RADIUS * math.sin(a), 9), 0])
    return pts


def path_points(stations):
    return [[round(SPACING * i, 9), round(WAVE * math.sin(i / 50.0), 9), 0] for i in range(stations)]


def write_workload(folder, stations):
    """The drawing and the session script; gives the number of faces the sweep adds."""
    poly = ",".join("[%r,%r,%r]" % tuple(p) for p in profile_polygon())
    verts = ",".join('{"pnt":[%r,%r,%r]}' % tuple(p) for p in path_points(stations))
    drawing = (
        '{"format":"qelvane-drawing","version":1,\n'
        ' "settings":{"unitStyle":0,"angleStyle":1,"zBase":0,"zHeight":1152,"circleDivs":36},\n'
        ' "layers":["Default"],\n'
        ' "entities":[\n'
        '  {"kind":"polygon","layer":"Default","color":2,"plypnt":[%s]},\n'
        '  {"kind":"polyline","layer":"Default","color":1,"plnclose":false,"plbase":0,"plnhite":0,\n'
        '   "vertices":[%s]}\n'
        ' ]}\n' % (poly, verts))
    # A twisted side is not flat: each is added as two triangles; the two caps are one face each.
    faces = 2 * SIDES * (stations - 1) + 2
    script = "\n".join([
        'expect title "Section Profile"',
        "key F1",
        "point %r,0" % (-400 + RADIUS),
        'expect prompt "Select Reference Point for Profile"',
        "point -400,0",
        'expect title "Qelvane Path"',
        "key F7",
        "key S1",
        "key S4",
        "key F3",
        "type 2",
        'expect title "Twist"',
        "key S0",
        "key S3",
        "key F2",
        "type 0.5",
        'expect title "Enlargement"',
        "key S0",
        'expect title "Qelvane Path"',
        "key F1",
        "point %r,0" % (SPACING / 2),
        "expect entities %d" % faces,
        "",
    ])
    with open(os.path.join(folder, "drawing.json"), "w") as f:
        f.write(drawing)
    with open(os.path.join(folder, "session.script"), "w") as f:
        f.write(script)
    return faces


def timed(cmd, cwd):
    """(wall seconds, peak RSS bytes, session seconds or None) of one fresh process; raises
    when it fails. The session's time is what `qelvane run --timing` reports: from the first
    call of the macro to its last."""
    out = subprocess.run(["/usr/bin/time", "-f", "@@ %e %M"] + cmd, cwd=cwd, capture_output=True, text=True)
    line = [l for l in out.stderr.splitlines() if l.startswith("@@ ")]
    if out.returncode != 0 or not line:
        raise RuntimeError("%s failed (%d):\n%s%s" % (" ".join(cmd), out.returncode, out.stdout, out.stderr))
    _, wall, rss_kb = line[-1].split()
    session = re.search(r"timing: .*session ([0-9.]+) s", out.stderr)
    return float(wall), int(rss_kb) * 1024, float(session.group(1)) if session else None


def fresh_run(cmd, cwd):
    """Each run starts from the macro's default settings: its host folders emptied."""
    shutil.rmtree(os.path.join(cwd, "home"), ignore_errors=True)
    return timed(cmd, cwd)


def best_of(repeat, cmd, cwd):
    runs = [fresh_run(cmd, cwd) for _ in range(repeat)]
    sessions = [r[2] for r in runs if r[2] is not None]
    return min(r[0] for r in runs), min(r[1] for r in runs), min(sessions) if sessions else None


def qelvane_command(exe, folder, outputs):
    cmd = [exe, "run", "drawing.json", "--script", "session.script", "--home", os.path.join(folder, "home"),
           "--timing"]
    for part in outputs.split("+"):
        if part in ("stl", "obj", "glb", "dxf"):
            cmd += ["--export", "out." + part]
        elif part == "transcript":
            cmd += ["--transcript", "out.jsonl"]
        elif part != "none":
            raise SystemExit("unknown output " + part)
    return cmd


def openscad_run(folder, stations, repeat):
    length = SPACING * (stations - 1)
    with open(os.path.join(folder, "sweep.scad"), "w") as f:
        f.write("linear_extrude(height=%r, twist=720, scale=0.5, slices=%d) circle(r=%r, $fn=%d);\n"
                % (length, stations - 1, RADIUS, SIDES))
    return best_of(repeat, ["openscad", "-o", "sweep.stl", "sweep.scad"], folder)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--qelvane", default=os.path.join(here, "..", "build", "src", "app", "qelvane"))
    ap.add_argument("--stations", type=int, default=10000)
    ap.add_argument("--scales", default="0.25,0.5,1,2")
    ap.add_argument("--outputs", default="none,stl,obj,glb")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--no-openscad", action="store_true")
    args = ap.parse_args()
    exe = os.path.abspath(args.qelvane)
    scales = [float(s) for s in args.scales.split(",")]
    openscad = shutil.which("openscad") and not args.no_openscad

    print("workload: %d-gon, %d stations x scale, 2 turns of twist, enlargement 1 -> 0.5, caps"
          % (SIDES, args.stations))
    print("%-14s %6s %9s %9s %8s %11s %12s %8s %8s %8s" % ("outputs", "scale", "faces", "triangles", "time s",
                                                         "faces/s", "session f/s", "peak MB", "B/face", "B/tri"))
    times = {}
    with tempfile.TemporaryDirectory(prefix="qelvane-bench-") as root:
        for scale in scales:
            stations = max(2, int(round(args.stations * scale)))
            folder = os.path.join(root, "s%g" % scale)
            os.makedirs(folder)
            faces = write_workload(folder, stations)
            triangles = (SIDES * 2) * (stations - 1) + 2 * (SIDES - 2)
            for outputs in args.outputs.split(","):
                wall, rss, session = best_of(args.repeat, qelvane_command(exe, folder, outputs), folder)
                times[(outputs, scale)] = wall
                print("%-14s %6g %9d %9d %8.3f %11.0f %12.0f %8.1f %8.0f %8.0f" % (
                    outputs, scale, faces, triangles, wall, faces / wall, faces / session if session else 0,
                    rss / 2**20, rss / faces, rss / triangles), flush=True)
            if openscad:
                wall, rss, _ = openscad_run(folder, stations, args.repeat)
                times[("openscad", scale)] = wall
                print("%-14s %6g %9s %9d %8.3f %11.0f %12s %8.1f %8s %8.0f" % (
                    "openscad", scale, "-", triangles, wall, faces / wall, "-", rss / 2**20, "-", rss / triangles),
                    flush=True)
    print("scaling: time at 4x the stations / time at x")
    for outputs in args.outputs.split(",") + (["openscad"] if openscad else []):
        for scale in scales:
            if (outputs, scale / 4) in times:
                print("  %-14s %g/%g: %.2f" % (outputs, scale, scale / 4,
                                              times[(outputs, scale)] / times[(outputs, scale / 4)]))
    if openscad:
        print("qelvane / openscad time")
        for outputs in args.outputs.split(","):
            for scale in scales:
                print("  %-14s scale %g: %.3f" % (outputs, scale,
                                                  times[(outputs, scale)] / times[("openscad", scale)]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
