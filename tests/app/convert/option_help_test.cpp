/*
 * Pins the tables behind the help buttons and the clamping of spin values. A button id is first
 * turned into a topic, and the topic then selects the text, so the tests follow the same two
 * steps. No window is needed, since these are plain functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "option_help.h"
#include "spin_clamp.h"

namespace {

TEST(OptionHelp, EachButtonShowsTheTextOfItsOption) {
  struct SCase {
    int button;
    int topic;
    char const* option;
  };
  // The topic is the id less 1339, for example 1354 gives 15. Ids 1347 and 1350 to 1353 are not
  // listed.
  const SCase cases[] = {
      {1340, 1, "\"Create polygons where possible\"\n\n"},
      {1341, 2, "\"Transform circles into polygons\"\n\n"},
      {1342, 3, "\"Connect consecutive lines into polylines where possible\"\n\n"},
      {1343, 4, "\"Disconnect polylines and polygons into set of lines\"\n\n"},
      {1344, 5, "\"Do not use block/structure insertions\"\n\n"},
      {1345, 6, "\"Save the extra end point in polygon\"\n\n"},
      {1346, 7, "\"Do not save the Z-coordinates\"\n\n"},
      {1348, 9, "\"Boolean UNION\"\n\n"},
      {1349, 10, "\"Do not save text\"\n\n"},
      {1354, 15, "\"Arc/circle resolution [6...4096]\"\n\n"},
      {1355, 16, "\"Try to write Step-And-Repeat commands\"\n\n"},
      {1356, 17, "\"Transform squares to drills\"\n\n"},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(VORNHelpTopicOfButton(c.button), c.topic);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the option's name.
    EXPECT_EQ(std::string(VORNOptionHelpText(c.topic)).rfind(c.option, 0), 0u);
  }
  // The ids just outside the range give 0, the topic with no text.
  EXPECT_EQ(VORNHelpTopicOfButton(1339), 0);
  EXPECT_EQ(VORNHelpTopicOfButton(1357), 0);
  // Topics without a button have no text.
  for (int topic : {0, 8, 11, 14, 18}) EXPECT_STREQ(VORNOptionHelpText(topic), "") << topic;
}

TEST(OptionHelp, TextsKeepTheirWordingExactly) {
  // The double blank here and the spelling below are part of the expected text, so tidying the
  // wording breaks this test.
  EXPECT_NE(std::string(VORNOptionHelpText(15)).find("between 6 and  4096.\n\nIf the option"),
            std::string::npos);
  EXPECT_NE(std::string(VORNOptionHelpText(3)).find("The concecutive lines"), std::string::npos);
  EXPECT_EQ(std::string(VORNOptionHelpText(17)),
            "\"Transform squares to drills\"\n\nThis option allows creation of drill holes from "
            "squares.\n\nNOTE: This option works only for conversion from GDS files to Excellon "
            "drill files.");
}

TEST(SpinClamp, KeepsTheValueWithinTheRange) {
  // Each pair is the value typed and the value expected for the range 6 to 4096; both ends belong
  // to the range.
  const int cases[][2] = {{5000, 4096}, {2, 6}, {6, 6}, {4096, 4096}, {32, 32}, {-7, 6}};
  for (auto const& c : cases) EXPECT_EQ(VORNClampSpinValue(c[0], 6, 4096), c[1]) << c[0];
}

}  // namespace
