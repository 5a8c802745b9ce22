// Gerber and Excellon format detection and the probe of the entry point: the two scores, the
// refusal of other texts, the question and what crosses from the probe to the load.

#include <gtest/gtest.h>

#include <string>

#include "excellon_test_support.h"

using gerber_test::Loaded;
using gerber_test::TextFile;

namespace {

std::string Repeat(std::string const& line, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += line;
  return out;
}

struct SScoreCase {
  char const* name;
  std::string text;
  int gerber, excellon;
};

TEST(FormatDetection, ScoresCountRecordsThatReadAndTheEndCostsOne) {
  const SScoreCase cases[] = {
      // No record at all, and the end within the 50 blocks: -1.
      {"20 Gerber comments", Repeat("G04 note*\n", 20), 19, -1},
      {"80 Gerber comments", Repeat("G04 note*\n", 80), 50, 0},
      {"20 Excellon comments", Repeat(";note\n", 20), -1, 19},
      {"80 Excellon comments", Repeat(";note\n", 80), 0, 50},
      // Coordinate lines read in both modes.
      {"20 coordinates", Repeat("X100Y100\n", 20), 19, 19},
      {"empty", "", -1, -1},
  };
  for (SScoreCase const& c : cases) {
    gerber_test::Session session(c.text);
    int a = 0, b = 0;
    EXPECT_EQ(session.file.CheckFile_GERBER(a, b, 50), c.gerber) << c.name;
    EXPECT_EQ(session.file.CheckFile_Excellon(a, b, 50), c.excellon) << c.name;
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
  }
}

// A probe through the entry point with a scripted answer; the options record as it came out.
struct Probe {
  explicit Probe(std::string const& path, bool answer, int choice = 0,
                 enumLengthUnit unit = LengthUnitInch,
                 enumCoordsZeroFormat zeros = CoordsZeroFormatLeadingKept) {
    loaded.callback.askAnswer = answer;
    loaded.callback.answerChoice = choice;
    loaded.callback.answerLengthUnit = unit;
    loaded.callback.answerZeroFormat = zeros;
    loaded.doc->SetBaseApplicationCallback(&loaded.callback);
    name = path;
    options.fileName = const_cast<char*>(name.c_str());
    options.applicationInterface = loaded.doc.get();
    options.callback = &loaded.callback;
    result = GerberLoadFile(&options, 1);
  }
  int Load() { return GerberLoadFile(&options, 0); }
  Loaded loaded;
  std::string name;
  SDllLoadOptions options;
  int result = 0;
};

void ExpectPreselected(SDllLoadOptions const& options, enumLengthUnit unit,
                       enumCoordsZeroFormat zeros) {
  EXPECT_TRUE(options.lengthUnitGiven);
  EXPECT_EQ(options.lengthUnit, unit);
  EXPECT_TRUE(options.zeroFormatGiven);
  EXPECT_EQ(options.zeroFormat, zeros);
}

std::string Prose(size_t size) {
  std::string out;
  while (out.size() < size) out += "the quick brown fox jumps over the lazy dog, again.\n";
  out.resize(size);
  return out;
}

TEST(FormatDetection, OtherTextsAreRefusedAboveFiveHundredTwelveBytes) {
  TextFile big(Prose(600));
  Probe refused(big.str(), true);
  EXPECT_EQ(refused.result, 0);
  EXPECT_TRUE(refused.loaded.callback.asks.empty());
  EXPECT_FALSE(refused.options.fileTypeGiven);
  TextFile small(Prose(500));
  Probe accepted(small.str(), false);
  EXPECT_EQ(accepted.result, 1);
  EXPECT_EQ(accepted.options.fileType, FileLoaderTypeGerber);
}

TEST(FormatDetection, TheQuestionOffersTheProposalFirst) {
  // Equal scores propose Gerber; a refused question keeps the proposal and the flags.
  TextFile tie(Repeat("X100Y100\n", 20));
  Probe probe(tie.str(), false);
  EXPECT_EQ(probe.result, 1);
  EXPECT_EQ(probe.options.fileType, FileLoaderTypeGerber);
  EXPECT_EQ(probe.options.givenFileType, FileLoaderTypeGerber);
  EXPECT_TRUE(probe.options.fileTypeGiven);
  EXPECT_FALSE(probe.options.lengthUnitGiven);
  EXPECT_FALSE(probe.options.zeroFormatGiven);
  ASSERT_EQ(probe.loaded.callback.asks.size(), 1u);
  EXPECT_EQ(probe.loaded.callback.asks[0].count, 2);
  EXPECT_TRUE(probe.loaded.callback.asks[0].askZeroFormat);
  EXPECT_TRUE(probe.loaded.callback.asks[0].askLengthUnit);
  // The outputs arrive unset.
  EXPECT_EQ(probe.loaded.callback.asks[0].choice, 0);
  EXPECT_EQ(probe.loaded.callback.asks[0].lengthUnit, 0);
  EXPECT_EQ(probe.loaded.callback.asks[0].zeroFormat, 0);

  // A drill header proposes Excellon; choice 0 takes it.
  TextFile drill("M48\nINCH,TZ\nT01C0.02\n%\nT01\nX1Y1\nM30\n");
  Probe excellon(drill.str(), true, 0, LengthUnitInch, CoordsZeroFormatTrailingKept);
  EXPECT_EQ(excellon.options.fileType, FileLoaderTypeExcellon);
}

TEST(FormatDetection, AUserWhoChangesGerberToExcellon) {
  TextFile gerber("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX15Y15D03*\nM02*\n");
  // Metric with leading zeros kept.
  Probe metric(gerber.str(), true, 1, LengthUnitMetric, CoordsZeroFormatLeadingKept);
  EXPECT_EQ(metric.result, 1);
  EXPECT_EQ(metric.options.fileType, FileLoaderTypeExcellon);
  ExpectPreselected(metric.options, LengthUnitMetric, CoordsZeroFormatLeadingKept);
}

TEST(ProbeAndLoad, AnExcellonAnswerWithTrailingZerosKeptReachesTheLoad) {
  // Trailing zeros kept (3) means leading zeros omitted: 'X15' reads 15 (the probe's answer is
  // turned into the load's defaults).
  TextFile gerber("%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX15Y25D03*\nM02*\n");
  Probe probe(gerber.str(), true, 1, LengthUnitInch, CoordsZeroFormatTrailingKept);
  ASSERT_EQ(probe.result, 1);
  EXPECT_EQ(probe.options.fileType, FileLoaderTypeExcellon);
  EXPECT_TRUE(probe.options.fileTypeGiven);
  EXPECT_EQ(probe.options.givenFileType, FileLoaderTypeExcellon);
  ExpectPreselected(probe.options, LengthUnitInch, CoordsZeroFormatTrailingKept);
  EXPECT_EQ(probe.loaded.callback.fileTypes, (std::vector<int>{FileLoaderTypeExcellon}));
  EXPECT_EQ(probe.loaded.doc->GetNumFiles(), 0);
  ASSERT_EQ(probe.Load(), 1);
  EXPECT_EQ(probe.loaded.callback.fileTypes,
            (std::vector<int>{FileLoaderTypeExcellon, FileLoaderTypeExcellon}));
  std::vector<SVORN2DBaseEntity*> drawn = gerber_test::Drawn(probe.loaded);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(gerber_test::Points(drawn[0]), (std::vector<long long>{15, 25}));
  EXPECT_DOUBLE_EQ(probe.loaded.doc->GetUnit(VORNUnitUser), 0.0001);
  EXPECT_DOUBLE_EQ(probe.loaded.doc->GetUnit(VORNUnitMetersPerUnit), 0.0001 * 0.0254);
}

TEST(ProbeAndLoad, AGivenTypeOtherThanGerberOrExcellonIsRefusedBeforeReading) {
  TextFile drill("M48\nINCH\n%\nX1Y1\nM30\n");
  Loaded loaded;
  loaded.doc->SetBaseApplicationCallback(&loaded.callback);
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(drill.c_str());
  options.applicationInterface = loaded.doc.get();
  options.callback = &loaded.callback;
  options.fileTypeGiven = true;
  options.givenFileType = FileLoaderTypeDXF;
  EXPECT_EQ(GerberLoadFile(&options, 1), 0);
  EXPECT_EQ(GerberLoadFile(&options, 0), 0);
  EXPECT_EQ(loaded.doc->GetNumFiles(), 0);
  EXPECT_TRUE(loaded.callback.calls.empty());
  EXPECT_EQ(loaded.doc->GetNumEntities(VORNEntityCategoryMain), 0);
}

TEST(ProbeAndLoad, AProbeOfADrillFileLeavesNoApertureBehind) {
  // The scoring defines the tools' apertures; the probe's file object deletes them (the leak
  // checker of the sanitizer build watches this).
  TextFile drill("M48\nINCH\nT01C0.01\nT02C0.02\nT01C0.03\n%\nT01\nX1Y1\nT02\nX2Y2\nM30\n");
  Probe probe(drill.str(), false);
  EXPECT_EQ(probe.result, 1);
  EXPECT_EQ(probe.options.fileType, FileLoaderTypeExcellon);
  EXPECT_EQ(probe.loaded.doc->GetNumEntities(VORNEntityCategoryMain), 0);
  ASSERT_EQ(probe.Load(), 1);
  EXPECT_EQ(excellon_test::HitTools(excellon_test::TheLibrary(probe.loaded)).size(), 2u);
}

}  // namespace
