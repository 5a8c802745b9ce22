#!/usr/bin/python3
"""Independent reading of GDSII files with gdspy, for the codec tests.

  gdspy_compare.py compare LIST    LIST holds lines "input<TAB>output[<TAB>no-mag]"; every output
                                   must read, per cell, as its input does (see below). Prints one
                                   line per difference and exits with 1 when there is any.
  gdspy_compare.py describe FILE   one line per element: kind, layer, datatype, point count.

A cell is compared as gdspy sees it: polygons and paths (layer, datatype, points; paths also
widths and ends), labels (text, layer, text type, position, rotation, magnification,
reflection, anchor) and references (cell, origin, rotation, magnification, reflection, columns,
rows, spacing). Differences that the writer makes on purpose are taken out first: empty cells
and references to them are not written, an absent magnification is 1 and an absent angle 0,
and with no-mag the input's magnifications (MAG records without STRANS) are dropped.
What gdspy itself adds is taken out too: it keeps a padding zero byte in a cell name, reads a
label without PRESENTATION as centred (the writer leaves out the PRESENTATION of a top-left
label), and gives extensions of 0 as integers or floats by how they were written. Angles are
compared to 1e-9 degrees: reading turns degrees into radians and writing turns them back.
gdspy reads through a copy: decompressed, since it reads plain files only, and with a WIDTH 0
record in every PATH that has none, since it refuses such a path (WIDTH is optional, and a
path of width 0 is written without one).
"""
import gzip
import os
import sys
import tempfile
import warnings

warnings.simplefilter("ignore")
import gdspy  # noqa: E402


def rounded(points, scale):
    return tuple((int(round(x * scale)), int(round(y * scale))) for x, y in points)


def plain_name(name):
    return name.rstrip("\0")


def angle(value):
    return round(float(value or 0.0) % 360, 9)


def cell_view(cell, scale, skip, no_mag, is_input):
    items = []
    for p in cell.polygons:
        for points, layer, datatype in zip(p.polygons, p.layers, p.datatypes):
            items.append(("polygon", layer, datatype, rounded(points, scale)))
    for p in cell.paths:
        widths = tuple(round(float(w) * scale) for w in p.widths[:, 0])
        ends = tuple(tuple(float(v) for v in e) if isinstance(e, tuple) else e for e in p.ends)
        items.append(("path", tuple(p.layers), tuple(p.datatypes), rounded(p.points, scale),
                      widths, ends))
    for label in cell.labels:
        anchor = 5 if is_input and label.anchor == 0 else label.anchor
        items.append(("label", label.text, label.layer, label.texttype,
                      rounded([label.position], scale), angle(label.rotation),
                      float(label.magnification or 1.0), bool(label.x_reflection), anchor))
    for r in cell.references:
        name = plain_name(r.ref_cell if isinstance(r.ref_cell, str) else r.ref_cell.name)
        if name in skip:
            continue
        magnification = 1.0 if no_mag else float(r.magnification or 1.0)
        array = ()
        if isinstance(r, gdspy.CellArray):
            array = (r.columns, r.rows, rounded([r.spacing], scale))
        items.append(("reference", name, rounded([r.origin], scale), angle(r.rotation),
                      magnification, bool(r.x_reflection), array))
    return sorted(items, key=repr)


def empty_cells(library):
    """Cells with nothing to write, directly or through references to such cells only."""
    empty = set()
    changed = True
    while changed:
        changed = False
        for name, cell in library.cell_dict.items():
            name = plain_name(name)
            if name in empty:
                continue
            if cell.polygons or cell.paths or cell.labels:
                continue
            if all(plain_name(r.ref_cell if isinstance(r.ref_cell, str) else r.ref_cell.name)
                   in empty for r in cell.references):
                empty.add(name)
                changed = True
    return empty


def with_widths(data):
    """The stream with WIDTH 0 before the XY of every PATH that has no WIDTH."""
    out = bytearray()
    position = 0
    in_path = False
    has_width = False
    while position + 4 <= len(data):
        length = (data[position] << 8) | data[position + 1]
        kind = data[position + 2]
        if length < 4:
            break
        if kind == 0x09:
            in_path, has_width = True, False
        elif kind == 0x0F and in_path:
            has_width = True
        elif kind == 0x10 and in_path and not has_width:
            out += bytes([0, 8, 0x0F, 3, 0, 0, 0, 0])
            has_width = True
        elif kind == 0x11:
            in_path = False
        out += data[position:position + length]
        position += length
    return bytes(out + data[position:])


def read_library(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    handle, plain = tempfile.mkstemp(suffix=".gds")
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(with_widths(data))
        return gdspy.GdsLibrary(infile=plain)
    finally:
        os.remove(plain)


def library_view(path, no_mag, is_input):
    library = read_library(path)
    scale = library.unit / library.precision
    skip = empty_cells(library) if is_input else set()
    return {plain_name(name): cell_view(cell, scale, skip, no_mag and is_input, is_input)
            for name, cell in library.cell_dict.items() if plain_name(name) not in skip}


def compare(list_path):
    failures = 0
    with open(list_path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 2:
                continue
            source, written = parts[0], parts[1]
            no_mag = len(parts) > 2 and parts[2] == "no-mag"
            try:
                before = library_view(source, no_mag, True)
                after = library_view(written, no_mag, False)
            except Exception as error:  # a file gdspy cannot read is a difference too
                print("%s: unreadable: %s" % (source, error))
                failures += 1
                continue
            if set(before) != set(after):
                print("%s: cells differ: %s" % (source, sorted(set(before) ^ set(after))))
                failures += 1
                continue
            for name in sorted(before):
                if before[name] != after[name]:
                    lost = [i for i in before[name] if i not in after[name]][:2]
                    made = [i for i in after[name] if i not in before[name]][:2]
                    print("%s: cell %s differs: %r / %r" % (source, name, lost, made))
                    failures += 1
    return 1 if failures else 0


def describe(path):
    library = read_library(path)
    for name in sorted(library.cell_dict):
        cell = library.cell_dict[name]
        for p in cell.polygons:
            for points, layer, datatype in zip(p.polygons, p.layers, p.datatypes):
                print("polygon %d %d %d" % (layer, datatype, len(points)))
        for p in cell.paths:
            print("path %d %d %d" % (p.layers[0], p.datatypes[0], len(p.points)))
        for r in cell.references:
            ref = r.ref_cell if isinstance(r.ref_cell, str) else r.ref_cell.name
            print("reference %s" % ref)
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2]))
    if len(sys.argv) == 3 and sys.argv[1] == "describe":
        sys.exit(describe(sys.argv[2]))
    print(__doc__)
    sys.exit(2)
