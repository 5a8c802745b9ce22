/*
 * Checks the texts shown for coordinates, layers, file types, filter and loading state and recent
 * files against exact strings. The coordinate tests put a number format and a unit into a small
 * document class and pass it to the formatting functions; a null document gives the same fallback
 * text as a failing format query. The other tests hand plain values or records straight to the
 * label functions, so no state passes from one test to the next.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app_test_support.h"

#include "document.h"
#include "format_text.h"

namespace {

// A document with the given number of decimals and unit; a negative decimal count makes
// GetCoordFormat2D fail.
class CFormatDocument : public CVORN2DApplicationInterface {
 public:
  CFormatDocument(short decimals, double unit) : decimals(decimals) {
    SetCoordFormat2D(6, decimals, true);
    SetUnit(VORNUnitUser, unit, true);
  }
  // The failure is returned before the base class is asked, so both output arguments stay as the
  // caller set them.
  bool GetCoordFormat2D(short& integerDigits, short& decimalDigits) override {
    if (decimals < 0) return false;
    return CVORN2DApplicationInterface::GetCoordFormat2D(integerDigits, decimalDigits);
  }

 private:
  short decimals;
};

struct SCoordinateCase {
  short decimals;
  double unit;
  double value;
  char const* text;
};

// The shown number is value times unit, cut rather than rounded: 1.5 * 0.001 = 0.0015 gives
// "0.001". A value as close to the next step as 999.99995 still gives "1000.000", and a negative
// value cut to zero keeps its sign. With zero decimals or a failing format query the unit is left
// out and the raw value gets six decimals.
TEST(FormatCoordinate, DigitsAreCutToTheDocumentsDecimals) {
  const SCoordinateCase cases[] = {
      {3, 0.001, 12345, "12.345"},
      {3, 0.001, -500, "-0.500"},
      {3, 0.001, 1.5, "0.001"},
      {3, 0.001, 999999.6, "999.999"},
      {3, 0.001, 999999.95, "1000.000"},
      {3, 0.001, 0, "0.000"},
      {3, 0.001, -0.4, "-0.000"},
      {0, 0.001, 12345, "12345.000000"},
      {-1, 0.001, 12345, "12345.000000"},
      {6, 1e-6, 1, "0.000001"},
      {1, 0.1, 15, "1.5"},
      {2, 0.01, -1234, "-12.34"},
      // More than six decimals show six; the integer part is not limited to 32 bits.
      {9, 1e-9, 123456789, "0.123456"},
      {3, 1, 3e9, "3000000000.000"},
      // Too large for exact integer digits: the scaled value's own fixed text.
      {3, 1, 1e13, "10000000000000.000"},
      {3, 1, -1e14, "-100000000000000.000"},
  };
  for (SCoordinateCase const& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    CFormatDocument document(c.decimals, c.unit);
    EXPECT_EQ(FormatCoordinate(c.value, &document), c.text);
  }
  EXPECT_EQ(FormatCoordinate(12345, nullptr), "12345.000000");
}

TEST(FormatCoordinate, ValuesOutsideTheNumbersGiveText) {
  CFormatDocument document(3, 0.001);
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatCoordinate(1e300, &document).length(), 298u + 4u);  // 1e297 with ".000"
  EXPECT_EQ(FormatCoordinate(infinity, &document), "inf");
  EXPECT_EQ(FormatCoordinate(-infinity, &document), "-inf");
  // The printed form of NaN may carry a sign, so the test looks for the letters instead of the
  // whole text.
  EXPECT_TRUE(FormatCoordinate(std::nan(""), &document).Contains("nan"));
  // The largest double has 309 integer digits; the minus sign and ".000000" add 8, which makes
  // 317.
  EXPECT_EQ(FormatCoordinate(-1.7976931348623157e308, nullptr).length(), 317u);
}

TEST(FormatCoordinate, PositionText) {
  CFormatDocument document(3, 0.001);
  EXPECT_EQ(GetPositionText(12345, -500, &document), "Pos=(12.345, -0.500)");
  EXPECT_EQ(GetPositionText(1, 2, nullptr), "Pos=(1.000000, 2.000000)");
}

TEST(LayerLabel, TextNameOrNumbers) {
  CVORNLayerInfo layer;
  layer.SetText("Metal");
  layer.layer = 5;
  layer.fileId = 1;
  // fileId counts from zero and is shown plus one, so 1 reads "File = 2". The file part needs a
  // second argument above one, and a negative layer number drops the ID part.
  EXPECT_EQ(GetLayerLabel(&layer, 2), "Metal  [ID=5]  [File = 2]");
  layer.layer = -1;
  EXPECT_EQ(GetLayerLabel(&layer, 1), "Metal");

  CVORNLayerInfo numbered;
  numbered.layer = 5;
  numbered.datatype = 2;
  // Without text or name the layer number becomes the label; the trailing space after a nonzero
  // datatype belongs to the expected text.
  EXPECT_EQ(GetLayerLabel(&numbered, 1), "5 [datatype=2] ");
  numbered.layer = 7;
  numbered.datatype = 0;
  EXPECT_EQ(GetLayerLabel(&numbered, 2), "7  [File = 1]");

  CVORNLayerInfo named;
  named.SetName("Z\xe4hler");  // Latin-1 bytes from a file
  EXPECT_EQ(GetLayerLabel(&named, 1), wxString::FromUTF8("Z\xc3\xa4hler"));
  // Percent signs must come through unchanged, which would fail if the name were used as a format
  // string.
  named.SetName("%s%d");
  EXPECT_EQ(GetLayerLabel(&named, 3), "%s%d  [File = 1]");
  named.SetText("");  // an empty text gives way to the name
  EXPECT_EQ(GetLayerLabel(&named, 1), "%s%d");
  EXPECT_EQ(GetLayerLabel(nullptr, 1), "");
}

TEST(FileTypeName, EveryCode) {
  const std::pair<int, char const*> names[] = {
      {1, "GDSII Binary"},       {2, "GERBER"},          {3, "DXF"},
      {4, "DXF ASCII"},          {5, "DXF Binary"},      {6, "OASIS"},
      {7, "Quillon Markup"},     {8, "Text"},            {9, "Picture (BMP, JPEG, PNG)"},
      {14, "PostScript"},        {15, "ORCAD"},          {16, "OrCAD Capture"},
      {17, "Excellon drill"},
  };
  for (auto const& [code, name] : names) EXPECT_EQ(GetFileTypeName(code), name) << code;
  // Covers the gap between 9 and 14, both neighbours of the known range and the smallest int.
  for (int code : {0, 10, 11, 12, 13, -1, 18, std::numeric_limits<int>::min()}) {
    EXPECT_EQ(GetFileTypeName(code), "Unknown file format") << code;
  }
}

TEST(StatusTexts, FilterAndLoading) {
  EXPECT_EQ(GetFilterStatusText(3, 0), "Min. Ent. Size = 3,  Max. Str. Level = infinite");
  EXPECT_EQ(GetFilterStatusText(2, 5), "Min. Ent. Size = 2,  Max. Str. Level = 5");
  EXPECT_EQ(GetFilterStatusText(0, -4), "Min. Ent. Size = 0,  Max. Str. Level = infinite");
  EXPECT_EQ(GetLoadingStatusText(0), "Loading: 0%");
  EXPECT_EQ(GetLoadingStatusText(100), "Loading: 100%");
}

TEST(RecentFileLabel, NumberedAndEscaped) {
  SVORNRecentFile files[kRecentFileCount];
  files[0] = {"a.gds", "/d/"};
  EXPECT_EQ(GetRecentFileLabel(files, 0), "&1  a.gds");
  EXPECT_EQ(GetRecentFileLabel(files, 3), "&4  ");
  EXPECT_EQ(GetRecentFileLabel(files, 4), "&5  ");
  // An index outside the array still gives its number plus one with an empty name. For the largest
  // int that sum is 2147483648, which does not fit a 32-bit int.
  EXPECT_EQ(GetRecentFileLabel(files, -1), "&0  ");
  EXPECT_EQ(GetRecentFileLabel(files, std::numeric_limits<int>::max()), "&2147483648  ");
  // A single ampersand marks the shortcut key in a menu label, so one in a file name has to be
  // doubled.
  files[0].fileName = "a&b.gds";
  EXPECT_EQ(GetRecentFileLabel(files, 0), "&1  a&&b.gds");
}

}  // namespace
