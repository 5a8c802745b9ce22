# klayout -b -rd file=PATH -rd points=X,Y;X,Y... -r klayout_snap_points.py: for each point (in
# database units) what KLayout finds there among the shapes of every top cell, flattened: a
# vertex of a polygon, box or path ("vertex"), the centre of a polygon's or box's bounding box
# ("centre"), or nothing ("none"). One line per point: "point X Y KIND".
import pya

# A point a shape's transformation rounds may lie half a database unit from ours.
TOLERANCE = 0.51


def near(px, py, x, y):
    return abs(px - x) <= TOLERANCE and abs(py - y) <= TOLERANCE


def kind_at(layout, x, y):
    probe = pya.Box(int(x) - 1, int(y) - 1, int(x) + 2, int(y) + 2)
    centre = False
    for top in layout.top_cells():
        for index in layout.layer_indexes():
            it = top.begin_shapes_rec_touching(index, probe)
            while not it.at_end():
                shape = it.shape()
                trans = it.trans()
                points = []
                if shape.is_path():
                    path = shape.path.transformed(trans)
                    points.extend(path.each_point())
                    points.extend(path.polygon().each_point_hull())
                elif shape.is_polygon() or shape.is_box() or shape.is_simple_polygon():
                    polygon = shape.polygon.transformed(trans)
                    points.extend(polygon.each_point_hull())
                    for hole in range(polygon.holes()):
                        points.extend(polygon.each_point_hole(hole))
                    box = polygon.bbox()
                    if near((box.left + box.right) / 2.0, (box.bottom + box.top) / 2.0, x, y):
                        centre = True
                for p in points:
                    if near(p.x, p.y, x, y):
                        return "vertex"
                it.next()
    return "centre" if centre else "none"


layout = pya.Layout()
layout.read(file)
for text in points.split(";"):
    x, y = (float(v) for v in text.split(","))
    print("point %.17g %.17g %s" % (x, y, kind_at(layout, x, y)))
