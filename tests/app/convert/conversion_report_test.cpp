/*
 * Checks the text, problem count and flags that a conversion report builds from a sequence of
 * event codes. The expected lines are spelled out as constants, and the first test runs a table of
 * short sequences against them. The other two tests send more problems than the report lists, to
 * pin down the limit of 1000 lines and the count of the remainder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion_report.h"
#include "polygon.h"
#include "structure.h"

namespace {

// Each expected line ends with an empty line of its own, so a whole report is the plain
// concatenation of these constants in event order.
const std::string kDone = "Report has been successfully completed.\n\n";
const std::string kEmptyTop =
    "Warning: The structure/block \"TOP\" does not contain any entities. All references to it "
    "are ignored.\n\n";
const std::string kFilteredTop =
    "Warning: All the entities in the structure/block \"TOP\" are filtered out. All references "
    "to it are ignored.\n\n";
const std::string kEmptyUnnamed =
    "Warning: The structure/block does not contain any entities. All references to it are "
    "ignored.\n\n";
// The wording differs from the named form in more than the missing name, so it cannot be derived
// from kFilteredTop.
const std::string kFilteredUnnamed =
    "Warning: All the entities in one of the structures/blocks are filtered out. All references "
    "to it are ignored.\n\n";
const std::string kTooManyPlain =
    "ERROR: The entity with too many XY coordinates is found. The corruption of the output GDSII "
    "file is possible.\n\n";
const std::string kTooMany5000 =
    "ERROR: The entity with too many XY coordinates is found. The number of XY coordinates in "
    "entity is 5000 while the maximum number should be 4096. The corruption of the output GDSII "
    "file is possible.\n\n";
const std::string kNested =
    "ERROR: The structures/blocks are nested too deeply. The output file has not been "
    "written.\n\n";
const std::string kLeftOut =
    "Warning: Some entities could not be converted and are left out of the output file (texts "
    "and empty structures/blocks have no polygon form).\n\n";

// The entities the writers report on.
struct SEntities {
  SEntities() {
    top.CopyString(top.name, "TOP");
    unnamed.CopyString(unnamed.name, "");
    // The values alternate as x and y, so 10000 of them make 5000 points and 8192 make 4096, which
    // is exactly the limit named in the message.
    std::vector<int> values(10000, 0);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i);
    big.SetXYCoords(10000, values.data());
    atLimit.SetXYCoords(8192, values.data());
  }
  SVORN2DBaseStructure top;
  SVORN2DBaseStructure unnamed;
  SVORN2DBasePolygon big;      // 5000 points
  SVORN2DBasePolygon atLimit;  // 4096 points
  SVORNBaseFile file;          // not a 2D entity
};

// One event to send, with the answer OnReportEvent is expected to return for it.
struct SStep {
  int code;
  SVORNBaseEntity* entity;
  bool answer;
};

TEST(ConversionReport, CodeSequencesGiveTheirLinesCountsAndAnswers) {
  SEntities e;
  struct SCase {
    char const* name;
    std::vector<SStep> steps;
    std::string text;
    int count;
    bool completed;
    bool hasReport;
  };
  // In these rows HasReport is true only when a completion and at least one problem have both been
  // seen. Code 8 gives the numbers only for a polygon above the limit: 5000 points are named,
  // while 4096 points, a structure or a non-2D entity get the plain line. Codes 2, 3 and 8 refuse
  // a null entity, whereas 1, 9 and 10 accept it. A refused event adds neither text nor count.
  const std::vector<SCase> cases = {
      {"filtered TOP, then done", {{3, &e.top, true}, {1, nullptr, true}}, kFilteredTop + kDone,
       1, true, true},
      {"empty TOP", {{2, &e.top, true}, {1, nullptr, true}}, kEmptyTop + kDone, 1, true, true},
      {"unnamed empty", {{2, &e.unnamed, true}, {1, nullptr, true}}, kEmptyUnnamed + kDone, 1,
       true, true},
      {"unnamed filtered", {{3, &e.unnamed, true}}, kFilteredUnnamed, 1, false, false},
      {"5000 points", {{8, &e.big, true}}, kTooMany5000, 1, false, false},
      {"4096 points", {{8, &e.atLimit, true}}, kTooManyPlain, 1, false, false},
      {"not a 2D entity", {{8, &e.file, true}}, kTooManyPlain, 1, false, false},
      {"structure as code 8", {{8, &e.top, true}}, kTooManyPlain, 1, false, false},
      {"done alone", {{1, nullptr, true}}, kDone, 0, true, false},
      {"problem without done", {{2, &e.top, true}}, kEmptyTop, 1, false, false},
      {"null entities and unknown codes",
       {{2, nullptr, false}, {3, nullptr, false}, {8, nullptr, false}, {7, &e.top, false},
        {0, nullptr, false}, {11, nullptr, false}},
       "", 0, false, false},
      {"done twice", {{1, nullptr, true}, {1, nullptr, true}}, kDone + kDone, 0, true, false},
      {"done, then entities left out", {{1, nullptr, true}, {10, nullptr, true}},
       kDone + kLeftOut, 1, true, true},
      {"nested too deeply, then done", {{9, nullptr, true}, {1, nullptr, true}},
       kNested + kDone, 1, true, true},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh report for each row keeps counts and flags from carrying over.
    CVORNConversionReport report;
    for (SStep const& step : c.steps) EXPECT_EQ(report.OnReportEvent(step.code, step.entity), step.answer);
    EXPECT_EQ(report.GetText(), c.text);
    EXPECT_EQ(report.GetProblemCount(), c.count);
    EXPECT_EQ(report.IsCompleted(), c.completed);
    EXPECT_EQ(report.HasReport(), c.hasReport);
  }
}

TEST(ConversionReport, KeepsTheFirstThousandProblemLinesAndCountsTheRest) {
  SVORN2DBaseStructure unnamed;
  CVORNConversionReport report;
  // Of these 1500 problems the first 1000 are listed and the other 500 are only counted.
  for (int i = 0; i < 1500; ++i) ASSERT_TRUE(report.OnReportEvent(2, &unnamed));
  ASSERT_TRUE(report.OnReportEvent(1, nullptr));

  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += kEmptyUnnamed;
  // The remainder line is expected just before the completion line, since it is written when code
  // 1 arrives.
  expected += "500 further problems are not listed.\n\n" + kDone;
  EXPECT_EQ(report.GetText(), expected);
  EXPECT_EQ(report.GetProblemCount(), 1500);
  EXPECT_TRUE(report.HasReport());

  // Each completion line says again how many are left out; the line of entities left out by
  // the conversion is listed however many lines came before it.
  ASSERT_TRUE(report.OnReportEvent(10, nullptr));
  ASSERT_TRUE(report.OnReportEvent(1, nullptr));
  // The earlier text stays and the new lines follow it. The remainder is still 500 although the
  // count is now 1501, because the line for code 10 was listed and not left out.
  EXPECT_EQ(report.GetText(),
            expected + kLeftOut + "500 further problems are not listed.\n\n" + kDone);
  EXPECT_EQ(report.GetProblemCount(), 1501);
}

// Only the length of the text is compared: 1000 listed lines, one remainder line and the
// completion line. The remainder is 1000000 - 1000 = 999000, while the problem count still covers
// the full million.
TEST(ConversionReport, AMillionProblemsKeepTheTextBounded) {
  SVORN2DBaseStructure unnamed;
  CVORNConversionReport report;
  for (int i = 0; i < 1000000; ++i) report.OnReportEvent(3, &unnamed);
  report.OnReportEvent(1, nullptr);
  EXPECT_EQ(report.GetProblemCount(), 1000000);
  EXPECT_EQ(report.GetText().size(), 1000 * kFilteredUnnamed.size() +
                                         std::string("999000 further problems are not listed.\n\n")
                                             .size() +
                                         kDone.size());
}

}  // namespace
