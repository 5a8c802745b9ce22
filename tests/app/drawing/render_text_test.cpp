// The text renderer on the recording surface (6 pixels per byte, lines of 11 pixels) and on the
// raster surface's pango text, and the font codes it shares with the markup.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <numbers>
#include <string>

#include "container_fixture.h"
#include "font_codes.h"
#include "raster_surface.h"
#include "text.h"

using namespace render_test;

namespace {

// Fixes the metrics of the recording surface, so expected positions can be worked out by hand: a
// string is 6 pixels wide per byte, newlines included, and a line is 11 high. "ab\ncd" measures 5
// * 6 = 30 pixels.
struct STextFixture : SRenderFixture {
  STextFixture() { surface.SetTextMetrics(6, 11); }
};

// A text of the given string whose height maps to h pixels at (x, y) on the device.
std::unique_ptr<SVORN2DBaseText> MakeText(std::string const& s, double h = 11, double x = 100,
                                          double y = 0) {
  auto t = std::make_unique<SVORN2DBaseText>();
  // Both layer fields get 1, so a filter entry for layer 1 applies to the text.
  t->qlnLayerId = 1;
  t->layer = 1;
  t->size = h;
  t->CopyString(t->text, s.c_str());
  // These are model coordinates, which the fit turns into device ones. With a y scale of -1 and an
  // offset of 100, y = 0 lands on device row 100 and y = 80 on row 20.
  double xy[2] = {x, y};
  t->SetXYCoords(2, xy);
  return t;
}

// One recorded text call, reduced to what the tests compare. Equality is exact on every member,
// the angle included, so whole-value comparison suits angles such as 0 and 90 that come out
// without rounding error.
struct SDrawn {
  std::string name, text;
  int64_t x, y;
  double degrees;
  bool operator==(SDrawn const&) const = default;
  // GoogleTest uses this operator to print both values when a comparison fails.
  friend std::ostream& operator<<(std::ostream& o, SDrawn const& d) {
    return o << d.name << "(\"" << d.text << "\", " << d.x << ", " << d.y << ", " << d.degrees
             << ")";
  }
};

// Keeps the drawing order and drops the other recorded calls, such as GetTextExtent. The surface
// goes on recording between draws, so a test that draws again calls ClearCalls first to see the
// new calls alone.
std::vector<SDrawn> TextCalls(SRenderFixture const& f) {
  std::vector<SDrawn> out;
  for (auto const& c : f.surface.Calls())
    if (c.name == "DrawText" || c.name == "DrawRotatedText")
      out.push_back({c.name, c.text, c.args[0], c.args[1], c.angle});
  return out;
}

}  // namespace

// Each refusal must show in three places: Draw returns false, no text call reaches the surface and
// the drawn count stays 0.
TEST(TextRenderer, NotDrawn) {
  struct Case {
    char const* name;
    bool hide, polar;
    double size;
  } cases[] = {
      {"hideText", true, false, 11},
      {"polar view", false, true, 11},
      {"height 0.8 px", false, false, 0.8},
      {"height NaN", false, false, std::numeric_limits<double>::quiet_NaN()},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps the parameters and recorded calls of one case out of the
    // next.
    STextFixture f;
    f.drawer.params.hideText = c.hide;
    f.drawer.params.polarView = c.polar;
    auto t = MakeText("abc", c.size);
    EXPECT_FALSE(f.Draw(t.get()));
    EXPECT_TRUE(TextCalls(f).empty());
    EXPECT_EQ(f.drawer.drawnCount, 0u);
  }
  STextFixture f;
  auto hidden = MakeText("abc");
  // The entry {1, false} switches off the layer that MakeText assigns.
  f.drawer.SetLayerFilter({{1, false}}, true);
  EXPECT_FALSE(f.Draw(hidden.get()));
  auto empty = MakeText("abc");
  empty->CopyString(empty->text, nullptr);
  // The filter is lifted first, so that the refusal below comes from the absent string and not
  // from the hidden layer.
  f.drawer.SetLayerFilter({}, false);
  EXPECT_FALSE(f.Draw(empty.get()));
}

