// The Excellon program records: units and zero suppression, header words, stages, messages, the
// mode codes, the work zero, coordinates and patterns.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "excellon_test_support.h"

using excellon_test::LoadExcellon;
using excellon_test::Lines;
using excellon_test::TheLibrary;

namespace {

struct SUnitCase {
  char const* line;
  bool startOmitLeading;  // omitLeadingZeroes before the line
  bool inch;
  unsigned integerDigits, decimalDigits;
  bool omitLeading;  // after the line
};

void PrintTo(SUnitCase const& c, std::ostream* out) { *out << c.line; }

class ExcellonUnitLine : public ::testing::TestWithParam<SUnitCase> {};

TEST_P(ExcellonUnitLine, SetsUnitFormatAndZeroSuppression) {
  SUnitCase const& c = GetParam();
  // Start from the other unit, so that the line's own change shows.
  Lines lines(std::string(c.line) + "\n");
  lines.file().SetUnitInch(!c.inch);
  lines.file().SetCurCoordFormat(5, 5, 5, 5, false);
  lines.file().SetOmitLeadingZeroes(c.startOmitLeading);
  bool ok = false;
  auto record = lines.Next(&ok);
  ASSERT_NE(record, nullptr) << c.line;
  EXPECT_TRUE(ok) << c.line;
  EXPECT_EQ(lines.file().GetUnitInch(), c.inch) << c.line;
  unsigned xi = 0, xd = 0, yi = 0, yd = 0;
  lines.file().GetCurCoordFormat(xi, xd, yi, yd);
  EXPECT_EQ(xi, c.integerDigits) << c.line;
  EXPECT_EQ(xd, c.decimalDigits) << c.line;
  EXPECT_EQ(yi, c.integerDigits) << c.line;
  EXPECT_EQ(yd, c.decimalDigits) << c.line;
  EXPECT_EQ(lines.file().GetOmitLeadingZeroes(), c.omitLeading) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExcellonUnitLine,
    ::testing::Values(SUnitCase{"M71", false, false, 3, 3, false},
                      SUnitCase{"METRIC", false, false, 3, 3, false},
                      SUnitCase{"M72", true, true, 2, 4, true},
                      SUnitCase{"METRIC,TZ", false, false, 3, 3, true},
                      SUnitCase{"METRIC,LZ", true, false, 3, 3, false},
                      SUnitCase{"METRIC,000.000", true, false, 3, 3, true},
                      SUnitCase{"METRIC,000.000", false, false, 3, 3, false},
                      SUnitCase{"INCH,LZ", true, true, 2, 4, false},
                      // Number formats the file gives (digits around the point).
                      SUnitCase{"METRIC,0000.00", false, false, 4, 2, false},
                      SUnitCase{"METRIC,TZ,000.0000", false, false, 3, 4, true},
                      SUnitCase{"INCH,LZ,00.000", true, true, 2, 3, false},
                      // Anything else after the comma changes no zero suppression.
                      SUnitCase{"INCH,XY", true, true, 2, 4, true}));

TEST(ExcellonUnitLine, InchLzConsumesFourCharactersInTheClassifier) {
  gerber_test::Block block("INCH,LZ\n", GerberReadModeExcellon);
  EXPECT_EQ(block.parser().GetRecordType(-1, true), ExcellonRecordINCH);
  EXPECT_EQ(block.parser().GetCurOperBufPosition(), 4u);
}

TEST(ExcellonNumberFormat, FileFormatCommentIsKeptByTheUnitLines) {
  // As Altium writes it: the format comment may come before or after the unit line.
  for (char const* text : {";FILE_FORMAT=2:3\nINCH,TZ\nM72\n", "INCH,TZ\n;FILE_FORMAT=2:3\nM72\n"}) {
    Lines lines(text);
    lines.ReadAll();
    unsigned xi = 0, xd = 0, yi = 0, yd = 0;
    lines.file().GetCurCoordFormat(xi, xd, yi, yd);
    EXPECT_EQ(xi, 2u) << text;
    EXPECT_EQ(xd, 3u) << text;
    EXPECT_TRUE(lines.file().GetUnitInch()) << text;
  }
  // Malformed comments are comments.
  Lines odd(";FILE_FORMAT  4:4\n;FILE_FORMAT =\n;FILE_FORMAT=4\n;FILE_FORMAT=4:x\n;FILE_FORMAT=44:4\n");
  for (bool ok : odd.ReadAll()) EXPECT_TRUE(ok);
  EXPECT_FALSE(odd.file().GetExcellonNumberFormatGiven());
}

struct SStateCase {
  char const* line;
  bool readOk;
  bool absolute;  // absoluteCoordValues after the line (it starts true... or as set)
  int ccw;        // CCW default after the line
};

TEST(ExcellonHeaderWords, IciAndCcw) {
  const SStateCase cases[] = {
      {"ICI,ON", true, false, -1}, {"ICI,OFF", true, true, -1}, {"ICI", false, false, -1},
      {"CCW,ON", true, false, 4},  {"CCW,OFF", true, false, 3}, {"CCW", false, false, -1},
  };
  for (SStateCase const& c : cases) {
    Lines lines(std::string(c.line) + "\n");
    // Start from the other value so that a change shows; ICI alone must keep it.
    lines.file().SetAbsoluteCoordValues(!c.absolute);
    if (std::string(c.line) == "ICI") lines.file().SetAbsoluteCoordValues(false);
    bool ok = !c.readOk;
    auto record = lines.Next(&ok);
    ASSERT_NE(record, nullptr) << c.line;
    EXPECT_EQ(ok, c.readOk) << c.line;
    if (std::string(c.line).rfind("ICI", 0) == 0) {
      EXPECT_EQ(lines.file().GetAbsoluteCoordValues(), c.absolute) << c.line;
    } else {
      EXPECT_EQ(lines.file().GetExcellonCCWDefault(), c.ccw) << c.line;
    }
  }
}

TEST(ExcellonStage, PercentThenM48ThenPercent) {
  Lines lines("%\nM48\nT01C0.1\n%\n");
  std::vector<int> stages = {lines.file().GetExcellonReadWriteStage()};
  for (int k = 0; k < 4; ++k) {
    auto r = lines.Next();
    if (r != nullptr && r->GetRecordType() != ExcellonRecordT)
      stages.push_back(lines.file().GetExcellonReadWriteStage());
  }
  EXPECT_EQ(stages, (std::vector<int>{-1, 0, 0, 1}));
  Lines m95("M48\nM95\n");
  m95.ReadAll();
  EXPECT_EQ(m95.file().GetExcellonReadWriteStage(), 1);
}

TEST(ExcellonOperatorMessage, NeedsTheComma) {
  Lines lines("M47,TEXT\nM47\n");
  bool ok = false;
  auto first = lines.Next(&ok);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(static_cast<CEXCELLON_Record_OperatorMessage*>(first.get())->message, "TEXT");
  auto second = lines.Next(&ok);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(ok);
}

TEST(ExcellonLinesWithoutRecord, AreIgnored) {
  // I, J, F, B, S, A lines, the mirror codes alone, unknown codes and "%" before a letter.
  Lines lines("I10\nJ10\nF200\nB1\nS30\nA5\nM70\nM80\nM90\nG55\nM99\n%ABC\nR5X10\n");
  int made = 0;
  for (;;) {
    auto r = lines.Next();
    if (r != nullptr && r->GetRecordType() == GerberRecordEOF) break;
    if (r != nullptr) ++made;
  }
  EXPECT_EQ(made, 0);
}

// ---- coordinates and modes through a load (trailing zeros kept: numbers read as they stand)

constexpr char kHeader[] = "M48\nINCH,TZ\nT01C0.01\n%\n";

std::vector<std::pair<long long, long long>> AllHits(gerber_test::Loaded& loaded) {
  std::vector<std::pair<long long, long long>> out;
  for (SVORN2DBaseTool* tool : gerber_test::Tools(loaded)) {
    for (auto const& p : excellon_test::HitPoints(tool)) out.push_back(p);
  }
  return out;
}

TEST(ExcellonModes, G00MovesInRoutModeThenALineIsAHit) {
  Lines lines(std::string(kHeader) + "G00X100Y0\n");
  lines.ReadAll();
  EXPECT_EQ(lines.file().GetExcellonToolMode(), 1);
  int x = 0, y = 0;
  lines.file().GetCurCoord(x, y, false);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  auto loaded = LoadExcellon(std::string(kHeader) + "T01\nG00X100Y0\nX200Y0\nM30\n");
  EXPECT_EQ(AllHits(*loaded), (std::vector<std::pair<long long, long long>>{{200, 0}}));
}

TEST(ExcellonModes, G01MakesNothingAndReadsNoCoordinates) {
  auto loaded = LoadExcellon(std::string(kHeader) + "T01\nG01X5Y5\nX6Y6\nG05\nM30\n");
  EXPECT_EQ(AllHits(*loaded), (std::vector<std::pair<long long, long long>>{{6, 6}}));
  Lines lines(std::string(kHeader) + "G01X5Y5\nG02X7Y7\nG03X8Y8\n");
  for (bool ok : lines.ReadAll()) EXPECT_TRUE(ok);
  int x = 0, y = 0;
  lines.file().GetCurCoord(x, y, false);
  EXPECT_EQ(x, 0);
}

TEST(ExcellonWorkZero, G93OffsetsTheHitsThatFollow) {
  auto loaded = LoadExcellon(std::string(kHeader) + "T01\nG93X10Y10\nX0Y0\nX5Y0\nM30\n");
  EXPECT_EQ(AllHits(*loaded), (std::vector<std::pair<long long, long long>>{{10, 10}, {15, 10}}));
  // A second G93 adds to the first.
  Lines lines(std::string(kHeader) + "G93X10Y10\nG93X1Y2\n");
  lines.ReadAll();
  int x = 0, y = 0;
  lines.file().GetCurWorkZero(x, y);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 12);
}

