// Hostile Excellon input: every case ends with a 0 result or a partial document, without a
// crash, a hang or a large allocation. These tests run in the hostile-input binary, under its
// ctest timeout.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "excellon_test_support.h"

namespace {

using excellon_test::LoadExcellon;
using excellon_test::References;
using excellon_test::TheLibrary;

constexpr char kHeader[] = "M48\nINCH,TZ\nT01C0.01\n%\n";

TEST(ExcellonHostile, ManyRepetitionsOfOnePattern) {
  // The references grow linearly and their offsets accumulate.
  std::string text = std::string(kHeader) + "M25\nT01\nX0Y0\nX5Y5\nM01\n";
  for (int i = 0; i < 100000; ++i) text += "M02X10\n";
  text += "M30\n";
  auto loaded = LoadExcellon(text);
  ASSERT_EQ(loaded->load, 1);
  std::vector<SVORN2DBaseEntityReference*> refs = References(TheLibrary(*loaded));
  ASSERT_EQ(refs.size(), 100001u);
  EXPECT_EQ(gerber_test::Points(refs[1]), (std::vector<long long>{10, 0}));
  EXPECT_EQ(gerber_test::Points(refs[500]), (std::vector<long long>{5000, 0}));
  EXPECT_EQ(gerber_test::Points(refs.back()), (std::vector<long long>{1000000, 0}));
}

TEST(ExcellonHostile, CumulativeOffsetsBeyondTheIntRangeFailTheirLines) {
  // Trailing zeros omitted: 'X10' is 100000 steps; past the 32-bit range the lines fail and
  // make no reference, and the offset stays where it was.
  std::string text = "M48\nINCH,LZ\nT01C0.01\n%\nM25\nT01\nX0Y0\nM01\n";
  for (int i = 0; i < 30000; ++i) text += "M02X10\n";
  text += "M30\n";
  auto loaded = LoadExcellon(text);
  std::vector<SVORN2DBaseEntityReference*> refs = References(TheLibrary(*loaded));
  ASSERT_EQ(refs.size(), 1u + 21474u);
  EXPECT_EQ(gerber_test::Points(refs.back()), (std::vector<long long>{2147400000, 0}));
}

TEST(ExcellonHostile, ARepeatOffsetThatReadsNothingEnds) {
  // 'YA5' reads no Y value: reading the offset line ends instead of starting again for ever,
  // and the next offset does not build on it.
  std::string const text = std::string(kHeader) + "M25\nT01\nX0Y0\nM01\nM02X1000YA5\n" +
                           "M02X10\nM30\n";
  auto loaded = LoadExcellon(text);
  ASSERT_EQ(loaded->load, 1);
  std::vector<SVORN2DBaseEntityReference*> refs = References(TheLibrary(*loaded));
  ASSERT_FALSE(refs.empty());
  EXPECT_EQ(gerber_test::Points(refs.back()), (std::vector<long long>{10, 0}));
}

TEST(ExcellonHostile, ManyPatternsWithoutEnd) {
  std::string text = std::string(kHeader) + "T01\n";
  for (int i = 0; i < 10000; ++i) text += "M25\nX1Y1\n";
  text += "M30\n";
  auto loaded = LoadExcellon(text);
  ASSERT_EQ(loaded->load, 1);
  SVORN2DBaseLibrary* library = TheLibrary(*loaded);
  ASSERT_NE(library, nullptr);
  // Each M25 closes the one before: patterns follow each other, none inside another.
  EXPECT_EQ(gerber_test::Children(library, BaseEntityStructure).size(), 10000u);
  EXPECT_EQ(References(library).size(), 10000u);
}

TEST(ExcellonHostile, LongLinesAndManyParameters) {
  // A line of 5,000 characters ends the input like its end; what came before it stays.
  auto longLine = LoadExcellon(std::string(kHeader) + "T01\nX1Y1\nX" + std::string(5000, '1') +
                               "\nX2Y2\nM30\n");
  ASSERT_EQ(longLine->load, 1);
  EXPECT_EQ(gerber_test::Drawn(*longLine).size(), 1u);
  // A T line of 2,000 parameters is read to its end.
  std::string tool = "T01C0.05";
  for (int i = 0; i < 2000; ++i) tool += "F1";
  auto many = LoadExcellon("M48\nINCH,TZ\n" + tool + "\n%\nT01\nX1Y1\nM30\n");
  std::vector<SVORN2DBaseTool*> tools = excellon_test::HitTools(TheLibrary(*many));
  ASSERT_EQ(tools.size(), 1u);
  ASSERT_NE(tools[0]->aperture, nullptr);
  EXPECT_NEAR(excellon_test::DrillRadius(tools[0]->aperture), 250, 1e-9);
}

TEST(ExcellonHostile, WorkZeroFarOut) {
  auto loaded = LoadExcellon(std::string(kHeader) + "T01\nG93X2000000000\nX2000000000\nM30\n");
  ASSERT_EQ(loaded->load, 1);
  EXPECT_TRUE(gerber_test::Drawn(*loaded).empty());
}

TEST(ExcellonHostile, FixtureCutAtEveryOffset) {
  std::ifstream in(std::string(QUILLON_GERBER_FIXTURES) + "/every_record.drl", std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  ASSERT_GT(text.size(), 300u);
#ifdef QUILLON_SANITIZED_BUILD
  // Every fifth offset: each record kind is still cut inside its line.
  constexpr size_t kStride = 5;
#else
  constexpr size_t kStride = 1;
#endif
  for (size_t cut = 0; cut <= text.size(); cut += kStride) {
    SCOPED_TRACE(cut);
    const std::string part = text.substr(0, cut);
    auto loaded = LoadExcellon(part);
    EXPECT_EQ(loaded->load, 1);
    // The probe of the same text decides something or refuses; it never fails otherwise.
    auto probed = gerber_test::LoadText(part);
    EXPECT_TRUE(probed->probe == 0 || probed->probe == 1);
  }
  // The whole fixture: hits in tools, the two patterns and their references.
  auto loaded = LoadExcellon(text);
  SVORN2DBaseLibrary* library = TheLibrary(*loaded);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(gerber_test::Children(library, BaseEntityStructure).size(), 2u);
  EXPECT_EQ(References(library).size(), 6u);
}

}  // namespace
