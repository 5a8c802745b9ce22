// BOUNDARY, BOX and PATH: what reading makes of them and what writing makes of entities.

#include <gtest/gtest.h>

#include <cmath>

#include "gdsii_test_support.h"
#include "polygon.h"
#include "polyline.h"

namespace {

using namespace gdsii_test;
using Lines_t = std::vector<std::string>;

// The file of one structure holding the element bytes.
Bytes OneElement(Gds const& element) {
  Gds g;
  g.OpenLibrary().BgnStr("S").Raw(element.bytes).EndStr().EndLib();
  return g.bytes;
}

// Null stands both for a missing structure and for one without children; the one-point boundary
// test uses it to see that nothing was made.
SVORN2DBaseEntity* FirstChild(Loaded& l) {
  SVORN2DBaseStructure* s = l.Structure("S");
  return s != nullptr && s->numChildren > 0 ? s->children[0] : nullptr;
}

// The element lines of an entity written with the options.
Lines_t WrittenLines(Loaded& l, SVORN2DBaseEntity* e, SDllSaveOptions o = Options()) {
  return Lines(WriteEntity(l.doc.get(), e, o).bytes);
}

// A boundary counts as closed if its last point repeats the first. The open one becomes a polyline
// but is written as BOUNDARY again, not as PATH, so reading and writing keep the element's kind.
// One point makes no entity at all.
TEST(GdsiiBoundary, ClosedOnesArePolygonsOpenOnesPolylines) {
  struct Case {
    char const* id;
    std::vector<int64_t> xy;
    int type;  // 0: nothing made
    Lines_t written;
  } const cases[] = {
      {"five closing points", Square(0, 0, 10), BaseEntityPolygon,
       {"BOUNDARY", "LAYER 4", "DATATYPE 6", "XY 0 0 10 0 10 10 0 10 0 0", "ENDEL"}},
      {"three open points", {0, 0, 10, 0, 10, 10}, BaseEntityPolyline,
       {"BOUNDARY", "LAYER 4", "DATATYPE 6", "XY 0 0 10 0 10 10", "ENDEL"}},
      {"one point", {3, 3}, 0, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Gds e;
    e.Boundary(4, 6, c.xy);
    auto l = LoadBytes(OneElement(e));
    SVORN2DBaseEntity* entity = FirstChild(*l);
    if (c.type == 0) {
      EXPECT_EQ(entity, nullptr);
      continue;
    }
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetBaseEntityType(), c.type);
    // The count is of single values, not of points, and the closing point is kept: the square's
    // five points give 10.
    EXPECT_EQ(entity->numXYCoords, static_cast<int>(c.xy.size()));
    const LayerKey layer = LayerOf(*l, entity);
    EXPECT_EQ(layer.layer, 4);
    EXPECT_EQ(layer.datatype, 6);
    EXPECT_EQ(WrittenLines(*l, entity), c.written);
  }
}

// The boundary of an entity as its records come out one by one through the record creator:
// the element header, then LAYER, DATATYPE, XY and ENDEL each made and written on its own.
Written RecordByRecord(CVORNBaseApplicationInterface* doc, SVORN2DBaseEntity* entity,
                       SDllSaveOptions options) {
  TempPath path("records.gds");
  Written w;
  {
    CGDSII_File file(path.path(), doc);
    if (!file.OpenWriter(CompressionPlain, 0)) return w;
    CGDSII_Writer* writer = file.GetWriter();
    CGDSII_RecordCreator creator(nullptr, writer, &file);
    // The header is the record's length of 4, itself included, in two bytes, then the record type
    // and a data type of 0 for a record without data.
    const unsigned char header[4] = {0, 4, GDSII_BOUNDARY, 0};
    bool ok = writer->WriteBlock(4, header);
    // The call stands before "&& ok", so the remaining records are still attempted after one has
    // failed, and the failure is kept in the result.
    for (auto type : {GDSII_LAYER, GDSII_DATATYPE, GDSII_XY, GDSII_ENDEL})
      ok = creator.CreateRecordAndWriteRecordData(type, entity, &options) && ok;
    w.result = ok;
    file.CloseWriter();
  }
  w.bytes = ReadBytes(path.path());
  return w;
}

// A boundary goes out as one block; its bytes, its answer and its reports are those of its
// records written one by one, on either side of the block's stack size, with odd counts,
// with the units' rounding and the transformation's scale, and with a number that does not
// convert (nothing written).
TEST(GdsiiBoundary, OneBlockMatchesTheRecordsOneByOne) {
  struct Case {
    char const* id;
    int points;
    // Values added after the last full point. Six points and one extra value are 13 numbers, so
    // the XY record is 4 + 4 * 13 = 56 bytes long.
    int extraValues;
    double offset;
    bool unitsGiven;
    bool scaled;
    bool written;
    size_t reports;
  } const cases[] = {
      {"square", 5, 0, 0.0, false, false, true, 0},
      {"128 points, on the stack", 128, 0, -3.7, true, false, true, 0},
      {"129 points, beyond it", 129, 0, 2.5, true, false, true, 0},
      {"odd number of values", 6, 1, 0.25, false, true, true, 0},
      {"4097 points, reported", 4097, 0, -0.5, true, true, true, 1},
      {"a number beyond int32", 7, 0, 3e9, false, false, false, 0},
  };
  // The rotation has 0.6 and 0.8 as the sizes of its terms. Only the first row is tripled, to 1.8
  // and 2.4, so the two rows have different lengths, 3 and 1, and both ways of writing must take
  // the scale from the matrix in the same manner.
  SVORN2DBaseTransformation t = VORNRotationTransformation(std::acos(0.6));
  t.m00 *= 3;
  t.m01 *= 3;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    SVORN2DBasePolygon polygon;
    std::vector<double> xy;
    for (int i = 0; i < c.points; ++i)
      xy.insert(xy.end(), {c.offset + 0.37 * i, -c.offset + (i % 5) * 1.5});
    for (int i = 0; i < c.extraValues; ++i) xy.push_back(c.offset * 7);
    ASSERT_TRUE(polygon.SetXYCoords(static_cast<int>(xy.size()), xy.data()));
    polygon.layer = 12;
    polygon.dataType = 3;
    SDllSaveOptions o = Options();
    o.unitsGiven = c.unitsGiven;
    o.userUnit = 0.01;
    o.useTransformation = c.scaled;
    o.transformation = c.scaled ? &t : nullptr;
    // Each way of writing has its own callback, so that a report missing from one cannot be
    // covered by a second from the other.
    CVORNRecordingCallback blockReports, recordReports;
    o.callback = &blockReports;
    const Written block = WriteEntity(l.doc.get(), &polygon, o);
    o.callback = &recordReports;
    const Written records = RecordByRecord(l.doc.get(), &polygon, o);
    EXPECT_EQ(block.result, c.written);
    EXPECT_EQ(records.result, c.written);
    // A number that does not convert stops the element before its first byte.
    if (c.written) {
      // After a failed conversion the bytes differ by design: the record route has already sent
      // out its element header, while the block route must have written nothing.
      EXPECT_EQ(block.bytes, records.bytes);
    }
    EXPECT_EQ(blockReports.reports.size(), c.reports);
    EXPECT_EQ(recordReports.reports.size(), c.reports);
    if (c.written) {
      const auto parts = SplitRecords(block.bytes);
      ASSERT_EQ(parts.size(), 5u);
      EXPECT_EQ(parts[1].payload, (Bytes{0, 12}));
      EXPECT_EQ(parts[2].payload, (Bytes{0, 3}));
      EXPECT_EQ(parts[3].length, 4u + 4u * xy.size());
    } else {
      EXPECT_TRUE(block.bytes.empty());
    }
  }
}

