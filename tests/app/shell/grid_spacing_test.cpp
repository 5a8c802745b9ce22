// The numbers of the grid dialog: the unit factor, the shown spacings and the reading of what
// is entered, in the C locale.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "comma_locale.h"
#include "grid_spacing.h"

namespace {

TEST(GridSpacing, UnitFactor) {
  struct Case {
    double unit;
    double factor;
  } const cases[] = {
      {0.001, 0.001}, {-0.001, 0.001}, {0.0, 1.0}, {2.5, 2.5},
      {std::numeric_limits<double>::infinity(), 1.0},
      {std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (Case const& c : cases) EXPECT_EQ(GetGridUnitFactor(c.unit), c.factor) << c.unit;
}

// A document unit (0 also stands for no document), the grid, what the fields show, what is
// typed and what is stored.
TEST(GridSpacing, ShownAndStored) {
  struct Case {
    double unit;
    double gridX, gridY;
    char const* shownX;
    char const* shownY;
    char const* enteredX;
    char const* enteredY;
    double storedX, storedY;
  } const cases[] = {
      {0.001, 1, 1, "0.001000", "0.001000", "0.5", "0.25", 500, 250},
      {0.0, 2, 3, "2.000000", "3.000000", "4", "5", 4, 5},
      {-0.001, 1000, 1000, "1.000000", "1.000000", "2", "2", 2000, 2000},
      {0.0, 1, 1, "1.000000", "1.000000", "1e-3", " 0.5", 0.001, 0.5},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.enteredX) + " / " + c.enteredY);
    const double factor = GetGridUnitFactor(c.unit);
    EXPECT_EQ(FormatGridSpacing(c.gridX, factor), c.shownX);
    EXPECT_EQ(FormatGridSpacing(c.gridY, factor), c.shownY);
    double x = -1, y = -1;
    ASSERT_TRUE(ReadGridSpacing(c.enteredX, factor, x));
    ASSERT_TRUE(ReadGridSpacing(c.enteredY, factor, y));
    EXPECT_DOUBLE_EQ(x, c.storedX);
    EXPECT_DOUBLE_EQ(y, c.storedY);
  }
}

// A spacing below half a millionth of a file unit shows as zero, and taking the text back as
// it stands is refused.
TEST(GridSpacing, TinySpacingShowsZeroAndIsRefused) {
  const wxString shown = FormatGridSpacing(0.0001, 0.001);
  EXPECT_EQ(shown, "0.000000");
  double spacing = 7;
  EXPECT_FALSE(ReadGridSpacing(shown, 0.001, spacing));
  EXPECT_EQ(spacing, 7);
}

TEST(GridSpacing, RefusedEntries) {
  // The last three are numbers whose spacing is no finite positive number at this factor.
  for (char const* text : {"0", "-2", "abc", "", "0.5 ", "inf", "-inf", "nan", "INF", "0,5",
                           "1e308", "1e-320"}) {
    const double factor = std::string(text) == "1e-320" ? 1e10 : 0.001;
    double spacing = 7;
    EXPECT_FALSE(ReadGridSpacing(text, factor, spacing)) << '"' << text << '"';
    EXPECT_EQ(spacing, 7) << text;
  }
}

// A user locale with a decimal comma changes neither the text shown nor what is read.
TEST(GridSpacing, IndependentOfTheUserLocale) {
  wxString shown;
  double spacing = 0, comma = 7;
  bool read = false, commaRead = true;
  {
    test_support::CCommaDecimalLocale locale;
    ASSERT_TRUE(locale.Entered()) << locale.Why();
    shown = FormatGridSpacing(1.5, 1.0);
    read = ReadGridSpacing("0.25", 1.0, spacing);
    commaRead = ReadGridSpacing("0,25", 1.0, comma);
  }
  EXPECT_EQ(shown, "1.500000");
  EXPECT_TRUE(read);
  EXPECT_EQ(spacing, 0.25);
  EXPECT_FALSE(commaRead);
}

}  // namespace
