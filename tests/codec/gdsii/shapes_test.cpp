// Shapes without a GDSII element: arcs, circles, ellipses, obrounds, ovals, flashes and
// apertures become paths, boundaries and structure references.

#include <gtest/gtest.h>

#include <cmath>

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "gdsii_test_support.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"

namespace {

using namespace gdsii_test;

// Writes curved and composite shapes one at a time and checks which GDSII element each becomes,
// with how many points and which attribute records. Elements condenses the written bytes into one
// entry per element, so the tests can compare point counts and end points without listing whole
// outlines. WithStep supplies an explicit angle step, while plain Options leaves the default
// subdivision, which gives 32 segments to a full circle. Most tests are tables whose rows vary
// pen, fill, attribute or step for the same geometry.
constexpr double kPi = 3.141592653589793;

// What one written element says: its kind, its point count and its other lines.
struct Element {
  std::string kind;
  size_t points = 0;
  std::vector<std::string> lines;
  std::vector<int64_t> xy;
};

// Walks records and text lines with one index, which relies on Lines giving exactly one line per
// record. A BOUNDARY, PATH, SREF or BOX opens a new entry, and what follows is added to the latest
// one. Records before the first entry and ENDEL are dropped. TEXT and AREF do not open an entry,
// so their records would be added to the element before them.
std::vector<Element> Elements(Bytes const& bytes) {
  std::vector<Element> out;
  const auto records = SplitRecords(bytes);
  const auto lines = Lines(bytes);
  for (size_t i = 0; i < records.size(); ++i) {
    const int t = records[i].type;
    if (t == GDSII_BOUNDARY || t == GDSII_PATH || t == GDSII_SREF || t == GDSII_BOX) {
      out.push_back({lines[i], 0, {}, {}});
    } else if (out.empty() || t == GDSII_ENDEL) {
      continue;
    } else if (t == GDSII_XY) {
      // A point is two four-byte integers, so 33 points make a payload of 264 bytes.
      out.back().points = records[i].payload.size() / 8;
      // The bound k + 3 stops before an incomplete last integer; written as a sum, it cannot wrap
      // around on an empty payload as size() - 3 would.
      for (size_t k = 0; k + 3 < records[i].payload.size(); k += 4)
        out.back().xy.push_back(IntAt(records[i].payload, k));
    } else {
      out.back().lines.push_back(lines[i]);
    }
  }
  return out;
}

// The step is in radians.
SDllSaveOptions WithStep(double step) {
  SDllSaveOptions o = Options();
  o.approximateArcs = true;
  o.arcAngleStep = step;
  return o;
}

// The pairs are centre, start and end. With the centre at the origin and radius 1000, the callers
// choose start and end points that lie on the circle.
void SetArc(SVORN2DBaseArc& arc, double sx, double sy, double ex, double ey) {
  double xy[6] = {0, 0, sx, sy, ex, ey};
  arc.SetXYCoords(6, xy);
  arc.SetRadius(1000);
}

// Equal start and end points mean a full turn, not an empty arc. The default subdivision is 32
// segments per turn, and a path has one point more than segments: 33 for the full turn, 17 for the
// half, 9 for the quarter. An explicit step of pi / 16 is expected to give 34 points. Pen 0 writes
// no WIDTH, and the two attribute bits together bring PATHTYPE 1.
TEST(GdsiiShapes, ArcsBecomePaths) {
  struct Case {
    char const* id;
    double end[2];
    SDllSaveOptions options;
    double pen;
    unsigned short attribute;
    size_t points;
    std::vector<std::string> lines;
  } const cases[] = {
      {"full turn", {1000, 0}, Options(), 0, 0, 33, {"LAYER 2", "DATATYPE 0"}},
      {"full turn with a step", {1000, 0}, WithStep(kPi / 16), 0, 0, 34, {"LAYER 2", "DATATYPE 0"}},
      {"half turn", {-1000, 0}, Options(), 20, 0, 17, {"LAYER 2", "DATATYPE 0", "WIDTH 20"}},
      {"pen 0, both end bits", {0, 1000}, Options(), 0, 0x3, 9,
       {"LAYER 2", "DATATYPE 0", "PATHTYPE 1"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    SVORN2DBaseArc arc;
    arc.layer = 2;
    SetArc(arc, 1000, 0, c.end[0], c.end[1]);
    arc.SetPenWidth(c.pen);
    arc.SetAttribute(c.attribute);
    const Written w = WriteEntity(l.doc.get(), &arc, c.options);
    EXPECT_TRUE(w.result);
    const auto e = Elements(w.bytes);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, "PATH");
    EXPECT_EQ(e[0].points, c.points);
    EXPECT_EQ(e[0].lines, c.lines);
    EXPECT_EQ(e[0].xy[0], 1000);
    EXPECT_EQ(e[0].xy[1], 0);
    // The curve has to end exactly on the given end point, not merely near it after rounding, so
    // that it still meets its neighbours.
    EXPECT_EQ(e[0].xy[e[0].xy.size() - 2], static_cast<int64_t>(c.end[0]));
    EXPECT_EQ(e[0].xy.back(), static_cast<int64_t>(c.end[1]));
  }
}

// The pen decides the element, not the fill: pen 0 gives a boundary even with filled off, any
// other pen a path. Only a positive pen adds WIDTH and PATHTYPE 1. A step of pi is the largest
// accepted here, with points at 0, pi and 2 pi; 3.2 is refused and must leave no bytes behind.
TEST(GdsiiShapes, CirclesBecomeBoundariesOrPaths) {
  struct Case {
    char const* id;
    double pen;
    bool filled;
    SDllSaveOptions options;
    bool result;
    char const* kind;
    size_t points;
    std::vector<std::string> lines;
  } const cases[] = {
      {"pen 0", 0, false, Options(), true, "BOUNDARY", 33, {"LAYER 0", "DATATYPE 0"}},
      {"pen above 0", 5, true, Options(), true, "PATH", 33,
       {"LAYER 0", "DATATYPE 0", "PATHTYPE 1", "WIDTH 5"}},
      {"negative pen", -5, true, Options(), true, "PATH", 33, {"LAYER 0", "DATATYPE 0"}},
      {"step pi", 0, true, WithStep(kPi), true, "BOUNDARY", 3, {"LAYER 0", "DATATYPE 0"}},
      {"step above pi", 0, true, WithStep(3.2), false, nullptr, 0, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    SVORN2DBaseCircle circle;
    double xy[2] = {0, 0};
    circle.SetXYCoords(2, xy);
    circle.SetRadius(100);
    circle.SetPenWidth(c.pen);
    circle.SetFilled(c.filled);
    const Written w = WriteEntity(l.doc.get(), &circle, c.options);
    EXPECT_EQ(w.result, c.result);
    const auto e = Elements(w.bytes);
    // A null kind marks the refused row. It has to leave the loop here, since there is no element
    // to index and a std::string must not be compared with a null pointer.
    if (c.kind == nullptr) {
      EXPECT_TRUE(w.bytes.empty());
      continue;
    }
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, c.kind);
    EXPECT_EQ(e[0].points, c.points);
    EXPECT_EQ(e[0].lines, c.lines);
    EXPECT_EQ(e[0].xy[0], 100);
    EXPECT_EQ(e[0].xy[1], 0);
    // The outline is closed: its last point repeats the first, for boundaries and paths alike.
    EXPECT_EQ(e[0].xy[e[0].xy.size() - 2], 100);
    EXPECT_EQ(e[0].xy.back(), 0);
  }
  {
    SCOPED_TRACE("step pi, with a pen and clean polylines: a two-point path");
    Loaded l;
    SVORN2DBaseCircle circle;
    double xy[2] = {0, 0};
    circle.SetXYCoords(2, xy);
    circle.SetRadius(100);
    circle.SetPenWidth(5);
    SDllSaveOptions o = WithStep(kPi);
    // A step of pi gives the boundary above three points; with clean polylines on, the path keeps
    // two, which is still enough for a valid path.
    o.gdsiiCleanPolylines = true;
    const auto e = Elements(WriteEntity(l.doc.get(), &circle, o).bytes);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, "PATH");
    EXPECT_EQ(e[0].points, 2u);
  }
}

TEST(GdsiiShapes, EllipsesObroundsAndOvals) {
  Loaded l;
  SVORN2DBaseEllipse ellipse;
  SVORN2DBaseEllipticArc ellipticArc;
  double axis[4] = {0, 0, 10, 0};
  // The cast gives both list items the same pointer type, which the braced list needs for its type
  // to be deduced.
  for (SVORN2DBaseEllipse* e : {&ellipse, static_cast<SVORN2DBaseEllipse*>(&ellipticArc)}) {
    e->SetXYCoords(4, axis);
    e->SetHalfMajorAxis(100);
    e->SetHalfMinorAxis(50);
  }
  ellipticArc.SetStartParameter(0);
  // Half of the parameter range gives half of the 32 segments, hence the 17 points below.
  ellipticArc.SetEndParameter(kPi);
  SVORN2DBaseObround obround, openObround;
  SVORN2DBaseOval oval, openOval;
  for (SVORN2DBaseObround* o : {&obround, &openObround}) {
    o->SetXYCoords(4, axis);
    o->SetHalfMajorAxis(100);
    o->SetHalfMinorAxis(40);
  }
  for (SVORN2DBaseOval* o : {&oval, &openOval}) {
    o->SetXYCoords(4, axis);
    o->SetHalfMajorAxis(100);
    o->SetHalfMinorAxis(40);
  }
  // Only the fill differs between the two of each pair: the filled shape becomes a boundary and
  // the open one a path with the same number of points.
  openObround.SetFilled(false);
  openOval.SetFilled(false);
  // The angle step applies to the ellipse but not to obrounds and ovals. A step of 0.01 would cut
  // a full turn into about 628 parts, yet they keep 33 and 129 points.
  struct Case {
    char const* id;
    SVORN2DBaseEntity* entity;
    SDllSaveOptions options;
    char const* kind;
    size_t points;
  } const cases[] = {
      {"ellipse", &ellipse, Options(), "BOUNDARY", 33},
      {"ellipse with a step", &ellipse, WithStep(kPi / 16), "BOUNDARY", 34},
      {"elliptic arc", &ellipticArc, Options(), "PATH", 17},
      {"filled obround", &obround, WithStep(0.01), "BOUNDARY", 33},
      {"open obround", &openObround, Options(), "PATH", 33},
      {"filled oval", &oval, Options(), "BOUNDARY", 129},
      {"open oval", &openOval, WithStep(0.01), "PATH", 129},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    const Written w = WriteEntity(l.doc.get(), c.entity, c.options);
    EXPECT_TRUE(w.result);
    const auto e = Elements(w.bytes);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, c.kind);
    EXPECT_EQ(e[0].points, c.points);
    EXPECT_EQ(e[0].lines, (std::vector<std::string>{"LAYER 0", "DATATYPE 0"}));
  }
}

