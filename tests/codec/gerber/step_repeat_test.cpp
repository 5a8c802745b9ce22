// Step and repeat: the block's structure and its array reference, counts and steps, what ends
// a block, and what a block keeps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gerber_test_support.h"
#include "gerbv_pictures.h"
#include "reference.h"

namespace {

using namespace gerber_test;

const std::string kHead = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%\n";

std::unique_ptr<Loaded> Load(std::string const& blocks) { return LoadText(kHead + blocks + "M02*\n"); }

// The array references the library's tools wrap, in order.
std::vector<SVORN2DBaseArrayReference*> Arrays(Loaded& loaded) {
  std::vector<SVORN2DBaseArrayReference*> out;
  for (SVORN2DBaseEntity* e : Drawn(loaded)) {
    if (e->GetBaseEntityType() == BaseEntityArrayReference)
      out.push_back(static_cast<SVORN2DBaseArrayReference*>(e));
  }
  return out;
}

// The library's structures named as step-and-repeat blocks.
std::vector<SVORN2DBaseStructure*> Blocks(Loaded& loaded) {
  std::vector<SVORN2DBaseStructure*> out;
  for (SVORN2DBaseLibrary* library : Libraries(*loaded.doc)) {
    for (SVORN2DBaseStructure* s : Children(library, BaseEntityStructure)) {
      if (std::string(s->name).rfind("Block_used_in_Step_and_Repeat_", 0) == 0) out.push_back(s);
    }
  }
  return out;
}

TEST(GerberStepRepeat, ABlockBecomesAStructurePlacedByAnArray) {
  auto loaded = Load("%SRX3Y2I1.0J0.5*%D10*X0Y0D02*X100Y0D01*%SR*%");
  auto blocks = Blocks(*loaded);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_STREQ(blocks[0]->name, "Block_used_in_Step_and_Repeat_1");
  EXPECT_TRUE(blocks[0]->referenced);
  ASSERT_EQ(blocks[0]->numChildren, 1);
  ASSERT_EQ(blocks[0]->children[0]->GetBaseEntityType(), BaseEntityTool);
  auto* tool = static_cast<SVORN2DBaseTool*>(blocks[0]->children[0]);
  EXPECT_STREQ(tool->aperture->name, "ADD10");
  EXPECT_EQ(tool->numChildren, 1);
  auto arrays = Arrays(*loaded);
  ASSERT_EQ(arrays.size(), 1u);
  EXPECT_EQ(arrays[0]->referencedEntity, blocks[0]);
  EXPECT_STREQ(arrays[0]->referenceName, "Block_used_in_Step_and_Repeat_1");
  EXPECT_EQ(arrays[0]->numCols, 3);
  EXPECT_EQ(arrays[0]->numRows, 2);
  EXPECT_EQ(Points(arrays[0]), (std::vector<long long>{0, 0, 30000, 0, 0, 10000}));
}

TEST(GerberStepRepeat, CountsAndSteps) {
  struct SCase {
    std::string sr;
    int cols, rows;
    std::vector<long long> points;
  };
  const SCase cases[] = {
      {"%SRX3I0.5*%", 3, 1, {0, 0, 15000, 0, 0, 5000}},
      {"%SRY2J0.25*%", 1, 2, {0, 0, 2500, 0, 0, 5000}},
      {"%SRX1Y1I0J0*%", 1, 1, {0, 0, 0, 0, 0, 0}},
      // Counts below 1 count as 1 (a negative count would make an array nobody draws).
      {"%SRX-3Y0I1J1*%", 1, 1, {0, 0, 10000, 0, 0, 10000}},
      // A step of 400 digits is not finite and counts as 0; the other step stands in.
      {"%SRX2Y2I" + std::string(400, '9') + "J0.1*%", 2, 2, {0, 0, 2000, 0, 0, 2000}},
      // Large counts are kept.
      {"%SRX2000000000Y2000000000I0.001J0.001*%", 2000000000, 2000000000,
       {0, 0, 20000000000LL, 0, 0, 20000000000LL}},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.sr);
    auto loaded = Load(c.sr + "D10*X5Y5D03*%SR*%");
    auto arrays = Arrays(*loaded);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0]->numCols, c.cols);
    EXPECT_EQ(arrays[0]->numRows, c.rows);
    EXPECT_EQ(Points(arrays[0]), c.points);
  }
  // '%SR*%' alone opens nothing.
  auto closing = Load("%SR*%D10*X5Y5D03*");
  EXPECT_TRUE(Arrays(*closing).empty());
  EXPECT_TRUE(Blocks(*closing).empty());
  EXPECT_EQ(Drawn(*closing).size(), 1u);
}

TEST(GerberStepRepeat, WhatEndsABlock) {
  // A second SR closes the first; blocks are numbered through the file.
  auto two = Load("%SRX2Y1I1J0*%D10*X5Y5D03*%SRX1Y3I0J1*%D10*X6Y6D03*X7Y7D03*%SR*%");
  auto blocks = Blocks(*two);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_STREQ(blocks[0]->name, "Block_used_in_Step_and_Repeat_1");
  EXPECT_STREQ(blocks[1]->name, "Block_used_in_Step_and_Repeat_2");
  EXPECT_EQ(static_cast<SVORN2DBaseTool*>(blocks[1]->children[0])->numChildren, 2);
  EXPECT_EQ(Arrays(*two).size(), 2u);
  // M00 closes a block: the flash after it is drawn once. M01 does not.
  auto stop = Load("%SRX2Y1I1J0*%D10*X5Y5D03*M00*D10*X6Y6D03*");
  blocks = Blocks(*stop);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(static_cast<SVORN2DBaseTool*>(blocks[0]->children[0])->numChildren, 1);
  auto optional = Load("%SRX2Y1I1J0*%D10*X5Y5D03*M01*X6Y6D03*%SR*%");
  blocks = Blocks(*optional);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(static_cast<SVORN2DBaseTool*>(blocks[0]->children[0])->numChildren, 2);
}

