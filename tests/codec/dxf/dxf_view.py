#!/usr/bin/python3
"""dxf_view.py FILE...: the geometry of DXF files as ezdxf reads it, printed as the child lines
of `layout-probe FILE --dump` by the reading rules of our DXF reader, so that the two can be
compared structure by structure.

For each file: "file <path>", then "status readfile|recover|failed", then for ENTITIES (model
space and the active paper space) and for every block the file's BLOCKS section defines once
(layout blocks left out: their entities are in ENTITIES) "structure <name>" and one line per
entity our reader converts. Numbers are Python's repr (the shortest text that reads back).
"""

import math
import sys

import ezdxf
from ezdxf import recover

TWO_PI = 6.283185307179586
LAYOUT_BLOCKS = {"*MODEL_SPACE", "*PAPER_SPACE", "$MODEL_SPACE", "$PAPER_SPACE"}


def num(v):
    v = float(v)
    if v == int(v) and abs(v) < 1e16:
        return str(int(v))
    return repr(v)


def pt(x, y):
    return num(x) + "," + num(y)


def has(e, name):
    return e.dxf.hasattr(name)


def get(e, name, default):
    return e.dxf.get(name, default) if has(e, name) else default


def layer(e):
    return e.dxf.layer if has(e, "layer") else "-"


def zlist(zs):
    return " z=" + ",".join(num(z) for z in zs) if any(z != 0 for z in zs) else ""


def shape(kind, lay, sub, width, points, zs=None, bulges=None):
    text = "%s %s sub=%d w=%s n=%d %s" % (
        kind, lay, sub, num(width), len(points), " ".join(pt(x, y) for x, y in points))
    if zs is not None:
        text += zlist(zs)
    if bulges is not None and any(b != 0 for b in bulges):
        text += " b=" + ",".join(num(b) for b in bulges)
    return text


def line(e):
    s, t = e.dxf.start, e.dxf.end
    return [shape("polyline", layer(e), 3, get(e, "thickness", 0.0), [(s.x, s.y), (t.x, t.y)],
                  [s.z, t.z])]


def polyline_out(lay, lightweight, closed, sw, ew, cw, points, zs, bulges, any_bulge):
    if closed and sw == 0 and ew == 0 and cw == 0 and not any_bulge:
        if not points:
            points, zs = [(0.0, 0.0)], [0.0]
        else:
            points, zs = points + [points[0]], zs + [zs[0]]
        return [shape("polygon", lay, 4 if lightweight else 3, 0.0, points, zs)]
    width = (sw + ew) * 0.5 if sw != 0 and ew != 0 else (cw if cw != 0 else 0.0)
    if closed:
        if points:
            points, zs, bulges = points + [points[0]], zs + [zs[0]], bulges + [bulges[0]]
        else:
            points, zs, bulges = [(0.0, 0.0)], [0.0], [0.0]
    if not points:
        return []
    if any(b != 0 for b in bulges):
        bulges = bulges[:-1] + [0.0]
    return [shape("polyline", lay, 5 if lightweight else 4, width, points, zs, bulges)]


def lwpolyline(e):
    rows = list(e.get_points("xyseb"))
    points = [(r[0], r[1]) for r in rows]
    sw = rows[0][2] if rows else 0.0
    ew = rows[0][3] if rows else 0.0
    bulges = [r[4] for r in rows]
    return polyline_out(layer(e), True, e.closed, sw, ew, get(e, "const_width", 0.0), points,
                        [0.0] * len(points), bulges, any(b != 0 for b in bulges))


def polyline(e):
    # Polygon meshes (16) and polyface meshes (64) are surfaces: left out.
    if get(e, "flags", 0) & (16 | 64):
        return []
    points, zs, bulges, any_bulge = [], [], [], False
    for v in e.vertices:
        # The face record of a polyface mesh (128 without 64) is no point of the line.
        if (get(v, "flags", 0) & 128) and not (get(v, "flags", 0) & 64):
            continue
        if not (v.dxf.hasattr("location")):
            return []
        loc = v.dxf.location
        points.append((loc.x, loc.y))
        zs.append(loc.z)
        bulges.append(get(v, "bulge", 0.0))
        any_bulge = any_bulge or has(v, "bulge")
    closed = (get(e, "flags", 0) & 1) != 0
    return polyline_out(layer(e), False, closed, get(e, "default_start_width", 0.0),
                        get(e, "default_end_width", 0.0), 0.0, points, zs, bulges, any_bulge)