// With attribute 0x200 the size is already in pixels: its sign is dropped and it is truncated, so
// 12.7 gives 12 and not 13, and neither unit, transformation nor fit counts. Without it the height
// is |size| / sizeUnit times both scales: 2.5 / 0.5 * 3 * 2 = 30.
TEST(TextRenderer, HeightFromSizeUnitPlacementAndFit) {
  struct Case {
    char const* name;
    double size, sizeUnit, scale;
    uint16_t attribute;
    int32_t points;
  } cases[] = {
      {"device height", 12.7, 0.001, 3, 0x200, 12},
      {"negative device height", -12.7, 1, 1, 0x200, 12},
      {"scaled", 2.5, 0.5, 3, 0, 30},
      {"negative scaled", -2.5, 0.5, 1, 0, 10},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    STextFixture f;
    f.fit = {2, 0, -2, 100};
    auto t = MakeText("x", c.size);
    t->sizeUnit = c.sizeUnit;
    t->attribute = c.attribute;
    // The rotation by 0 supplies a complete matrix, of which only the two diagonal scales are then
    // replaced.
    SVORN2DBaseTransformation T = VORNRotationTransformation(0);
    T.m00 = T.m11 = c.scale;
    EXPECT_TRUE(f.Draw(t.get(), &T));
    EXPECT_EQ(f.surface.GetFont().pointSize, c.points);
  }
}

// The block is placed as a whole and its lines then step down by 11. Justification 2 centres it: x
// = 100 - 30 / 2 = 85 and y = 100 - 22 / 2 = 89, with the second line at 100. The width of 30
// belongs to the whole string, so each line of 12 pixels starts at the left edge of that wider
// block.
TEST(TextRenderer, JustifiedLines) {
  STextFixture f;
  // Device (100, 100).
  auto t = MakeText("ab\ncd");
  t->subType = 1;
  t->verticalJustification = 2;
  t->horizontalJustification = 2;
  EXPECT_TRUE(f.Draw(t.get()));
  auto calls = TextCalls(f);
  // A fatal check, since the lines below index the calls and would read past the end if one were
  // missing.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (SDrawn{"DrawText", "ab", 85, 89, 0}));
  EXPECT_EQ(calls[1], (SDrawn{"DrawText", "cd", 85, 100, 0}));
  // The extent is measured on the whole string.
  EXPECT_EQ(f.surface.CallsNamed("GetTextExtent").at(0).text, "ab\ncd");

  // Bottom and right.
  f.surface.ClearCalls();
  // Justification 4 moves the block by its full extent: x = 100 - 30 = 70, and y = 100 - 22 = 78
  // for the first line.
  t->verticalJustification = 4;
  t->horizontalJustification = 4;
  f.Draw(t.get());
  calls = TextCalls(f);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].x, 70);
  EXPECT_EQ(calls[0].y, 78);
  EXPECT_EQ(calls[1].y, 89);

  // Rotated by 90 degrees: the second line 11 pixels to the right of the first.
  f.surface.ClearCalls();
  t->verticalJustification = 2;
  t->horizontalJustification = 2;
  t->angle = std::numbers::pi / 2;
  f.Draw(t.get());
  calls = TextCalls(f);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "DrawRotatedText");
  EXPECT_EQ(calls[1].x - calls[0].x, 11);
  EXPECT_EQ(calls[1].y, calls[0].y);
  // The entity holds its angle in radians, while the surface receives degrees.
  EXPECT_DOUBLE_EQ(calls[0].degrees, 90.0);

  // Transformations ignored: drawn as unrotated.
  f.surface.ClearCalls();
  f.drawer.params.ignoreTextTransformations = true;
  f.Draw(t.get());
  calls = TextCalls(f);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "DrawText");
}

// "ABCDE" is 30 pixels wide, so centring moves the start back by 15 along the baseline direction.
// At 90 degrees the text runs up the screen, where device y decreases, so the start lies below the
// anchor: (100, 100 + 15).
TEST(TextRenderer, RotatedOneLine) {
  STextFixture f;
  auto t = MakeText("ABCDE");
  t->angle = std::numbers::pi / 2;
  t->horizontalJustification = 2;
  EXPECT_TRUE(f.Draw(t.get()));
  auto calls = TextCalls(f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (SDrawn{"DrawRotatedText", "ABCDE", 100, 115, 90.0}));
  // Mirror bits and justification flag 1 change nothing.
  f.surface.ClearCalls();
  t->attribute = 0x3;
  t->verticalJustification = 1;
  // 3 is the centring value 2 with flag 1 added, and still shifts by 15; a vertical value of 1
  // acts like the default.
  t->horizontalJustification = 3;
  f.Draw(t.get());
  auto again = TextCalls(f);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].x, 100);
  EXPECT_EQ(again[0].y, 115);
}

// Only subtype 1 splits at newlines, as JustifiedLines shows. Here the subtype is left at its
// default and the newline reaches the surface inside the single string.
TEST(TextRenderer, OtherSubtypesAreOneLine) {
  STextFixture f;
  auto t = MakeText("a\nb");
  EXPECT_TRUE(f.Draw(t.get()));
  auto calls = TextCalls(f);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "a\nb");
}

