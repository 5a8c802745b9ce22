/*
 * Follows typed text on its way to numbers: one text to a finite double, a double to an int, and a
 * list of texts to a scaled array. Failure shows in the return value, and outputs that were not
 * reached keep their contents, which the tests detect by filling them with marker values first.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "number_entry.h"

namespace {

struct SNumberCase {
  char const* text;
  bool number;
  double value;
};

// Blanks may lead but not trail, and 1e400 is refused because it overflows a double to infinity.
TEST(EntryNumber, WholeTextFiniteNumbersOnly) {
  const SNumberCase cases[] = {
      {"1e3", true, 1000},   {"  12", true, 12},     {"-2.5", true, -2.5},
      {"12 ", false, 0},     {"", false, 0},         {"12.5mm", false, 0},
      {"abc", false, 0},     {"inf", false, 0},      {"-inf", false, 0},
      {"nan", false, 0},     {"1e400", false, 0},    {"1,5", false, 0},
  };
  for (SNumberCase const& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    double value = -99;
    EXPECT_EQ(VORNReadEntryNumber(wxString(c.text), value), c.number);
    EXPECT_EQ(value, c.number ? c.value : -99);
  }
}

// Truncation goes toward zero, so -2.7 gives -2. Beyond the int range the nearer limit is stored
// and the call still succeeds, even for infinity.
TEST(EntryNumber, TruncationSaturatesToTheIntRange) {
  struct {
    double product;
    int value;
  } const cases[] = {
      {-2.7, -2},
      {2.7, 2},
      {1e12, INT32_MAX},
      {-1e12, INT32_MIN},
      {std::numeric_limits<double>::infinity(), INT32_MAX},
      {2147483647.5, INT32_MAX},
      {-2147483648.9, INT32_MIN},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.product);
    int value = 7;
    EXPECT_TRUE(VORNTruncateToInt(c.product, value));
    EXPECT_EQ(value, c.value);
  }
  // NaN has no nearer limit, so it is refused and the 7 stays.
  int value = 7;
  EXPECT_FALSE(VORNTruncateToInt(std::numeric_limits<double>::quiet_NaN(), value));
  EXPECT_EQ(value, 7);
}

}  // namespace

namespace {

wxArrayString Texts(std::initializer_list<char const*> texts) {
  wxArrayString result;
  for (char const* text : texts) result.push_back(text);
  return result;
}

TEST(EntryNumber, FieldsReadInOrderUpToTheFirstBadOne) {
  double values[3] = {-1, -1, -1};
  // The last argument scales each number: 1e3 x 0.5 is 500 and 4 x 0.5 is 2.
  EXPECT_TRUE(VORNReadEntryDoubles(Texts({"1e3", "  4"}), 2, values, 0.5));
  EXPECT_EQ(values[0], 500);
  EXPECT_EQ(values[1], 2);

  double partial[3] = {-1, -1, -1};
  // Reading stops at "x", index 2, with 1 and 2 already stored: a false return does not mean an
  // untouched array.
  EXPECT_FALSE(VORNReadEntryDoubles(Texts({"1", "2", "x", "4"}), 4, partial, 1.0));
  EXPECT_EQ(partial[0], 1);
  EXPECT_EQ(partial[1], 2);
  EXPECT_EQ(partial[2], -1);

  // A count larger than the list, a count of zero and a null array are each refused.
  EXPECT_FALSE(VORNReadEntryDoubles(Texts({"1", "2"}), 3, values, 1.0));
  EXPECT_FALSE(VORNReadEntryDoubles(Texts({"1", "2"}), 0, values, 1.0));
  EXPECT_FALSE(VORNReadEntryDoubles(Texts({"1", "2"}), 1, nullptr, 1.0));

  int ints[2] = {0, 0};
  EXPECT_TRUE(VORNReadEntryInts(Texts({"-2.7", "2.7"}), 2, ints, 1.0));
  EXPECT_EQ(ints[0], -2);
  EXPECT_EQ(ints[1], 2);
  EXPECT_TRUE(VORNReadEntryInts(Texts({"1e12", "1"}), 2, ints, 1.0));
  EXPECT_EQ(ints[0], INT32_MAX);
  // 0 x a huge number is a number; the factor cannot make one of a bad text.
  EXPECT_FALSE(VORNReadEntryInts(Texts({"1", "nan"}), 2, ints, 0.0));

  // The result is the index of the first bad text, and an empty text counts as bad; -1 means none,
  // also for an empty list.
  EXPECT_EQ(VORNFindInvalidEntry(Texts({"1", "", "x"})), 1);
  EXPECT_EQ(VORNFindInvalidEntry(Texts({"1", "2"})), -1);
  EXPECT_EQ(VORNFindInvalidEntry(Texts({})), -1);
}

}  // namespace
