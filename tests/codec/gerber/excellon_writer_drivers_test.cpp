// The Excellon save drivers: what cannot be saved leaves the target alone, partial saves and
// their layer filter, the walk's result, the reports, drill files read and written back
// (patterns, units), the document left as it was, cycles and large inputs.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "excellon_records.h"
#include "excellon_test_support.h"
#include "layer_info.h"
#include "writer_test_support.h"

namespace {

using gerber_writer_test::Count;
using gerber_writer_test::Fixture;
using gerber_writer_test::Lines;
using gerber_writer_test::ReadAll;
using Strings = std::vector<std::string>;

// Runs whole Excellon saves through GerberSaveFile and checks the result value, the reports and
// the written text. Documents are either built entity by entity in a Fixture or loaded from drill
// text and saved back by SaveLoaded. Body and Hits cut the written lines down to the part a test
// compares. The cycle test also drives the record creator directly, because the false it returns
// does not show in the result of the full save.
bool FileExists(std::string const& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

SDllSaveOptions ExcellonOptions(Fixture& f) {
  SDllSaveOptions o = f.Options();
  o.outputFileType = FileLoaderTypeExcellon;
  return o;
}

// The lines between "%" and "M30".
Strings Body(Strings const& lines) {
  Strings out;
  bool in = false;
  for (std::string const& l : lines) {
    if (l == "M30") break;
    // Storing comes before the check for "%", so the marker line itself is never part of the body.
    if (in) out.push_back(l);
    if (l == "%") in = true;
  }
  return out;
}

Strings Hits(Strings const& lines) {
  Strings out;
  for (std::string const& l : Body(lines))
    if (!l.empty() && l[0] == 'X') out.push_back(l);
  return out;
}

int CountCode(CVORNRecordingCallback const& callback, int code) {
  return static_cast<int>(std::count_if(callback.reports.begin(), callback.reports.end(),
                                        [code](auto const& r) { return r.code == code; }));
}

// Saves a loaded document as Excellon with its own units and references expanded.
std::string SaveLoaded(gerber_test::Loaded& loaded, int* result = nullptr) {
  gerber_test::TempPath path("back.drl");
  SDllSaveOptions o;
  o.sourceInterface = loaded.doc.get();
  o.outputFileType = FileLoaderTypeExcellon;
  o.fileName = path.c_str();
  o.userUnit = loaded.doc->GetUnit(VORNUnitUser);
  o.metersPerUnit = loaded.doc->GetUnit(VORNUnitMetersPerUnit);
  o.referenceMode = true;
  const int r = GerberSaveFile(&o);
  if (result != nullptr) *result = r;
  return ReadAll(path.str());
}

TEST(ExcellonWriterDrivers, WhatCannotBeSavedLeavesTheTargetAlone) {
  gerber_test::TempPath target("kept.drl");
  Fixture f;
  f.Add(f.Circle(0, 0, 197));
  f.Finish();
  // A further library joins the main list after Finish, and the save must then give 0 without
  // creating the file. The circle shows that the refusal is not due to a lack of holes.
  f.doc->AddEntity(f.Make<SVORN2DBaseLibrary>(BaseEntityLibrary), VORNEntityCategoryMain);
  SDllSaveOptions o = ExcellonOptions(f);
  o.fileName = target.c_str();
  EXPECT_EQ(GerberSaveFile(&o), 0);
  EXPECT_FALSE(FileExists(target.str()));

  CVORN2DApplicationInterface empty;
  SDllSaveOptions e;
  e.sourceInterface = &empty;
  e.outputFileType = FileLoaderTypeExcellon;
  e.fileName = target.c_str();
  EXPECT_EQ(GerberSaveFile(&e), 0);
  e.savePartially = true;
  EXPECT_EQ(GerberSaveFile(&e), 0);
  EXPECT_FALSE(FileExists(target.str()));

  // A library without structures gives a program without hits or a clean 0, never a crash.
  Fixture bare;
  auto* library = bare.Make<SVORN2DBaseLibrary>(BaseEntityLibrary);
  bare.doc->AddEntity(library, VORNEntityCategoryMain);
  bare.library = library;
  SDllSaveOptions b = ExcellonOptions(bare);
  b.fileName = target.c_str();
  const int r = GerberSaveFile(&b);
  // Both outcomes pass, but a save that reports anything other than 0 must have written its
  // program through to the closing M30.
  EXPECT_TRUE(r == 0 || ReadAll(target.str()).find("M30\r\n") != std::string::npos);
}

TEST(ExcellonWriterDrivers, APartialSaveWritesNoHitOfAHiddenLayer) {
  Fixture f;
  f.Add(f.Circle(10000, 0, 197))->SetQLNLayerId(3);
  f.Add(f.Circle(20000, 0, 197))->SetQLNLayerId(5);
  f.Finish();
  CVORNLayerInfo hidden;
  hidden.index = 3;
  hidden.visible = false;
  // The list may hold null entries, which have to be passed over. Layer 5 has no entry at all and
  // its hit is still written, so a layer missing from the list does not count as hidden.
  CVORNLayerInfo* layers[] = {nullptr, &hidden};
  SVORNBaseEntity* entities[] = {f.top};
  SDllSaveOptions o = ExcellonOptions(f);
  o.savePartially = true;
  o.partialParams.entityCount = 1;
  o.partialParams.entities = entities;
  o.partialParams.layerMapActive = true;
  o.partialParams.layerCount = 2;
  o.partialParams.layers = layers;
  int result = 0;
  EXPECT_EQ(Body(Lines(f.Save(o, &result))), (Strings{"T01", "X02Y0"}));
  EXPECT_EQ(result, 1);
}

TEST(ExcellonWriterDrivers, TheWalksFailureCountsOnlyInAPartialSave) {
  Fixture f;
  f.Add(f.Circle(0, 0, 197));
  // Six points make a five-sided outline, which cannot become a drill once squaresToDrills is set.
  // It makes the walk fail, yet the circle is still written.
  f.Add(f.Polygon({0, 0, 10, 0, 20, 5, 10, 10, 0, 10, 0, 0}));
  f.Add(f.Structure("EMPTY", {}));
  SDllSaveOptions o = ExcellonOptions(f);
  o.squaresToDrills = true;
  int result = 0;
  EXPECT_EQ(Hits(Lines(f.Save(o, &result))), (Strings{"X0Y0"}));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(CountCode(f.callback, 1), 1);
  EXPECT_EQ(f.callback.reports.back().code, 1);
  EXPECT_EQ(CountCode(f.callback, 2), 1);

  // The counts below are for the second save alone, so the reports of the first have to go.
  f.callback.reports.clear();
  o.savePartially = true;
  f.Save(o, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(CountCode(f.callback, 1), 1);
  EXPECT_EQ(f.callback.reports.back().code, 1);
  EXPECT_EQ(CountCode(f.callback, 2), 1);

  // With squares left alone the outline is simply no drill, so nothing fails and the partial save
  // of the same document gives 1.
  o.squaresToDrills = false;
  f.Save(o, &result);
  EXPECT_EQ(result, 1);
}

TEST(ExcellonWriterDrivers, ADrillFileComesBackWithItsToolsAndPatterns) {
  // Without the walk in the library's own units every 2.4-inch diameter would count as 0.
  auto plain = excellon_test::LoadExcellon(
      "M48\nM72\nT01C0.0394\nT02C0.0472\n%\nT01\nX005Y0025\nT02\nX01Y005\nM30\n");
  ASSERT_EQ(plain->load, 1);
  int result = 0;
  EXPECT_EQ(SaveLoaded(*plain, &result),
            "M48\r\nM72\r\nINCH,LZ\r\nT01C0.0394\r\nT02C0.0472\r\n%\r\nT01\r\nX005Y0025\r\n"
            "T02\r\nX01Y005\r\nM30\r\n");
  EXPECT_EQ(result, 1);

  // A pattern and two repetitions with the offset X01 each: the hits at 0, d and 2d.
  auto pattern = excellon_test::LoadExcellon(
      "M48\nM72\nT01C0.0394\n%\nM25\nT01\nX001Y001\nX002Y001\nX003Y001\nM01\nM02X01\nM02X01\n"
      "M08\nM30\n");
  ASSERT_EQ(pattern->load, 1);
  const Strings lines = Lines(SaveLoaded(*pattern, &result));
  EXPECT_EQ(result, 1);
  Strings hits = Hits(lines);
  std::sort(hits.begin(), hits.end());
  // Trailing zeros are dropped, so X001 is 0.1 inch and X01 is 1 inch. The offsets add up: the hit
  // at X001 comes back at X011 (1.1 inches) and at X021 (2.1 inches).
  EXPECT_EQ(hits, (Strings{"X001Y001", "X002Y001", "X003Y001", "X011Y001", "X012Y001",
                           "X013Y001", "X021Y001", "X022Y001", "X023Y001"}));
  EXPECT_EQ(Count(lines, "T01C0.0394"), 1);
}

TEST(ExcellonWriterDrivers, ASaveLeavesTheDocumentsUnitsAndFormat) {
  Fixture f;
  f.Add(f.Circle(0, 0, 400));
  f.Finish();
  f.doc->SetUnit(VORNUnitUser, 1e-3, true);
  f.doc->SetUnit(VORNUnitMetersPerUnit, 1e-6, true);
  f.doc->SetCoordFormat2D(5, 6, true);
  // The first pass saves in the document's own units, the second in inch steps that differ from
  // them. Units that a save left behind in the document would therefore fail the exact comparisons
  // below.
  for (double userUnit : {1e-3, 1e-4}) {
    SDllSaveOptions o = ExcellonOptions(f);
    o.userUnit = userUnit;
    o.metersPerUnit = userUnit == 1e-3 ? 1e-6 : 2.54e-6;
    int result = 0;
    f.Save(o, &result);
    EXPECT_EQ(result, 1);
    short integers = 0, decimals = 0;
    ASSERT_TRUE(f.doc->GetCoordFormat2D(integers, decimals));
    EXPECT_EQ(integers, 5);
    EXPECT_EQ(decimals, 6);
    EXPECT_EQ(f.doc->GetUnit(VORNUnitUser), 1e-3);
    EXPECT_EQ(f.doc->GetUnit(VORNUnitMetersPerUnit), 1e-6);
  }
}

TEST(ExcellonWriterDrivers, ACycleOfReferencesEndsWithFalse) {
  Fixture f;
  double origin[2] = {0, 0};
  // A and B must both exist before either can be referenced, so they start with a circle each and
  // the references that close the cycle are appended afterwards.
  auto* a = f.Referenced("A", {f.Circle(0, 0, 197)});
  auto* b = f.Referenced("B", {f.Circle(100, 0, 236)});
  auto reference = [&](SVORN2DBaseStructure* to) {
    auto* r = f.Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
    r->referencedEntity = to;
    r->CopyString(r->referenceName, to->name);
    r->SetXYCoords(2, origin);
    return r;
  };
  auto append = [&](SVORN2DBaseStructure* s, SVORN2DBaseEntity* e) {
    SVORN2DBaseEntity** grown =
        f.doc->CreateArrayOf2DEntityPointers(s->numChildren + 1, BaseEntityStructure);
    // Each child moves to the new array and its old slot is cleared, so that deleting the old
    // array cannot take the children with it.
    for (int i = 0; i < s->numChildren; ++i) grown[i] = s->children[i], s->children[i] = nullptr;
    grown[s->numChildren] = e;
    SVORN2DBaseEntity** old = s->children;
    // The delete call gets local copies, because the structure's own count is still needed for the
    // increment below.
    int32_t count = s->numChildren;
    VORNDeleteEntityArray(old, count);
    s->children = grown;
    s->numChildren += 1;
  };
  append(a, reference(b));
  append(b, reference(a));
  auto* start = f.Add(reference(a));
  SDllSaveOptions o = ExcellonOptions(f);
  int result = 0;
  const Strings hits = Hits(Lines(f.Save(o, &result)));
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(hits.empty());

  gerber_test::TempPath path("cycle.drl");
  CGERBER_File file(path.c_str(), f.doc.get(), nullptr);
  ASSERT_TRUE(file.OpenWriter(CompressionDiscard, 0));
  // Without GerberSaveFile the coordinate format and the stage have to be set by hand before the
  // creator is used.
  file.SetCurCoordFormat(2, 4, 2, 4, false);
  file.SetExcellonReadWriteStage(1);
  CEXCELLON_RecordCreator creator(nullptr, file.GetWriter(), &file);
  EXPECT_FALSE(creator.CreateRecordAndWriteRecordData(start, &o));
}

TEST(ExcellonWriterDrivers, LargeInputsEndCleanly) {
  // 10,000 distinct diameters.
  Fixture many;
  // Circle i has a diameter of 2 * i steps, so neighbours differ by 0.0002 inch and stay distinct
  // in four decimals. The last one is 20000 steps, or 2.0000 inches.
  for (int i = 1; i <= 10000; ++i) many.Add(many.Circle(i, 0, i));
  int result = 0;
  const Strings lines = Lines(many.Save(ExcellonOptions(many), &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Count(lines, "T10000C2.0000"), 1);
  EXPECT_EQ(Hits(lines).size(), 10000u);

  // An array of 1000 x 1000 holes is written hit by hit, once.
  Fixture grid;
  auto* hole = grid.Referenced("HOLE", {grid.Circle(0, 0, 100)});
  grid.Add(grid.Array(hole, 1000, 1000, {0, 0, 1000000, 0, 0, 1000000}));
  SDllSaveOptions o = ExcellonOptions(grid);
  const std::string text = grid.Save(o, &result);
  EXPECT_EQ(result, 1);
  // The header, tool and end lines contain no X, so each X in the text is one hit.
  EXPECT_EQ(std::count(text.begin(), text.end(), 'X'), 1000000);
}

}  // namespace