// Both texts are 11 pixels high, below the threshold of 12, so the width decides. One side that
// reaches the threshold is enough, and equality counts as reaching it: 6 is refused and 12 is
// drawn.
TEST(TextRenderer, PixelThreshold) {
  STextFixture f;
  f.drawer.SetPixelThreshold(12);
  auto small = MakeText("a");   // 6 x 11
  auto large = MakeText("ab");  // 12 x 11
  EXPECT_FALSE(f.Draw(small.get()));
  EXPECT_TRUE(TextCalls(f).empty());
  EXPECT_TRUE(f.Draw(large.get()));
  EXPECT_EQ(TextCalls(f).size(), 1u);
}

TEST(TextRenderer, FontFromTheFontEntityOrArial) {
  STextFixture f;
  auto t = MakeText("abc");
  EXPECT_TRUE(f.Draw(t.get()));
  SVORNFont font = f.surface.GetFont();
  EXPECT_EQ(font.faceName, "arial");
  EXPECT_EQ(font.pointSize, 11);
  EXPECT_EQ(font.family, 70);
  EXPECT_EQ(font.style, 90);
  EXPECT_EQ(font.weight, 90);
  EXPECT_FALSE(font.underlined);
  // The text colour is the layer's.
  EXPECT_EQ(f.surface.GetTextForeground(), (SVORNColour{0, 0, 255, true}));

  // A font entity replaces the defaults entirely: without a name the face is empty and does not
  // fall back to arial. The name set later takes effect on the next draw, so the font is read from
  // the entity again each time.
  t->font = new SVORN2DBaseFont();
  t->font->family = 2;
  t->font->style = 2;
  t->font->weight = 2;
  t->font->underlined = 1;
  EXPECT_TRUE(f.Draw(t.get()));
  font = f.surface.GetFont();
  EXPECT_EQ(font.faceName, "");
  EXPECT_EQ(font.family, 72);
  EXPECT_EQ(font.style, 93);
  EXPECT_EQ(font.weight, 92);
  EXPECT_TRUE(font.underlined);
  t->font->CopyString(t->font->name, "Liberation Serif");
  EXPECT_TRUE(f.Draw(t.get()));
  EXPECT_EQ(f.surface.GetFont().faceName, "Liberation Serif");
}

// Codes outside the known range must fall back to the defaults, 70 for the family and 90 for style
// and weight. The style codes run downwards, 1 to 94 and 2 to 93, whereas the weight codes run
// upwards, so the two mappings cannot share one offset.
TEST(FontCodes, MapToTheToolkitCodes) {
  const int32_t families[] = {70, 71, 72, 73, 74, 75};
  for (int code = 0; code < 6; ++code) EXPECT_EQ(MarkupFontFamilyToWx(code), families[code]);
  for (int code : {-1, 6, 70}) EXPECT_EQ(MarkupFontFamilyToWx(code), 70);
  EXPECT_EQ(MarkupFontStyleToWx(1), 94);
  EXPECT_EQ(MarkupFontStyleToWx(2), 93);
  for (int code : {0, 3, -1}) EXPECT_EQ(MarkupFontStyleToWx(code), 90);
  EXPECT_EQ(MarkupFontWeightToWx(1), 91);
  EXPECT_EQ(MarkupFontWeightToWx(2), 92);
  for (int code : {0, 3, -1}) EXPECT_EQ(MarkupFontWeightToWx(code), 90);
  EXPECT_TRUE(MarkupFontIsUnderlined(1));
  for (int code : {0, 2, -1}) EXPECT_FALSE(MarkupFontIsUnderlined(code));
}

namespace {

// The bounds are inclusive. They start inverted, with the minimum huge and the maximum -1, so the
// first inked pixel sets all four; with a count of 0 they mean nothing.
struct SInkBox {
  int count = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool oneColour = true;
};

// Every pixel that differs from the background counts as ink, whatever its colour. The expected
// colour affects only oneColour, so a caller interested in the count alone may pass any value.
SInkBox Ink(CVORNRasterSurface const& s, uint32_t background, uint32_t colour) {
  SInkBox box;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const uint32_t p = s.Pixel(x, y);
      if (p == background) continue;
      if (p != colour) box.oneColour = false;
      ++box.count;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x);
      box.y1 = std::max(box.y1, y);
    }
  return box;
}

}  // namespace

