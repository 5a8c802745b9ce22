/*
 * Checks bounding boxes and copying for apertures, fonts, points and texts. An entity is set up in
 * memory and asked for its box through ExactBox, through FastBox, or through both, and the result
 * is compared with corners worked out by hand. The two queries differ for apertures: the exact one
 * works from the shapes, while the fast one fills and reuses a cache held in the aperture. Copies
 * are made by CopyStaticData followed by CopyDynamicData, and the tests then look at which fields,
 * pointers and cached values arrived.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "aperture.h"
#include "model_fixtures.h"
#include "point.h"
#include "text.h"

using namespace quillon_test;

TEST(Apertures, BoxesAndCache) {
  SVORN2DBaseAperture a;
  SetShapes(a, {MakePoint(0, 0, 10)});
  // A circular hole larger than the shape stays out of the box.
  a.holes = MakeChildren({MakePoint(0, 0, 50)});
  a.numHoles = 1;
  Box b{};
  // A point of width 10 at the origin gives half the width on each side, so -5 to 5. The exact
  // query leaves the cache untouched, which the check on boxValid pins down.
  ASSERT_TRUE(ExactBox(a, b));
  EXPECT_BOX_NEAR(b, -5, -5, 5, 5, 0);
  EXPECT_FALSE(VORNCacheIsReady(a.boxValid));
  SVORN2DBaseTransformation shift = Translation(100, 0);
  // The fast query marks the cache ready even though a transformation is passed. The shift of 100
  // still shows in the result: -5 and 5 become 95 and 105 in x.
  ASSERT_TRUE(FastBox(a, b, &shift));
  EXPECT_BOX_NEAR(b, 95, -5, 105, 5, 0);
  EXPECT_TRUE(VORNCacheIsReady(a.boxValid));

  SVORN2DBaseAperture empty;
  // Without shapes there is nothing to measure. Both queries report failure, and the failed fast
  // query must not mark the cache as ready, or a later call could return a box that was never
  // computed.
  EXPECT_FALSE(ExactBox(empty, b));
  EXPECT_FALSE(FastBox(empty, b));
  EXPECT_FALSE(VORNCacheIsReady(empty.boxValid));
}

TEST(Apertures, CopyKeepsNameSubtypeAndCacheButNoShapes) {
  SVORN2DBaseAperture a;
  a.CopyString(a.name, "D10");
  a.SetSubType(Aperture2DTypePhotoplotter);
  SetShapes(a, {MakePoint(0, 0, 10)});
  Box b{};
  // Fills the cache of the source before copying; without this call the copy would have neither
  // shapes nor a cached box.
  ASSERT_TRUE(FastBox(a, b));
  SVORN2DBaseAperture copy;
  copy.CopyStaticData(a);
  copy.CopyDynamicData(a);
  EXPECT_STREQ(copy.name, "D10");
  EXPECT_EQ(copy.subType, Aperture2DTypePhotoplotter);
  EXPECT_EQ(copy.numShapes, 0);
  EXPECT_EQ(copy.shapes, nullptr);
  // The copy has no shapes, so this box can only come from the cache it received from the source.
  ASSERT_TRUE(FastBox(copy, b));
  EXPECT_BOX_NEAR(b, -5, -5, 5, 5, 0);
  EXPECT_FALSE(ExactBox(copy, b));  // the exact box needs shapes
}

TEST(Fonts, HaveNoBoxAndCopyTheirFields) {
  SVORN2DBaseFont f;
  Box b{};
  EXPECT_FALSE(ExactBox(f, b));
  EXPECT_FALSE(FastBox(f, b));
  f.CopyString(f.name, "Arial");
  f.family = 4;
  f.style = 2;
  f.weight = 2;
  f.underlined = 1;
  SVORN2DBaseFont copy;
  copy.CopyStaticData(f);
  copy.CopyDynamicData(f);
  EXPECT_STREQ(copy.name, "Arial");
  EXPECT_EQ(copy.family, 4);
  EXPECT_EQ(copy.style, 2);
  EXPECT_EQ(copy.weight, 2);
  EXPECT_EQ(copy.underlined, 1);
}

TEST(Points, Boxes) {
  SVORN2DBaseAperture aperture;
  SetShapes(aperture, {MakeBoxEntity(-1, -2, 1, 2)});
  SVORN2DBaseTransformation widthTwo;
  widthTwo.widthScale = 2;
  SVORN2DBaseTransformation scaled = VORNRotationTransformation(0);
  // Sets both diagonal entries to 3, so positions and sizes triple: the point (10, 10) lands on
  // (30, 30) and width 4 becomes 12, giving 24 to 36.
  scaled.m00 = scaled.m11 = 3;
  struct Case {
    const char* name;
    double width;
    // With 0x200 set, the width counts only through the transformation's width factor. Without a
    // factor the box shrinks to the point itself; with factor 2, width 4 becomes 8 and the box
    // runs from 6 to 14.
    unsigned short attribute;
    bool flashed;
    SVORN2DBaseTransformation const* t;
    Box expected;
  } cases[] = {
      {"width 4", 4, 0, false, nullptr, {8, 8, 12, 12}},
      {"width-factor rule without factor", 4, 0x200, false, nullptr, {10, 10, 10, 10}},
      {"width-factor rule with factor 2", 4, 0x200, false, &widthTwo, {6, 6, 14, 14}},
      {"scaled by the matrix", 4, 0, false, &scaled, {24, 24, 36, 36}},
      {"width 0", 0, 0, false, nullptr, {10, 10, 10, 10}},
      {"flash ignores the width", 4, 0, true, nullptr, {9, 8, 11, 12}},
      {"flash under a scale", 4, 0, true, &scaled, {27, 24, 33, 36}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<SVORN2DBasePoint> p(MakePoint(10, 10, c.width));
    p->SetAttribute(c.attribute);
    // The aperture's box, -1,-2 to 1,2, replaces the width and is placed at the point, giving 9,8
    // to 11,12. The aperture lives on the stack and serves a later case too, so the point must not
    // delete it.
    if (c.flashed) p->flashAperture = &aperture;
    Box b{};
    ASSERT_TRUE(ExactBox(*p, b, 0, c.t));
    EXPECT_BOX_NEAR(b, c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1, 1e-12);
  }
  SVORN2DBasePoint noPoint;
  Box b{};
  EXPECT_FALSE(ExactBox(noPoint, b));
  std::unique_ptr<SVORN2DBasePoint> at(MakePoint(3, 4));
  // The point supplies the translation and the argument becomes the width scale.
  SVORN2DBaseTransformation placed = at->Create2DBaseTransformation(0.5);
  EXPECT_EQ(placed.tx, 3);
  EXPECT_EQ(placed.ty, 4);
  EXPECT_EQ(placed.widthScale, 0.5);
}

namespace {
// Builds a text anchored at the origin, so expected boxes show the justification directly. The
// string may be null; one case below relies on that.
std::unique_ptr<SVORN2DBaseText> MakeText(char const* s, double size, double sizeUnit) {
  auto t = std::make_unique<SVORN2DBaseText>();
  double v[2] = {0, 0};
  t->SetXYCoords(2, v);
  t->CopyString(t->text, s);
  t->size = size;
  t->sizeUnit = sizeUnit;
  return t;
}
}  // namespace

TEST(Texts, Boxes) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  SVORN2DBaseTransformation widthTwo;
  widthTwo.widthScale = 2;
  struct Case {
    const char* name;
    char const* text;
    // The height is size divided by unit: 10 over 0.001 gives 10000. For "AB" at height 10 the
    // expected width is 16, or 8 per character.
    double size, sizeUnit, angle;
    // Vertical 0, 2 and 4 put the anchor at the top, middle and bottom of the text; horizontal 0,
    // 2 and 4 put it at the left, centre and right.
    uint8_t vertical, horizontal;
    // Bit 0x200 makes the height follow the width factor, here from 10 to 20, while the width
    // stays 16. The low bits 0x3 leave the box as it is.
    unsigned short attribute;
    SVORN2DBaseTransformation const* t;
    Box expected;
  } cases[] = {
      {"top left", "AB", 10, 1, 0, 0, 0, 0, nullptr, {0, -10, 16, 0}},
      {"bottom", "AB", 10, 1, 0, 4, 0, 0, nullptr, {0, 0, 16, 10}},
      {"middle", "AB", 10, 1, 0, 2, 0, 0, nullptr, {0, -5, 16, 5}},
      {"centred", "AB", 10, 1, 0, 0, 2, 0, nullptr, {-8, -10, 8, 0}},
      {"right", "AB", 10, 1, 0, 0, 4, 0, nullptr, {-16, -10, 0, 0}},
      {"unit 0.001", "AB", 10, 0.001, 0, 0, 0, 0, nullptr, {0, -10000, 16000, 0}},
      {"quarter turn", "AB", 10, 1, std::numbers::pi / 2, 0, 0, 0, nullptr, {0, 0, 10, 16}},
      {"height follows the width factor", "AB", 10, 1, 0, 0, 0, 0x200, &widthTwo, {0, -20, 16, 0}},
      {"reflection bits stay out", "AB", 10, 1, 0, 0, 0, 0x3, nullptr, {0, -10, 16, 0}},
      {"empty string", "", 10, 1, 0, 0, 0, 0, nullptr, {0, 0, 0, 0}},
      {"no string", nullptr, 10, 1, 0, 0, 0, 0, nullptr, {0, 0, 0, 0}},
      {"size 0", "AB", 0, 1, 0, 0, 0, 0, nullptr, {0, 0, 0, 0}},
      // Sizes from files: a unit that is not a positive finite number counts as 1, a size that
      // is not finite as 0.
      {"unit 0", "AB", 10, 0, 0, 0, 0, 0, nullptr, {0, -10, 16, 0}},
      {"unit -1", "AB", 10, -1, 0, 0, 0, 0, nullptr, {0, -10, 16, 0}},
      {"unit NaN", "AB", 10, nan, 0, 0, 0, 0, nullptr, {0, -10, 16, 0}},
      {"size NaN", "AB", nan, 1, 0, 0, 0, 0, nullptr, {0, 0, 0, 0}},
      {"size infinite", "AB", inf, 1, 0, 0, 0, 0, nullptr, {0, 0, 0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = MakeText(c.text, c.size, c.sizeUnit);
    text->angle = c.angle;
    text->verticalJustification = c.vertical;
    text->horizontalJustification = c.horizontal;
    text->attribute = c.attribute;
    Box b{};
    ASSERT_TRUE(ExactBox(*text, b, 0, c.t));
    EXPECT_BOX_NEAR(b, c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1, 1e-9);
    Box f{};
    // For texts the fast box has to equal the exact one to the last bit, hence the tolerance of 0.
    ASSERT_TRUE(FastBox(*text, f, c.t));
    EXPECT_BOX_NEAR(f, b.x0, b.y0, b.x1, b.y1, 0);
  }
  // A text whose height, width or angle comes out not finite has no box.
  struct NoBox {
    const char* name;
    // Both numbers of the first case are finite, yet 1e300 / 1e-300 exceeds the range of a double.
    // The quotient therefore matters, not just the inputs: an infinite size counts as 0 and has a
    // box, an overflowing height has none.
    double size, sizeUnit, angle;
  } noBoxes[] = {
      {"a finite size over a tiny unit overflows", 1e300, 1e-300, 0},
      {"an infinite angle", 10, 1, inf},
      {"a NaN angle", 10, 1, nan},
  };
  for (auto& c : noBoxes) {
    SCOPED_TRACE(c.name);
    auto text = MakeText("AB", c.size, c.sizeUnit);
    text->angle = c.angle;
    Box b{};
    EXPECT_FALSE(ExactBox(*text, b));
    EXPECT_FALSE(FastBox(*text, b, nullptr));
  }
  auto moved = MakeText("AB", 10, 1);
  SVORN2DBaseTransformation shift = Translation(5, 5);
  Box b{};
  ASSERT_TRUE(ExactBox(*moved, b, 0, &shift));
  EXPECT_BOX_NEAR(b, 5, -5, 21, 5, 1e-12);
  // A text takes exactly one x, y pair. Three values are refused although the first two would do
  // as an anchor, and so is a text whose coordinates were deleted.
  double three[3] = {0, 0, 1};
  moved->SetXYCoords(3, three);
  EXPECT_FALSE(ExactBox(*moved, b));
  moved->DeleteXYCoords();
  EXPECT_FALSE(ExactBox(*moved, b));
}

TEST(Texts, CopyGetsAFontOfItsOwn) {
  auto source = MakeText("HELLO", 2, 1);
  source->font = new SVORN2DBaseFont();
  source->font->CopyString(source->font->name, "Courier");
  source->font->weight = 2;
  source->fontNumber = 3;
  source->angle = 0.25;
  auto copy = std::make_unique<SVORN2DBaseText>();
  copy->CopyStaticData(*source);
  copy->CopyDynamicData(*source);
  ASSERT_NE(copy->font, nullptr);
  EXPECT_NE(copy->font, source->font);
  EXPECT_STREQ(copy->font->name, "Courier");
  EXPECT_EQ(copy->font->weight, 2);
  // Compares the pointers, not the characters: the copy must hold a string of its own. The next
  // check compares the contents.
  EXPECT_NE(copy->text, source->text);
  EXPECT_STREQ(copy->text, "HELLO");
  EXPECT_EQ(copy->fontNumber, 3);
  EXPECT_EQ(copy->angle, 0.25);
  EXPECT_EQ(copy->numXYCoords, 2);
  // Copying again replaces the copy's own font without leaking it.
  copy->CopyDynamicData(*source);
  // Destroys the copy first and then reads the source's font; had the two shared one font, the
  // source would be left with a dangling pointer.
  copy.reset();
  EXPECT_STREQ(source->font->name, "Courier");
}
