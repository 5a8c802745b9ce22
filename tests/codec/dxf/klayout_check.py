# klayout -b -rd list=FILE -r klayout_check.py: how KLayout reads layout files.
# FILE holds one line per layout: "<path> <dxf unit in um> <database unit in um> <area|read>".
# For each: "file <path>",
# then "status ok" or "status failed <message>", and with "area" per layer the merged area of all
# top cells, flattened, in square micrometres: "area <layer> <value>", the layer by its number
# (GDSII) or its name (DXF).
import pya

with open(list) as listing:
    jobs = [line.split() for line in listing if line.strip()]

for path, unit, dbu, mode in jobs:
    print("file " + path)
    layout = pya.Layout()
    options = pya.LoadLayoutOptions()
    options.dxf_unit = float(unit)
    options.dxf_dbu = float(dbu)
    try:
        layout.read(path, options)
        print("status ok")
    except Exception as exc:
        print("status failed " + str(exc).replace("\n", " "))
        continue
    if mode != "area":
        continue
    areas = {}
    for index in layout.layer_indexes():
        info = layout.get_info(index)
        key = info.name if info.name else str(info.layer)
        region = areas.setdefault(key, pya.Region())
        for top in layout.top_cells():
            region.insert(pya.Region(top.begin_shapes_rec(index)))
    for key in sorted(areas):
        print("area %s %.17g" % (key, areas[key].merged().area() * layout.dbu * layout.dbu))
