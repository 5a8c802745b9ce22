// Inputs and documents where the plain reading of the format goes wrong, and what the codec
// does instead.

#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <limits>

#include "arc.h"
#include "codec_directory.h"
#include "file_size_limit.h"
#include "gdsii_test_support.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "text.h"

namespace {

using namespace gdsii_test;
using Lines_t = std::vector<std::string>;

// Hand-made records and hand-filled documents are pushed through the loader, the writer of single
// entities or the whole save. What comes out is checked as records, as text lines or as the
// reports a recording callback collected. The recurring rule is that one bad element costs only
// itself, while a document that cannot be written fails as a whole. The last tests work on real
// files, since they check what a failed save leaves on disk.
constexpr double kPi = 3.141592653589793;

TEST(GdsiiMends, UnusableUnitsLeaveTheDefaults) {
  struct Case {
    char const* id;
    // A complete UNITS record, header included, so that it can be spliced in raw between LIBNAME
    // and the first structure.
    Bytes units;
  } const cases[] = {
      {"zero", Gds().Reals(GDSII_UNITS, {0.0, 1e-9}).bytes},
      {"negative", Gds().Reals(GDSII_UNITS, {-1.0, 1e-9}).bytes},
      {"not normalised",
       Hex("00 14 03 05 41 08 00 00 00 00 00 00 39 44 B8 2F A0 9B 5A 54")},
  };
  // Nothing is loaded into this document, so its units and coordinate format are the defaults to
  // compare with.
  CVORN2DApplicationInterface fresh;
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Gds g;
    g.Header().BgnLib().LibName("LIB").Raw(c.units);
    g.BgnStr("S").Boundary(1, 0, Square(0, 0, 1)).EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    ASSERT_NE(l->Library(), nullptr);
    EXPECT_EQ(l->Library()->userUnit, 1.0);
    EXPECT_EQ(l->Library()->metersPerUnit, 1.0);
    EXPECT_EQ(l->doc->GetUnit(VORNUnitUser), fresh.GetUnit(VORNUnitUser));
    EXPECT_EQ(l->doc->GetUnit(VORNUnitMetersPerUnit), fresh.GetUnit(VORNUnitMetersPerUnit));
    short digits = 0, decimals = 0, freshDigits = 0, freshDecimals = 0;
    l->doc->GetCoordFormat2D(digits, decimals);
    fresh.GetCoordFormat2D(freshDigits, freshDecimals);
    EXPECT_EQ(decimals, freshDecimals);
  }
}

TEST(GdsiiMends, ALayerBelowMinusOneGivesNoEntity) {
  Gds g;
  // The boundary with the bad layer comes first, so finding the second one also shows that loading
  // goes on after it.
  g.OpenLibrary().BgnStr("S").Boundary(-2, 0, Square(0, 0, 1)).Boundary(2, 0, Square(0, 0, 1));
  g.EndStr().EndLib();
  auto l = LoadBytes(g.bytes);
  SVORN2DBaseStructure* s = l->Structure("S");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->numChildren, 1);
  EXPECT_EQ(s->children[0]->layer, 2);
}

