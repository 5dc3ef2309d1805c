#!/usr/bin/env python3
"""Writes Demo/DemoQuenvarMesh.cpp: the emblem's two closed quad meshes.

Run once by hand when the shapes change:  python3 tools/make_quenvar_mesh.py
The output is committed; the build does not run this script.

Outer frame: twelve square bars along the edges of a cube of half size 12,
each 2 units thick with an 8-point cross-section and 2 segments (16 quads),
joined by eight corner cubes that show 3 faces of 2 by 2 quads (12 quads).
Inner structure: the same kind of frame at half size 6, 1.5 thick, with a
hexagonal bar (3 rings of 6, capped by 3 quads round an apex) leaving each
outer corner along the diagonal towards the outer frame's corner.
Every quad is wound counter-clockwise seen from outside.
"""

import itertools
import os
import sys


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def newell(points):
    n = [0.0, 0.0, 0.0]
    for i, p in enumerate(points):
        q = points[(i + 1) % len(points)]
        n[0] += (p[1] - q[1]) * (p[2] + q[2])
        n[1] += (p[2] - q[2]) * (p[0] + q[0])
        n[2] += (p[0] - q[0]) * (p[1] + q[1])
    return tuple(n)


class Mesh:
    def __init__(self):
        self.vertices = []
        self.lookup = {}
        self.quads = []

    def vertex(self, p):
        key = tuple(round(c, 6) for c in p)
        if key not in self.lookup:
            self.lookup[key] = len(self.vertices)
            self.vertices.append(tuple(float(c) for c in p))
        return self.lookup[key]

    def quad(self, corners, outward):
        """Adds the quad wound so that its normal points along outward."""
        if dot(newell(corners), outward) < 0:
            corners = list(reversed(corners))
        self.quads.append([self.vertex(p) for p in corners])


def axis_point(a, b, c, va, vb, vc):
    p = [0.0, 0.0, 0.0]
    p[a], p[b], p[c] = va, vb, vc
    return tuple(p)


def unit(axis, sign):
    v = [0.0, 0.0, 0.0]
    v[axis] = float(sign)
    return tuple(v)


def add_frame(mesh, half, thick, open_corners):
    """A cubic frame; with open_corners, the quads round each corner are left out."""
    h = thick / 2.0
    # The three grid values of a corner cube along one axis, outside first.
    def levels(sign):
        return [sign * half, sign * (half - h), sign * (half - thick)]

    holes = {}
    for signs in itertools.product((-1, 1), repeat=3):
        for a in range(3):
            b, c = [k for k in range(3) if k != a]
            la, lb, lc = levels(signs[a]), levels(signs[b]), levels(signs[c])
            for i in range(2):
                for j in range(2):
                    if open_corners and i == 0 and j == 0:
                        continue   # touches the corner: the diagonal bar leaves here
                    corners = [axis_point(a, b, c, la[0], lb[i], lc[j]),
                               axis_point(a, b, c, la[0], lb[i + 1], lc[j]),
                               axis_point(a, b, c, la[0], lb[i + 1], lc[j + 1]),
                               axis_point(a, b, c, la[0], lb[i], lc[j + 1])]
                    mesh.quad(corners, unit(a, signs[a]))
        if open_corners:
            m = half - h
            s = signs
            # Round the corner: face centres and edge midpoints in turn.
            holes[signs] = [(s[0] * half, s[1] * m, s[2] * m), (s[0] * half, s[1] * half, s[2] * m),
                            (s[0] * m, s[1] * half, s[2] * m), (s[0] * m, s[1] * half, s[2] * half),
                            (s[0] * m, s[1] * m, s[2] * half), (s[0] * half, s[1] * m, s[2] * half)]
    # Bars along each axis between the corner cubes, two segments long.
    for a in range(3):
        b, c = [k for k in range(3) if k != a]
        for sb, sc in itertools.product((-1, 1), repeat=2):
            lb, lc = levels(sb), levels(sc)
            ring = [(lb[0], lc[0]), (lb[1], lc[0]), (lb[2], lc[0]), (lb[2], lc[1]),
                    (lb[2], lc[2]), (lb[1], lc[2]), (lb[0], lc[2]), (lb[0], lc[1])]
            stations = [-(half - thick), 0.0, half - thick]
            for k in range(2):
                for i in range(8):
                    p, q = ring[i], ring[(i + 1) % 8]
                    corners = [axis_point(a, b, c, stations[k], p[0], p[1]),
                               axis_point(a, b, c, stations[k], q[0], q[1]),
                               axis_point(a, b, c, stations[k + 1], q[0], q[1]),
                               axis_point(a, b, c, stations[k + 1], p[0], p[1])]
                    # Out of the bar: the side's own normal.
                    out = [0.0, 0.0, 0.0]
                    if p[0] == q[0]:
                        out[b] = 1.0 if abs(p[0]) > abs(lb[2]) else -1.0
                        out[b] *= sb
                    else:
                        out[c] = 1.0 if abs(p[1]) > abs(lc[2]) else -1.0
                        out[c] *= sc
                    mesh.quad(corners, tuple(out))
    return holes


