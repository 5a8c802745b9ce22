// Excellon tools: definitions in the header, activations in the body, tool numbers and the
// parameters of a T line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "excellon_test_support.h"

using excellon_test::DrillRadius;
using excellon_test::HitPoints;
using excellon_test::HitTools;
using excellon_test::LoadExcellon;
using excellon_test::Lines;
using excellon_test::TheLibrary;

namespace {

// The radius the reader computes for a diameter read from the file, in a format of xDec
// decimals: diameter x 0.5 x 10^xDec.
double ExpectedRadius(char const* diameterText, int xDec) {
  gerber_test::Block block(diameterText, GerberReadModeExcellon);
  double diameter = 0;
  EXPECT_TRUE(block.parser().ReadDouble(diameter, -1, true));
  return diameter * 0.5 * std::pow(10.0, xDec);
}

TEST(ExcellonToolDefinition, HeaderDefinesDrillAperturesAndNoEntity) {
  CVORN2DApplicationInterface doc;
  Lines lines("M48\nINCH\nT01C0.0394\nT02C0.0472\n%\n", &doc);
  lines.ReadAll();
  SVORN2DBaseAperture* t1 = lines.file().GetBaseAperture(1);
  SVORN2DBaseAperture* t2 = lines.file().GetBaseAperture(2);
  ASSERT_NE(t1, nullptr);
  ASSERT_NE(t2, nullptr);
  EXPECT_STREQ(t1->name, "T1");
  EXPECT_STREQ(t2->name, "T2");
  EXPECT_EQ(t1->subType, Aperture2DTypeDrillTool);
  EXPECT_EQ(DrillRadius(t1), ExpectedRadius("0.0394", 4));
  EXPECT_EQ(DrillRadius(t2), ExpectedRadius("0.0472", 4));
  EXPECT_NEAR(DrillRadius(t1), 197, 1e-9);
  EXPECT_NEAR(DrillRadius(t2), 236, 1e-9);
  EXPECT_EQ(gerber_test::Points(t1->shapes[0]), (std::vector<long long>{0, 0}));
  EXPECT_EQ(lines.file().GetExcellonReadWriteStage(), 1);

  auto loaded = LoadExcellon("M48\nINCH\nT01C0.0394\nT02C0.0472\n%\nM30\n");
  EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 0);
}

TEST(ExcellonToolActivation, GathersHitsWithACopyOfItsAperture) {
  auto loaded = LoadExcellon(
      "M48\nINCH,TZ\nT01C0.0394\nT02C0.0472\n%\nT01\nX1Y1\nX2Y2\nX3Y3\nT02\nX4Y4\nT01\nM30\n");
  SVORN2DBaseLibrary* library = TheLibrary(*loaded);
  ASSERT_NE(library, nullptr);
  std::vector<SVORN2DBaseTool*> tools = gerber_test::Tools(*loaded);
  ASSERT_EQ(tools.size(), 3u);
  EXPECT_EQ(HitPoints(tools[0]),
            (std::vector<std::pair<long long, long long>>{{1, 1}, {2, 2}, {3, 3}}));
  ASSERT_NE(tools[0]->aperture, nullptr);
  EXPECT_TRUE(tools[0]->ownsAperture);
  EXPECT_STREQ(tools[0]->aperture->name, "T1");
  EXPECT_NEAR(DrillRadius(tools[0]->aperture), 197, 1e-9);
  ASSERT_NE(tools[1]->aperture, nullptr);
  EXPECT_STREQ(tools[1]->aperture->name, "T2");
  EXPECT_EQ(tools[1]->numChildren, 1);
  // Each activation has its own copy; a T01 without hits still gives a tool.
  EXPECT_NE(tools[2]->aperture, tools[0]->aperture);
  EXPECT_EQ(tools[2]->numChildren, 0);
  EXPECT_STREQ(tools[2]->aperture->name, "T1");
  // No aperture structures in an Excellon library; the hits got the drill's size.
  EXPECT_TRUE(gerber_test::Children(library, BaseEntityStructure).empty());
  auto* hit = static_cast<SVORN2DBasePoint*>(tools[0]->children[0]);
  EXPECT_NE(hit->flashAperture, nullptr);
}

TEST(ExcellonToolActivation, ATLineBeforeTheHeaderIsADefinitionUntilItsFirstHit) {
  CVORN2DApplicationInterface doc;
  Lines lines("T01C0.05\n", &doc);
  auto record = lines.Next();
  ASSERT_NE(record, nullptr);
  auto* tool = static_cast<CEXCELLON_Record_Tool*>(record.get());
  EXPECT_EQ(tool->recordStage, 0);
  EXPECT_NE(lines.file().GetBaseAperture(1), nullptr);

  auto loaded = LoadExcellon("T01C0.05\nX10Y10\nX20Y20\nM30\n");
  std::vector<SVORN2DBaseTool*> tools = HitTools(TheLibrary(*loaded));
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0]->numChildren, 2);
  ASSERT_NE(tools[0]->aperture, nullptr);
  EXPECT_STREQ(tools[0]->aperture->name, "T1");
}

struct SToolCase {
  char const* line;
  bool readOk;
  int toolNumber;        // of the record
  int compensationIndex;  // -1: none
  int currentTool;       // the file's current tool after the line (it starts at 7)
  int definedTool;       // the tool number an aperture is registered under, or -1
};

