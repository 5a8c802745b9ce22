// Text through pango-cairo at 96 dpi. The extents are those of Liberation Sans, which fontconfig
// gives for "arial" once fonts-liberation2 is installed.

#include <gtest/gtest.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <thread>
#include <vector>

#include "raster_test_util.h"

using namespace raster_test;

namespace {

std::string ArialFamily() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>("arial"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcChar8* value = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
    family = reinterpret_cast<char const*>(value);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

SVORNFont Arial(int points) {
  SVORNFont f;
  f.faceName = "arial";
  f.pointSize = points;
  f.family = 74;
  return f;
}

class RasterText : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ArialFamily(), "Liberation Sans")
        << "\"arial\" must resolve to Liberation Sans: install fonts-liberation2 "
           "(scripts/install-deps)";
  }
};

}  // namespace

TEST_F(RasterText, Extents) {
  struct Case {
    int points;
    char const* text;
    int w, h;
  } const cases[] = {{11, "0123456789", 80, 18}, {11, "Hg", 19, 18}, {20, "0123456789", 150, 31},
                     {20, "Hg", 34, 31},         {11, "Hg\nHg", 42, 18}, {11, "Hg Hg", 42, 18}};
  CVORNRasterSurface s;
  s.Create(4, 4);
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " " << c.text);
    s.SetFont(Arial(c.points));
    int32_t w = -1, h = -1;
    s.GetTextExtent(c.text, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST_F(RasterText, GlyphsTakeTheForegroundInsideTheBox) {
  CVORNRasterSurface s;
  Prepare(s, 120, 120);
  s.SetFont(Arial(11));
  s.SetTextForeground({35, 142, 35, true});
  s.SetLogicalFunction(VORN_AND);
  s.SetDeviceOrigin(3, 4);
  int32_t w = 0, h = 0;
  s.GetTextExtent("Quillon 0123", w, h);
  s.DrawText("Quillon 0123", 10, 20);
  Save(s, "text_and");
  int glyph = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = s.Pixel(x, y);
      if (p == kWhite) continue;
      ++glyph;
      EXPECT_EQ(p, 0x238E23u) << x << "," << y;
      EXPECT_TRUE(x >= 13 && x < 13 + w && y >= 24 && y < 24 + h) << x << "," << y;
    }
  EXPECT_GT(glyph, 50);
  // A quarter turn counter-clockwise puts the text above its anchor, reading upward.
  Prepare(s, 120, 120);
  s.SetFont(Arial(11));
  s.SetTextForeground({0, 0, 255, true});
  s.DrawRotatedText("Quillon 0123", 50, 110, 90.0);
  Save(s, "text_rotated");
  glyph = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      if (s.Pixel(x, y) == kWhite) continue;
      ++glyph;
      EXPECT_TRUE(x >= 50 && x < 50 + h && y >= 110 - w && y < 110) << x << "," << y;
    }
  EXPECT_GT(glyph, 50);
}

TEST_F(RasterText, SizesOutsideTheRangeDrawNothing) {
  for (int points : {0, -3, 20000}) {
    SCOPED_TRACE(points);
    CVORNRasterSurface s;
    Prepare(s, 40, 40);
    s.SetFont(Arial(points));
    s.SetTextForeground({0, 0, 0, true});
    testing::internal::CaptureStderr();
    s.DrawText("Hg", 0, 0);
    s.DrawRotatedText("Hg", 20, 20, 45);
    int32_t w = -1, h = -1;
    s.GetTextExtent("Hg", w, h);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(Count(s, kWhite), 1600);
  }
  CVORNRasterSurface big;
  Prepare(big, 60, 60);
  big.SetFont(Arial(16384));
  big.SetTextForeground({0, 0, 0, true});
  int32_t w = 0, h = 0;
  big.GetTextExtent("H", w, h);
  EXPECT_GT(h, 16384);
}

TEST_F(RasterText, EveryByteIsSafe) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(char(c));
  CVORNRasterSurface s;
  Prepare(s, 200, 40);
  s.SetFont(Arial(11));
  s.SetTextForeground({0, 0, 0, true});
  int32_t w = 0, h = 0;
  s.GetTextExtent(all, w, h);
  EXPECT_EQ(h, 18);
  EXPECT_GT(w, 0);
  s.DrawText(all, 0, 0);
  s.DrawRotatedText(all, 100, 30, 30);
  // Faces by family when no name is given.
  for (int family : {70, 71, 72, 73, 74, 75}) {
    SVORNFont f;
    f.family = family;
    f.pointSize = 11;
    f.style = family == 72 ? 93 : 90;
    f.weight = family == 75 ? 92 : 90;
    f.underlined = family == 71;
    s.SetFont(f);
    s.GetTextExtent("Hg", w, h);
    EXPECT_GT(w, 0) << family;
  }
}

TEST_F(RasterText, ShortLivedThreads) {
  std::vector<uint32_t> first;
  for (int i = 0; i < 50; ++i) {
    std::vector<uint32_t> pixels;
    std::thread t([&pixels] {
      CVORNRasterSurface s;
      Prepare(s, 60, 24);
      s.SetFont(Arial(11));
      s.SetTextForeground({0, 0, 0, true});
      s.DrawText("Hg 42", 2, 2);
      pixels.assign(s.Pixels(), s.Pixels() + 60 * 24);
    });
    t.join();
    if (i == 0) first = pixels;
    ASSERT_EQ(pixels, first) << i;
  }
}
