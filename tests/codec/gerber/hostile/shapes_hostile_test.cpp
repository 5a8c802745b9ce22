// Hostile arcs, regions and step-and-repeat blocks: each case ends with a partial document,
// without a crash, a hang, an overflow or a large allocation. Each test runs under a ctest
// timeout.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gerber_test_support.h"
#include "probe_runner.h"

namespace {

using namespace gerber_test;

const std::string kHead = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*\n";

std::string FixtureText(char const* name) {
  std::ifstream in(std::string(QUILLON_GERBER_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string RunTool(std::string const& tool, std::vector<std::string> const& args, int& status) {
  std::string command = gdsii_test::Quoted(gdsii_test::ExecutableDirectory() + "/" + tool);
  for (auto const& a : args) command += " " + gdsii_test::Quoted(a);
  return RunCapture(command, status);
}

TEST(GerberShapesHostile, AHugeArrayLoadsAtOnceAndEveryWalkIsBounded) {
  TextFile file(kHead + "%SRX2000000000Y2000000000I0.001J0.001*%D10*X5Y5D03*%SR*%M02*\n");
  auto loaded = LoadPath(file.str());
  EXPECT_EQ(loaded->load, 1);
  EXPECT_EQ(Drawn(*loaded).size(), 1u);
  int status = -1;
  const std::string summary = RunTool("layout-probe", {file.str()}, status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(summary.find("GERBER"), std::string::npos) << summary;
#ifndef QUILLON_SANITIZED_BUILD
  // The rasteriser stops at its cap of placements (a few seconds; skipped in the slow build).
  TempPath png("huge.png");
  RunTool("layout-raster",
          {file.str(), png.str(), "--dpi", "1", "--origin", "0,0", "--size", "20x20"}, status);
  EXPECT_EQ(status, 0);
#endif
}

TEST(GerberShapesHostile, UnreadableCountsAndSteps) {
  for (std::string const& sr :
       {"%SRX" + std::string(400, '9') + "Y2I1J1*%", "%SRX2Y2I" + std::string(400, '9') + "J" +
                                                          std::string(400, '9') + "*%",
        "%SRX2Y2I1e308J-." + std::string(400, '1') + "*%", std::string("%SRX2Y2IJ*%"),
        "%SRX2Y2I" + std::string(307, '9') + ".5J1*%"}) {
    SCOPED_TRACE(sr);
    auto loaded = LoadText(kHead + sr + "D10*X5Y5D03*%SR*%M02*\n");
    EXPECT_EQ(loaded->load, 1);
    EXPECT_EQ(Drawn(*loaded).size(), 1u);
  }
}

TEST(GerberShapesHostile, ManyOpenRegions) {
  std::string text = kHead;
  for (int i = 0; i < 100000; ++i) text += "G36*\n";
  text += "X0Y0D02*X10Y0D01*X10Y10D01*M02*\n";
  auto loaded = LoadText(text);
  EXPECT_EQ(loaded->load, 1);
  // Only the innermost region collected the contour.
  EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 2);
}

TEST(GerberShapesHostile, ARegionOfAMillionSegments) {
#ifdef QUILLON_SANITIZED_BUILD
  const int segments = 100000;
#else
  const int segments = 1000000;
#endif
  std::string text = kHead + "G36*X0Y0D02*\n";
  text.reserve(static_cast<size_t>(segments) * 20);
  for (int i = 1; i <= segments; ++i)
    text += "X" + std::to_string(i) + "Y" + std::to_string(i % 2 ? 0 : 1000) + "D01*\n";
  text += "G37*M02*\n";
  auto loaded = LoadText(text);
  EXPECT_EQ(loaded->load, 1);
  auto drawn = Drawn(*loaded);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->numXYCoords, 2 * (segments + 1));
}

TEST(GerberShapesHostile, ArcOffsetsBeyondThe32BitRange) {
  // Neither the arcs nor the region arc make an entity or overflow (UBSan checks); the
  // region's straight edges still make its polygon.
  auto loaded = LoadText(kHead +
                         "G75*X2000000000Y2000000000D02*"
                         "G03X2000000000Y-2000000000I2000000000J2000000000D01*"
                         "G02X-2000000000Y-2000000000I2000000000J-2000000000D01*"
                         "G74*G03X-2000000000Y0I2000000000J2000000000D01*"
                         "G75*G36*G01*X0Y0D02*X100Y0D01*G03X0Y100I2147483600J2147483600D01*"
                         "G01X0Y0D01*G37*M02*\n");
  EXPECT_EQ(loaded->load, 1);
  auto drawn = Drawn(*loaded);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->GetBaseEntityType(), BaseEntityPolygon);
  EXPECT_EQ(Points(drawn[0]), (std::vector<long long>{0, 0, 100, 0, 0, 0}));
}

TEST(GerberShapesHostile, EveryCutOfTheArcRegionAndStepRepeatFixture) {
  const std::string text = FixtureText("arcs_regions_sr.gbr");
  ASSERT_GT(text.size(), 2500u);
  ExpectEveryCutReads(text);
  // The whole fixture: its SR blocks, regions and arcs all arrive.
  auto loaded = LoadPath(std::string(QUILLON_GERBER_FIXTURES) + "/arcs_regions_sr.gbr");
  EXPECT_EQ(loaded->load, 1);
  bool array = false, polygon = false, arc = false;
  for (SVORN2DBaseEntity* e : Drawn(*loaded)) {
    array = array || e->GetBaseEntityType() == BaseEntityArrayReference;
    polygon = polygon || e->GetBaseEntityType() == BaseEntityPolygon;
    arc = arc || e->GetBaseEntityType() == BaseEntityArc;
  }
  EXPECT_TRUE(array);
  EXPECT_TRUE(polygon);
  EXPECT_TRUE(arc);
}

}  // namespace