def arc(e):
    c, r = e.dxf.center, get(e, "radius", 0.0)
    a1 = get(e, "start_angle", 0.0) * math.pi / 180.0
    a2 = get(e, "end_angle", 0.0) * math.pi / 180.0
    return ["arc %s %s %s %s r=%s pen=%s attr=1" % (
        layer(e), pt(c.x, c.y), pt(c.x + r * math.cos(a1), c.y + r * math.sin(a1)),
        pt(c.x + r * math.cos(a2), c.y + r * math.sin(a2)), num(r),
        num(get(e, "thickness", 0.0)))]


def circle(e):
    c, t = e.dxf.center, get(e, "thickness", 0.0)
    return ["circle %s %s r=%s pen=%s filled=%d" % (
        layer(e), pt(c.x, c.y), num(get(e, "radius", 0.0)), num(t if t > 0 else 0.0),
        0 if t > 0 else 1)]


def ellipse(e):
    c, m = e.dxf.center, e.dxf.major_axis
    s, t = get(e, "start_param", 0.0), get(e, "end_param", TWO_PI)
    h = math.sqrt(m.x * m.x + m.y * m.y)
    full = abs(s) < 0.001 and abs(t - TWO_PI) < 0.001
    # An arc runs counter-clockwise from its start: an end below it lies a turn further on.
    if not full and t < s:
        t += TWO_PI
    text = "%s %s %s %s a=%s b=%s" % (
        "ellipse" if full else "elliptic_arc", layer(e), pt(c.x, c.y), pt(c.x + m.x, c.y + m.y),
        num(h), num(h * get(e, "ratio", 1.0)))
    if not full:
        text += " t=%s,%s" % (num(s), num(t))
    return [text]


def point(e):
    p = e.dxf.location
    return ["point %s %s" % (layer(e), pt(p.x, p.y))]


def quoted(text, encoding):
    out = '"'
    for byte in text.encode(encoding, errors="replace"):
        out += "\\x%02X" % byte if byte < 0x20 or byte >= 0x7F else chr(byte)
    return out + '"'


def text(e, encoding):
    h72, v73 = has(e, "halign"), has(e, "valign")
    hj, vj = get(e, "halign", 0), get(e, "valign", 0)
    second = (h72 or v73) and (hj != 0 or vj != 0) and has(e, "align_point")
    p = e.dxf.align_point if second else e.dxf.insert
    horizontal, vertical = 0, 0
    if h72 and hj != 0:
        horizontal = {1: 2, 2: 4, 4: 2}.get(hj, 1)
        if hj == 4 and not v73:
            vertical |= 2
    else:
        horizontal = 1
    vertical |= {2: 2, 3: 1}.get(vj, 4) if v73 else 4
    mirror = {2: 1, 4: 2, 6: 3}.get(get(e, "text_generation_flag", 0), 0) if has(
        e, "text_generation_flag") else 0
    rot = get(e, "rotation", 0.0) * math.pi / 180.0 if has(e, "rotation") else 0.0
    return ["text %s %s h=%s rot=%s align=%d,%d mirror=%d %s" % (
        layer(e), pt(p.x, p.y), num(get(e, "height", 0.0)), num(rot), horizontal, vertical,
        mirror, quoted(get(e, "text", ""), encoding))]


def solid(e):
    corners = [e.dxf.get("vtx%d" % i) if has(e, "vtx%d" % i) else None for i in range(4)]
    corners = [c if c is not None else ezdxf.math.Vec3(0, 0, 0) for c in corners]
    order = [0, 1, 3, 2, 0] if has(e, "vtx3") else [0, 1, 2, 0]
    zs = [corners[i].z for i in order]
    return [shape("polygon", layer(e), 7, 0.0, [(corners[i].x, corners[i].y) for i in order],
                  zs)]