TEST(GdsiiShapes, FlashesApertureShapesInOrder) {
  Loaded l;
  SVORN2DBaseAperture aperture;
  aperture.CopyString(aperture.name, "D10");
  auto* circle = new SVORN2DBaseCircle();
  double centre[2] = {0, 0};
  circle->SetXYCoords(2, centre);
  circle->SetRadius(10);
  circle->layer = 4;
  auto* square = new SVORN2DBasePolygon();
  // Ten integers make five points, the last repeating the first to close the square.
  int sq[10] = {0, 0, 5, 0, 5, 5, 0, 5, 0, 0};
  square->SetXYCoords(10, sq);
  square->layer = 4;
  square->dataType = 9;
  // The array order is the order of the written elements, so the circle has to come out before the
  // square.
  aperture.shapes = new SVORN2DBaseEntity*[2]{circle, square};
  aperture.numShapes = 2;
  {
    SCOPED_TRACE("aperture");
    const auto e = Elements(WriteEntity(l.doc.get(), &aperture, Options()).bytes);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, "BOUNDARY");
    EXPECT_EQ(e[0].points, 33u);
    EXPECT_EQ(e[0].lines, (std::vector<std::string>{"LAYER 4", "DATATYPE 0"}));
    EXPECT_EQ(e[1].points, 5u);
    EXPECT_EQ(e[1].lines, (std::vector<std::string>{"LAYER 4", "DATATYPE 9"}));
  }
  {
    SCOPED_TRACE("flash");
    SVORN2DBasePoint flash;
    double xy[2] = {30, 40};
    flash.SetXYCoords(2, xy);
    // The aperture pointer is what makes a point a flash: it is written as a reference to the
    // aperture's name at the point's position, without repeating the shapes. The plain point below
    // has no aperture, so it writes nothing and still succeeds.
    flash.flashAperture = &aperture;
    const Written w = WriteEntity(l.doc.get(), &flash, Options());
    EXPECT_TRUE(w.result);
    EXPECT_EQ(Lines(w.bytes),
              (std::vector<std::string>{"SREF", "SNAME D10", "STRANS 00 00", "XY 30 40", "ENDEL"}));
  }
  {
    SCOPED_TRACE("plain point");
    SVORN2DBasePoint point;
    double xy[2] = {1, 1};
    point.SetXYCoords(2, xy);
    const Written w = WriteEntity(l.doc.get(), &point, Options());
    EXPECT_TRUE(w.result);
    EXPECT_TRUE(w.bytes.empty());
  }
}

}  // namespace
