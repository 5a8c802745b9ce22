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

// Asks fontconfig which installed family stands in for "arial". Both substitutions must come
// before FcFontMatch, which expects a pattern already completed by the configuration and the
// defaults. The result is empty when nothing matches.
std::string ArialFamily() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<FcChar8 const*>("arial"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcChar8* value = nullptr;
  // The value points into the match, so it is copied into the string before the pattern is
  // destroyed.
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

// The extents in these tests are pixel counts of one particular font. A fatal failure in SetUp
// keeps the test body from running, so a machine without the font reports that one cause instead
// of many wrong numbers.
class RasterText : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ArialFamily(), "Liberation Sans")
        << "\"arial\" must resolve to Liberation Sans: install fonts-liberation2 "
           "(scripts/install-deps)";
  }
};

}  // namespace

// A line break measures like a space: "Hg\nHg" and "Hg Hg" are both 42 x 18, a single line high.
// The surface is only 4 x 4, so the extent must not depend on its size.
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
    // No text here measures -1, so an extent left unwritten fails.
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
  // White AND the foreground is the foreground itself, 0x238E23 for (35, 142, 35). Every pixel
  // that is not white must have exactly that value, so glyph edges may not be blended.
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
      // The anchor (10, 20) plus the origin (3, 4) puts the corner of the box at (13, 24), and the
      // measured extent gives its far sides.
      EXPECT_TRUE(x >= 13 && x < 13 + w && y >= 24 && y < 24 + h) << x << "," << y;
    }
  // Without a least number of glyph pixels, an empty surface would pass the loop above.
  EXPECT_GT(glyph, 50);
  // A quarter turn counter-clockwise puts the text above its anchor, reading upward.
  Prepare(s, 120, 120);
  // The bounds below contain nothing of the origin (3, 4), so they count on Prepare, through
  // Create, having brought it back to (0, 0).
  s.SetFont(Arial(11));
  s.SetTextForeground({0, 0, 255, true});
  s.DrawRotatedText("Quillon 0123", 50, 110, 90.0);
  Save(s, "text_rotated");
  glyph = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      if (s.Pixel(x, y) == kWhite) continue;
      ++glyph;
      // Turned, the extent changes its axes: the height h runs right from x = 50 and the width w
      // runs up from y = 110. Both were measured upright with the same font.
      EXPECT_TRUE(x >= 50 && x < 50 + h && y >= 110 - w && y < 110) << x << "," << y;
    }
  EXPECT_GT(glyph, 50);
}

