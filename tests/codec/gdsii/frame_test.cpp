// The entry points and the file frame: recognition, progress, units, structure order, names,
// merging, tools, empty structures, layer mapping and partial writing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gdsii_test_support.h"
#include "polygon.h"
#include "reference.h"

namespace {

using namespace gdsii_test;

// The names of the structures of written bytes, in the order they are written.
std::vector<std::string> WrittenStructures(Bytes const& bytes) {
  // Relies on the line format of Lines: "STRNAME" plus a space takes 8 characters, so the name
  // starts at index 8. A line no longer than that counts as an empty name and keeps its place in
  // the order.
  std::vector<std::string> names;
  for (std::string const& line : Lines(bytes)) {
    if (line.rfind("STRNAME", 0) == 0) names.push_back(line.size() > 8 ? line.substr(8) : "");
  }
  return names;
}

// Cuts out the lines from the first match of from through the next match of to, both included. If
// from is missing the result is empty; if to is missing it runs to the last line.
std::vector<std::string> Slice(std::vector<std::string> const& lines, std::string const& from,
                               std::string const& to) {
  auto a = std::find(lines.begin(), lines.end(), from);
  auto b = std::find(a, lines.end(), to);
  return std::vector<std::string>(a, b == lines.end() ? b : b + 1);
}

TEST(GdsiiFrame, RecognisesTheHeaderWithItsDataType) {
  // The first two inputs differ in the fourth byte alone: both have length 6, record type 00 and
  // value 5, but data type 02 is accepted and 03 is not. An empty file must be refused as well.
  struct Case {
    char const* id;
    char const* bytes;
    int result;
  } const cases[] = {
      {"header", "00 06 00 02 00 05", 1},
      {"other data type", "00 06 00 03 00 05", 0},
      {"empty", "", 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    // The second argument asks for a check without loading, so even an accepted header must leave
    // the main list empty.
    auto l = LoadBytes(Hex(c.bytes), 1);
    EXPECT_EQ(l->result, c.result);
    EXPECT_EQ(l->callback.fileTypes, c.result ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_TRUE(l->Main().empty());
  }
  // A real load announces the file type exactly once too, and this time the library reaches the
  // main list.
  auto loaded = LoadBytes(ReferenceFixture(), 0);
  EXPECT_EQ(loaded->callback.fileTypes, std::vector<int>{1});
  EXPECT_EQ(loaded->Main().size(), 1u);
}

TEST(GdsiiFrame, ProgressIsReportedOncePerValue) {
  // Records at 0, 6, 34 and 60 of a 1000-byte file, then zeros.
  Gds g;
  g.Header().BgnLib().LibName("ABCDEFGHIJKLMNOPQRSTUV").Units();
  // Guards the offsets on which the expected values rest: 6 bytes of header, 28 of BGNLIB, 4 + 22
  // of LIBNAME and 20 of UNITS make 80.
  ASSERT_EQ(g.bytes.size(), 80u);
  g.bytes.resize(1000, 0);
  auto l = LoadBytes(g.bytes);
  // The record offsets are 0, 0.6, 3.4 and 6 percent of 1000 bytes, cut to 0, 0, 3 and 6. The
  // second 0 is not reported again, and the zero fill starting at byte 80 adds no 8.
  EXPECT_EQ(l->callback.readingStatus, (std::vector<int>{0, 3, 6}));
}

TEST(GdsiiFrame, UnnamedStructuresGetGeneratedNamesInWritingOrder) {
  CVORN2DApplicationInterface doc;
  doc.StartReadingFile("made");
  auto square = [&doc](int x) {
    auto* p = OnLayer(doc, Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon), 1);
    // Four points, the last repeating the first: x = 5 gives (5,0), (6,0), (6,1), (5,0).
    // SetXYCoords is given the number of coordinates, 8, not the number of points.
    std::vector<int> v = {x, 0, x + 1, 0, x + 1, 1, x, 0};
    p->SetXYCoords(8, v.data());
    return p;
  };
  AddLibrary(doc, {NewStructure(doc, nullptr, {square(0)}), NewStructure(doc, nullptr, {square(5)})});
  const Saved s = SaveDocument(&doc, Options());
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(WrittenStructures(s.bytes), (std::vector<std::string>{"STRUCTURE_0", "STRUCTURE_1"}));
  // The written file is filled up to a whole number of 2048-byte blocks.
  EXPECT_EQ(s.bytes.size() % 2048, 0u);
}

TEST(GdsiiFrame, GenerateLayerFollowsTheLayerMap) {
  CVORN2DApplicationInterface doc;
  CGDSII_File file("unused.gds", &doc);
  CVORNLayerInfo mapped, unmapped;
  // The map is keyed by the index of the layer info, which is compared with an entity's
  // qlnLayerId, not with its layer number.
  mapped.index = 4;
  unmapped.index = -1;
  CVORNLayerInfo* layers[2] = {&mapped, &unmapped};
  int16_t targets[2] = {7, 9};
  SDllSaveOptions o = Options(&doc);
  o.partialParams.layerMapActive = true;
  o.partialParams.layerCount = 2;
  o.partialParams.layers = layers;
  o.partialParams.targetLayers = targets;
  // Has to run before GenerateLayer, because it builds the map from index 4 to target 7 that the
  // lookups below use.
  ASSERT_TRUE(file.GenerateQLNLayerToLayerMap(&o));
  struct Case {
    char const* id;
    int qlnLayerId;
    short layer;
    short written;
  } const cases[] = {
      {"mapped", 4, 2, 7},
      {"not in the map", 5, 3, 3},
      {"no layer", 6, -1, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORN2DBasePolygon p;
    p.qlnLayerId = c.qlnLayerId;
    p.layer = c.layer;
    EXPECT_EQ(file.GenerateLayer(&p, &o), c.written);
  }
  SDllSaveOptions inactive = Options(&doc);
  // Without an active layer list there is no map to build, which the method reports as false.
  EXPECT_FALSE(file.GenerateQLNLayerToLayerMap(&inactive));
}

TEST(GdsiiFrame, UnitsAreWrittenFromTheOptions) {
  auto l = LoadBytes(ReferenceFixture());
  const Saved s = SaveDocument(l->doc.get(), Options());
  // One whole UNITS record: length 20, type 03, data type 05, then 0.001 and 1e-9 as eight-byte
  // base-16 reals. In the first, exponent byte 3E means 62 - 64 = -2, and the fraction 0.256 times
  // 16^-2 gives 0.001.
  const Bytes units = Hex("00 14 03 05 3E 41 89 37 4B C6 A7 F0 39 44 B8 2F A0 9B 5A 54");
  EXPECT_NE(std::search(s.bytes.begin(), s.bytes.end(), units.begin(), units.end()), s.bytes.end());
}

TEST(GdsiiFrame, ASecondFileDoesNotChangeTheUnits) {
  auto l = LoadBytes(ReferenceFixture());
  Gds other;
  other.Header().BgnLib().LibName("OTHER").Units(0.01, 1e-8);
  other.BgnStr("S").Boundary(1, 0, Square(0, 0, 1)).EndStr().EndLib();
  TempPath path("second.gds");
  WriteBytes(path.path(), other.bytes);
  // The second load goes into the document that already holds the reference file, so its library
  // is appended to the same main list.
  SDllLoadOptions o;
  o.fileName = path.c_str();
  o.applicationInterface = l->doc.get();
  ASSERT_EQ(GDSIILoadFile(&o, 0), 1);
  // The document keeps the units of the first file, while the new library records its own user
  // unit of 0.01.
  EXPECT_EQ(l->doc->GetUnit(VORNUnitUser), 0.001);
  EXPECT_EQ(l->doc->GetUnit(VORNUnitMetersPerUnit), 1e-9);
  ASSERT_EQ(l->Main().size(), 2u);
  EXPECT_EQ(dynamic_cast<SVORN2DBaseLibrary*>(l->Main()[1])->userUnit, 0.01);
}

TEST(GdsiiFrame, StructuresAreLinkedByNameAndReferencedOnesWrittenFirst) {
  {
    SCOPED_TRACE("A holds an SREF to B");
    Gds g;
    // A refers to B before B has been defined, so the link can't be made while A is being read; it
    // needs the complete set of names.
    g.OpenLibrary().BgnStr("A").Sref("B", 0, 0).EndStr();
    g.BgnStr("B").Boundary(1, 0, Square(0, 0, 2)).EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    SVORN2DBaseStructure* a = l->Structure("A");
    SVORN2DBaseStructure* b = l->Structure("B");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->referenced);
    EXPECT_TRUE(b->referenced);
    EXPECT_EQ(dynamic_cast<SVORN2DBaseReference*>(a->children[0])->referencedEntity, b);
    const Saved s = SaveDocument(l->doc.get(), Options());
    // The order is reversed against the input, so that a structure is defined before the reference
    // that uses it.
    EXPECT_EQ(WrittenStructures(s.bytes), (std::vector<std::string>{"B", "A"}));
  }
  {
    SCOPED_TRACE("the later of two structures of one name");
    Gds g;
    g.OpenLibrary().BgnStr("A").Sref("B", 0, 0).EndStr();
    g.BgnStr("B").Boundary(1, 0, Square(0, 0, 2)).EndStr();
    g.BgnStr("B").Boundary(2, 0, Square(0, 0, 3)).EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    SVORN2DBaseLibrary* lib = l->Library();
    ASSERT_EQ(lib->numChildren, 3);
    auto* ref = dynamic_cast<SVORN2DBaseReference*>(l->Structure("A")->children[0]);
    // The children are A, B, B, so index 2 is the later B. Structure("B") would not do here, since
    // it returns the first match.
    EXPECT_EQ(ref->referencedEntity, lib->children[2]);
  }
  {
    SCOPED_TRACE("a self-reference stays unresolved");
    Gds g;
    g.OpenLibrary().BgnStr("A").Sref("A", 0, 0).Boundary(1, 0, Square(0, 0, 2)).EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    SVORN2DBaseStructure* a = l->Structure("A");
    // A reference to itself must not mark A as referenced, or the library would be left without a
    // top structure.
    EXPECT_FALSE(a->referenced);
    EXPECT_EQ(dynamic_cast<SVORN2DBaseReference*>(a->children[0])->referencedEntity, nullptr);
    EXPECT_EQ(l->Tops(), std::vector<std::string>{"A"});
  }
}

TEST(GdsiiFrame, UnnamedTopsMergeIntoOneStructure) {
  CVORN2DApplicationInterface doc;
  doc.StartReadingFile("made");
  auto square = [&doc]() {
    auto* p = OnLayer(doc, Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon), 1);
    std::vector<int> v = {0, 0, 1, 0, 1, 1, 0, 0};
    p->SetXYCoords(8, v.data());
    return static_cast<SVORN2DBaseEntity*>(p);
  };
  // Both a null name and an empty one count as unnamed. The structures hold one, two and three
  // polygons, so the count after merging shows which of them were joined.
  AddLibrary(doc, {NewStructure(doc, "TOP", {square()}), NewStructure(doc, nullptr, {square(), square()}),
                   NewStructure(doc, "", {square(), square(), square()})});
  SDllSaveOptions o = Options();
  o.gdsiiMergeUnnamedTops = true;
  const Saved s = SaveDocument(&doc, o);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(WrittenStructures(s.bytes), (std::vector<std::string>{"TOP", "STRUCTURE_0"}));
  const std::vector<std::string> lines = Lines(s.bytes);
  const auto merged = Slice(lines, "STRNAME STRUCTURE_0", "ENDSTR");
  // 2 + 3 boundaries from the two unnamed structures; the one of TOP stays in its own structure.
  EXPECT_EQ(std::count(merged.begin(), merged.end(), "BOUNDARY"), 5);
  // The document keeps its entities: the merged structure only borrowed them.
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 1);
}