// The box type is kept in the polygon's dataType, while the layer entry has datatype 0. Boxes of
// types 7 and 8 on layer 3 thus share one layer, and BOXTYPE is still written back from the
// entity.
TEST(GdsiiBox, KeepsItsBoxTypeWithoutSplittingLayers) {
  Gds e;
  e.Record(GDSII_BOX, 0).Layer(3).Shorts(GDSII_BOXTYPE, {7}).XY(Square(0, 0, 5)).EndEl();
  auto l = LoadBytes(OneElement(e));
  auto* box = dynamic_cast<SVORN2DBasePolygon*>(FirstChild(*l));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->subType, Polygon2DTypeGDSIIBox);
  EXPECT_EQ(box->dataType, 7);
  const LayerKey layer = LayerOf(*l, box);
  EXPECT_EQ(layer.layer, 3);
  EXPECT_EQ(layer.datatype, 0);
  EXPECT_EQ(WrittenLines(*l, box),
            (Lines_t{"BOX", "LAYER 3", "BOXTYPE 7", "XY 0 0 5 0 5 5 0 5 0 0", "ENDEL"}));
}

// The attribute remembers which PATHTYPE was read: bit 0x1 for type 0, 0x4 for type 2, 0x8 for
// type 4. It is 0 both without a record and for type 3, so those two are written without PATHTYPE.
// Extensions are in every input but kept for type 4 alone. The round-ends option turns type 0,
// given or implied, into PATHTYPE 1. The negative width has to keep its sign throughout.
TEST(GdsiiPath, PathTypesExtensionsAndWidthsSurviveReadingAndWriting) {
  struct Case {
    char const* id;
    int pathType;  // -1: no PATHTYPE record
    bool round;
    unsigned short attribute;
    Lines_t middle;  // between DATATYPE and XY
  } const cases[] = {
      {"type 3", 3, false, 0, {"WIDTH -10"}},
      {"no type", -1, false, 0, {"WIDTH -10"}},
      {"no type, round ends", -1, true, 0, {"PATHTYPE 1", "WIDTH -10"}},
      {"type 0", 0, false, 0x1, {"PATHTYPE 0", "WIDTH -10"}},
      {"type 0, round ends", 0, true, 0x1, {"PATHTYPE 1", "WIDTH -10"}},
      {"type 2", 2, false, 0x4, {"PATHTYPE 2", "WIDTH -10"}},
      {"type 4", 4, false, 0x8, {"PATHTYPE 4", "WIDTH -10", "BGNEXTN 50", "ENDEXTN -20"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Gds e;
    e.Record(GDSII_PATH, 0).Layer(2).Datatype(1);
    if (c.pathType >= 0) e.Shorts(GDSII_PATHTYPE, {c.pathType});
    e.Ints(GDSII_WIDTH, {-10}).Ints(GDSII_BGNEXTN, {50}).Ints(GDSII_ENDEXTN, {-20});
    e.XY({0, 0, 100, 0}).EndEl();
    auto l = LoadBytes(OneElement(e));
    auto* path = dynamic_cast<SVORN2DBasePolyline*>(FirstChild(*l));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->attribute, c.attribute);
    EXPECT_EQ(path->width, -10.0);
    EXPECT_EQ(path->beginExtension, c.pathType == 4 ? 50 : 0);
    EXPECT_EQ(path->endExtension, c.pathType == 4 ? -20 : 0);
    SDllSaveOptions o = Options();
    o.gdsiiRoundPathEnds = c.round;
    Lines_t expected = {"PATH", "LAYER 2", "DATATYPE 1"};
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    expected.insert(expected.end(), {"XY 0 0 100 0", "ENDEL"});
    EXPECT_EQ(WrittenLines(*l, path, o), expected);
  }
}

// With units given, a number is divided by the user unit and rounded, halves going away from zero:
// 2.25 / 0.5 = 4.5 becomes 5, and -4.5 becomes -5. Without them the user unit is ignored and the
// fraction is cut, so 2.7 becomes 2 and -2.7 becomes -2.
TEST(GdsiiOutputNumbers, UnitsAndScaleRoundOrCut) {
  struct Case {
    char const* id;
    bool unitsGiven;
    double userUnit;
    double x;
    double width;
    char const* xy;
    char const* widthLine;
  } const cases[] = {
      {"half unit rounds away from zero", true, 0.5, 0, 2.25, "XY 0 0 0 0", "WIDTH 5"},
      {"negative width", true, 0.5, 0, -2.25, "XY 0 0 0 0", "WIDTH -5"},
      {"halves away from zero", true, 1, 2.5, 1, "XY 3 0 -3 0", "WIDTH 1"},
      {"cut without units", false, 0.001, 2.7, 1, "XY 2 0 -2 0", "WIDTH 1"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    SVORN2DBasePolyline path;
    double xy[4] = {c.x, 0, -c.x, 0};
    path.SetXYCoords(4, xy);
    path.SetWidth(c.width);
    SDllSaveOptions o = Options();
    o.unitsGiven = c.unitsGiven;
    o.userUnit = c.userUnit;
    const Lines_t lines = WrittenLines(l, &path, o);
    // The lines are PATH, LAYER, DATATYPE, WIDTH, XY and ENDEL, which puts the width at index 3
    // and the points at index 4.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], c.widthLine);
    EXPECT_EQ(lines[4], c.xy);
  }
  {
    SCOPED_TRACE("only the transformation's scale reaches the output");
    Loaded l;
    SVORN2DBasePolyline path;
    double xy[4] = {1, 2, 3, 4};
    path.SetXYCoords(4, xy);
    // Rotation, a scale of 2 and a shift of 100 are combined, and the points 1 2 and 3 4 must come
    // out merely doubled. This path has no width, so XY is at index 3.
    SVORN2DBaseTransformation t = VORNRotationTransformation(std::acos(0.6));
    t.m00 *= 2;
    t.m01 *= 2;
    t.m10 *= 2;
    t.m11 *= 2;
    t.tx = 100;
    SDllSaveOptions o = Options();
    o.useTransformation = true;
    o.transformation = &t;
    EXPECT_EQ(WrittenLines(l, &path, o)[3], "XY 2 4 6 8");
  }
}

// The report starts above 4096 points and is only a notice: the element is written in full and the
// result stays true. The XY records are 4 + 8 * 4096 = 32772 and 32780 bytes long, both above
// 32767, so their two-byte length has to be handled as unsigned.
TEST(GdsiiXY, ManyPointsAreReportedAndStillWritten) {
  struct Case {
    char const* id;
    int points;
    size_t reports;
  } const cases[] = {{"4096 points", 4096, 0}, {"4097 points", 4097, 1}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    SVORN2DBasePolyline path;
    std::vector<int> xy;
    for (int i = 0; i < c.points; ++i) xy.insert(xy.end(), {i, i % 7});
    path.SetXYCoords(static_cast<int>(xy.size()), xy.data());
    CVORNRecordingCallback callback;
    SDllSaveOptions o = Options();
    o.callback = &callback;
    const Written w = WriteEntity(l.doc.get(), &path, o);
    EXPECT_TRUE(w.result);
    ASSERT_EQ(callback.reports.size(), c.reports);
    if (c.reports) {
      EXPECT_EQ(callback.reports[0].code, 8);
      EXPECT_EQ(callback.reports[0].entity, &path);
    }
    const auto records = SplitRecords(w.bytes);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[3].type, GDSII_XY);
    EXPECT_EQ(records[3].length, 4u + 8u * static_cast<unsigned>(c.points));
  }
}

// Cleaning removes the way back in A B A, leaving A B, and drops a path whose points all coincide.
// Dropping is not a failure: the result is true and no bytes are written.
TEST(GdsiiPath, CleanPolylinesShortensOrDrops) {
  struct Case {
    char const* id;
    std::vector<double> xy;
    Lines_t written;
  } const cases[] = {
      {"A B A", {0, 0, 5, 0, 0, 0}, {"PATH", "LAYER 0", "DATATYPE 0", "XY 0 0 5 0", "ENDEL"}},
      {"A A", {3, 3, 3, 3}, {}},
      {"A B C", {0, 0, 5, 0, 5, 5},
       {"PATH", "LAYER 0", "DATATYPE 0", "XY 0 0 5 0 5 5", "ENDEL"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    SVORN2DBasePolyline path;
    std::vector<double> xy = c.xy;
    path.SetXYCoords(static_cast<int>(xy.size()), xy.data());
    SDllSaveOptions o = Options();
    o.gdsiiCleanPolylines = true;
    const Written w = WriteEntity(l.doc.get(), &path, o);
    EXPECT_TRUE(w.result);
    EXPECT_EQ(Lines(w.bytes), c.written);
  }
}

TEST(GdsiiPath, BulgedPolylinesAreApproximated) {
  {
    SCOPED_TRACE("one bulge: resolution 17");
    Loaded l;
    SVORN2DBasePolyline path;
    double xy[6] = {0, 0, 100, 0, 200, 0};
    double bulges[3] = {0.5, 0, 0};
    path.SetXYCoords(6, xy);
    path.SetBulges(3, bulges);
    // The function counts values, so half of it is the number of points. The fixed 18 further down
    // is needed because the writer and this count could otherwise change together unnoticed.
    const int expected = path.GetNumCoordsPolylineApproximationWithBulge(17) / 2;
    const Written w = WriteEntity(l.doc.get(), &path, Options());
    EXPECT_TRUE(w.result);
    const auto records = SplitRecords(w.bytes);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].type, GDSII_PATH);
    EXPECT_EQ(records[3].payload.size() / 8, static_cast<size_t>(expected));
    EXPECT_EQ(expected, 18);
  }
  {
    SCOPED_TRACE("two half circles over the pen width: a disc of resolution 33");
    Loaded l;
    SVORN2DBasePolyline path;
    // The two bulges of 1 are half circles from 0 0 to 10 0 and back, a circle of diameter 10.
    // With a pen just as wide as that the ring has no hole, so the path is written as a filled
    // BOUNDARY.
    double xy[6] = {0, 0, 10, 0, 0, 0};
    double bulges[3] = {1, 1, 0};
    path.SetXYCoords(6, xy);
    path.SetBulges(3, bulges);
    path.SetWidth(10);
    path.dataType = 4;
    const Written w = WriteEntity(l.doc.get(), &path, Options());
    EXPECT_TRUE(w.result);
    const auto records = SplitRecords(w.bytes);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].type, GDSII_BOUNDARY);
    // The path's dataType of 4 is not carried over to the disc.
    EXPECT_EQ(Lines(w.bytes)[2], "DATATYPE 0");
    // A point takes two four-byte numbers, so the payload divided by 8 is the number of points.
    EXPECT_EQ(records[3].payload.size() / 8, 33u);
  }
}

}  // namespace
