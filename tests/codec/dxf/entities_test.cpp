// Each entity kind read from a small fixture and checked field by field.

#include <cmath>

#include "dxf_test_support.h"

namespace dxf_test {
namespace {

// Angles are compared exactly, so expected values are written as degrees * kPi / 180, product
// first; another order of operations could round differently.
constexpr double kPi = 3.141592653589793;

// The first entity of "ENTITIES" read from the entity text, as E (null when it is no E).
template <class E>
struct One {
  // The entity pointer is borrowed from the document, so loaded is kept beside it for as long as
  // the One lives. A missing "ENTITIES" structure, an empty one and an entity of another type all
  // end as null.
  explicit One(std::string const& entities) : loaded(LoadText(InEntities(entities))) {
    entity = dynamic_cast<E*>(loaded->Entity(0));
  }
  std::unique_ptr<Loaded> loaded;
  E* entity = nullptr;
};

TEST(DxfInsert, ArraysAndSingles) {
  // Group 70 gives 3 columns, 71 gives 1 row and 44 a column spacing of 2.
  One<SVORN2DBaseArrayReference> array(Dxf().Insert("B", 1, 0).I(70, 3).I(71, 1).G(44, 2.0).text);
  ASSERT_NE(array.entity, nullptr);
  EXPECT_EQ(array.entity->GetBaseEntityType(), BaseEntityArrayReference);
  EXPECT_EQ(array.entity->numCols, 3);
  EXPECT_EQ(array.entity->numRows, 1);
  // The points are the origin, the end of the column run and the end of the row run. A run is
  // count times spacing, so the second x is 1 + 3 * 2 = 7 and not 5, where the last column stands.
  // No row spacing is given, so the third point falls on the origin.
  EXPECT_EQ(XY(array.entity), (std::vector<double>{1, 0, 7, 0, 1, 0}));
  EXPECT_STREQ(array.entity->referenceName, "B");
  // Explicit counts of 1 by 1 must give the same plain reference as no counts at all.
  for (std::string const& groups : {Dxf().I(70, 1).I(71, 1).text, std::string()}) {
    One<SVORN2DBaseEntityReference> single(Dxf().Insert("B", 1, 2).Raw(groups).text);
    ASSERT_NE(single.entity, nullptr);
    EXPECT_EQ(single.entity->GetBaseEntityType(), BaseEntityEntityReference);
    EXPECT_EQ(XY(single.entity), (std::vector<double>{1, 2}));
  }
}

TEST(DxfInsert, ScaleMirrorAndAngle) {
  // A scale is taken when groups 41 and 42 agree in size: -2 and 2 give 2, while 2 and 3 fall back
  // to 1. A missing factor counts as 1, as the lone 41 of -1 shows. A negative 41 sets flag 2 and
  // both negative give 3, whichever of the two groups comes first.
  const struct {
    std::string groups;
    double scale;
    unsigned flags;
    double angle;
  } cases[] = {
      {Dxf().G(41, -2.0).G(42, 2.0).text, 2.0, 2, 0.0},
      {Dxf().G(41, 2.0).G(42, 3.0).text, 1.0, 0, 0.0},
      {Dxf().G(41, -1.0).text, 1.0, 2, 0.0},
      {Dxf().G(42, -3.0).G(41, -3.0).text, 3.0, 3, 0.0},
      {Dxf().G(50, 90.0).text, 1.0, 0, 90 * kPi / 180},
  };
  for (auto const& c : cases) {
    One<SVORN2DBaseEntityReference> r(Dxf().Insert("B").Raw(c.groups).text);
    ASSERT_NE(r.entity, nullptr) << c.groups;
    EXPECT_EQ(r.entity->scale, c.scale) << c.groups;
    EXPECT_EQ(r.entity->reflectionFlags, c.flags) << c.groups;
    EXPECT_EQ(r.entity->angle, c.angle) << c.groups;
  }
}

TEST(DxfInsert, AttributesAndMissingName) {
  // Three things are checked at once: the ATTRIB records up to SEQEND make no entities, the second
  // INSERT is dropped because it has no group 2, and reading goes on with the LINE behind it. That
  // leaves the reference and the line.
  auto loaded = LoadText(InEntities(Dxf()
                                        .Insert("B")
                                        .I(66, 1)
                                        .Zero("ATTRIB")
                                        .G(8, "0")
                                        .G(1, "v1")
                                        .G(2, "TAG1")
                                        .Zero("ATTRIB")
                                        .G(8, "0")
                                        .G(1, "v2")
                                        .G(2, "TAG2")
                                        .Zero("SEQEND")
                                        .G(8, "0")
                                        .Zero("INSERT")
                                        .G(8, "0")
                                        .G(10, 1.0)
                                        .G(20, 1.0)
                                        .Line(0, 0, 1, 1)
                                        .text));
  // This must stop the test on failure, as Entity(1) is dereferenced below without a null check.
  ASSERT_EQ(loaded->NumEntities(), 2);
  auto* r = dynamic_cast<SVORN2DBaseEntityReference*>(loaded->Entity(0));
  ASSERT_NE(r, nullptr);
  // The group 2 values of the attributes, TAG1 and TAG2, must not replace the block name.
  EXPECT_STREQ(r->referenceName, "B");
  EXPECT_EQ(loaded->Entity(1)->GetBaseEntityType(), BaseEntityPolyline);
}

// The extra groups go before the first vertex. Entry i of bulgeAfter is written as group 42 right
// after vertex i; an empty entry writes nothing, which is not the same as "0", and the list may be
// shorter than four.
std::string LwSquare(std::string const& extra, std::vector<std::string> const& bulgeAfter = {}) {
  Dxf d;
  d.Zero("LWPOLYLINE").G(8, "0").I(90, 4).Raw(extra);
  const double pts[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    d.G(10, pts[i][0]).G(20, pts[i][1]);
    if (i < static_cast<int>(bulgeAfter.size()) && !bulgeAfter[i].empty()) d.G(42, bulgeAfter[i]);
  }
  return d.text;
}

TEST(DxfPolyline, LightweightPolygonsAndPolylines) {
  // The text holds four vertices; the closed flag (group 70 of 1) makes the reader repeat the
  // first one at the end, hence ten values.
  const std::vector<double> square = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  // Without bulges, a closed outline becomes a polygon both when group 43 is absent and when it is
  // 0.
  for (std::string const& extra : {Dxf().I(70, 1).text, Dxf().I(70, 1).G(43, 0.0).text}) {
    One<SVORN2DBasePolygon> p(LwSquare(extra));
    ASSERT_NE(p.entity, nullptr) << extra;
    EXPECT_EQ(XY(p.entity), square);
    EXPECT_EQ(p.entity->subType, Polygon2DTypeDXFLWPolyline);
  }
  // A closed outline of a constant width (a drawing's frame) stays a wide line.
  One<SVORN2DBasePolyline> frame(LwSquare(Dxf().I(70, 1).G(43, 0.5).text));
  ASSERT_NE(frame.entity, nullptr);
  EXPECT_EQ(XY(frame.entity), square);
  EXPECT_EQ(frame.entity->width, 0.5);
  // One group 42 of 0 gives a bulge list, so a closed polyline; no bulges are stored.
  One<SVORN2DBasePolyline> zero(LwSquare(Dxf().I(70, 1).text, {"0"}));
  ASSERT_NE(zero.entity, nullptr);
  EXPECT_EQ(XY(zero.entity), square);
  EXPECT_EQ(zero.entity->subType, Polyline2DTypeDXFLWPolyline);
  EXPECT_EQ(zero.entity->numBulges, 0);
  // Bulges after vertices 0 and 2 of an open one.
  One<SVORN2DBasePolyline> open(LwSquare("", {"0.5", "", "-1"}));
  ASSERT_NE(open.entity, nullptr);
  // The list has one bulge per vertex, with 0 filled in where no group 42 was given. The count is
  // asserted because the next check reads four values through the raw pointer.
  ASSERT_EQ(open.entity->numBulges, 4);
  EXPECT_EQ(std::vector<double>(open.entity->bulges, open.entity->bulges + 4),
            (std::vector<double>{0.5, 0, -1, 0}));
  // Five coordinates: the last point gets y = 0 and no bulges count.
  One<SVORN2DBasePolyline> odd(Dxf()
                                   .Zero("LWPOLYLINE")
                                   .G(10, 1.0)
                                   .G(20, 2.0)
                                   .G(42, 0.5)
                                   .G(10, 3.0)
                                   .G(20, 4.0)
                                   .G(42, 0.5)
                                   .G(10, 5.0)
                                   .text);
  // This record has no group 90, so the vertices come from the coordinate groups alone.
  ASSERT_NE(odd.entity, nullptr);
  EXPECT_EQ(XY(odd.entity), (std::vector<double>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(odd.entity->numBulges, 0);
}

TEST(DxfPolyline, Widths) {
  // Groups 40 and 41 together give their mean, (1 + 3) / 2 = 2. The constant width of group 43
  // wins over 40, and 40 without 41 gives no width. No closed flag is set, so each case loads as a
  // polyline.
  const struct {
    std::string groups;
    double width;
  } cases[] = {
      {Dxf().G(40, 1.0).G(41, 3.0).text, 2.0},
      {Dxf().G(40, 1.0).G(43, 0.7).text, 0.7},
      {Dxf().G(40, 1.0).text, 0.0},
  };
  for (auto const& c : cases) {
    One<SVORN2DBasePolyline> p(LwSquare(c.groups));
    ASSERT_NE(p.entity, nullptr) << c.groups;
    EXPECT_EQ(p.entity->width, c.width) << c.groups;
  }
}

// No group 30 is written, so the cases with Z values spell out their vertices by hand.
std::string Vertex(double x, double y) {
  return Dxf().Zero("VERTEX").G(8, "0").G(10, x).G(20, y).text;
}

TEST(DxfPolyline, ClassicPolylines) {
  const std::string head = Dxf().Zero("POLYLINE").G(8, "0").I(66, 1).text;
  const std::string seqend = Dxf().Zero("SEQEND").text;
  // A vertex without group 20 makes nothing.
  auto broken =
      LoadText(InEntities(head + Vertex(0, 0) + Dxf().Zero("VERTEX").G(10, 1.0).text + seqend));
  // One incomplete vertex discards the whole polyline, even though the first vertex is complete. A
  // result of 0 and not -1 shows that the section itself was still loaded.
  EXPECT_EQ(broken->NumEntities(), 0);
  // 3D vertices keep their Z values; all zero, none are stored.
  One<SVORN2DBasePolyline> threeD(head +
                                  Dxf()
                                      .Zero("VERTEX")
                                      .G(10, 0.0)
                                      .G(20, 0.0)
                                      .G(30, 1.0)
                                      .Zero("VERTEX")
                                      .G(10, 1.0)
                                      .G(20, 0.0)
                                      .G(30, 2.0)
                                      .text +
                                  seqend);
  ASSERT_NE(threeD.entity, nullptr);
  // The Z list runs parallel to the vertices, one value for each.
  EXPECT_EQ(Z(threeD.entity), (std::vector<double>{1, 2}));
  EXPECT_EQ(threeD.entity->subType, Polyline2DTypeDXFPolyline);
  One<SVORN2DBasePolyline> flat(head +
                                Dxf()
                                    .Zero("VERTEX")
                                    .G(10, 0.0)
                                    .G(20, 0.0)
                                    .G(30, 0.0)
                                    .Zero("VERTEX")
                                    .G(10, 1.0)
                                    .G(20, 0.0)
                                    .G(30, 0.0)
                                    .text +
                                seqend);
  ASSERT_NE(flat.entity, nullptr);
  // Zeros given explicitly are dropped here, unlike for a POINT, which keeps its single zero.
  EXPECT_EQ(flat.entity->numZCoords, 0);
  // Without vertices: open gives nothing, closed a one-point polygon at the origin.
  EXPECT_EQ(LoadText(InEntities(head + seqend))->NumEntities(), 0);
  // The closed flag alone tells this record from the one above, which loads nothing.
  One<SVORN2DBasePolygon> closed(Dxf().Zero("POLYLINE").I(66, 1).I(70, 1).text + seqend);
  ASSERT_NE(closed.entity, nullptr);
  EXPECT_EQ(XY(closed.entity), (std::vector<double>{0, 0}));
  EXPECT_EQ(closed.entity->subType, Polygon2DTypeDXFPolyline);
}

TEST(DxfLine, Fields) {
  One<SVORN2DBasePolyline> line(Dxf().Line(0, 0, 10, 5, "A").text);
  ASSERT_NE(line.entity, nullptr);
  EXPECT_EQ(XY(line.entity), (std::vector<double>{0, 0, 10, 5}));
  EXPECT_EQ(line.entity->subType, Polyline2DTypeDXFLine);
  EXPECT_EQ(line.entity->width, 0.0);
  // The layer is looked up in the document the entity came from, so it shows that group 8 created
  // or found a layer of that name.
  EXPECT_EQ(line.loaded->LayerName(line.entity), "A");
  EXPECT_EQ(line.entity->numZCoords, 0);
  One<SVORN2DBasePolyline> wide(Dxf().Line(0, 0, 1, 1).G(39, 0.25).text);
  // Group 39 is read as the line's width.
  EXPECT_EQ(wide.entity->width, 0.25);
  One<SVORN2DBasePolyline> z(Dxf().Line(0, 0, 1, 1).G(30, 0.0).G(31, 2.0).text);
  // One value other than zero is enough to store both, including the 0 of the start point.
  EXPECT_EQ(Z(z.entity), (std::vector<double>{0, 2}));
  One<SVORN2DBasePolyline> second(Dxf().Line(0, 0, 1, 1).G(11, 9.0).text);
  // When group 11 comes twice, the first value stands: the end x stays 1 and the later 9 is
  // ignored.
  EXPECT_EQ(XY(second.entity), (std::vector<double>{0, 0, 1, 1}));
}

TEST(DxfArcCircle, Fields) {
  // Equal angles and missing angles both mean a full circle.
  for (std::string const& angles : {Dxf().G(50, 51.0).G(51, 51.0).text, std::string()}) {
    One<SVORN2DBaseArc> arc(
        Dxf().Zero("ARC").G(10, 1.0).G(20, 2.0).G(40, 3.0).G(39, 0.5).Raw(angles).text);
    ASSERT_NE(arc.entity, nullptr);
    std::vector<double> xy = XY(arc.entity);
    ASSERT_EQ(xy.size(), 6u);
    // The six values are the centre, the start point and the end point. On a full circle the last
    // two coincide exactly, and bit 1 of attribute marks it as full.
    EXPECT_EQ(xy[2], xy[4]);
    EXPECT_EQ(xy[3], xy[5]);
    EXPECT_EQ(arc.entity->attribute & 1, 1);
    EXPECT_EQ(arc.entity->penWidth, 0.5);
    EXPECT_EQ(arc.entity->GetRadius(), 3.0);
  }
  One<SVORN2DBaseArc> quarter(Dxf().Zero("ARC").G(40, 2.0).G(50, 0.0).G(51, 90.0).text);
  // The cosine of 90 degrees is about 6e-17 in doubles, so the end x is about 1.2e-16 and needs a
  // tolerance. The sine is exactly 1, so y can be compared as 2.
  EXPECT_NEAR(XY(quarter.entity)[4], 0.0, 1e-15);
  EXPECT_EQ(XY(quarter.entity)[5], 2.0);
  // A pen width from group 39 makes the circle an unfilled ring; without that group it loads as a
  // filled disc with pen width 0.
  One<SVORN2DBaseCircle> ring(Dxf().Zero("CIRCLE").G(40, 1.0).G(39, 2.0).text);
  ASSERT_NE(ring.entity, nullptr);
  EXPECT_FALSE(ring.entity->filled);
  EXPECT_EQ(ring.entity->penWidth, 2.0);
  One<SVORN2DBaseCircle> disc(Dxf().Zero("CIRCLE").G(10, 4.0).G(20, 5.0).G(40, 1.0).text);
  ASSERT_NE(disc.entity, nullptr);
  EXPECT_TRUE(disc.entity->filled);
  EXPECT_EQ(disc.entity->penWidth, 0.0);
  EXPECT_EQ(XY(disc.entity), (std::vector<double>{4, 5}));
}

TEST(DxfEllipse, FullOrArc) {
  // Groups 11 and 21 give the major axis as a vector from the centre. (3, 4) has the length 5, and
  // its end is stored as the absolute point (1 + 3, 1 + 4) = (4, 5).
  const std::string base = Dxf().Zero("ELLIPSE").G(10, 1.0).G(20, 1.0).G(11, 3.0).G(21, 4.0).text;
  // The minor half axis is the ratio in group 40 times 5, so 0.5 gives 2.5 and a missing ratio
  // counts as 1. The range from 0.0005 to 6.2831 falls about 0.0006 short of a full turn and still
  // makes a whole ellipse, while 0 to pi makes an arc.
  const struct {
    std::string groups;
    enumBaseEntityType type;
    double b;
  } cases[] = {
      {Dxf().G(40, 0.5).text, BaseEntityEllipse, 2.5},
      {Dxf().G(40, 0.5).G(41, 0.0005).G(42, 6.2831).text, BaseEntityEllipse, 2.5},
      {Dxf().G(40, 0.5).G(41, 0.0).G(42, kPi).text, BaseEntityEllipticArc, 2.5},
      {std::string(), BaseEntityEllipse, 5.0},
  };
  for (auto const& c : cases) {
    One<SVORN2DBaseEllipse> e(base + c.groups);
    ASSERT_NE(e.entity, nullptr) << c.groups;
    // The cast in One succeeds for both kinds, so the type has to be checked separately.
    EXPECT_EQ(e.entity->GetBaseEntityType(), c.type) << c.groups;
    EXPECT_EQ(e.entity->halfMajorAxis, 5.0);
    EXPECT_EQ(e.entity->halfMinorAxis, c.b) << c.groups;
    EXPECT_EQ(XY(e.entity), (std::vector<double>{1, 1, 4, 5}));
  }
  One<SVORN2DBaseEllipticArc> arc(base + Dxf().G(41, 0.0).G(42, kPi).text);
  // The parameters are kept in radians as given, unlike the angles of ARC and INSERT, which are in
  // degrees.
  EXPECT_EQ(arc.entity->startParameter, 0.0);
  EXPECT_EQ(arc.entity->endParameter, kPi);
  One<SVORN2DBaseEllipse> z(base + Dxf().G(30, 1.0).G(31, 3.0).text);
  // Group 31 is relative to the centre like 11 and 21, so the second Z is 1 + 3 = 4.
  EXPECT_EQ(Z(z.entity), (std::vector<double>{1, 4}));
}

TEST(DxfPoint, ZOnlyWhenGiven) {
  // A given Z of 0 is stored, so the reader must tell a group 30 of 0 from a missing one.
  One<SVORN2DBasePoint> withZ(Dxf().Zero("POINT").G(10, 1.0).G(20, 2.0).G(30, 0.0).text);
  EXPECT_EQ(Z(withZ.entity), (std::vector<double>{0}));
  One<SVORN2DBasePoint> flat(Dxf().Zero("POINT").G(10, 1.0).G(20, 2.0).text);
  EXPECT_EQ(flat.entity->numZCoords, 0);
  EXPECT_EQ(XY(flat.entity), (std::vector<double>{1, 2}));
}

TEST(DxfText, AlignmentPlacementAndMirror) {
  // Group 72 values 0, 1 and 2 map to horizontal 1, 2 and 4; group 73 values 0 and 1 map to
  // vertical 4, 2 to 2 and 3 to 1. A 72 of 4 gives the centred pair 2 and 6, while 3 and 5 fall
  // back to 1 and 4. The second point is used as soon as either group is not 0.
  const struct {
    std::string groups;
    unsigned horizontal, vertical;
    double x;  // 1: first point, 5: second point
  } cases[] = {
      {"", 1, 4, 1},
      {Dxf().I(72, 1).text, 2, 4, 5},
      {Dxf().I(72, 2).I(73, 3).text, 4, 1, 5},
      {Dxf().I(72, 0).I(73, 2).text, 1, 2, 5},
      {Dxf().I(72, 4).text, 2, 6, 5},
      {Dxf().I(72, 3).I(73, 1).text, 1, 4, 5},
      {Dxf().I(72, 5).text, 1, 4, 5},
      {Dxf().I(72, 0).I(73, 0).text, 1, 4, 1},
  };
  // The record is left open so that each case can add its own groups to it.
  const std::string base = Dxf().Zero("TEXT").G(10, 1.0).G(20, 1.0).G(40, 2.5).G(1, "T").text;
  for (auto const& c : cases) {
    // The second point is present in each case, so the placement depends on groups 72 and 73
    // alone.
    One<SVORN2DBaseText> t(base + c.groups + Dxf().G(11, 5.0).G(21, 5.0).text);
    ASSERT_NE(t.entity, nullptr) << c.groups;
    EXPECT_EQ(t.entity->horizontalJustification, c.horizontal) << c.groups;
    EXPECT_EQ(t.entity->verticalJustification, c.vertical) << c.groups;
    EXPECT_EQ(XY(t.entity)[0], c.x) << c.groups;
    EXPECT_EQ(t.entity->size, 2.5);
    EXPECT_STREQ(t.entity->text, "T");
  }
  One<SVORN2DBaseText> no21(base + Dxf().I(72, 1).G(11, 5.0).text);
  // With group 21 missing the second point is incomplete, and the text stays at the first one
  // despite its alignment.
  EXPECT_EQ(XY(no21.entity), (std::vector<double>{1, 1}));
  // The mirror bits 2 and 4 of group 71 are stored one bit lower, as 1 and 2, so 6 becomes 3.
  for (int flags : {2, 4, 6}) {
    One<SVORN2DBaseText> m(base + Dxf().I(71, flags).text);
    EXPECT_EQ(m.entity->attribute, flags / 2) << flags;
  }
  One<SVORN2DBaseText> turned(base + Dxf().G(50, 30.0).text);
  EXPECT_EQ(turned.entity->angle, 30.0 * kPi / 180);
}

TEST(DxfSolid, CornerOrderAndZ) {
  One<SVORN2DBasePolygon> square(Dxf()
                                     .Zero("SOLID")
                                     .G(10, 0.0)
                                     .G(20, 0.0)
                                     .G(11, 1.0)
                                     .G(21, 0.0)
                                     .G(12, 0.0)
                                     .G(22, 1.0)
                                     .G(13, 1.0)
                                     .G(23, 1.0)
                                     .text);
  ASSERT_NE(square.entity, nullptr);
  // SOLID lists its corners in zigzag order, so the last two are swapped to walk the outline:
  // corners 10, 11, 13, 12 and then the first again. Taken as listed, the square would become a
  // bow tie.
  EXPECT_EQ(XY(square.entity), (std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}));
  EXPECT_EQ(square.entity->subType, Polygon2DTypeDXFSolid);
  One<SVORN2DBasePolygon> triangle(Dxf()
                                       .Zero("SOLID")
                                       .G(10, 0.0)
                                       .G(20, 0.0)
                                       .G(11, 1.0)
                                       .G(21, 0.0)
                                       .G(12, 0.0)
                                       .G(22, 1.0)
                                       .G(30, 0.0)
                                       .G(31, 0.0)
                                       .G(32, 0.0)
                                       .G(33, 0.0)
                                       .text);
  // The missing fourth corner is left out and not read as (0, 0), giving three corners and the
  // closing point.
  EXPECT_EQ(XY(triangle.entity), (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0}));
  // All four Z groups are 0, so none are stored.
  EXPECT_EQ(triangle.entity->numZCoords, 0);
  // The HATCH makes no entity, and its point (7, 7) must not leak into the lines on either side of
  // it.
  auto hatch = LoadText(InEntities(Dxf()
                                       .Line(0, 0, 1, 0)
                                       .Zero("HATCH")
                                       .G(8, "0")
                                       .G(10, 7.0)
                                       .G(20, 7.0)
                                       .I(91, 1)
                                       .Line(2, 0, 3, 0)
                                       .text));
  ASSERT_EQ(hatch->NumEntities(), 2);
  EXPECT_EQ(XY(hatch->Entity(0)), (std::vector<double>{0, 0, 1, 0}));
  EXPECT_EQ(XY(hatch->Entity(1)), (std::vector<double>{2, 0, 3, 0}));
}

}  // namespace
}  // namespace dxf_test
