// The Gerber save drivers: what cannot be saved leaves the target alone, partial saves and their
// layer filter, tools inside referenced structures, cycles and deep chains, the reports, and
// failures of the disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codec_directory.h"
#include "file_size_limit.h"
#include "layer_info.h"
#include "writer_test_support.h"

namespace {

using gerber_writer_test::Body;
using gerber_writer_test::Count;
using gerber_writer_test::CountSuffix;
using gerber_writer_test::Fixture;
using gerber_writer_test::ReadAll;
using gerber_writer_test::WriteAlone;
using Strings = std::vector<std::string>;

bool FileExists(std::string const& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

std::vector<int> ReportCodes(CVORNRecordingCallback const& callback) {
  std::vector<int> codes;
  for (auto const& r : callback.reports) codes.push_back(r.code);
  return codes;
}

TEST(GerberWriterDrivers, WhatCannotBeSavedLeavesTheTargetAlone) {
  gerber_test::TempPath target("kept.gbr");
  {
    // Two libraries.
    Fixture f;
    f.Add(f.Polyline({0, 0, 1, 0}));
    f.Finish();
    auto* second = f.Make<SVORN2DBaseLibrary>(BaseEntityLibrary);
    f.doc->AddEntity(second, VORNEntityCategoryMain);
    SDllSaveOptions o = f.Options();
    o.fileName = target.c_str();
    EXPECT_EQ(GerberSaveFile(&o), 0);
    EXPECT_FALSE(FileExists(target.str()));
    gerber_test::WriteFile(target.str(), "old");
    EXPECT_EQ(GerberSaveFile(&o), 0);
    EXPECT_EQ(ReadAll(target.str()), "old");
  }
  {
    CVORN2DApplicationInterface empty;
    SDllSaveOptions o;
    o.sourceInterface = &empty;
    o.fileName = target.c_str();
    EXPECT_EQ(GerberSaveFile(&o), 0);
    o.savePartially = true;
    EXPECT_EQ(GerberSaveFile(&o), 0);
    o.savePartially = false;
    o.outputFileType = FileLoaderTypeExcellon;
    EXPECT_EQ(GerberSaveFile(&o), 0);
    EXPECT_EQ(ReadAll(target.str()), "old");
  }
  {
    Fixture f;
    f.Add(f.Polyline({0, 0, 1, 0}));
    f.Finish();
    SDllSaveOptions o = f.Options();
    char directory[] = "/tmp";
    o.fileName = directory;
    EXPECT_EQ(GerberSaveFile(&o), 0);
    ASSERT_TRUE(test_support::CodecFound("gerbercodec.dll"));
    EXPECT_EQ(f.doc->SaveIntoFile(&o), 0);
  }
}

TEST(GerberWriterDrivers, APartialSaveWritesWhatItsLayerListShows) {
  Fixture f;
  f.Add(f.Polyline({0, 0, 3, 0}))->SetQLNLayerId(3);
  f.Add(f.Polyline({0, 0, 5, 0}))->SetQLNLayerId(5);
  f.Finish();
  CVORNLayerInfo hidden;
  hidden.index = 3;
  hidden.visible = false;
  CVORNLayerInfo* layers[] = {nullptr, &hidden};
  SVORNBaseEntity* entities[] = {f.top};
  SDllSaveOptions o = f.Options();
  o.savePartially = true;
  o.partialParams.entityCount = 1;
  o.partialParams.entities = entities;
  o.partialParams.layerMapActive = true;
  o.partialParams.layerCount = 2;
  o.partialParams.layers = layers;
  int result = 0;
  EXPECT_EQ(Body(f.Save(o, &result)), (Strings{"X0Y0D02*", "X5Y0D01*"}));
  EXPECT_EQ(result, 1);

  // A tool in the list is written like a structure.
  auto* tool = f.Structure("T", {f.Polyline({0, 0, 7, 0})}, BaseEntityTool);
  SVORNBaseEntity* tools[] = {tool};
  o.partialParams.entities = tools;
  o.partialParams.layerMapActive = false;
  EXPECT_EQ(Body(f.Save(o, &result)), (Strings{"X0Y0D02*", "X7Y0D01*"}));
  SVORNBaseEntity* owned = tool;
  f.doc->DeleteBaseEntity(owned);
}

TEST(GerberWriterDrivers, ToolsInsideARepeatedBlockComeBackWithTheirFlashes) {
  Fixture f;
  auto* aperture = f.Aperture({f.Circle(0, 0, 50)});
  auto* tool = f.Structure("D10", {f.Point(0, 0, aperture), f.Point(1000, 0, aperture)},
                           BaseEntityTool);
  auto* block = f.Referenced("Block_used_in_Step_and_Repeat_1", {tool});
  f.Add(f.Array(block, 2, 1, {0, 0, 10000, 0, 0, 0}));
  SDllSaveOptions o = f.Options();
  const Strings flat = Body(f.Save(o));
  EXPECT_EQ(Count(flat, "G36*"), 4);
  o.gerberStepRepeatOption = true;
  const Strings repeated = Body(f.Save(o));
  EXPECT_EQ(Count(repeated, "%SRX2Y1I0.5000J0.0000*%"), 1);
  EXPECT_EQ(Count(repeated, "G36*"), 2);
}

// A cycle ends its walk with false but loses nothing: the save writes each shape once. A chain
// deeper than the writer follows would lose its deepest levels: the save fails and says why.
TEST(GerberWriterDrivers, CyclesAndDeepChainsEndWithFalse) {
  {
    Fixture f;
    auto* a = f.Referenced("A", {});
    auto* b = f.Referenced("B", {f.Polyline({0, 0, 1, 0})});
    auto* toB = f.Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
    toB->referencedEntity = b;
    double origin[2] = {0, 0};
    toB->SetXYCoords(2, origin);
    auto* toA = f.Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
    toA->referencedEntity = a;
    toA->SetXYCoords(2, origin);
    a->numChildren = 1;
    a->children = f.doc->CreateArrayOf2DEntityPointers(1, BaseEntityStructure);
    a->children[0] = toB;
    // B gets the way back beside its polyline.
    SVORN2DBaseEntity** grown = f.doc->CreateArrayOf2DEntityPointers(2, BaseEntityStructure);
    grown[0] = b->children[0];
    grown[1] = toA;
    b->children[0] = nullptr;
    SVORN2DBaseEntity** old = b->children;
    int32_t oldCount = b->numChildren;
    VORNDeleteEntityArray(old, oldCount);
    b->children = grown;
    b->numChildren = 2;
    auto* start = f.Add(f.Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference));
    start->referencedEntity = a;
    start->SetXYCoords(2, origin);
    EXPECT_FALSE(WriteAlone(f, start, f.Options()));
    int result = 0;
    const Strings body = Body(f.Save(f.Options(), &result));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(CountSuffix(body, "D02*"), 1);
  }
  struct Case {
    int depth;
    bool whole;
  } const chains[] = {{1000, true}, {1100, false}, {2000, false}};
  for (Case const& c : chains) {
    SCOPED_TRACE(c.depth);
    Fixture f;
    SVORN2DBaseEntity* below = f.Polyline({0, 0, 1, 0});
    for (int i = 0; i < c.depth; ++i) {
      auto* s = f.Referenced("S", {below});
      auto* r = f.Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
      r->referencedEntity = s;
      double origin[2] = {1, 0};
      r->SetXYCoords(2, origin);
      below = r;
    }
    f.Add(below);
    EXPECT_EQ(WriteAlone(f, below, f.Options()), c.whole);
    int result = -1;
    SDllSaveOptions o = f.Options();
    const Strings body = Body(f.Save(o, &result));
    // Save copies the options: the refusal is asked of a second save's own record.
    SDllSaveOptions again = f.Options();
    gerber_test::TempPath path("again.gbr");
    again.fileName = path.c_str();
    EXPECT_EQ(GerberSaveFile(&again), result);
    if (c.whole) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(CountSuffix(body, "D02*"), 1);
      EXPECT_STREQ(again.refusal, "");
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_STREQ(again.refusal, "the hierarchy is nested more than 1024 levels deep");
    }
  }
}