TEST(GdsiiFrame, ToolsAreWrittenAsTheirChildrenAndEmptyStructuresAreLeftOut) {
  CVORN2DApplicationInterface doc;
  doc.StartReadingFile("made");
  CVORNRecordingCallback callback;
  auto* inTool = OnLayer(doc, Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon), 3);
  std::vector<int> v = {0, 0, 4, 0, 4, 4, 0, 0};
  inTool->SetXYCoords(8, v.data());
  auto* tool = Make<SVORN2DBaseTool>(doc, BaseEntityTool);
  // The polygon is reachable only through the tool, so it can appear in the output only if the
  // writer descends into the tool's children.
  Adopt(doc, *tool, {inTool});
  SVORN2DBaseStructure* empty = NewStructure(doc, "EMPTY", {});
  AddLibrary(doc, {NewStructure(doc, "HOLDER", {tool}), empty});
  SDllSaveOptions o = Options();
  o.callback = &callback;
  o.reportContext = &doc;
  const Saved s = SaveDocument(&doc, o);
  EXPECT_EQ(s.result, 1);
  const std::vector<std::string> lines = Lines(s.bytes);
  EXPECT_EQ(WrittenStructures(s.bytes), std::vector<std::string>{"HOLDER"});
  // The boundary stands directly in HOLDER, with no record for the tool around it.
  EXPECT_EQ(Slice(lines, "STRNAME HOLDER", "ENDSTR"),
            (std::vector<std::string>{"STRNAME HOLDER", "BOUNDARY", "LAYER 3", "DATATYPE 0",
                                      "XY 0 0 4 0 4 4 0 0", "ENDEL", "ENDSTR"}));
  // Checked with ASSERT because the lines below index into the list. The omitted structure is
  // reported first, with the structure itself as the entity, and the report with code 1 closes the
  // save.
  ASSERT_EQ(callback.reports.size(), 2u);
  EXPECT_EQ(callback.reports[0].code, 2);
  EXPECT_EQ(callback.reports[0].entity, empty);
  EXPECT_EQ(callback.reports[1].code, 1);
}