TEST(GdsiiMends, LongPathsAndLongBoundariesAreSplit) {
  {
    SCOPED_TRACE("20000-point path");
    Loaded l;
    SVORN2DBasePolyline path;
    std::vector<int> xy;
    // x grows by one per point, so no two points are equal and a shared end identifies exactly
    // where the path was cut.
    for (int i = 0; i < 20000; ++i) xy.insert(xy.end(), {i, (i * 7) % 13});
    path.SetXYCoords(static_cast<int>(xy.size()), xy.data());
    path.SetWidth(4);
    // The writer turns this attribute into PATHTYPE 4, the path type that carries its own begin
    // and end extensions.
    path.SetAttribute(0x8);
    // The two extensions differ so that the checks below can tell which end each record belongs
    // to.
    path.beginExtension = 3;
    path.endExtension = 5;
    path.layer = 6;
    CVORNRecordingCallback callback;
    SDllSaveOptions o = Options();
    o.callback = &callback;
    const Written w = WriteEntity(l.doc.get(), &path, o);
    EXPECT_TRUE(w.result);
    // One report covers the whole path, although it is cut twice.
    ASSERT_EQ(callback.reports.size(), 1u);
    EXPECT_EQ(callback.reports[0].code, 8);
    const auto records = SplitRecords(w.bytes);
    const auto lines = Lines(w.bytes);
    std::vector<size_t> counts;
    std::vector<std::pair<int64_t, int64_t>> firsts, lasts;
    for (auto const& r : records) {
      if (r.type != GDSII_XY) continue;
      // A point is two 4-byte integers, so 8 bytes.
      counts.push_back(r.payload.size() / 8);
      firsts.emplace_back(IntAt(r.payload, 0), IntAt(r.payload, 4));
      lasts.emplace_back(IntAt(r.payload, r.payload.size() - 8), IntAt(r.payload, r.payload.size() - 4));
    }
    // The counts add up to 20002: the 20000 points plus the two cut points, each written both as
    // the end of one path and as the start of the next.
    EXPECT_EQ(counts, (std::vector<size_t>{8191, 8191, 3620}));
    ASSERT_EQ(firsts.size(), 3u);
    EXPECT_EQ(lasts[0], firsts[1]);
    EXPECT_EQ(lasts[1], firsts[2]);
    EXPECT_EQ(lasts[2], (std::pair<int64_t, int64_t>{19999, (19999 * 7) % 13}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "PATHTYPE 4"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "WIDTH 4"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LAYER 6"), 3);
    const auto begin = std::find(lines.begin(), lines.end(), "BGNEXTN 3");
    const auto end = std::find(lines.begin(), lines.end(), "ENDEXTN 5");
    ASSERT_NE(begin, lines.end());
    ASSERT_NE(end, lines.end());
    // The extensions belong to the ends of the original path. Repeating them at a cut would
    // lengthen the pieces into each other.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BGNEXTN 3"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ENDEXTN 5"), 1);
    EXPECT_LT(begin - lines.begin(), 8);                            // in the first path
    // In the last path ENDEXTN is followed only by XY and ENDEL, which puts it third from the end.
    EXPECT_GT(end - lines.begin(), static_cast<long>(lines.size()) - 4);  // in the last path
  }
  {
    SCOPED_TRACE("9000-point polygon");
    Loaded l;
    SVORN2DBasePolygon polygon;
    std::vector<int> xy;
    // A zigzag between y = 0 and y = 1, with more points than the 8191 an XY record holds.
    for (int i = 0; i < 9000; ++i) xy.insert(xy.end(), {i, i % 2});
    polygon.SetXYCoords(static_cast<int>(xy.size()), xy.data());
    CVORNRecordingCallback callback;
    SDllSaveOptions o = Options();
    o.callback = &callback;
    // Written as boundaries that fit (large_boundaries_test.cpp checks their union).
    const Written w = WriteEntity(l.doc.get(), &polygon, o);
    EXPECT_TRUE(w.result);
    const auto lines = Lines(w.bytes);
    EXPECT_GE(std::count(lines.begin(), lines.end(), "BOUNDARY"), 2);
    for (auto const& r : SplitRecords(w.bytes)) {
      if (r.type == GDSII_XY) {
        // Pieces of a split polygon stay within 4095 points, a tighter bound than the one for
        // paths above.
        EXPECT_LE(r.payload.size() / 8, 4095u);
      }
    }
    ASSERT_EQ(callback.reports.size(), 1u);
    EXPECT_EQ(callback.reports[0].code, 8);
    // The report names the polygon that was handed in, not one of its pieces.
    EXPECT_EQ(callback.reports[0].entity, &polygon);
  }
  {
    SCOPED_TRACE("a circle of 10001 points");
    Loaded l;
    SVORN2DBaseCircle circle;
    double c[2] = {0, 0};
    circle.SetXYCoords(2, c);
    circle.SetRadius(5);
    CVORNRecordingCallback callback;
    SDllSaveOptions o = Options();
    o.callback = &callback;
    o.approximateArcs = true;
    // 10000 steps and the closing point make 10001 points. Unlike the polygon above, the circle is
    // not split: the write fails, leaves no bytes and reports the circle.
    o.arcAngleStep = 2 * kPi / 10000;
    const Written w = WriteEntity(l.doc.get(), &circle, o);
    EXPECT_FALSE(w.result);
    EXPECT_TRUE(w.bytes.empty());
    ASSERT_EQ(callback.reports.size(), 1u);
    EXPECT_EQ(callback.reports[0].entity, &circle);
  }
}

TEST(GdsiiMends, NumbersThatDoNotFitRefuseOnlyTheirElement) {
  // Coordinates are signed 32-bit integers, at most 2147483647, so 3e9 and -3e9 are out of range
  // on either side, and NaN has no integer value.
  for (double bad : {3e9, std::numeric_limits<double>::quiet_NaN(), -3e9}) {
    SCOPED_TRACE(bad);
    CVORN2DApplicationInterface doc;
    doc.StartReadingFile("made");
    auto* wrong = OnLayer(doc, Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon), 1);
    double w[8] = {0, 0, bad, 0, 1, 1, 0, 0};
    wrong->SetXYCoords(8, w);
    auto* right = OnLayer(doc, Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon), 2);
    double r[8] = {0, 0, 9, 0, 9, 9, 0, 0};
    right->SetXYCoords(8, r);
    AddLibrary(doc, {NewStructure(doc, "S", {wrong, right})});
    const Saved s = SaveDocument(&doc, Options());
    // The save still counts as a success. Only the polygon on layer 2 is in the output.
    EXPECT_EQ(s.result, 1);
    const auto lines = Lines(s.bytes);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BOUNDARY"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LAYER 2"), 1);
  }
}