TEST(GerberWriterDrivers, StructuresLeftOutAreReportedAndEverySaveEndsItsReport) {
  Fixture f;
  f.Add(f.Polyline({0, 0, 1, 0}));
  auto* empty = f.Structure("EMPTY", {});
  f.structures.push_back(empty);
  auto* hidden = f.Structure("HIDDEN", {f.Polyline({0, 0, 2, 0})});
  hidden->children[0]->SetQLNLayerId(3);
  f.structures.push_back(hidden);
  int result = 0;
  f.Save(f.Options(), &result);
  EXPECT_EQ(result, 1);
  std::vector<int> codes = ReportCodes(f.callback);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 2), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), 1);
  EXPECT_EQ(codes.back(), 1);

  f.callback.reports.clear();
  CVORNLayerInfo layer3;
  layer3.index = 3;
  layer3.visible = false;
  CVORNLayerInfo* layers[] = {&layer3};
  SDllSaveOptions o = f.Options();
  o.savePartially = true;
  o.partialParams.layerMapActive = true;
  o.partialParams.layerCount = 1;
  o.partialParams.layers = layers;
  f.Save(o, &result);
  EXPECT_EQ(result, 1);
  codes = ReportCodes(f.callback);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 2), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 3), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), 1);
  EXPECT_EQ(codes.back(), 1);
}