TEST(GerberStepRepeat, WhatABlockKeeps) {
  // A definition inside a block registers; G54 selects are kept like Dnn; a region keeps its
  // place before a later flash.
  auto loaded = Load("%SRX3Y2I0.5J0.2*%%ADD11C,0.02*%G54D11*X0Y0D02*X100Y0D01*"
                     "G36*X0Y0D02*X10Y0D01*X10Y10D01*G37*%LPC*%X5Y5D03*%LPD*%%SR*%");
  auto blocks = Blocks(*loaded);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0]->numChildren, 1);
  auto* tool = static_cast<SVORN2DBaseTool*>(blocks[0]->children[0]);
  ASSERT_NE(tool->aperture, nullptr);
  EXPECT_STREQ(tool->aperture->name, "ADD11");
  ASSERT_EQ(tool->numChildren, 3);
  EXPECT_EQ(tool->children[0]->GetBaseEntityType(), BaseEntityPolyline);
  EXPECT_EQ(tool->children[1]->GetBaseEntityType(), BaseEntityPolygon);
  EXPECT_EQ(tool->children[2]->GetBaseEntityType(), BaseEntityPoint);
  // A region directly in a block, before a draw of the same block.
  auto region = Load("%SRX2Y1I1J0*%G36*X0Y0D02*X10Y0D01*X10Y10D01*G37*X5Y5D03*%SR*%");
  blocks = Blocks(*region);
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0]->numChildren, 2);
  EXPECT_EQ(blocks[0]->children[0]->GetBaseEntityType(), BaseEntityPolygon);
  EXPECT_EQ(blocks[0]->children[1]->GetBaseEntityType(), BaseEntityPoint);
}

}  // namespace

namespace {

// The aperture selected before a block stays selected inside it: the block's drawing up to its
// own first select goes under that aperture, the rest under the block's selects.
TEST(GerberStepRepeat, TheApertureSelectedBeforeABlockStaysSelected) {
  struct Case {
    char const* blocks;
    std::vector<std::string> tools;  // the block's tools' apertures, in order
    std::vector<int> counts;         // and their children
  } const cases[] = {
      {"D10*%SRX40000Y1I0.1J0*%X0Y0D03*%SR*%", {"ADD10"}, {1}},
      {"%ADD11C,0.02*%D10*%SRX2Y1I1J0*%X0Y0D03*X100Y0D01*D11*X5Y5D03*%SR*%", {"ADD10", "ADD11"}, {2, 1}},
      {"%ADD11C,0.02*%D11*%SRX2Y1I1J0*%X0Y0D03*G36*X0Y0D02*X10Y0D01*X10Y10D01*G37*X5Y5D03*%SR*%",
       {"ADD11", "", "ADD11"}, {1, 0, 1}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.blocks);
    auto loaded = Load(c.blocks);
    auto blocks = Blocks(*loaded);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(size_t(blocks[0]->numChildren), c.tools.size());
    for (size_t i = 0; i < c.tools.size(); ++i) {
      SVORN2DBaseEntity* child = blocks[0]->children[i];
      if (c.tools[i].empty()) {
        EXPECT_NE(child->GetBaseEntityType(), BaseEntityTool);
        continue;
      }
      ASSERT_EQ(child->GetBaseEntityType(), BaseEntityTool);
      auto* tool = static_cast<SVORN2DBaseTool*>(child);
      ASSERT_NE(tool->aperture, nullptr);
      EXPECT_EQ(tool->aperture->name, c.tools[i]);
      EXPECT_EQ(tool->numChildren, c.counts[i]);
    }
  }
  // The wide block's box: 40,000 flashes of a 0.01 inch circle, 0.1 inch apart.
  auto wide = Load(cases[0].blocks);
  double box[4] = {};
  ASSERT_TRUE(wide->doc->Get2DBoundingBox(4, box, 0.0, 0, nullptr, false));
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{-50, -50, 39999050, 50}));
}

// gerbv's picture of a small block flashed and drawn under the aperture selected before it.
TEST(GerberStepRepeat, InheritedApertureAgreesWithGerbv) {
  const std::string missing = gerbv_pictures::MissingOracle(gerbv_pictures::kGerbv);
  if (!missing.empty()) GTEST_SKIP() << missing;
  TextFile file(kHead + "D10*%SRX4Y3I0.1J0.1*%X0Y0D03*X0Y0D02*X500Y300D01*%SR*%M02*\n", "sr.gbr");
  const gerbv_pictures::SComparison c = gerbv_pictures::Compare(file.str(), "inherited_sr");
  EXPECT_TRUE(c.ran);
  EXPECT_GT(c.gerbvDark, 0);
  EXPECT_TRUE(c.Passes()) << c.differing << " differing of " << c.gerbvDark;
}

}  // namespace
