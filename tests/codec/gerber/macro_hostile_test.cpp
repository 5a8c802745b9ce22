// Hostile aperture macros: each load ends with a 1 result and a bounded document, without a
// crash, a hang or a large allocation. Each test runs under a ctest timeout.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gerber_test_support.h"

namespace {

using namespace gerber_test;

std::string Head() { return "%FSLAX24Y24*%\n%MOIN*%\n"; }

// Every shape of every tool's aperture.
size_t ApertureShapes(Loaded& loaded) {
  size_t n = 0;
  for (SVORN2DBaseTool* tool : Tools(loaded)) {
    if (tool->aperture != nullptr) n += static_cast<size_t>(tool->aperture->numShapes);
  }
  return n;
}

#ifdef QUILLON_SANITIZED_BUILD
// The sanitizers make every entity slow; the limits are reached all the same.
constexpr int kHugeMacroPrimitives = 20000;
constexpr int kClearDefinitions = 50;
#else
constexpr int kHugeMacroPrimitives = 100000;
constexpr int kClearDefinitions = 3000;
#endif

TEST(GerberMacroHostile, AHugeMacroInstancedAThousandTimes) {
  // A huge macro, one of its primitives clear: too many for the Boolean pass, and the file's
  // shape budget stops the instances long before a hundred million shapes.
  std::string text = Head() + "%AMBIG*\n1,0,0.001,0,0*\n";
  for (int i = 0; i < kHugeMacroPrimitives; ++i)
    text += "1,1,0.001," + std::to_string(i % 100) + ",0*\n";
  text += "%\n";
  for (int d = 10; d < 1010; ++d) text += "%ADD" + std::to_string(d) + "BIG*%\n";
  text += "D10*\nX0Y0D03*\nD999*\nX0Y0D03*\nM02*\n";
  auto loaded = LoadText(text);
  EXPECT_EQ(loaded->load, 1);
  const auto tools = Tools(*loaded);
  ASSERT_EQ(tools.size(), 2u);
  ASSERT_NE(tools[0]->aperture, nullptr);
  EXPECT_EQ(tools[0]->aperture->numShapes, kHugeMacroPrimitives + 1);
  EXPECT_EQ(tools[1]->aperture, nullptr);
}

TEST(GerberMacroHostile, TenThousandDefinitionsOfOneMacro) {
  // KiCad's rounded rectangle, dark only: the plain pass for each.
  std::string text = Head() +
                     "%AMRoundRect*\n0 Rectangle with rounded corners*\n"
                     "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n1,1,$1+$1,$2,$3*\n"
                     "1,1,$1+$1,$4,$5*\n1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n"
                     "20,1,$1+$1,$2,$3,$4,$5,0*\n20,1,$1+$1,$4,$5,$6,$7,0*\n"
                     "20,1,$1+$1,$6,$7,$8,$9,0*\n20,1,$1+$1,$8,$9,$2,$3,0*%\n";
  for (int d = 10; d < 10010; ++d) {
    text += "%ADD" + std::to_string(d) +
            "RoundRect,0.05X-0.5X-0.3X0.5X-0.3X0.5X0.3X-0.5X0.3*%\n";
  }
  // The ring's clear circle takes the Boolean pass while the file's passes last.
  text += "%AMRING*1,1,1.0,0,0*1,0,0.5,0,0*%\n";
  for (int d = 0; d < kClearDefinitions; ++d)
    text += "%ADD" + std::to_string(20000 + d) + "RING*%\n";
  for (int d = 10; d < 1000; d += 100) text += "D" + std::to_string(d) + "*\nX0Y0D03*\n";
  text += "M02*\n";
  auto loaded = LoadText(text);
  EXPECT_EQ(loaded->load, 1);
  const auto tools = Tools(*loaded);
  ASSERT_EQ(tools.size(), 10u);
  for (SVORN2DBaseTool* tool : tools) {
    ASSERT_NE(tool->aperture, nullptr);
    EXPECT_EQ(tool->aperture->numShapes, 9);
  }
}

TEST(GerberMacroHostile, UnclosedAndSelfNamingMacros) {
  // Without its closing "%" the body swallows the rest of the file.
  auto unclosed =
      LoadText(Head() + "%AMX*\n1,1,0.5,0,0*\n%ADD10C,0.1*%\nD10*\nX0Y0D03*\nM02*\n");
  EXPECT_EQ(unclosed->load, 1);
  // A definition inside a body ends it; macros naming macros instance nothing further.
  auto naming = LoadText(Head() +
                         "%AMA*1,1,0.5,0,0*%ADD10A*%\n%AMB*%ADD11A*%\n%AMC*1,1,$1,0,0*%\n"
                         "%ADD12C,0.1*%%ADD13B*%%AMA*%ADD14A*%\nD10*X0Y0D03*D12*X1Y1D03*M02*\n");
  EXPECT_EQ(naming->load, 1);
  EXPECT_EQ(Tools(*naming).size(), 2u);
}

TEST(GerberMacroHostile, CountsAndDivisionsMakeNothing) {
  auto loaded = LoadText(Head() +
                         "%AMBAD*\n5,1,0,0,0,2,0*\n5,1,0/0,0,0,2,0*\n5,1,1/0,0,0,2,0*\n"
                         "5,1,2147483647,0,0,2,0*\n4,1,2147483647,0,0,1,1,0*\n"
                         "4,1,99999999999,0,0,1,1,0*\n1,1,$1/0,0,0*\n1,1,1,1/0,0*\n"
                         "6,0,0,1,0.1,0.05,1e9,0.01,1.2,0*\n6,0,0,1,0.1,0.05,$1x1000000000,0.01,"
                         "1.2,0*\n7,0,0,1,0,0.1,0*\n7,0,0,0,0.8,0.1,0*\n7,0,0,1,0.8,2,0*\n"
                         "20,1,1/0,0,0,1,0,0*\n21,1,1,1,0,0,0/0*\n%\n%ADD10BAD,2*%\n"
                         "D10*\nX0Y0D03*\nM02*\n");
  EXPECT_EQ(loaded->load, 1);
  // Only the moiré of 1,000 rings (its count capped) is left.
  EXPECT_LE(ApertureShapes(*loaded), 1u);
}

TEST(GerberMacroHostile, EveryCutOfAMacroFile) {
  std::ifstream in(std::string(QUILLON_GERBER_FIXTURES) + "/macros.gbr", std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  ASSERT_GT(text.size(), 2500u);
  TempPath path("cut.gbr");
  // Every offset of the macros and definitions, then every 16th through the flashes (which
  // the cuts of the other hostile tests cover).
  const size_t body = text.find("D10*");
  ASSERT_NE(body, std::string::npos);
#ifdef QUILLON_SANITIZED_BUILD
  const size_t step = 17;  // the sanitizers make each Boolean pass very slow
#else
  const size_t step = 1;
#endif
  for (size_t cut = 0; cut <= text.size(); cut += cut < body ? step : 16) {
    WriteFile(path.str(), text.substr(0, cut));
    CVORN2DApplicationInterface doc;
    ASSERT_EQ(LoadGivenType(path.str(), doc), 1) << cut;
  }
}

}  // namespace