// ---- partial writing

struct PartialDocument {
  // Common input of the partial tests: TOP refers to A (layer 1) and B (layer 2) and has a layer 1
  // boundary of its own, while L5 (layer 5) is referenced by nothing. The layer infos are read
  // back from the loaded document, so their indices match its entities.
  std::unique_ptr<Loaded> loaded;
  std::vector<CVORNLayerInfo> infos;
  std::vector<CVORNLayerInfo*> pointers;

  PartialDocument() {
    Gds g;
    g.OpenLibrary().BgnStr("A").Boundary(1, 0, Square(0, 0, 2)).EndStr();
    g.BgnStr("B").Boundary(2, 0, Square(0, 0, 3)).EndStr();
    g.BgnStr("L5").Boundary(5, 0, Square(0, 0, 4)).EndStr();
    g.BgnStr("TOP").Sref("A", 0, 0).Sref("B", 10, 0).Boundary(1, 0, Square(5, 5, 1)).EndStr();
    g.EndLib();
    loaded = LoadBytes(g.bytes);
    const short n = static_cast<short>(loaded->doc->GetNumLayers(0x1));
    // Sized in one step before any address is taken: pointers refers into this vector, and growing
    // it later would leave those pointers dangling.
    infos = std::vector<CVORNLayerInfo>(n);
    for (auto& i : infos) pointers.push_back(&i);
    loaded->doc->GetLayerInfos(n, pointers.data(), true, 0x1);
  }
  // Returns a pointer into infos, so a caller can change the entry in place, or null if no layer
  // has that number.
  CVORNLayerInfo* Layer(short number) {
    for (auto& i : infos) {
      if (i.layer == number) return &i;
    }
    return nullptr;
  }
};