// Checks real glyphs against the measured extent. The exact widths of 80 and 70 depend on the
// fonts that pango finds on the machine.
TEST(TextRenderer, PangoTextOnTheRasterSurface) {
  struct Case {
    char const* face;
    int32_t w, h;
  } cases[] = {{nullptr, 80, 18}, {"Liberation Serif", 70, 18}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.face ? c.face : "no font");
    CVORNRasterSurface raster;
    ASSERT_TRUE(raster.Create(200, 60));
    // AND needs a white ground: white AND a colour gives that colour, so the layer's blue arrives
    // unchanged as 0x0000FF.
    raster.Fill(0xFFFFFF);
    CVORN2DDrawer drawer;
    drawer.SetRasterOperation(VORN_AND);
    raster.SetLogicalFunction(VORN_AND);
    SVORNFitTransform fit{1, 0, -1, 100};
    auto t = MakeText("0123456789", 11, 20, 80);  // top-left at device (20, 20)
    if (c.face) {
      t->font = new SVORN2DBaseFont();
      t->font->CopyString(t->font->name, c.face);
    }
    EXPECT_TRUE(drawer.DrawEntity(raster, t.get(), &fit, nullptr));
    int32_t w = 0, h = 0;
    // Must follow the drawing, because the surface measures with the font that the drawer has left
    // selected.
    raster.GetTextExtent("0123456789", w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    const SInkBox ink = Ink(raster, 0xFFFFFF, 0x0000FF);
    EXPECT_GT(ink.count, 50);
    // A single colour also means that the glyph edges are not blended with the background.
    EXPECT_TRUE(ink.oneColour);
    EXPECT_GE(ink.x0, 20);
    EXPECT_GE(ink.y0, 20);
    // The ink bound is inclusive and the extent is a size, hence strictly less: from 20 with a
    // width of 80, the last permitted column is 99.
    EXPECT_LT(ink.x1, 20 + w);
    EXPECT_LT(ink.y1, 20 + h);
  }
}

TEST(TextRenderer, HostileSizesAndStrings) {
  STextFixture f;
  // Sizes beyond the device: clamped, and the raster surface draws nothing for them.
  for (double size : {1e300, -1e300}) {
    auto t = MakeText("abc", size);
    EXPECT_TRUE(f.Draw(t.get()));
    EXPECT_EQ(f.surface.GetFont().pointSize, 1 << 30);
  }
  auto zeroUnit = MakeText("abc", 5);
  // Dividing by a unit of 0 gives an infinite height, which ends at the same clamp as 1e300.
  zeroUnit->sizeUnit = 0;
  EXPECT_TRUE(f.Draw(zeroUnit.get()));
  EXPECT_EQ(f.surface.GetFont().pointSize, 1 << 30);
  auto nanAngle = MakeText("abc");
  nanAngle->angle = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(f.Draw(nanAngle.get()));

  CVORNRasterSurface raster;
  ASSERT_TRUE(raster.Create(64, 64));
  raster.Fill(0xFFFFFF);
  CVORN2DDrawer drawer;
  SVORNFitTransform fit{1, 0, -1, 64};
  // The anchor maps to (10, 64 - 50) = (10, 14), inside the picture, so missing ink is due to the
  // size and not to the position. DrawEntity still returns true: its result does not promise
  // visible pixels.
  auto huge = MakeText("abc", 1e300, 10, 50);
  EXPECT_TRUE(drawer.DrawEntity(raster, huge.get(), &fit, nullptr));
  EXPECT_EQ(Ink(raster, 0xFFFFFF, 0).count, 0);
  huge->sizeUnit = 0;
  huge->size = 3;
  EXPECT_TRUE(drawer.DrawEntity(raster, huge.get(), &fit, nullptr));
  EXPECT_EQ(Ink(raster, 0xFFFFFF, 0).count, 0);

  // 65,536 bytes: one line of them, and as many lines of one byte.
  std::string bytes(65536, 'x');
  auto wide = MakeText(bytes, 8, 0, 30);
  EXPECT_TRUE(drawer.DrawEntity(raster, wide.get(), &fit, nullptr));
  std::string lines;
  for (int i = 0; i < 32768; ++i) lines += "y\n";
  auto tall = MakeText(lines, 8, 0, 30);
  tall->subType = 1;
  tall->verticalJustification = 2;
  STextFixture g;
  EXPECT_TRUE(g.Draw(tall.get()));
  // 32,768 newlines separate 32,769 lines; the empty one after the last newline is drawn too.
  EXPECT_EQ(g.surface.CountOf("DrawText"), 32769u);
}