TEST(ExcellonWorkZero, ASumBeyondTheIntRangeFailsItsLine) {
  // Mend: the point plus the work zero is added in 64 bits; a sum outside int32 fails the line.
  Lines lines(std::string(kHeader) + "G93X2000000000\nX2000000000\nG93X2000000000\n");
  EXPECT_EQ(lines.ReadAll(), (std::vector<bool>{true, true, true, true, true, false, false}));
  // The failed line leaves no hit and does not spoil the lines after it.
  auto loaded =
      LoadExcellon(std::string(kHeader) + "T01\nG93X2000000000\nX2000000000\nX-1Y5\nM30\n");
  EXPECT_EQ(AllHits(*loaded), (std::vector<std::pair<long long, long long>>{{1999999999, 5}}));
}

TEST(ExcellonCoordinates, DrillModeLineIsAPointInTheBody) {
  CVORN2DApplicationInterface doc;
  Lines lines("M48\nINCH,TZ\nX100Y200\n", &doc);
  lines.Next();
  lines.Next();
  EXPECT_EQ(lines.file().GetExcellonReadWriteStage(), 0);
  bool ok = false;
  auto record = lines.Next(&ok);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(lines.file().GetExcellonReadWriteStage(), 1);
  SVORN2DBaseEntity* e = record->CreateBaseEntity();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetBaseEntityType(), BaseEntityPoint);
  EXPECT_EQ(gerber_test::Points(e), (std::vector<long long>{100, 200}));
  SVORNBaseEntity* made = e;
  doc.DeleteBaseEntity(made);
}

