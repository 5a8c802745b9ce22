// What each entity class becomes under the converter's flags and placements.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "convert_fixtures.h"

namespace {

using namespace convert_test;

// Converts small inputs from one document into another and checks the products' number, coordinate
// counts, boxes, areas and layer data. The table test calls the converter directly on one entity:
// each row has a function that builds it, the flags, the expected result and sometimes a placement
// or a further check. The last two tests go through the document's ConvertData instead. Structures
// and apertures that a row's entity refers to are added to the input document as well, before the
// conversion runs.
struct Box {
  double x0, y0, x1, y1;
};

// A failed call is recorded but does not stop the test, and the box then stays all zeros.
Box BoxOf(E* e) {
  Box b{0, 0, 0, 0};
  EXPECT_TRUE(e->GetBoundingBox(b.x0, b.y0, b.x1, b.y1, 0, nullptr));
  return b;
}

// The tolerance covers rounding from sines and cosines. It is far too small to hide a missing
// corner: a circle's polygon passes only if it has vertices at the leftmost, rightmost, top and
// bottom points.
void ExpectBox(E* e, Box expected) {
  const Box b = BoxOf(e);
  EXPECT_NEAR(b.x0, expected.x0, 1e-9);
  EXPECT_NEAR(b.y0, expected.y0, 1e-9);
  EXPECT_NEAR(b.x1, expected.x1, 1e-9);
  EXPECT_NEAR(b.y1, expected.y1, 1e-9);
}

// An arc about the origin of radius 10 from angle a0 to angle a1 (degrees).
SVORN2DBaseArc* ArcOf(Doc& doc, double a0, double a1, double pen, unsigned short attribute) {
  // The six values are centre, start point and end point. From 0 to 90 degrees they are 0,0, 10,0
  // and 0,10, up to rounding.
  auto* arc = Make<SVORN2DBaseArc>(doc, BaseEntityArc);
  const double r0 = a0 * std::numbers::pi / 180, r1 = a1 * std::numbers::pi / 180;
  SetCoords(*arc,
            {0, 0, 10 * std::cos(r0), 10 * std::sin(r0), 10 * std::cos(r1), 10 * std::sin(r1)});
  arc->SetPenWidth(pen);
  arc->SetAttribute(attribute);
  return arc;
}

// A placement of target at (x, y), turned and scaled.
SVORN2DBaseEntityReference* PlacedRef(Doc& doc, E* target, double x, double y, double scale) {
  auto* r = Ref(doc, target, x, y);
  r->scale = scale;
  return r;
}

// Each case makes one entity in the input document and converts it with the per-entity
// conversion; the output's main list holds the products.
struct TypeCase {
  char const* id;
  std::function<E*(Doc&)> make;
  unsigned long flags;
  bool result;
  // The length of this list is also the expected number of products; an empty list means that none
  // may appear.
  std::vector<int> values;  // coordinate values of each product, in order
  std::function<void(std::vector<E*> const&, SConvertParams const&)> check = nullptr;
  T placement{};
  // Two flags, because handing a transformation to the converter and having it in use are
  // separate: one that is set but not in use must leave the products unscaled.
  bool setPlacement = false;
  bool usePlacement = false;
};

TEST(ConversionByType, ProductsOfEachClass) {
  const T scale2 = Scaling(2);
  // The arc rows follow from steps of 11.25 degrees: 90 degrees is 8 steps and 9 points, 270 is 24
  // steps and 25 points, a full turn 33 points. A flush outline has n points on each side and a
  // closing point, so 4n + 2 values: 38 for 9 points. A circle's 66 values are 32 corners and the
  // closing point.
  const std::vector<TypeCase> cases = {
      {"an arc of pen 1 over 90 degrees: 9 points, a flush outline of 38 values",
       [](Doc& d) { return ArcOf(d, 0, 90, 1, 0); },
       0x2,
       true,
       {38}},
      {"the same arc with rounded ends (attribute 0x2): 178 values",
       [](Doc& d) { return ArcOf(d, 0, 90, 1, 0x2); },
       0x2,
       true,
       {178}},
      {"equal angles give 33 points",
       [](Doc& d) { return ArcOf(d, 30, 30, 1, 0); },
       0x2,
       true,
       {4 * 33 + 2}},
      {"10 degrees give 2 points",
       [](Doc& d) { return ArcOf(d, 0, 10, 1, 0); },
       0x2,
       true,
       {4 * 2 + 2}},
      {"-90 degrees run counter-clockwise over 270: 25 points",
       [](Doc& d) { return ArcOf(d, 90, 0, 1, 0); },
       0x2,
       true,
       {4 * 25 + 2}},
      {"an arc of pen 0 stays an arc",
       [](Doc& d) { return ArcOf(d, 0, 90, 0, 0); },
       0x2,
       true,
       {6},
       [](auto const& products, auto const&) {
         EXPECT_EQ(products[0]->GetBaseEntityType(), BaseEntityArc);
       }},
      {"a circle of pen 0 under 0x8 gives false",
       [](Doc& d) { return Circle(d, 0, 0, 5); },
       0x8,
       false,
       {}},
      {"a circle of pen 0 under 0x2 gives 66 values",
       [](Doc& d) { return Circle(d, 0, 0, 5); },
       0x2,
       true,
       {66},
       [](auto const& products, auto const&) {
         // There is no fabs here, so the direction of the polygon counts too. A 32-sided polygon
         // inscribed in the circle has about 0.6 percent less area, well within the 2 percent.
         EXPECT_NEAR(SignedArea(*products[0]), 25 * std::numbers::pi, 0.02 * 25 * std::numbers::pi);
       }},
      {"an ellipse gives 66 values",
       [](Doc& d) {
         auto* e = Make<SVORN2DBaseEllipse>(d, BaseEntityEllipse);
         SetCoords(*e, {0, 0, 1, 0});
         e->SetHalfMajorAxis(4);
         e->SetHalfMinorAxis(2);
         return e;
       },
       0x2,
       true,
       {66}},
      {"an obround gives 66 values",
       [](Doc& d) {
         auto* o = Make<SVORN2DBaseObround>(d, BaseEntityObround);
         SetCoords(*o, {0, 0, 1, 0});
         o->SetHalfMajorAxis(4);
         o->SetHalfMinorAxis(2);
         return o;
       },
       0x2,
       true,
       {66}},
      {"an oval gives 258 values",
       [](Doc& d) {
         auto* o = Make<SVORN2DBaseOval>(d, BaseEntityOval);
         SetCoords(*o, {0, 0, 1, 0});
         o->SetHalfMajorAxis(4);
         o->SetHalfMinorAxis(2);
         return o;
       },
       0x2,
       true,
       {258}},
      {"a polygon with 2 points is false",
       [](Doc& d) {
         return Polygon(d, {0, 0, 1, 1});
       },
       0x8 | 0x2,
       false,
       {}},
      {"a width-0 polyline under 0x8 comes out identical, bulges included",
       [](Doc& d) {
         auto* p = Polyline(d, {0, 0, 10, 0, 10, 10}, 0, 0x4);
         double bulges[] = {0.5, 0, 0};
         p->SetBulges(3, bulges);
         return p;
       },
       0x8,
       true,
       {6},
       [](auto const& products, auto const&) {
         auto* p = dynamic_cast<SVORN2DBasePolyline*>(products[0]);
         ASSERT_NE(p, nullptr);
         const double xy[] = {0, 0, 10, 0, 10, 10};
         // Compared without tolerance: the coordinates must pass through unchanged, and the six
         // values show that no closing point was added.
         for (int i = 0; i < 6; ++i) EXPECT_EQ(p->GetXYCoord(i), xy[i]);
         ASSERT_EQ(p->numBulges, 3);
         EXPECT_EQ(p->bulges[0], 0.5);
         EXPECT_EQ(p->attribute, 0x4);
       }},
      {"a flash of two circles on layer 7: two polygons on layer 7, placed by the flash",
       [](Doc& d) {
         auto* flash = Point(d, 100, 50);
         flash->SetLayer(7);
         flash->flashAperture = Aperture(d, {Circle(d, 0, 0, 1), Circle(d, 5, 0, 1)});
         d.AddEntity(flash->flashAperture, VORNEntityCategoryMain);  // the document owns it
         return flash;
       },
       0x2,
       true,
       {66, 66},
       [](auto const& products, SConvertParams const& p) {
         // The flash at 100,50 shifts each circle of radius 1: the one at 0,0 covers 99 to 101 and
         // 49 to 51, the one at 5,0 lies five further right.
         ExpectBox(products[0], {99, 49, 101, 51});
         ExpectBox(products[1], {104, 49, 106, 51});
         EXPECT_EQ(products[0]->layer, 7);
         EXPECT_EQ(products[1]->layer, 7);
         // The flash's layer has to reach its shapes without a lasting change to the caller's
         // parameters. The loop sets forcedLayer to 9 before converting, and it must still be 9
         // afterwards.
         EXPECT_FALSE(p.forceLayer);
         EXPECT_EQ(p.forcedLayer, 9);
       }},
      {"a flash reports success whatever its shapes do",
       [](Doc& d) {
         auto* text = Make<SVORN2DBaseText>(d, BaseEntityText);
         SetCoords(*text, {0, 0});
         auto* flash = Point(d, 0, 0);
         // Text yields no product under 0x2, yet the flash that holds it must still return true.
         flash->flashAperture = Aperture(d, {text});
         d.AddEntity(flash->flashAperture, VORNEntityCategoryMain);
         return flash;
       },
       0x2,
       true,
       {}},
      {"a 3 x 2 array gives six placed polygons",
       [](Doc& d) {
         auto* s = Structure(d, {Rect(d, 0, 0, 1, 1)});
         d.AddEntity(s, VORNEntityCategoryMain);
         // The last two points mark the full extent of the array, not one step: 30 over 3 columns
         // gives a step of 10, and 40 over 2 rows a step of 20.
         return Array(d, s, 3, 2, {0, 0, 30, 0, 0, 40});
       },
       0x8,
       true,
       {10, 10, 10, 10, 10, 10},
       [](auto const& products, auto const&) {
         // The order is part of the check: y runs fastest, so both elements of one column come
         // before the next column.
         const double corners[][2] = {{0, 0}, {0, 20}, {10, 0}, {10, 20}, {20, 0}, {20, 20}};
         for (int i = 0; i < 6; ++i) {
           SCOPED_TRACE("element " + std::to_string(i));
           ExpectBox(products[i],
                     {corners[i][0], corners[i][1], corners[i][0] + 1, corners[i][1] + 1});
         }
       }},
      {"a nested reference applies the inner transformation first",
       [](Doc& d) {
         auto* inner = Structure(d, {Rect(d, 0, 0, 1, 1)});
         auto* middle = Structure(d, {PlacedRef(d, inner, 10, 0, 1)});
         Add(d, {inner, middle});
         return PlacedRef(d, middle, 100, 0, 2);
       },
       0x8,
       true,
       {10},
       [](auto const& products, auto const&) {
         // The inner shift takes the unit square to 10..11, then the outer reference doubles it
         // and adds 100, giving 120..122. The opposite order would give 110..112.
         ExpectBox(products[0], {120, 0, 122, 2});
       }},
      {"a flash under a transformation not in use stays unscaled",
       [](Doc& d) {
         auto* flash = Point(d, 10, 0);
         flash->flashAperture = Aperture(d, {Circle(d, 0, 0, 1)});
         d.AddEntity(flash->flashAperture, VORNEntityCategoryMain);
         return flash;
       },
       0x2,
       true,
       {66},
       [](auto const& products, auto const&) {
         ExpectBox(products[0], {9, -1, 11, 1});
       },
       scale2,
       true,
       false},
      {"a flash under a transformation in use is scaled",
       [](Doc& d) {
         auto* flash = Point(d, 10, 0);
         flash->flashAperture = Aperture(d, {Circle(d, 0, 0, 1)});
         d.AddEntity(flash->flashAperture, VORNEntityCategoryMain);
         return flash;
       },
       0x2,
       true,
       {66},
       [](auto const& products, auto const&) {
         // Position and size both double: the centre moves from 10 to 20 and the radius grows from
         // 1 to 2.
         ExpectBox(products[0], {18, -2, 22, 2});
       },
       scale2,
       true,
       true},
      {"a reference under a transformation not in use stays unscaled",
       [](Doc& d) {
         auto* s = Structure(d, {Rect(d, 0, 0, 1, 1)});
         d.AddEntity(s, VORNEntityCategoryMain);
         return Ref(d, s, 5, 5);
       },
       0x8,
       true,
       {10},
       [](auto const& products, auto const&) {
         ExpectBox(products[0], {5, 5, 6, 6});
       },
       scale2,
       true,
       false},
      {"a reference under a transformation in use is scaled",
       [](Doc& d) {
         auto* s = Structure(d, {Rect(d, 0, 0, 1, 1)});
         d.AddEntity(s, VORNEntityCategoryMain);
         return Ref(d, s, 5, 5);
       },
       0x8,
       true,
       {10},
       [](auto const& products, auto const&) {
         // The reference's own offset is scaled along with its target, so 5..6 becomes 10..12.
         // Scaling the square alone would give 5..7.
         ExpectBox(products[0], {10, 10, 12, 12});
       },
       scale2,
       true,
       true},
      {"in use, a plain polygon is scaled",
       [](Doc& d) { return Rect(d, 1, 1, 2, 2); },
       0x8,
       true,
       {10},
       [](auto const& products, auto const&) {
         ExpectBox(products[0], {2, 2, 4, 4});
       },
       scale2,
       true,
       true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc in, out;
    E* entity = c.make(in);
    ASSERT_NE(entity, nullptr);
    in.AddEntity(entity, VORNEntityCategoryMain);
    SConvertParams p = Params(&in, &out, c.flags);
    // 9 differs from the layer 7 of the flash row, so a forced layer that leaked into the products
    // would be noticed.
    p.forcedLayer = 9;
    CVORNConverter::EntityList listA, listB;
    CVORNConverter converter(&p, &out, &in, listA, nullptr, listB);
    // The converter takes an address and the row is const, so it gets a copy, which lives until
    // the end of the row and thus past the Convert call.
    T placement = c.placement;
    if (c.setPlacement) converter.Set2DTransform(&placement, c.usePlacement);
    E* result = nullptr;
    EXPECT_EQ(converter.Convert(result, entity, c.flags), c.result);
    // Holds for every row, successful or not: products go to the output document's main list and
    // are not handed back through this pointer.
    EXPECT_EQ(result, nullptr);
    const auto products = Main(out);
    std::vector<int> values;
    for (E* e : products) values.push_back(e->numXYCoords);
    EXPECT_EQ(values, c.values);
    // The checks index products directly, so they run only when the expected number is there.
    if (c.check && products.size() == c.values.size()) c.check(products, p);
  }
}

// Shapes made into polygons keep the source's ids, layer and colour; the polygon's own fields
// are those of a new polygon.
TEST(ConversionByType, PolygonsFromShapesKeepTheSourceLayerData) {
  Doc in, out;
  auto* circle = Circle(in, 0, 0, 5);
  circle->SetLayer(4);
  circle->SetQLNLayerId(3);
  // Three different values, so that swapped colour channels would fail.
  circle->SetRGBColor(1, 2, 3);
  Add(in, {circle});
  SConvertParams p = Params(&in, &out, 0x2);
  ASSERT_TRUE(in.ConvertData(&p));
  auto products = Main(out);
  ASSERT_EQ(products.size(), 1u);
  auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(products[0]);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->layer, 4);
  EXPECT_EQ(polygon->qlnLayerId, 3);
  EXPECT_EQ(polygon->red, 1);
  EXPECT_EQ(polygon->green, 2);
  EXPECT_EQ(polygon->blue, 3);
  EXPECT_TRUE(polygon->polarity);
  EXPECT_EQ(polygon->subType, 0);
  EXPECT_EQ(polygon->attribute, 0);
}

// A bulged wide polyline with rounded ends has an outline, so it converts to one polygon.
TEST(ConversionByType, BulgedWidePolylineWithRoundedEndsBecomesItsOutline) {
  Doc in, out;
  auto* p = Polyline(in, {0, 0, 10, 0}, 2, 0x2);
  // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle: on a chord of
  // 10, radius 5 about 5,0. No segment starts at the last vertex, hence its 0.
  double bulges[] = {1, 0};
  p->SetBulges(2, bulges);
  Add(in, {p});
  SConvertParams params = Params(&in, &out, 0x2);
  ASSERT_TRUE(in.ConvertData(&params));
  auto products = Main(out);
  ASSERT_EQ(products.size(), 1u);
  ASSERT_EQ(products[0]->GetBaseEntityType(), BaseEntityPolygon);
  // 5,-5 is the lowest point of the arc's centre line. A straight outline of width 2 would reach
  // down only to -1, so this fails if the bulge is dropped or bends the other way.
  EXPECT_TRUE(Covered(products, 5, -5));
  // A half ring of radii 4 and 6 (area 10 pi) and two end discs of radius 1 (half of each
  // outside the ring): 11 pi.
  EXPECT_NEAR(std::fabs(SignedArea(*products[0])), 11 * std::numbers::pi,
              0.01 * 11 * std::numbers::pi);
}

}  // namespace
