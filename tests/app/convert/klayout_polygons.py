# klayout -b -rd files=PATH,PATH... -r klayout_polygons.py: the merged polygons of DXF or GDSII
# files as KLayout reads them (DXF unit 1 um, database unit 1 nm), all layers and top cells of a
# file flattened together. Per file: "file <path>", then "polygons <count>" and "area <um2>", or
# "status failed <message>".
import pya

for path in files.split(","):
    print("file " + path)
    layout = pya.Layout()
    options = pya.LoadLayoutOptions()
    options.dxf_unit = 1.0
    options.dxf_dbu = 0.001
    try:
        layout.read(path, options)
    except Exception as exc:
        print("status failed " + str(exc).replace("\n", " "))
        continue
    region = pya.Region()
    for index in layout.layer_indexes():
        for top in layout.top_cells():
            region.insert(pya.Region(top.begin_shapes_rec(index)))
    merged = region.merged()
    print("polygons %d" % merged.count())
    print("area %.17g" % (merged.area() * layout.dbu * layout.dbu))