TEST(GdsiiMends, WriterDecisions) {
  Loaded l;
  {
    SCOPED_TRACE("COLROW beyond 16 bits");
    SVORN2DBaseStructure target;
    target.CopyString(target.name, "T");
    SVORN2DBaseArrayReference array;
    array.referencedEntity = &target;
    // The origin, then the origin moved by all columns, then by all rows: 40000 columns over 40000
    // units give a pitch of 1.
    double xy[6] = {0, 0, 40000, 0, 0, 1};
    array.SetXYCoords(6, xy);
    // One COLROW value reaches 32767, so the columns are divided as 32767 + 7233. The second tile
    // starts at x = 32767 and ends at 40000, which keeps the pitch at 1.
    array.SetNumCols(40000);
    array.SetNumRows(1);
    // Split into tiles of COLROW's range at the array's pitch: every element is written.
    const Written w = WriteEntity(l.doc.get(), &array, Options());
    EXPECT_TRUE(w.result);
    const auto lines = Lines(w.bytes);
    const std::vector<std::string> expected = {
        "AREF", "SNAME T", "STRANS 00 00", "COLROW 32767 1", "XY 0 0 32767 0 0 1", "ENDEL",
        "AREF", "SNAME T", "STRANS 00 00", "COLROW 7233 1", "XY 32767 0 40000 0 32767 1", "ENDEL"};
    EXPECT_EQ(lines, expected);
  }
  {
    SCOPED_TRACE("a text without a string");
    SVORN2DBaseText text;
    double xy[2] = {0, 0};
    text.SetXYCoords(2, xy);
    const Written w = WriteEntity(l.doc.get(), &text, Options());
    // Leaving out the empty text is not a failure: the result is true with no bytes written.
    EXPECT_TRUE(w.result);
    EXPECT_TRUE(w.bytes.empty());
  }
  {
    SCOPED_TRACE("an attribute without an end type");
    SVORN2DBasePolyline path;
    double xy[4] = {0, 0, 9, 0};
    path.SetXYCoords(4, xy);
    // This attribute alone yields no PATHTYPE record. With gdsiiRoundPathEnds set, the same path
    // gets PATHTYPE 1 as its fourth line, after DATATYPE.
    path.SetAttribute(0x0200);
    EXPECT_EQ(Lines(WriteEntity(l.doc.get(), &path, Options()).bytes),
              (Lines_t{"PATH", "LAYER 0", "DATATYPE 0", "XY 0 0 9 0", "ENDEL"}));
    SDllSaveOptions round = Options();
    round.gdsiiRoundPathEnds = true;
    EXPECT_EQ(Lines(WriteEntity(l.doc.get(), &path, round).bytes)[3], "PATHTYPE 1");
  }
  {
    SCOPED_TRACE("a negative pen makes no disc");
    SVORN2DBasePolyline path;
    double xy[6] = {0, 0, 10, 0, 0, 0};
    // A bulge of 1 is a half circle, so the two segments go out to (10, 0) and back as one full
    // circle of diameter 10.
    double bulges[3] = {1, 1, 0};
    path.SetXYCoords(6, xy);
    path.SetBulges(3, bulges);
    // The size of the pen equals the circle's diameter, but its sign is negative, so the outline
    // must stay a PATH.
    path.SetWidth(-10);
    const auto records = SplitRecords(WriteEntity(l.doc.get(), &path, Options()).bytes);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].type, GDSII_PATH);
  }
}

