// The colours-and-fills dialog's choice, without a window: which answers of the colour chooser
// and the fill editor count as a change, what OK answers and what any other end gives back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colours_fills_dialog_choice.h"
#include "draw_surface.h"
#include "fill_pattern.h"

namespace {

using Choice = TVORNColoursFillsChoice<SVORNColour, CVORNFillPattern>;

const SVORNColour kBlack{0, 0, 0, true};
const SVORNColour kRed{255, 0, 0, true};

TEST(ColoursFillsChoiceTest, ChangesAnswersAndWhatComesBack) {
  const CVORNFillPattern given = CVORNFillPattern::Standard(11);
  const CVORNFillPattern cross = CVORNFillPattern::Standard(4);
  struct SStep {
    char kind;  // 'c' the chooser answers OK with colour, 'f' the editor answers OK with pattern
    SVORNColour colour;
    CVORNFillPattern pattern;
  };
  struct SCase {
    char const* name;
    std::vector<SStep> steps;
    bool ok;
    bool answer;
    SVORNColour colour;  // read back after the end
    CVORNFillPattern pattern;
  };
  const std::vector<SCase> cases{
      {"untouched, OK", {}, true, false, kBlack, given},
      {"the same colour chosen, OK", {{'c', kBlack, {}}}, true, false, kBlack, given},
      {"red chosen, OK", {{'c', kRed, {}}}, true, true, kRed, given},
      // The flag is never cleared: choosing the first colour again still counts.
      {"red then black, OK", {{'c', kRed, {}}, {'c', kBlack, {}}}, true, true, kBlack, given},
      {"the editor confirmed unchanged, OK", {{'f', {}, given}}, true, true, kBlack, given},
      {"pattern 4, OK", {{'f', {}, cross}}, true, true, kBlack, cross},
      {"red and pattern 4, Cancel", {{'c', kRed, {}}, {'f', {}, cross}}, false, false, kBlack,
       given},
      {"untouched, Cancel", {}, false, false, kBlack, given},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Choice choice(kBlack, given);
    for (SStep const& step : c.steps) {
      if (step.kind == 'c') {
        choice.ChooseColour(step.colour);
      } else {
        choice.TakePattern(step.pattern);
      }
    }
    EXPECT_EQ(choice.Finish(c.ok), c.answer);
    EXPECT_EQ(choice.GetColour(), c.colour);
    EXPECT_EQ(choice.GetPattern(), c.pattern);
  }
}

// While the dialog runs the choice always holds the latest answer, and the flags tell which.
TEST(ColoursFillsChoiceTest, TheLatestAnswerIsCurrent) {
  Choice choice(kBlack, CVORNFillPattern::Standard(0));
  choice.ChooseColour(kRed);
  EXPECT_EQ(choice.GetColour(), kRed);
  EXPECT_TRUE(choice.ColourChanged());
  EXPECT_FALSE(choice.FillChanged());
  choice.TakePattern(CVORNFillPattern(16, 16, true));
  EXPECT_EQ(choice.GetPattern().Width(), 16);
  EXPECT_TRUE(choice.FillChanged());
}

}  // namespace