TEST(GdsiiPartial, WritesTheChosenStructuresUnderALibraryOfItsOwn) {
  PartialDocument d;
  SVORNBaseEntity* chosen[1] = {d.loaded->Structure("TOP")};
  SDllSaveOptions o = Options();
  o.savePartially = true;
  o.partialParams.entityCount = 1;
  o.partialParams.entities = chosen;
  const Saved s = SaveDocument(d.loaded->doc.get(), o);
  EXPECT_EQ(s.result, 1);
  // Choosing TOP brings in A and B through its references, again ahead of TOP. L5 is neither
  // chosen nor referenced and stays out.
  EXPECT_EQ(WrittenStructures(s.bytes), (std::vector<std::string>{"A", "B", "TOP"}));
  const std::vector<std::string> lines = Lines(s.bytes);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LIBNAME Structures"), lines.end());
}

TEST(GdsiiPartial, TheLayerListFiltersAndRenumbers) {
  {
    SCOPED_TRACE("layer 2 off, layer 1 to 12");
    PartialDocument d;
    CVORNLayerInfo* one = d.Layer(1);
    CVORNLayerInfo* two = d.Layer(2);
    ASSERT_TRUE(one && two);
    // Hiding layer 2 leaves B without content, so both B and the reference to it in TOP must
    // disappear from the output.
    two->visible = false;
    CVORNLayerInfo* list[2] = {one, two};
    int16_t targets[2] = {12, 2};
    SVORNBaseEntity* chosen[1] = {d.loaded->Structure("TOP")};
    CVORNRecordingCallback callback;
    SDllSaveOptions o = Options();
    o.savePartially = true;
    o.callback = &callback;
    o.reportContext = &callback;
    o.partialParams = SSavePartiallyParams();
    o.partialParams.entityCount = 1;
    o.partialParams.entities = chosen;
    o.partialParams.layerMapActive = true;
    o.partialParams.layerCount = 2;
    o.partialParams.layers = list;
    o.partialParams.targetLayers = targets;
    const Saved s = SaveDocument(d.loaded->doc.get(), o);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(WrittenStructures(s.bytes), (std::vector<std::string>{"A", "TOP"}));
    const std::vector<std::string> lines = Lines(s.bytes);
    // One boundary from A and one from TOP itself, both moved from layer 1 to 12.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LAYER 12"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LAYER 2"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SNAME B"), 0);
    ASSERT_FALSE(callback.reports.empty());
    // The structure emptied by the filter is reported with code 3, unlike a structure that had no
    // children to begin with, which gets code 2.
    EXPECT_EQ(callback.reports[0].code, 3);
    EXPECT_EQ(callback.reports[0].entity, d.loaded->Structure("B"));
    EXPECT_EQ(callback.reports.back().code, 1);
  }
  {
    SCOPED_TRACE("an active but empty list keeps everything");
    PartialDocument d;
    int16_t targets[1] = {0};
    // The arrays are present but the count is 0, so the null entry must not be read. An empty list
    // means no filter rather than a filter that rejects every layer.
    CVORNLayerInfo* list[1] = {nullptr};
    SDllSaveOptions o = Options();
    o.savePartially = true;
    o.partialParams.layerMapActive = true;
    o.partialParams.layerCount = 0;
    o.partialParams.layers = list;
    o.partialParams.targetLayers = targets;
    const Saved s = SaveDocument(d.loaded->doc.get(), o);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(WrittenStructures(s.bytes), (std::vector<std::string>{"A", "B", "L5", "TOP"}));
  }
}

TEST(GdsiiPartial, ChosenElementsOutsideStructuresAreNotWritten) {
  PartialDocument d;
  SVORN2DBaseStructure* a = d.loaded->Structure("A");
  // The first choice is a boundary inside A, not a structure. It is neither written by itself nor
  // does it pull in A, so the single boundary in the output is that of L5.
  SVORNBaseEntity* chosen[2] = {a->children[0], d.loaded->Structure("L5")};
  SDllSaveOptions o = Options();
  o.savePartially = true;
  o.partialParams.entityCount = 2;
  o.partialParams.entities = chosen;
  const Saved s = SaveDocument(d.loaded->doc.get(), o);
  EXPECT_EQ(WrittenStructures(s.bytes), std::vector<std::string>{"L5"});
  const std::vector<std::string> lines = Lines(s.bytes);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "BOUNDARY"), 1);
}

}  // namespace