TEST(GdsiiMends, MonthTwelveIsWrittenAsItIs) {
  auto l = LoadBytes(ReferenceFixture());
  SDllSaveOptions o = Options();
  o.month = 12;
  const Saved s = SaveDocument(l->doc.get(), o);
  const auto records = SplitRecords(s.bytes);
  ASSERT_GT(records.size(), 1u);
  ASSERT_EQ(records[1].type, GDSII_BGNLIB);
  // BGNLIB holds two dates of six 2-byte numbers, year first. The months are therefore at bytes 2
  // and 12 + 2 = 14, and both must hold 12 unshifted.
  EXPECT_EQ(Bytes(records[1].payload.begin() + 2, records[1].payload.begin() + 4), Hex("00 0C"));
  EXPECT_EQ(Bytes(records[1].payload.begin() + 14, records[1].payload.begin() + 16), Hex("00 0C"));
}

TEST(GdsiiMends, GeneratedNamesSkipNamesInUse) {
  CVORN2DApplicationInterface doc;
  doc.StartReadingFile("made");
  // Each call makes a new closed outline on layer 1, so the two structures do not share a child.
  auto square = [&doc]() {
    auto* p = OnLayer(doc, Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon), 1);
    int v[8] = {0, 0, 1, 0, 1, 1, 0, 0};
    p->SetXYCoords(8, v);
    return static_cast<SVORN2DBaseEntity*>(p);
  };
  // The unnamed structure would naturally become STRUCTURE_0, but the first one already has that
  // name. It gets STRUCTURE_1, and the given name stays unique.
  AddLibrary(doc, {NewStructure(doc, "STRUCTURE_0", {square()}), NewStructure(doc, nullptr, {square()})});
  const Saved s = SaveDocument(&doc, Options());
  const auto lines = Lines(s.bytes);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "STRNAME STRUCTURE_1"), lines.end());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "STRNAME STRUCTURE_0"), 1);
}

// A document whose factory refuses the second structure asked of it.
class RefusingDocument : public CVORN2DApplicationInterface {
 public:
  SVORN2DBaseEntity* Create2DEntity(enumBaseEntityType type) override {
    // The counter moves only when a structure is asked for, and only the second request is
    // refused, so the third succeeds again.
    if (type == BaseEntityStructure && ++structures == 2) return nullptr;
    return CVORN2DApplicationInterface::Create2DEntity(type);
  }
  int structures = 0;
};

TEST(GdsiiMends, AStructureThatCannotBeMadeLeavesNoGap) {
  Gds g;
  g.OpenLibrary();
  for (char const* name : {"A", "B", "C"}) g.BgnStr(name).Boundary(1, 0, Square(0, 0, 1)).EndStr();
  g.EndLib();
  TempPath path("refusing.gds");
  WriteBytes(path.path(), g.bytes);
  RefusingDocument doc;
  SDllLoadOptions o;
  o.fileName = path.c_str();
  // The load is called directly so that it fills this document and meets its refusing factory.
  o.applicationInterface = &doc;
  ASSERT_EQ(GDSIILoadFile(&o, 0), 1);
  SVORNBaseEntity* list[1] = {nullptr};
  ASSERT_TRUE(doc.GetEntities(1, list, VORNEntityCategoryMain));
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(list[0]);
  ASSERT_NE(library, nullptr);
  // B is the refused one. C moves up to index 1, with no null entry between the two that code
  // walking the children would trip over.
  ASSERT_EQ(library->numChildren, 2);
  EXPECT_STREQ(static_cast<SVORN2DBaseStructure*>(library->children[0])->name, "A");
  EXPECT_STREQ(static_cast<SVORN2DBaseStructure*>(library->children[1])->name, "C");
}