struct SCoordCase {
  char const* header;
  char const* line;
  long long x, y;
};

TEST(ExcellonCoordinates, NumberFormsTheCamToolsWrite) {
  const SCoordCase cases[] = {
      // Trailing zeros omitted (LZ) in 2.4: restored to six digits; a sign is no digit.
      {"INCH,LZ", "X0015Y-15", 1500, -150000},
      {"INCH,LZ", "X+15Y001500", 150000, 1500},
      // Leading zeros omitted (TZ): as they stand.
      {"INCH,TZ", "X15Y-15", 15, -15},
      // Mend: a decimal point gives a length in the file's unit (KiCad, tracespace mchck).
      {"METRIC", "X1.234Y-0.5", 1234, -500},
      {"METRIC,TZ", "X41.7Y-51.7", 41700, -51700},
      {"INCH", "X.5Y1.", 5000, 10000},
      // Mend: blanks between the words.
      {"INCH,LZ", "X-001000 Y030000", -1000, 30000},
      {"INCH,LZ", "X001 Y03", 1000, 30000},
      // Mend: the file's number format (4.4 metric with leading zeros kept).
      {";FILE_FORMAT=4:4\nMETRIC,LZ", "X002365Y00159755", 236500, 159755},
      {"METRIC,0000.00", "X+004398Y+003842", 4398, 3842},
  };
  for (SCoordCase const& c : cases) {
    Lines lines(std::string("M48\n") + c.header + "\n%\n" + c.line + "\n");
    std::vector<bool> ok = lines.ReadAll();
    ASSERT_FALSE(ok.empty());
    EXPECT_TRUE(ok.back()) << c.line;
    int x = 0, y = 0;
    lines.file().GetCurCoord(x, y, false);
    EXPECT_EQ(x, c.x) << c.header << " " << c.line;
    EXPECT_EQ(y, c.y) << c.header << " " << c.line;
  }
}