def add_diagonal_bars(mesh, holes, half, thick, inner_reach, tip, apex):
    h = thick / 2.0
    b = inner_reach - half          # the edge-midpoint side of the first ring stays this close
    a = b + h / 3.0                 # makes the first ring flat
    for signs, hexagon in holes.items():
        d = tuple(float(s) for s in signs)
        first = [tuple(p[k] + d[k] * (a if i % 2 == 0 else b) for k in range(3)) for i, p in enumerate(hexagon)]
        centre = sum(dot(p, d) for p in first) / (3.0 * len(first))
        offsets = [tuple(p[k] - d[k] * centre for k in range(3)) for p in first]
        reach = max(abs(o[k]) for o in offsets for k in range(3) if o[k] * d[k] > 0)
        last = tip - reach
        centres = [centre, (centre + last) / 2.0, last]
        rings = [hexagon] + [[tuple(o[k] + d[k] * c for k in range(3)) for o in offsets] for c in centres]
        for k in range(3):
            for i in range(6):
                corners = [rings[k][i], rings[k][(i + 1) % 6], rings[k + 1][(i + 1) % 6], rings[k + 1][i]]
                mid = tuple(sum(p[j] for p in corners) / 4.0 for j in range(3))
                along = dot(mid, d) / 3.0
                mesh.quad(corners, tuple(mid[j] - d[j] * along for j in range(3)))
        top = tuple(d[k] * apex for k in range(3))
        ring = rings[3]
        for i in (0, 2, 4):
            mesh.quad([top, ring[i], ring[i + 1], ring[(i + 2) % 6]], d)


def outer_frame():
    mesh = Mesh()
    add_frame(mesh, 12.0, 2.0, open_corners=False)
    # Nudged to the emblem's own extents: x -12.008 to 11.992, y -12 to 11.9.
    mesh.vertices = [(x - 0.008, -12.0 + (y + 12.0) * 23.9 / 24.0, z) for x, y, z in mesh.vertices]
    return mesh


def inner_structure():
    mesh = Mesh()
    holes = add_frame(mesh, 6.0, 1.5, open_corners=True)
    add_diagonal_bars(mesh, holes, 6.0, 1.5, inner_reach=6.4, tip=10.66, apex=10.5)
    return mesh


def format_mesh(name, mesh):
    lines = ["const float %s_VERTICES[] = {" % name]
    for x, y, z in mesh.vertices:
        lines.append("    %sf, %sf, %sf," % tuple(format_float(v) for v in (x, y, z)))
    lines.append("};")
    lines.append("")
    lines.append("const uint32_t %s_INDICES[] = {" % name)
    for q in mesh.quads:
        lines.append("    %d, %d, %d, %d," % tuple(q))
    lines.append("};")
    lines.append("")
    return lines


def format_float(v):
    text = "%.6f" % v
    text = text.rstrip("0")
    if text.endswith("."):
        text += "0"
    if text in ("-0.0",):
        text = "0.0"
    return text


def main():
    outer = outer_frame()
    inner = inner_structure()
    expected = {"outer": (outer, 280, 288), "inner": (inner, 424, 432)}
    for label, (mesh, vertices, quads) in expected.items():
        if len(mesh.vertices) != vertices or len(mesh.quads) != quads:
            sys.exit("%s mesh: %d vertices, %d quads; expected %d and %d"
                     % (label, len(mesh.vertices), len(mesh.quads), vertices, quads))
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = ["// Written by tools/make_quenvar_mesh.py; edit the script, not this file.",
           "#include \"Demo/DemoQuenvarMesh.h\"",
           "",
           "namespace {",
           ""]
    out += format_mesh("OUTER", outer)
    out += format_mesh("INNER", inner)
    out += ["} // namespace",
            "",
            "const DemoMesh QUENVAR_OUTER_FRAME = {OUTER_VERTICES, %d, OUTER_INDICES, %d};"
            % (len(outer.vertices), 4 * len(outer.quads)),
            "const DemoMesh QUENVAR_INNER_STRUCTURE = {INNER_VERTICES, %d, INNER_INDICES, %d};"
            % (len(inner.vertices), 4 * len(inner.quads)),
            ""]
    path = os.path.join(root, "Demo", "DemoQuenvarMesh.cpp")
    temporary = path + ".tmp"
    with open(temporary, "w") as f:
        f.write("\n".join(out))
    os.replace(temporary, path)
    print("wrote %s: outer %d/%d, inner %d/%d" % (path, len(outer.vertices), len(outer.quads),
                                                  len(inner.vertices), len(inner.quads)))


if __name__ == "__main__":
    main()