TEST(ExcellonToolNumbers, Table) {
  const std::string digits400(400, '9');
  const std::string longDiameter = "T05C" + digits400;
  const SToolCase cases[] = {
      {"T0102", true, 1, 2, 1, -1},
      {"T100", true, 1, 0, 1, -1},
      {"T12C0.1", true, 12, -1, 12, 12},
      {"T01F00S00C0.028", true, 1, -1, 1, 1},
      // Mends: beyond the short range after the division, beyond int32, a diameter of 400
      // digits (infinite).
      {"T3276800C0.1", false, -1, -1, 7, -1},
      {"T3276799C0.1", true, 32767, 99, 32767, 32767},
      {"T99999999999", false, -1, -1, 7, -1},
      {longDiameter.c_str(), true, 5, -1, 5, -1},
      // A C of 0 or less defines nothing; tool 0 has no table entry.
      {"T03C0", true, 3, -1, 3, -1},
      {"T03C-0.5", true, 3, -1, 3, -1},
      {"T00C0.1", true, 0, -1, 0, -1},
      // Parameters without their number fail the line, and nothing is defined.
      {"T C0.1", false, -1, -1, 7, -1},
      {"T01F", false, 1, -1, 1, -1},
      {"T01CX", false, 1, -1, 1, -1},
      {"T01S1.", false, 1, -1, 1, -1},
      {"T01S1.5C0.1", true, 1, -1, 1, 1},
      {"T01H", false, 1, -1, 1, -1},
      {"T01HXC0.1", true, 1, -1, 1, 1},
      {"T01H5C0.1", true, 1, -1, 1, 1},
      {"T01Z-C0.1", false, 1, -1, 1, -1},
      {"T01Z-0.5C0.1", true, 1, -1, 1, 1},
      {"T01ZXC0.1", true, 1, -1, 1, 1},
  };
  for (SToolCase const& c : cases) {
    CVORN2DApplicationInterface doc;
    Lines lines(std::string("M48\nINCH\n") + c.line + "\n", &doc);
    lines.Next();
    lines.Next();
    lines.file().SetCurToolID(7);
    bool ok = !c.readOk;
    auto record = lines.Next(&ok);
    ASSERT_NE(record, nullptr) << c.line;
    auto* tool = static_cast<CEXCELLON_Record_Tool*>(record.get());
    EXPECT_EQ(ok, c.readOk) << c.line;
    EXPECT_EQ(tool->toolNumber, c.toolNumber) << c.line;
    EXPECT_EQ(tool->hasCompensation, c.compensationIndex >= 0) << c.line;
    if (c.compensationIndex >= 0) {
      EXPECT_EQ(tool->compensationIndex, c.compensationIndex) << c.line;
    }
    EXPECT_EQ(lines.file().GetCurToolID(), c.currentTool) << c.line;
    const int defined = static_cast<int>(lines.file().GetBaseApertures().size());
    EXPECT_EQ(defined, c.definedTool >= 0 ? 1 : 0) << c.line;
    if (c.definedTool >= 0) {
      EXPECT_NE(lines.file().GetBaseAperture(c.definedTool), nullptr) << c.line;
    }
  }
}

TEST(ExcellonToolNumbers, TwoLettersStartNoToolLine) {
  // 'TC' is read as a header word, and none is known: the line makes no record.
  Lines lines("TC0.1\n");
  EXPECT_EQ(lines.Next(), nullptr);
}

TEST(ExcellonToolActivation, FailedTLinesStillGatherTheHitsThatFollow) {
  auto loaded = LoadExcellon("M48\nINCH,TZ\nT01C0.05\n%\nTC0.1\nX1Y1\nT01F\nX2Y2\nX3Y3\nM30\n");
  std::vector<SVORN2DBaseTool*> tools = HitTools(TheLibrary(*loaded));
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0]->numChildren, 1);
  EXPECT_EQ(tools[0]->aperture, nullptr);  // no tool number was read
  EXPECT_EQ(tools[1]->numChildren, 2);
  ASSERT_NE(tools[1]->aperture, nullptr);  // tool 1, defined in the header
  EXPECT_STREQ(tools[1]->aperture->name, "T1");
}

TEST(ExcellonToolActivation, EndsAtTheNextToolPercentAndPatternCodesNotAtM30) {
  // After M30 the activation still takes the hits up to the end of the input.
  auto loaded = LoadExcellon("M48\nINCH,TZ\nT01C0.05\n%\nT01\nX1Y1\nM30\nX2Y2\n");
  std::vector<SVORN2DBaseTool*> tools = HitTools(TheLibrary(*loaded));
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_EQ(tools[0]->numChildren, 2);
  for (char const* closer : {"T02", "%", "M95", "M25", "M01", "M24"}) {
    Lines lines(std::string("M48\n%\nT01\nX1Y1\n") + closer + "\n");
    lines.Next();
    lines.Next();
    auto tool = lines.Next();
    auto hit = lines.Next();
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->IsLastChild(hit.get())) << closer;
    EXPECT_FALSE(tool->AddChild(hit.get()));
    auto next = lines.Next();
    EXPECT_TRUE(tool->IsLastChild(next.get())) << closer;
    auto eof = lines.Next();
    EXPECT_TRUE(tool->IsLastChild(eof.get())) << closer;
  }
}

TEST(ExcellonToolActivation, ADefinitionTwiceKeepsTheLaterSize) {
  auto loaded = LoadExcellon("M48\nINCH,TZ\nT01C0.01\nT01C0.02\n%\nT01\nX1Y1\nM30\n");
  std::vector<SVORN2DBaseTool*> tools = HitTools(TheLibrary(*loaded));
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_NEAR(DrillRadius(tools[0]->aperture), 100, 1e-9);
}

}  // namespace