TEST(ExcellonCoordinates, ValuesBeyondTheIntRangeFailTheLine) {
  for (char const* line : {"X99999999999", "X1e5", "X3000000.0", "X-", "X"}) {
    Lines lines(std::string("M48\nMETRIC,TZ\n%\nX7Y7\n") + line + "\n");
    std::vector<bool> ok = lines.ReadAll();
    ASSERT_EQ(ok.size(), 5u) << line;
    // 'X1e5' reads X1 and stops at the letter: that line is fine.
    EXPECT_EQ(ok.back(), std::string(line) == "X1e5") << line;
  }
}

// ---- patterns

constexpr char kPatternHeader[] = "M48\nINCH,TZ\nT01C0.02\nT02C0.04\n%\n";

TEST(ExcellonPattern, DrilledInPlaceAndAtEachCumulativeOffset) {
  // Mend: the pattern itself is drilled at (0, 0); the two M02 lines of offset d give d and 2d.
  auto loaded = LoadExcellon(std::string(kPatternHeader) +
                             "M25\nT01\nX0Y0\nX10Y0\nX20Y0\nM01\nM02X100Y5\nM02X100Y5\nM08\nM30\n");
  SVORN2DBaseLibrary* library = TheLibrary(*loaded);
  ASSERT_NE(library, nullptr);
  std::vector<SVORN2DBaseStructure*> patterns = gerber_test::Children(library, BaseEntityStructure);
  ASSERT_EQ(patterns.size(), 1u);
  SVORN2DBaseStructure* pattern = patterns[0];
  EXPECT_STREQ(pattern->name, "Pattern");
  EXPECT_TRUE(pattern->referenced);
  ASSERT_EQ(pattern->numChildren, 1);
  ASSERT_EQ(pattern->children[0]->GetBaseEntityType(), BaseEntityTool);
  auto* tool = static_cast<SVORN2DBaseTool*>(pattern->children[0]);
  EXPECT_EQ(excellon_test::HitPoints(tool),
            (std::vector<std::pair<long long, long long>>{{0, 0}, {10, 0}, {20, 0}}));
  ASSERT_NE(tool->aperture, nullptr);
  EXPECT_STREQ(tool->aperture->name, "T1");
  std::vector<std::vector<long long>> placed;
  for (SVORN2DBaseEntityReference* r : excellon_test::References(library)) {
    EXPECT_EQ(r->referencedEntity, pattern);
    EXPECT_STREQ(r->referenceName, "Pattern");
    placed.push_back(gerber_test::Points(r));
  }
  EXPECT_EQ(placed, (std::vector<std::vector<long long>>{{0, 0}, {100, 5}, {200, 10}}));
}