// The whole save walks only what can be reported; without a layer filter its reports are the
// partial save's, whose walk sees the whole library.
TEST(GerberWriterDrivers, TheWholeSaveReportsWhatTheFullWalkReports) {
  Fixture f;
  auto* aperture = f.Aperture({f.Circle(0, 0, 5)});
  for (int i = 0; i < 3; ++i) {
    auto* tool = f.Structure("TOOL", {f.Point(10.0 * i, 0, aperture)}, BaseEntityTool);
    f.structures.push_back(tool);
  }
  f.structures.push_back(f.Structure("EMPTY", {}));
  auto* inner = f.Referenced("INNER", {});
  f.structures.push_back(f.Structure("OUTER", {f.Array(inner, 1, 1, {0, 0, 0, 0, 0, 0})}));
  auto* bare = f.Make<SVORN2DBasePoint>(BaseEntityPoint);
  f.structures.push_back(f.Structure("BARE", {bare}));
  auto* shared = f.Structure("SHARED", {f.Polyline({0, 0, 1, 0})});
  f.structures.push_back(shared);
  f.structures.push_back(f.Structure("USES", {f.Array(shared, 1, 1, {0, 0, 0, 0, 0, 0})}));
  f.Add(f.Polyline({0, 0, 1, 0}));

  auto reports = [&f](bool partially) {
    f.callback.reports.clear();
    SDllSaveOptions o = f.Options();
    o.savePartially = partially;
    int result = 0;
    f.Save(o, &result);
    EXPECT_EQ(result, 1);
    std::vector<std::pair<int, SVORNBaseEntity*>> out;
    for (auto const& r : f.callback.reports) out.emplace_back(r.code, r.entity);
    return out;
  };
  const auto whole = reports(false);
  EXPECT_EQ(whole, reports(true));
  // EMPTY and INNER are empty; OUTER (only INNER) and BARE (a point without its coordinates
  // is found by nothing) have nothing to write; then the end.
  std::vector<int> codes;
  for (auto const& r : whole) codes.push_back(r.first);
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{1, 2, 2, 3, 3}));
  EXPECT_EQ(whole.back().first, 1);
}

// Through the document's SaveIntoFile: a save that runs out of room keeps the old file and
// leaves no temporary behind.
TEST(GerberWriterDrivers, AFullDiskKeepsTheOldFile) {
  char pattern[] = "/tmp/gerber_full_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string target = dir + "/out.gbr";
  gerber_test::WriteFile(target, "old content");
  Fixture f;
  for (int i = 0; i < 2000; ++i) f.Add(f.Polyline({0, 0, 100.0 * i, 0}));
  f.Finish();
  // The loader finds the codec, and without the limit the same save succeeds and passes it.
  ASSERT_TRUE(test_support::CodecFound("gerbercodec.dll"));
  {
    const std::string free = dir + "/free.gbr";
    SDllSaveOptions o = f.Options();
    std::string name = free;
    o.fileName = name.data();
    ASSERT_TRUE(f.doc->SaveIntoFile(&o));
    ASSERT_GT(ReadAll(free).size(), 4096u);
    std::remove(free.c_str());
  }
  const int saved = test_support::RunWithFileSizeLimit(4096, [&] {
    SDllSaveOptions o = f.Options();
    std::string name = target;
    o.fileName = name.data();
    return f.doc->SaveIntoFile(&o);
  });
  EXPECT_EQ(saved, 0) << "the save reported success";
  EXPECT_EQ(ReadAll(target), "old content");
  EXPECT_EQ(test_support::DirectoryEntries(dir), std::vector<std::string>{"out.gbr"});
  std::remove(target.c_str());
  ::rmdir(dir.c_str());
}

}  // namespace

namespace {

// A Gerber text loaded through the codec's entry and saved again with the fixture's options.
std::string Resave(std::string const& text, bool stepRepeat) {
  auto loaded = gerber_test::LoadText(text);
  EXPECT_EQ(loaded->load, 1);
  SDllSaveOptions o;
  o.sourceInterface = loaded->doc.get();
  o.outputFileType = FileLoaderTypeGerber;
  o.userUnit = loaded->doc->GetUnit(VORNUnitUser);
  o.metersPerUnit = loaded->doc->GetUnit(VORNUnitMetersPerUnit);
  o.writeNativeShapes = true;
  o.referenceMode = true;
  o.gerberStepRepeatOption = stepRepeat;
  gerber_test::TempPath path("resaved.gbr");
  o.fileName = path.c_str();
  EXPECT_EQ(GerberSaveFile(&o), 1);
  return ReadAll(path.str());
}

TEST(GerberWriterDrivers, ReadFilesComeBackWithTheirRepeatedFlashesAndHoles) {
  const std::string repeated =
      "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\n%SRX2Y1I0.5J0*%\nD10*\nX0Y0D03*\nX1000Y0D03*\n"
      "%SR*%\nM02*\n";
  EXPECT_EQ(Count(Body(Resave(repeated, false)), "G36*"), 4);
  const Strings block = Body(Resave(repeated, true));
  EXPECT_EQ(Count(block, "%SRX2Y1I0.5000J0.0000*%"), 1);
  EXPECT_EQ(Count(block, "G36*"), 2);

  // A round flash with a round hole is one region that cuts the hole in.
  const Strings holed = Body(Resave("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.5X0.2*%\nD10*\nX0Y0D03*\nM02*\n", false));
  EXPECT_EQ(Count(holed, "G36*"), 1);
  EXPECT_EQ(Count(holed, "X1000Y0D01*"), 2);  // on the hole, reached and left
}

}  // namespace