def insert(e):
    name = get(e, "name", "")
    if not name:
        return []
    p = e.dxf.insert
    cols = min(max(get(e, "column_count", 1), 1), 32767)
    rows = min(max(get(e, "row_count", 1), 1), 32767)
    sx, sy = has(e, "xscale"), has(e, "yscale")
    x, y = get(e, "xscale", 1.0), get(e, "yscale", 1.0)
    scale = abs(x) if sx and sy and abs(x) == abs(y) else 1.0
    flags = (2 if sx and x < 0 else 0) | (1 if sy and y < 0 else 0)
    rot = get(e, "rotation", 0.0)
    angle = rot * math.pi / 180.0 if rot != 0 else 0.0
    if cols > 1 or rows > 1:
        place = "%s %s %s cols=%d rows=%d" % (
            pt(p.x, p.y), pt(p.x + cols * get(e, "column_spacing", 0.0), p.y),
            pt(p.x, p.y + rows * get(e, "row_spacing", 0.0)), cols, rows)
        kind = "aref"
    else:
        place, kind = pt(p.x, p.y), "sref"
    return ["%s %s %s %s scale=%s angle=%s flags=%d" % (
        kind, layer(e), name, place, num(scale), num(angle), flags)]


def lines_of(e, encoding):
    kind = e.dxftype()
    table = {"LINE": line, "LWPOLYLINE": lwpolyline, "POLYLINE": polyline, "ARC": arc,
             "CIRCLE": circle, "ELLIPSE": ellipse, "POINT": point, "SOLID": solid,
             "INSERT": insert}
    if kind == "TEXT":
        return text(e, encoding)
    return table[kind](e) if kind in table else []


def raw_block_names(path):
    """The block names of the BLOCKS section, in file order (group 3 after 2 wins)."""
    opener = open
    if path.endswith(".gz"):
        import gzip
        opener = gzip.open
    with opener(path, "rb") as f:
        lines = f.read().replace(b"\r\n", b"\n").split(b"\n")
    names, in_blocks, current = [], False, None
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].decode("latin-1").rstrip("\r")
        if code == b"0":
            if current is not None:
                names.append(current)
                current = None
            if value == "BLOCK" and in_blocks:
                current = ""
            elif value == "ENDSEC":
                in_blocks = False
        elif code == b"2" and in_blocks is False and value == "BLOCKS":
            in_blocks = True
        elif current is not None and code == b"2" and current == "":
            current = value
        elif current is not None and code == b"3":
            current = value
    return names


def view(path):
    print("file " + path)
    status = "readfile"
    source = path
    if path.endswith(".gz"):
        import gzip
        import tempfile
        with gzip.open(path, "rb") as packed, tempfile.NamedTemporaryFile(
                suffix=".dxf", delete=False) as plain:
            plain.write(packed.read())
            source = plain.name
    try:
        doc = ezdxf.readfile(source)
    except Exception:
        try:
            doc, _ = recover.readfile(source)
            status = "recover"
        except Exception:
            print("status failed")
            return
    print("status " + status)
    encoding = doc.encoding or "cp1252"
    print("structure ENTITIES")
    entities = list(doc.modelspace())
    try:
        entities += list(doc.layouts.active_layout())
    except Exception:
        pass
    for e in entities:
        for text_line in lines_of(e, encoding):
            print("  " + text_line)
    names = raw_block_names(path)
    for name in names:
        if names.count(name) != 1 or name.upper() in LAYOUT_BLOCKS or not name:
            continue
        block = doc.blocks.get(name)
        if block is None:
            continue
        print("structure " + name)
        for e in block:
            for text_line in lines_of(e, encoding):
                print("  " + text_line)


def main():
    for path in sys.argv[1:]:
        view(path)


if __name__ == "__main__":
    main()