TEST(ExcellonPattern, RepetitionFlagsAndTheBlockOffset) {
  Lines lines(std::string(kPatternHeader) + "M02X100M80\nM02M90\nM02X5Y5M70M90\nM08\n");
  for (int k = 0; k < 5; ++k) lines.Next();
  bool ok = false;
  auto first = lines.Next(&ok);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(ok);
  auto* m80 = static_cast<CEXCELLON_Record_RepeatPatternOffset*>(first.get());
  EXPECT_TRUE(m80->hasOffset);
  EXPECT_TRUE(m80->mirrorX);
  EXPECT_FALSE(m80->mirrorY);
  EXPECT_EQ(m80->offsetX, 100);
  auto second = lines.Next(&ok);
  auto* m90 = static_cast<CEXCELLON_Record_RepeatPatternOffset*>(second.get());
  EXPECT_FALSE(m90->hasOffset);
  EXPECT_TRUE(m90->mirrorY);
  int bx = -1, by = -1;
  lines.file().GetExcellonCurBlockOffset(bx, by);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(by, 0);
  auto third = lines.Next(&ok);
  auto* both = static_cast<CEXCELLON_Record_RepeatPatternOffset*>(third.get());
  EXPECT_TRUE(both->swapAxes);
  EXPECT_TRUE(both->mirrorY);
  EXPECT_EQ(both->offsetX, 5);
  EXPECT_EQ(both->offsetY, 5);
  lines.Next();  // M08
  lines.file().GetExcellonCurBlockOffset(bx, by);
  EXPECT_EQ(bx, 0);

  // In a load: the M80 repetition is a reference with flag 1; M90 without offset gives none.
  auto loaded = LoadExcellon(std::string(kPatternHeader) +
                             "M25\nT01\nX0Y0\nM01\nM02X100M80\nM02M90\nM30\n");
  std::vector<SVORN2DBaseEntityReference*> refs = excellon_test::References(TheLibrary(*loaded));
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0]->reflectionFlags, 0);
  EXPECT_EQ(refs[1]->reflectionFlags, 1);
  EXPECT_EQ(gerber_test::Points(refs[1]), (std::vector<long long>{100, 0}));
}

TEST(ExcellonPattern, HitsAcrossThePatternKeepTheirTool) {
  // Mend: no T line inside or after the pattern; every hit still carries T1's drill.
  auto loaded = LoadExcellon(std::string(kPatternHeader) +
                             "T01\nX1Y1\nM25\nX2Y2\nX3Y3\nM01\nX4Y4\nM30\n");
  SVORN2DBaseLibrary* library = TheLibrary(*loaded);
  ASSERT_NE(library, nullptr);
  std::vector<SVORN2DBaseTool*> tools;
  for (SVORN2DBaseTool* t : excellon_test::HitTools(library)) tools.push_back(t);
  for (SVORN2DBaseStructure* s : gerber_test::Children(library, BaseEntityStructure)) {
    for (int i = 0; i < s->numChildren; ++i) {
      if (s->children[i]->GetBaseEntityType() == BaseEntityTool)
        tools.push_back(static_cast<SVORN2DBaseTool*>(s->children[i]));
    }
  }
  int hits = 0;
  for (SVORN2DBaseTool* t : tools) {
    ASSERT_NE(t->aperture, nullptr);
    EXPECT_STREQ(t->aperture->name, "T1");
    EXPECT_TRUE(t->ownsAperture);
    hits += t->numChildren;
  }
  EXPECT_EQ(hits, 4);
  // Without a T line before it, a hit in the library stays a point without drill.
  auto bare = LoadExcellon(std::string(kPatternHeader) + "X1Y1\nM30\n");
  std::vector<SVORN2DBaseTool*> plain = excellon_test::HitTools(TheLibrary(*bare));
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0]->aperture, nullptr);
}

TEST(ExcellonPattern, RepetitionWithoutPatternMakesNoReference) {
  auto loaded = LoadExcellon(std::string(kPatternHeader) + "T01\nX1Y1\nM02X100Y0\nM30\n");
  SVORN2DBaseLibrary* library = TheLibrary(*loaded);
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(excellon_test::References(library).empty());
  EXPECT_TRUE(gerber_test::Children(library, BaseEntityStructure).empty());
}

}  // namespace