// The pictures a thread keeps of the texts it measured and drew give the pixels and extents a
// fresh layout gives: for fonts of every kind, each logical function, boxes inside, on the
// border of and across the clip, an origin and a clip region, upright and turned, the first
// drawing of a text (its picture taken) and later ones (from the kept picture), and after the
// kept pictures were dropped for many others.
TEST_F(RasterText, KeptPicturesDrawWhatAFreshLayoutDraws) {
  SVORNFont serif;
  serif.pointSize = 14;
  serif.family = 72;
  serif.style = 93;
  serif.weight = 92;
  serif.underlined = true;
  SVORNFont mono;
  mono.pointSize = 30;
  mono.family = 75;
  mono.weight = 91;
  const std::vector<SVORNFont> fonts = {Arial(10), Arial(1), serif, mono};
  // The third text holds bytes that are not valid UTF-8; the space after \xE9 also ends the
  // escape, which would otherwise take in the digits. The lone space has an extent but no ink, and
  // the tab is a control character.
  const std::vector<std::string> texts = {"check", "this", "Hg \xC4\xE9 0123", " ", "a\tb"};
  struct SPlace {
    int32_t x, y;
    double degrees;
    bool clipped;  // a clip region across the text's box
  };
  // With the origin (3, -2), the place (0, 0) begins two rows above the surface and (-6, 50) three
  // columns left of it. 360 degrees is a full turn, written as an angle other than 0.
  const std::vector<SPlace> places = {
      {20, 30, 0, false}, {0, 0, 0, false},  {-6, 50, 0, false}, {90, 100, 0, false},
      {20, 30, 0, true},  {20, 30, 360, false}, {60, 60, 90, false}, {40, 20, 30, true}};
  const int32_t functions[] = {VORN_COPY, VORN_XOR, VORN_INVERT, VORN_AND, VORN_OR};
  auto draw = [&](bool keep, SVORNFont const& font, std::string const& text, SPlace const& at,
                  int32_t function, int32_t& w, int32_t& h) {
    // The switch belongs to the class and not to a surface, so it is set before each drawing. The
    // surface is new each time, so only the kept pictures can carry over from one drawing to the
    // next.
    CVORNRasterSurface::KeepTextPictures(keep);
    CVORNRasterSurface s;
    s.Create(120, 110);
    // A background of many values, so that every function shows.
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x)
        s.Pixels()[y * s.Width() + x] = uint32_t(x * 2143 + y * 977) & 0xFFFFFF;
    s.SetDeviceOrigin(3, -2);
    if (at.clipped) s.SetClippingRegion(at.x + 4, at.y + 2, 30, 9);
    s.SetLogicalFunction(function);
    s.SetFont(font);
    s.SetTextForeground({35, 142, 200, true});
    s.GetTextExtent(text, w, h);
    s.DrawRotatedText(text, at.x, at.y, at.degrees);
    return std::vector<uint32_t>(s.Pixels(), s.Pixels() + size_t(s.Width()) * s.Height());
  };
  auto compareAll = [&](char const* when) {
    for (SVORNFont const& font : fonts)
      for (std::string const& text : texts)
        for (SPlace const& at : places)
          for (int32_t function : functions) {
            SCOPED_TRACE(testing::Message() << when << ": " << font.pointSize << "pt family "
                                            << font.family << " \"" << text << "\" at " << at.x
                                            << "," << at.y << " turned " << at.degrees
                                            << (at.clipped ? " clipped" : "") << " function "
                                            << function);
            int32_t w0 = 0, h0 = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            // The order matters: the fresh layout gives the reference, the next drawing can take
            // the picture, and the last can use it. Four fonts, five texts, eight places and five
            // functions make 800 comparisons in each round.
            const std::vector<uint32_t> fresh = draw(false, font, text, at, function, w0, h0);
            const std::vector<uint32_t> first = draw(true, font, text, at, function, w1, h1);
            const std::vector<uint32_t> kept = draw(true, font, text, at, function, w2, h2);
            EXPECT_TRUE(first == fresh);
            EXPECT_TRUE(kept == fresh);
            EXPECT_EQ(w1, w0);
            EXPECT_EQ(h1, h0);
            EXPECT_EQ(w2, w0);
            EXPECT_EQ(h2, h0);
          }
  };
  compareAll("first");
  // More texts than the thread keeps: the pictures above are dropped and taken again.
  CVORNRasterSurface::KeepTextPictures(true);
  CVORNRasterSurface s;
  s.Create(8, 8);
  s.SetFont(Arial(10));
  // Each number is a different text, so every round asks for a new entry.
  for (int i = 0; i < 5000; ++i) {
    int32_t w = 0, h = 0;
    s.GetTextExtent(std::to_string(i), w, h);
  }
  compareAll("after many others");
  // The switch outlasts this test, so keeping is left on for what runs afterwards.
  CVORNRasterSurface::KeepTextPictures(true);
}

TEST_F(RasterText, SizesOutsideTheRangeDrawNothing) {
  for (int points : {0, -3, 20000}) {
    SCOPED_TRACE(points);
    CVORNRasterSurface s;
    Prepare(s, 40, 40);
    s.SetFont(Arial(points));
    s.SetTextForeground({0, 0, 0, true});
    // Capturing starts before the first text call, so a warning printed by the text libraries for
    // an odd size fails the test as well. All 40 x 40 = 1600 pixels must stay white.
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
  // This size is still accepted. At 96 dpi, 16384 points are about 21845 pixels, so the height
  // must exceed the point size.
  big.SetFont(Arial(16384));
  big.SetTextForeground({0, 0, 0, true});
  int32_t w = 0, h = 0;
  big.GetTextExtent("H", w, h);
  EXPECT_GT(h, 16384);
}

TEST_F(RasterText, EveryByteIsSafe) {
  std::string all;
  // Byte 0 is left out. The line break is among the rest, yet the height stays 18, that of one
  // line at 11 points.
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

// Whatever a thread keeps for its text is built and torn down fifty times over, and every thread
// must still draw the same pixels. The join comes before pixels is read, since the thread writes
// it through a reference.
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