TEST(GdsiiMends, ADocumentThatCannotBeWrittenTouchesNoFile) {
  CVORN2DApplicationInterface doc;
  doc.StartReadingFile("made");
  CVORNRecordingCallback callback;
  AddLibrary(doc, {NewStructure(doc, "A", {})});
  // A GDSII file holds one library, so a document with two cannot be written.
  AddLibrary(doc, {NewStructure(doc, "B", {})});
  TempPath target("two_libraries.gds");
  SDllSaveOptions o = Options(&doc);
  o.fileName = target.c_str();
  o.callback = &callback;
  o.reportContext = &doc;
  EXPECT_EQ(GDSIISaveFile(&o), 0);
  // The refusal has to come before the target is opened, or an empty file would be left here.
  EXPECT_FALSE(FileExists(target.path()));
  ASSERT_FALSE(callback.reports.empty());
  EXPECT_EQ(callback.reports.back().code, 1);
  CVORN2DApplicationInterface empty;
  // The same options now point to a document without any library, which must fail in the same way.
  o.sourceInterface = &empty;
  EXPECT_EQ(GDSIISaveFile(&o), 0);
  EXPECT_FALSE(FileExists(target.path()));
}

// The whole road: a save through the document's SaveIntoFile that runs out of room keeps the
// old file and leaves no temporary behind.
TEST(GdsiiMends, AFullDiskKeepsTheOldFile) {
  // mkdtemp writes the final name into this array, so it cannot be a string literal. A directory
  // of its own lets the listing at the end show any leftover file.
  char pattern[] = "/tmp/gdsii_full_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string target = dir + "/out.gds";
  const Bytes old = Hex("01 02 03 04 05");
  WriteBytes(target, old);

  Gds g;
  g.OpenLibrary().BgnStr("S");
  // Enough boundaries to take the file past the 4096-byte limit used below.
  for (int i = 0; i < 400; ++i) g.Boundary(1, 0, Square(i * 10, 0, 5));
  g.EndStr().EndLib();
  auto l = LoadBytes(g.bytes);
  ASSERT_NE(l->Library(), nullptr);
  // The loader finds the codec, and without the limit the same save succeeds and passes it.
  ASSERT_TRUE(test_support::CodecFound("gdsiicodec.dll"));
  {
    const std::string free = dir + "/free.gds";
    SDllSaveOptions o = Options(l->doc.get());
    std::string name = free;
    // The options hold a bare pointer into name, so the string has to outlive the save.
    o.fileName = name.data();
    ASSERT_TRUE(l->doc->SaveIntoFile(&o));
    // Shows that the limited save below must hit the limit. A smaller file would fit and prove
    // nothing.
    ASSERT_GT(ReadBytes(free).size(), 4096u);
    // Removed so that the final directory listing can expect out.gds alone.
    std::remove(free.c_str());
  }

  // The limit stands in for a full disk: writes past 4096 bytes fail, and SaveIntoFile has to
  // return 0 rather than hide it.
  const int saved = test_support::RunWithFileSizeLimit(4096, [&] {
    SDllSaveOptions o = Options(l->doc.get());
    std::string name = target;
    o.fileName = name.data();
    return l->doc->SaveIntoFile(&o);
  });
  EXPECT_EQ(saved, 0) << "the save reported success";
  // The five old bytes must survive, so the target may not be truncated or replaced before the new
  // contents are complete.
  EXPECT_EQ(ReadBytes(target), old);
  EXPECT_EQ(test_support::DirectoryEntries(dir), std::vector<std::string>{"out.gds"});
  // rmdir removes only an empty directory, so the target goes first.
  std::remove(target.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace
