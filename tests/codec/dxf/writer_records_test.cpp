// The entity writers, each case the exact pairs written: polylines in their POLYLINE, outline
// and line-set forms, LINE, ARC, CIRCLE, the approximated ellipses, obrounds and ovals, TEXT,
// SOLID and the two LWPOLYLINE writers no save reaches.

#include <cmath>

#include "dxf_entity_records.h"
#include "dxf_writer_support.h"

namespace dxf_test {
namespace {

constexpr double kPi = 3.141592653589793;

// The x and y of every VERTEX (or of every 10/20 pair) of the pairs, as "x,y".
std::vector<std::string> Points(Pairs const& pairs, char const* x = "10", char const* y = "20") {
  std::vector<std::string> out;
  // The bound is i + 1 < size rather than i < size - 1, because the unsigned size of an empty list
  // would wrap around and the loop would read past the end.
  for (size_t i = 0; i + 1 < pairs.size(); ++i) {
    if (pairs[i].first == x && pairs[i + 1].first == y)
      out.push_back(pairs[i].second + "," + pairs[i + 1].second);
  }
  return out;
}

// The POLYLINE header's point and the vertices come as 10/20 pairs; the vertices only.
std::vector<std::string> Vertices(Pairs const& pairs) {
  std::vector<std::string> out;
  // A vertex comes as 0 VERTEX, 8, 10, 20 and then 30, so x lies two pairs after the start and y
  // three. The bound asks for one pair more than y: the vertex's own 30 or, when Z is left out,
  // the start of the record that follows, which exists because SEQEND closes the list.
  for (size_t i = 0; i + 4 < pairs.size(); ++i) {
    if (pairs[i].first == "0" && pairs[i].second == "VERTEX")
      out.push_back(pairs[i + 2].second + "," + pairs[i + 3].second);
  }
  return out;
}

// The points of a written polyline: its vertices, and the repeated first one of a closed one.
size_t PointsWritten(Pairs const& pairs) {
  // The pair 70 1 marks a closed polyline and counts as one point here. A full circle with 32
  // vertices and the flag gives 33, the same as an open line whose 33rd point repeats its first,
  // so sweeps can be compared whichever way they end.
  return Vertices(pairs).size() + static_cast<size_t>(Count(pairs, "70", "1"));
}

// Takes a pointer to a member, so one helper can set whichever bool option a test names on top of
// the defaults. It returns a copy, and a test that needs a second option sets it on that copy.
SDllSaveOptions With(bool SDllSaveOptions::*flag) {
  SDllSaveOptions o;
  o.*flag = true;
  return o;
}

TEST(DxfWriterPolyline, PolylineForm) {
  Doc d;
  // The arguments are the x and y values in turn, the layer id and the width. Id -1 has no layer
  // of its own and comes out as DEFAULT_LAYER.
  SVORN2DBasePolyline* line = d.Polyline({1, 1, 5, 1, 5, 4}, -1, 0.2);
  Written w = WriteEntity(&d.doc, line);
  EXPECT_TRUE(w.result);
  // The header's 10, 20 and 30 are zeros and not the first vertex. The width 0.2 is written twice,
  // as start width 40 and end width 41, and an open line has no group 70 at all.
  EXPECT_EQ(Join(w.pairs),
            "0 POLYLINE|8 DEFAULT_LAYER|66 1|10 0.0|20 0.0|30 0.0|40 0.2|41 0.2|"
            "0 VERTEX|8 DEFAULT_LAYER|10 1.0|20 1.0|30 0.0|"
            "0 VERTEX|8 DEFAULT_LAYER|10 5.0|20 1.0|30 0.0|"
            "0 VERTEX|8 DEFAULT_LAYER|10 5.0|20 4.0|30 0.0|0 SEQEND");
}

TEST(DxfWriterPolyline, ClosedForms) {
  Doc d;
  // Five points, the last on the first. The plain form drops the repeated one and leaves the
  // closing to the flag, which gives 4 vertices; with dxfClosedOutlines the repeated point is kept
  // as a fifth.
  SVORN2DBasePolygon* square = d.Polygon({0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
  Written plain = WriteEntity(&d.doc, square);
  EXPECT_EQ(Count(plain.pairs, "70", "1"), 1);
  EXPECT_EQ(Count(plain.pairs, "0", "VERTEX"), 4);
  Written closing = WriteEntity(&d.doc, square, With(&SDllSaveOptions::dxfClosedOutlines));
  EXPECT_EQ(Count(closing.pairs, "0", "VERTEX"), 5);
  // An open line that ends on its start stays an open line, with its last vertex: no area.
  Written ring = WriteEntity(&d.doc, d.Polyline({0, 0, 2, 0, 2, 2, 0, 0}));
  EXPECT_EQ(Count(ring.pairs, "70", "1"), 0);
  EXPECT_EQ(Vertices(ring.pairs),
            (std::vector<std::string>{"0.0,0.0", "2.0,0.0", "2.0,2.0", "0.0,0.0"}));
  // A wide one is a closed outline with its width, without its last vertex.
  Written frame = WriteEntity(&d.doc, d.Polyline({0, 0, 2, 0, 2, 2, 0, 0}, -1, 0.5));
  EXPECT_EQ(Count(frame.pairs, "70", "1"), 1);
  EXPECT_EQ(Count(frame.pairs, "40", "0.5"), 1);
  EXPECT_EQ(Vertices(frame.pairs), (std::vector<std::string>{"0.0,0.0", "2.0,0.0", "2.0,2.0"}));
  // A polygon whose last point does not repeat its first is still closed, with every vertex.
  Written open = WriteEntity(&d.doc, d.Polygon({0, 0, 1, 0, 1, 1}));
  EXPECT_EQ(Count(open.pairs, "70", "1"), 1);
  EXPECT_EQ(Count(open.pairs, "0", "VERTEX"), 3);
}

TEST(DxfWriterPolyline, EndTypes) {
  // One line end form per case: the attribute picks the form, begin and end are the extensions it
  // may use, and circles is the number of round caps expected after the polyline.
  struct Case {
    char const* what;
    unsigned short attribute;
    int begin, end;
    std::vector<double> xy;
    std::vector<std::string> vertices;
    int circles;
  };
  // Traced for width 0.5: the square form moves each end outwards by half the width, so 0 becomes
  // -0.25 and 10 becomes 10.25. Given extensions 1 and 2 turn 0 and 10 into -1 and 12. Round ends
  // leave the vertices alone and add two circles. In the last case the first segment has no
  // length, so the direction of the extension has to come from a later point: only the first
  // vertex moves, from 3 to 2.75.
  const Case cases[] = {
      {"square extended", 4, 0, 0, {0, 0, 10, 0}, {"-0.25,0.0", "10.25,0.0"}, 0},
      {"given extensions", 8, 1, 2, {0, 0, 10, 0}, {"-1.0,0.0", "12.0,0.0"}, 0},
      {"round", 2, 0, 0, {0, 0, 10, 0}, {"0.0,0.0", "10.0,0.0"}, 2},
      {"first two points equal", 4, 0, 0, {3, 0, 3, 0, 10, 0}, {"2.75,0.0", "3.0,0.0", "10.25,0.0"}, 0},
  };
  for (Case const& c : cases) {
    Doc d;
    SVORN2DBasePolyline* line = d.Polyline(c.xy, -1, 0.5);
    line->SetAttribute(c.attribute);
    line->beginExtension = c.begin;
    line->endExtension = c.end;
    Written w = WriteEntity(&d.doc, line);
    EXPECT_TRUE(w.result) << c.what;
    EXPECT_EQ(Vertices(w.pairs), c.vertices) << c.what;
    EXPECT_EQ(Count(w.pairs, "70", "1"), 0) << c.what;
    std::vector<std::string> widths = {"0.5"};
    // The polyline's width comes first and one radius follows for each cap. Without caps the list
    // keeps its single entry, so an extra 40 fails the comparison as well as a missing one.
    widths.resize(1 + c.circles, "0.25");
    EXPECT_EQ(Values(w.pairs, "40"), widths) << c.what << ": width 0.5, the caps' radius 0.25";
    EXPECT_EQ(Count(w.pairs, "0", "CIRCLE"), c.circles) << c.what;
  }
}

TEST(DxfWriterPolyline, CapsScaleAndBulges) {
  Doc d;
  SVORN2DBasePolyline* line = d.Polyline({0, 0, 10, 0}, -1, 0.5);
  line->SetAttribute(2);
  SVORN2DBaseTransformation scale2;
  // The flag is cleared wherever a test sets matrix terms, since the transformation is then more
  // than a shift.
  scale2.translationOnly = false;
  scale2.m00 = scale2.m11 = 2.0;
  SDllSaveOptions o;
  o.useTransformation = true;
  // The options hold only a pointer, so scale2 has to outlive the write. The same options are
  // pointed at scale3 further down.
  o.transformation = &scale2;
  Written w = WriteEntity(&d.doc, line, o);
  // Scale 2 applies to the width as well as the caps: 0.5 becomes 1.0, and the cap radius of 0.25
  // becomes 0.5 for both circles.
  EXPECT_EQ(Values(w.pairs, "40"), (std::vector<std::string>{"1.0", "0.5", "0.5"}));

  SVORN2DBasePolyline* bulged = d.Polyline({0, 0, 1, 0, 2, 0}, -1, 0.1);
  // One bulge per vertex, of which only the first is not zero.
  double bulges[3] = {0.5, 0, 0};
  bulged->SetBulges(3, bulges);
  SVORN2DBaseTransformation scale3;
  scale3.translationOnly = false;
  scale3.m00 = scale3.m11 = 3.0;
  o.transformation = &scale3;
  Written b = WriteEntity(&d.doc, bulged, o);
  // 0.1 times 3 in double arithmetic is not exactly 0.3, and the writer gives the shortest text
  // that reads back as the same value, hence the long number.
  EXPECT_EQ(Values(b.pairs, "40"), (std::vector<std::string>{"0.30000000000000004"}));
  // A bulge is a ratio, so scale 3 leaves it at 0.5. The two zero bulges are not written, which is
  // why the list has one entry.
  EXPECT_EQ(Values(b.pairs, "42"), (std::vector<std::string>{"0.5"}));
  // Index 0 is the header's point, so index 1 is the first vertex. It lies on the origin, where
  // scaling does not move it.
  EXPECT_EQ(Values(b.pairs, "10")[1], "0.0");

  Written noZ = WriteEntity(&d.doc, bulged, With(&SDllSaveOptions::dxfIgnoreZCoords));
  EXPECT_TRUE(Values(noZ.pairs, "30").empty());
  // Z values for only some points: 0 on every vertex.
  SVORN2DBasePolyline* someZ = d.Polyline({0, 0, 1, 0, 2, 0});
  // Two Z values for three points. The expected list has four zeros because the header carries a
  // 30 of its own before the three vertices.
  double z[2] = {4, 5};
  someZ->SetZCoords(2, z);
  EXPECT_EQ(Values(WriteEntity(&d.doc, someZ).pairs, "30"), (std::vector<std::string>(4, "0.0")));
}

TEST(DxfWriterPolyline, OutlinesAndLineSets) {
  Doc d;
  SVORN2DBasePolyline* wide = d.Polyline({0, 0, 10, 0}, -1, 2.0);
  // The line of width 2 turns into the four corners of its area, a closed polyline. The width is
  // then part of the shape, so a group 40 beside it would widen it a second time.
  Written outline = WriteEntity(&d.doc, wide, With(&SDllSaveOptions::writeNativeShapes));
  EXPECT_EQ(Count(outline.pairs, "70", "1"), 1);
  EXPECT_EQ(Count(outline.pairs, "0", "VERTEX"), 4);
  EXPECT_TRUE(Values(outline.pairs, "40").empty());
  SDllSaveOptions closing = With(&SDllSaveOptions::writeNativeShapes);
  closing.dxfClosedOutlines = true;
  Written closed = WriteEntity(&d.doc, wide, closing);
  ASSERT_EQ(Count(closed.pairs, "0", "VERTEX"), 5);
  // With dxfClosedOutlines the outline repeats its first corner as a fifth vertex. The texts must
  // be identical, not just near.
  EXPECT_EQ(Vertices(closed.pairs).front(), Vertices(closed.pairs).back());

  SDllSaveOptions lines = With(&SDllSaveOptions::writeNativeShapes);
  lines.outlinesAsLines = true;
  // The four sides of the outline come out as separate LINE records. The next check shows that
  // outlinesAsLines alone is enough for a wide line, without writeNativeShapes.
  EXPECT_EQ(Count(WriteEntity(&d.doc, wide, lines).pairs, "0", "LINE"), 4);
  EXPECT_EQ(Count(WriteEntity(&d.doc, wide, With(&SDllSaveOptions::outlinesAsLines)).pairs, "0",
                  "LINE"),
            4);

  SDllSaveOptions asLines = With(&SDllSaveOptions::outlinesAsLines);
  EXPECT_EQ(Count(WriteEntity(&d.doc, d.Polygon({0, 0, 4, 0, 4, 3, 0, 0}), asLines).pairs, "0",
                  "LINE"),
            3);
  // A polygon whose last point does not repeat its first still closes.
  EXPECT_EQ(Count(WriteEntity(&d.doc, d.Polygon({0, 0, 4, 0, 4, 3}), asLines).pairs, "0", "LINE"),
            3);
  // The second and third points are equal. The segment between them has no length and is left out,
  // so three segments give two lines.
  EXPECT_EQ(Count(WriteEntity(&d.doc, d.Polyline({0, 0, 1, 0, 1, 0, 2, 0}), asLines).pairs, "0",
                  "LINE"),
            2);
  SVORN2DBasePolyline* z = d.Polyline({0, 0, 1, 0, 2, 0});
  double zs[3] = {1, 1, 2};
  z->SetZCoords(3, zs);
  Written zl = WriteEntity(&d.doc, z, asLines);
  // Each line takes its start height in 30 and its end height in 31. Heights 1, 1, 2 give the
  // segments 1 to 1 and 1 to 2.
  EXPECT_EQ(Values(zl.pairs, "30"), (std::vector<std::string>{"1.0", "1.0"}));
  EXPECT_EQ(Values(zl.pairs, "31"), (std::vector<std::string>{"1.0", "2.0"}));
  // A single point has no segment to write. The caller learns this from the false result, and no
  // half record stays in the text.
  Written one = WriteEntity(&d.doc, d.Polygon({1, 1}), asLines);
  EXPECT_FALSE(one.result);
  EXPECT_TRUE(one.text.empty());
}

TEST(DxfWriterPolyline, Lightweight) {
  Doc d;
  SVORN2DBasePolygon* square = d.Polygon({0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
  // The record object is built by hand from this info and its method called directly, because the
  // normal dispatch does not lead to the lightweight form.
  SDXF_RecordInfo info;
  info.recordType = eDXF_POLYLINE;
  // The options come in by value, so the pointer handed on refers to this call's own copy and
  // stays valid until the write is done.
  auto write = [&](SDllSaveOptions o) {
    return WriteWith(&d.doc, [&](CDXF_File& f, CDXF_RecordCreator&) {
      CDXF_Record_POLYLINE record(info, nullptr, f.GetWriter(), &f);
      return record.WriteData_LWPOLYLINE(square, &o);
    });
  };
  Written w = write(SDllSaveOptions());
  // Unlike POLYLINE, this form states its vertex count in 90 before the points, has no Z values
  // and needs no SEQEND.
  EXPECT_EQ(Join(w.pairs),
            "0 LWPOLYLINE|8 DEFAULT_LAYER|90 4|70 1|10 0.0|20 0.0|10 1.0|20 0.0|10 1.0|20 1.0|"
            "10 0.0|20 1.0");
  Written closing = write(With(&SDllSaveOptions::dxfClosedOutlines));
  // A reader relies on 90 to know how many points follow, so the repeated closing point must be
  // counted too: 5 here, and 5 pairs of 10 and 20.
  EXPECT_EQ(Values(closing.pairs, "90"), (std::vector<std::string>{"5"}));
  EXPECT_EQ(Points(closing.pairs).size(), 5u);
  SVORN2DBasePolyline* wide = d.Polyline({0, 0, 10, 0}, -1, 2.0);
  Written outline = WriteWith(&d.doc, [&](CDXF_File& f, CDXF_RecordCreator&) {
    CDXF_Record_POLYLINE record(info, nullptr, f.GetWriter(), &f);
    SDllSaveOptions o = With(&SDllSaveOptions::writeNativeShapes);
    return record.WriteData_LWPOLYLINE(wide, &o);
  });
  EXPECT_EQ(Values(outline.pairs, "90"), (std::vector<std::string>{"4"}));
  EXPECT_EQ(Values(outline.pairs, "70"), (std::vector<std::string>{"1"}));
}

TEST(DxfWriterLine, Lines) {
  Doc d;
  d.doc.CreateLayer(3, true, "A", nullptr, 0, 0, LayerInfoCodec);
  SVORN2DBasePolyline* line = d.Polyline({0, 0, 10, 5}, 3);
  line->SetSubType(Polyline2DTypeDXFLine);
  SaveSetup named({3}, {true}, {"A"});
  Written w = WriteWith(&d.doc, [&](CDXF_File& f, CDXF_RecordCreator& c) {
    // The map is filled by hand because the record is written directly through the creator. Its
    // name is the one expected in group 8.
    f.mapLayerIdsToNames[3] = "A";
    return c.CreateRecordAndWriteRecordData(line, &named.options);
  });
  EXPECT_EQ(Join(w.pairs), "0 LINE|8 A|10 0.0|20 0.0|30 0.0|11 10.0|21 5.0|31 0.0");
  // A LINE record has no place for a width, so the same entity becomes a POLYLINE as soon as it
  // has one. The width is set back to 0 for the checks that follow.
  line->SetWidth(0.25);
  EXPECT_EQ(WriteEntity(&d.doc, line).pairs.front().second, "POLYLINE");
  line->SetWidth(0.0);
  // A quarter turn takes the end point (10, 5) to (-5, 10). The comparison has a tolerance because
  // the cosine of a rounded pi / 2 is not exactly 0. The heights are untouched by a turn in the
  // plane.
  SVORN2DBaseTransformation turn = VORNRotationTransformation(kPi / 2);
  double z[2] = {1, 2};
  line->SetZCoords(2, z);
  SDllSaveOptions o;
  o.useTransformation = true;
  o.transformation = &turn;
  Written turned = WriteEntity(&d.doc, line, o);
  EXPECT_NEAR(Num(Values(turned.pairs, "11")[0]), -5.0, 1e-12);
  EXPECT_NEAR(Num(Values(turned.pairs, "21")[0]), 10.0, 1e-12);
  EXPECT_EQ(Values(turned.pairs, "31"), (std::vector<std::string>{"2.0"}));
  // A polygon of two points is written as a LINE rather than lost.
  Written two = WriteEntity(&d.doc, d.Polygon({0, 0, 1, 1}));
  EXPECT_TRUE(two.result);
  EXPECT_EQ(two.pairs.front().second, "LINE");
}

TEST(DxfWriterArc, Arcs) {
  Doc d;
  const double deg = kPi / 180;
  // The end angle is below the start, so a full turn is added to it: -170 becomes 190. The arc
  // then covers the short 20 degrees across 180 and not the long way round.
  Written w = WriteEntity(&d.doc, d.Arc(0, 0, 1, 170 * deg, -170 * deg));
  EXPECT_NEAR(Num(Values(w.pairs, "50")[0]), 170, 1e-9);
  EXPECT_NEAR(Num(Values(w.pairs, "51")[0]), 190, 1e-9);
  SVORN2DBaseTransformation mirror;
  mirror.translationOnly = false;
  mirror.m00 = -1;
  SDllSaveOptions o;
  o.useTransformation = true;
  o.transformation = &mirror;
  // Mirroring x sends 0 degrees to 180 and leaves 90 where it is. DXF arcs run counterclockwise,
  // so start and end have to change places: 90 to 180. Without the swap the arc would be the other
  // three quarters of the circle.
  Written m = WriteEntity(&d.doc, d.Arc(0, 0, 1, 0, kPi / 2), o);
  EXPECT_NEAR(Num(Values(m.pairs, "50")[0]), 90, 1e-9);
  EXPECT_NEAR(Num(Values(m.pairs, "51")[0]), 180, 1e-9);
  // Radius 0: the mean distance is written; the document's arc keeps its radius.
  SVORN2DBaseArc* flat = d.Arc(0, 0, 2, 0, kPi / 2);
  // Only the radius is cleared. The arc's end points still lie 2 from the centre, which is where
  // the written 2.0 comes from.
  flat->SetRadius(0.0);
  EXPECT_EQ(Values(WriteEntity(&d.doc, flat).pairs, "40"), (std::vector<std::string>{"2.0"}));
  EXPECT_EQ(flat->radius, 0.0);

  struct Sweep {
    double a0, a1;
    size_t points;
  };
  // The point count grows with the share of a full turn: that share times 31, cut to a whole
  // number, plus 2. A quarter gives 7 + 2 = 9, a full turn 31 + 2 = 33, and a fortieth 0 + 2 = 2.
  // Even with two points the pen width keeps it a POLYLINE.
  for (Sweep s : {Sweep{0, kPi / 2, 9}, Sweep{0, 2 * kPi, 33}, Sweep{0, 2 * kPi / 40, 2}}) {
    SVORN2DBaseArc* pen = d.Arc(0, 0, 1, s.a0, s.a1);
    pen->SetPenWidth(0.5);
    Written p = WriteEntity(&d.doc, pen);
    EXPECT_EQ(p.pairs.front().second, "POLYLINE") << s.points;
    EXPECT_EQ(PointsWritten(p.pairs), s.points) << s.points;
  }
  // Equal start and end angles mean a full circle and not an empty arc, so a CIRCLE is written.
  Written closed = WriteEntity(&d.doc, d.Arc(1, 1, 1, 0, 0));
  EXPECT_EQ(Join(closed.pairs), "0 CIRCLE|8 DEFAULT_LAYER|10 1.0|20 1.0|30 0.0|40 1.0");
}

TEST(DxfWriterArc, Circles) {
  Doc d;
  SVORN2DBaseCircle* circle = d.Circle(5, 5, 2);
  EXPECT_EQ(WriteEntity(&d.doc, circle).pairs.front().second, "CIRCLE");
  Written poly = WriteEntity(&d.doc, circle, With(&SDllSaveOptions::circlesAsPolylines));
  EXPECT_EQ(Count(poly.pairs, "70", "1"), 1);
  EXPECT_EQ(Count(poly.pairs, "0", "VERTEX"), 32);
  // Radius 0 cannot be approximated: it stays a CIRCLE instead of failing the save.
  Written zero = WriteEntity(&d.doc, d.Circle(0, 0, 0), With(&SDllSaveOptions::circlesAsPolylines));
  EXPECT_TRUE(zero.result);
  EXPECT_EQ(zero.pairs.front().second, "CIRCLE");
  Written pen = WriteEntity(&d.doc, d.Circle(0, 0, 1, -1, 0.5));
  // The first 40 is the pen's width and not the radius 1. The two circles match the caps that
  // round line ends get.
  EXPECT_EQ(Values(pen.pairs, "40").front(), "0.5");
  EXPECT_EQ(Count(pen.pairs, "0", "CIRCLE"), 2);
}

TEST(DxfWriterArc, Ellipses) {
  Doc d;
  // The parameters are set on the elliptic arc even when a full ellipse is returned. In that case
  // the arc is just left aside, which keeps the setup the same for both types.
  auto ellipse = [&](enumBaseEntityType type, double s, double e) {
    auto* el = d.Make<SVORN2DBaseEllipticArc>(BaseEntityEllipticArc);
    SVORN2DBaseEllipse* shape = el;
    if (type == BaseEntityEllipse) shape = d.Make<SVORN2DBaseEllipse>(BaseEntityEllipse);
    double xy[4] = {0, 0, 2, 0};
    shape->SetXYCoords(4, xy);
    shape->SetHalfMajorAxis(2);
    shape->SetHalfMinorAxis(1);
    el->SetStartParameter(s);
    el->SetEndParameter(e);
    return shape;
  };
  Written full = WriteEntity(&d.doc, ellipse(BaseEntityEllipse, 0, 0));
  EXPECT_EQ(Count(full.pairs, "70", "1"), 1);
  EXPECT_EQ(Count(full.pairs, "0", "VERTEX"), 32);
  struct Case {
    double end;
    int points;
    char const* kind;
  };
  const double huge = 1e300;
  // Whole turns are taken off first, and the count then follows from the share of a turn that is
  // left. It is computed because the remainder of 1e300 is no number to write down by hand.
  const int hugePoints = static_cast<int>(std::fmod(huge, 2 * kPi) / (2 * kPi) * 31) + 2;
  for (Case c : {Case{kPi / 2, 9, "POLYLINE"}, Case{2 * kPi, 33, "POLYLINE"},
                 Case{2 * kPi / 40, 2, "LINE"}, Case{huge, hugePoints, "POLYLINE"},
                 Case{INFINITY, 33, "POLYLINE"}}) {
    SVORN2DBaseEllipse* arc = ellipse(BaseEntityEllipticArc, 0, c.end);
    // An end that is not finite: a full turn from the start.
    Written w = WriteEntity(&d.doc, arc);
    EXPECT_TRUE(w.result) << c.end;
    EXPECT_EQ(w.pairs.front().second, c.kind) << c.end;
    // A LINE has no VERTEX records, so counting them would give 0. For that case the kind checked
    // above already settles the two points.
    const size_t n = c.points == 2 ? 2 : PointsWritten(w.pairs);
    EXPECT_EQ(n, static_cast<size_t>(c.points)) << c.end;
  }
}

TEST(DxfWriterText, Alignments) {
  struct Case {
    unsigned char horizontal, vertical;
    char const* groups;  // 72 and 73 as written, "-" for none
  };
  // Horizontal 2 and 4 give 72 as 1 and 2, DXF's centre and right; vertical 1 and 2 give 73 as 3
  // and 2, its top and middle. Horizontal 1 and vertical 4 or 6 write no pair.
  const Case cases[] = {{1, 4, "- -"}, {2, 4, "1 -"}, {4, 1, "2 3"},
                        {1, 2, "- 2"}, {2, 6, "1 -"}};
  Doc d;
  for (Case const& c : cases) {
    SVORN2DBaseText* t = d.Text("x", 1, 2, 1);
    t->horizontalJustification = c.horizontal;
    t->verticalJustification = c.vertical;
    Written w = WriteEntity(&d.doc, t);
    auto v72 = Values(w.pairs, "72"), v73 = Values(w.pairs, "73");
    const std::string got =
        (v72.empty() ? "-" : v72[0]) + std::string(" ") + (v73.empty() ? "-" : v73[0]);
    EXPECT_EQ(got, c.groups) << int(c.horizontal) << "/" << int(c.vertical);
    // The alignment point repeats the insertion point whatever the justification, including the
    // case that writes neither 72 nor 73.
    EXPECT_EQ(Values(w.pairs, "11"), Values(w.pairs, "10"));
    EXPECT_EQ(Values(w.pairs, "21"), Values(w.pairs, "20"));
    EXPECT_TRUE(Values(w.pairs, "50").empty());
  }
  // One control character and one byte above 127. Each is replaced by an underscore, so the text
  // keeps its length of three.
  SVORN2DBaseText* mirrored = d.Text("a\x01\xe9", 0, 0, 1);
  mirrored->attribute = 3;
  mirrored->angle = kPi / 2;
  Written w = WriteEntity(&d.doc, mirrored, With(&SDllSaveOptions::dxfIgnoreZCoords));
  // Both low bits of the attribute are set, and both of DXF's text flags come out: 2 for backwards
  // plus 4 for upside down.
  EXPECT_EQ(Values(w.pairs, "71"), (std::vector<std::string>{"6"}));
  EXPECT_EQ(Values(w.pairs, "50"), (std::vector<std::string>{"90.0"}));
  EXPECT_EQ(Values(w.pairs, "1"), (std::vector<std::string>{"a__"}));
  EXPECT_TRUE(Values(w.pairs, "30").empty());
  // Leaving out Z values drops group 30 only; the alignment point keeps its 31.
  EXPECT_EQ(Values(w.pairs, "31"), (std::vector<std::string>{"0.0"}));
}

TEST(DxfWriterSolid, Corners) {
  Doc d;
  SVORN2DBasePolygon* square = d.Polygon({0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
  square->SetSubType(Polygon2DTypeDXFSolid);
  // A SOLID takes its corners in zigzag order, so the third and fourth change places: (0, 1) goes
  // to 12 and (1, 1) to 13. In ring order the square would be drawn as a bow tie.
  EXPECT_EQ(Join(WriteEntity(&d.doc, square).pairs),
            "0 SOLID|8 DEFAULT_LAYER|10 0.0|20 0.0|30 0.0|11 1.0|21 0.0|31 0.0|12 0.0|22 1.0|"
            "32 0.0|13 1.0|23 1.0|33 0.0");
  SVORN2DBasePolygon* triangle = d.Polygon({0, 0, 1, 0, 0, 1, 0, 0});
  triangle->SetSubType(Polygon2DTypeDXFSolid);
  Written t = WriteEntity(&d.doc, triangle);
  // A SOLID has four corner places, so a triangle fills the last by repeating its third corner.
  EXPECT_EQ(Points(t.pairs, "12", "22"), Points(t.pairs, "13", "23"));
  EXPECT_EQ(Points(t.pairs, "12", "22"), (std::vector<std::string>{"0.0,1.0"}));
  // Five corners are no SOLID: a closed polyline rather than nothing.
  SVORN2DBasePolygon* pentagon = d.Polygon({0, 0, 2, 0, 3, 1, 1, 2, -1, 1, 0, 0});
  pentagon->SetSubType(Polygon2DTypeDXFSolid);
  Written p = WriteEntity(&d.doc, pentagon);
  EXPECT_TRUE(p.result);
  EXPECT_EQ(p.pairs.front().second, "POLYLINE");
  EXPECT_EQ(Count(p.pairs, "0", "VERTEX"), 5);
}

TEST(DxfWriterShapes, ObroundsAndOvals) {
  Doc d;
  auto* obround = d.Make<SVORN2DBaseObround>(BaseEntityObround);
  double xy[4] = {0, 0, 1, 0};
  obround->SetXYCoords(4, xy);
  obround->SetHalfMajorAxis(2);
  obround->SetHalfMinorAxis(1);
  Written filled = WriteEntity(&d.doc, obround);
  // The closed flag stands for the repeated point, so the filled shape has 32 vertices where its
  // outline below has 33.
  EXPECT_EQ(Count(filled.pairs, "70", "1"), 1);
  EXPECT_EQ(Count(filled.pairs, "0", "VERTEX"), 32);
  // An outline stays an open line through its 33 points, no area.
  obround->SetFilled(false);
  Written open = WriteEntity(&d.doc, obround);
  EXPECT_EQ(Count(open.pairs, "0", "VERTEX"), 33);
  EXPECT_EQ(Count(open.pairs, "70", "1"), 0);
  auto* oval = d.Make<SVORN2DBaseOval>(BaseEntityOval);
  oval->SetXYCoords(4, xy);
  oval->SetHalfMajorAxis(2);
  oval->SetHalfMinorAxis(1);
  EXPECT_EQ(Count(WriteEntity(&d.doc, oval).pairs, "0", "VERTEX"), 128);
  // On a layer the partial save's filter hides: nothing.
  obround->qlnLayerId = 3;
  Written hidden = WriteWith(&d.doc, [&](CDXF_File& f, CDXF_RecordCreator& c) {
    // Layer 3 is switched off in the filter of the file object itself. The creator then returns
    // false, the same answer as for an entity it cannot write, so the result alone does not tell
    // the two apart.
    f.traverser.filter.layerFilter = true;
    f.traverser.filter.layerVisibility[3] = false;
    SDllSaveOptions o;
    return c.CreateRecordAndWriteRecordData(obround, &o);
  });
  EXPECT_FALSE(hidden.result);
  EXPECT_TRUE(hidden.text.empty());
}

TEST(DxfWriterShapes, DispatchRefusals) {
  Doc d;
  auto* tool = d.Make<SVORN2DBaseStructure>(BaseEntityTool);
  auto* font = d.Make<SVORN2DBaseEntity>(BaseEntityFont);
  auto* grid = d.Make<SVORN2DBaseEntity>(BaseEntityGrid);
  // The braced list needs one element type, and the tool's pointer is of a derived class, hence
  // the cast.
  for (SVORN2DBaseEntity* e : {static_cast<SVORN2DBaseEntity*>(tool), font, grid}) {
    if (e == nullptr) continue;  // a type the factory does not make
    Written w = WriteEntity(&d.doc, e);
    EXPECT_FALSE(w.result);
    EXPECT_TRUE(w.text.empty());
  }
  // A vertex that is not a number: nothing of the entity, and false.
  Written nan = WriteEntity(&d.doc, d.Polyline({0, 0, NAN, 1, 2, 2}));
  EXPECT_FALSE(nan.result);
  EXPECT_TRUE(nan.text.empty());
  SDllSaveOptions huge;
  // The coordinate 10 times this unit is beyond the largest double, about 1.8e308, and becomes
  // infinite. Finite input can therefore still be refused once it is scaled.
  huge.userUnit = 1e308;
  Written overflow = WriteEntity(&d.doc, d.Circle(10, 10, 1), huge);
  EXPECT_FALSE(overflow.result);
  EXPECT_TRUE(overflow.text.empty());
}

}  // namespace
}  // namespace dxf_test
