// Snapping to the nearest vertex and to the nearest entity.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// Half the side of the default search window. It lies beyond every coordinate the cases use, the
// farthest being the query point at x = 500, so the window excludes nothing unless a case gives
// its own.
constexpr double kBig = 1000;

// A closed square ring at (x, y); a point inside is at half its distance to the nearest edge.
SVORN2DBasePolygon* Square(Doc& doc, double x, double y, double size = 1) {
  // Rect takes two opposite corners, not a corner and a size, hence the sums.
  return Rect(doc, x, y, x + size, y + size);
}

// The defaults describe the plain case: no placement, no class mask, no size limit and a window
// around everything. A case writes out trailing fields only as far as the one it needs, so the
// order of the members matters to the initializers below.
struct EntityCase {
  std::string id;
  // Fills the document; returns the entity expected to be found (null: none).
  std::function<E*(Doc&)> build;
  double px, py;
  double expectedDistance;
  double expectedTx = 0, expectedTy = 0;
  // With 0 the cases with structures find the single shape inside; a structure flag makes the
  // search stop at the structure and return that.
  unsigned long classMask = 0;
  double minSize = 0;
  // Left, bottom, right, top, in the order in which the call takes them.
  double rect[4] = {-kBig, -kBig, kBig, kBig};
};

// The list form over the main list.
TEST(SnapToEntity, NearestEntityAndItsPlacement) {
  const EntityCase cases[] = {
      {"of two equally near shapes the first in the list wins",
       [](Doc& doc) {
         // The squares cover x from 0 to 1 and from 2 to 3, so the point at 1.5 is exactly 0.5
         // from both. Only the order of adding can decide.
         E* first = Square(doc, 0, 0);
         doc.AddEntity(first, VORNEntityCategoryMain);
         doc.AddEntity(Square(doc, 2, 0), VORNEntityCategoryMain);
         return first;
       },
       1.5, 0.5, 0.5},
      {"of two equally near children the first child wins",
       [](Doc& doc) {
         E* first = Square(doc, 0, 0);
         doc.AddEntity(Structure(doc, {first, Square(doc, 2, 0)}), VORNEntityCategoryMain);
         return first;
       },
       1.5, 0.5, 0.5},
      {"of equally near array elements the first column wins",
       [](Doc& doc) {
         // Both array elements show the same shape, so the pointer alone cannot tell which one was
         // found. The expected translation of 0 does: the span of 4 over 2 columns gives a pitch
         // of 2, and the second column would answer with tx = 2.
         E* cell_shape = Square(doc, 0, 0);
         auto* cell = Structure(doc, {cell_shape});
         doc.AddEntity(Library(doc, {cell, Structure(doc, {Array(doc, cell, 2, 1,
                                                                 {0, 0, 4, 0, 0, 2})})}),
                       VORNEntityCategoryMain);
         return cell_shape;
       },
       1.5, 0.5, 0.5},
      {"a shape whose fast box is outside the rectangle is never found",
       [](Doc& doc) {
         // This square is only 0.2 from the point, but the window starts at x = 20. The answer is
         // therefore the far one, 50 - 1.2 = 48.8 away.
         doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMain);
         E* far = Square(doc, 50, 0);
         doc.AddEntity(far, VORNEntityCategoryMain);
         return far;
       },
       1.2, 0.5, 48.8, 0, 0, 0, 0, {20, -kBig, kBig, kBig}},
      {"a structure in the class mask is found whole, at its nearest shape's distance",
       [](Doc& doc) {
         // The library does not show the referenced cell; the top-level reference does.
         auto* cell = Structure(doc, {Square(doc, 0, 0), Square(doc, 5, 0, 0.5)});
         doc.AddEntity(Library(doc, {cell}), VORNEntityCategoryMain);
         // Placed by the reference, the small square covers x from 105 to 105.5 and ends at y =
         // 0.5, so the point at (105.25, 1.5) is 1.0 above it. Were it dropped for being smaller
         // than 0.8, the unit square would give about 4.28 instead.
         doc.AddEntity(Ref(doc, cell, 100, 0), VORNEntityCategoryMain);
         return cell;
       },
       // The small square is nearest: inside the whole cell no size limit applies.
       105.25, 1.5, 1.0, 100, 0, VORN_FLAG_STRUCTURE, 0.8},
      {"a flashed point finds its aperture, placed at the flash",
       [](Doc& doc) -> E* {
         // At the flash the aperture covers (9, 19) to (11, 21). The point is inside, 0.5 below
         // the top edge, and inside distances count half: 0.25.
         auto* point = Point(doc, 10, 20);
         auto* aperture = Aperture(doc, {Square(doc, -1, -1, 2)});
         point->flashAperture = aperture;
         doc.AddEntity(Tool(doc, aperture, {point}), VORNEntityCategoryMain);
         return aperture;
       },
       10, 20.5, 0.25, 10, 20},
      {"a unit square placed by a 2 x 2 array: the element at (10, 10)",
       [](Doc& doc) {
         // The span of 20 over 2 gives a pitch of 10, so the last element covers 10 to 11 both
         // ways. The point is 0.1 from its edges, halved to 0.05.
         E* shape = Square(doc, 0, 0);
         auto* cell = Structure(doc, {shape});
         doc.AddEntity(Library(doc, {cell, Structure(doc, {Array(doc, cell, 2, 2,
                                                                 {0, 0, 20, 0, 0, 20})})}),
                       VORNEntityCategoryMain);
         return shape;
       },
       10.9, 10.9, 0.05, 10, 10},
      {"a negative minimum size finds nothing",
       [](Doc& doc) {
         // The point is the centre of the square, so the size argument is the only reason for
         // finding nothing.
         doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMain);
         return nullptr;
       },
       0.5, 0.5, -1, 0, 0, 0, -1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    E* expected = c.build(doc);
    // A marker that is compared but never dereferenced. Together with the translation of -3 below
    // it shows that the call really writes its results, also when it finds nothing.
    E* found = reinterpret_cast<E*>(0x1);
    T foundTransform = Translation(-3, -3);
    const auto [x0, y0, x1, y1] = c.rect;
    // The 0 after the window is the width factor, which this form takes ahead of the class mask.
    const double d = doc.SnapToEntity2D(c.minSize, found, foundTransform, c.px, c.py, x0, y0, x1,
                                        y1, 0, c.classMask, false, VORNEntityCategoryMain);
    EXPECT_NEAR(d, c.expectedDistance, 1e-12);
    EXPECT_EQ(found, expected);
    EXPECT_NEAR(foundTransform.tx, c.expectedTx, 1e-12);
    EXPECT_NEAR(foundTransform.ty, c.expectedTy, 1e-12);
  }
}

// The one-entity form writes nothing when the entity itself is refused; the array form
// writes null and the identity when nothing is found.
TEST(SnapToEntity, WhatEachFormWritesWhenNothingIsFound) {
  Doc doc;
  E* square = Square(doc, 0, 0);
  doc.AddEntity(square, VORNEntityCategoryMain);
  E* marker = reinterpret_cast<E*>(0x1);

  E* found = marker;
  T t = Translation(5, 5);
  // The square lies outside the window from 10 to 20, so the entity itself is refused and both
  // outputs keep what they held.
  EXPECT_EQ(doc.SnapToEntity2D(0, found, t, square, nullptr, 0, 0, 10, 10, 20, 20, 0, false), -1);
  EXPECT_EQ(found, marker);
  EXPECT_EQ(t.tx, 5);
  EXPECT_EQ(doc.SnapToEntity2D(-1, found, t, square, nullptr, 0, 0, -9, -9, 9, 9, 0, false), -1);
  EXPECT_EQ(found, marker);

  // The null in front shows that an empty place in the array is skipped rather than followed.
  E* list[2] = {nullptr, square};
  EXPECT_EQ(doc.SnapToEntity2D(-1, found, t, 2, list, nullptr, 0, 0, -9, -9, 9, 9, 0, false), -1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(t.tx, 0);
  EXPECT_TRUE(t.translationOnly);

  // The marker has to be set again because the call before left null. With a count of 0, or an
  // empty markup list as below, the search returns -1 before it touches the outputs.
  found = marker;
  EXPECT_EQ(doc.SnapToEntity2D(0, found, t, 0, list, nullptr, 0, 0, -9, -9, 9, 9, 0, false), -1);
  EXPECT_EQ(found, marker);
  EXPECT_EQ(doc.SnapToEntity2D(0, found, t, 0, 0, -9, -9, 9, 9, 0, 0, false,
                               VORNEntityCategoryMarkup),
            -1);
  EXPECT_EQ(found, marker);
  // A distance is measured to the entity itself, whatever the window; only what lies below a
  // container is tested against it.
  EXPECT_DOUBLE_EQ(doc.GetDistanceToEntity2D(0, square, nullptr, 3, 0.5, 10, 10, 20, 20, false),
                   2.0);
  EXPECT_EQ(doc.GetDistanceToEntity2D(0, nullptr, nullptr, 3, 0.5, -9, -9, 9, 9, false), -1);
}

// The list form with category 2 and width factor 0 searches the markup list as it is.
TEST(SnapToEntity, MarkupList) {
  // Both lists hold a square at the same place, so the distance would be 2.0 from either one. Only
  // the pointer compared at the end proves which list was searched.
  Doc doc;
  E* markup = Square(doc, 0, 0);
  doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMain);
  doc.AddEntity(markup, VORNEntityCategoryMarkup);
  E* found = nullptr;
  T t;
  EXPECT_DOUBLE_EQ(doc.SnapToEntity2D(0, found, t, 0.5, 3, -9, -9, 9, 9, 0, 0, false,
                                      VORNEntityCategoryMarkup),
                   2.0);
  EXPECT_EQ(found, markup);
}

// The expected x and y are compared only when found is true; otherwise the test demands that the
// outputs stay unchanged.
struct VertexCase {
  std::string id;
  std::function<void(Doc&)> build;
  double px, py;
  bool found;
  double x = 0, y = 0;
  unsigned long flags = 0;
  double minSize = 0;
};

// The whole-document form.
TEST(SnapToVertex, NearestVertex) {
  const VertexCase cases[] = {
      {"the nearest vertex, however far from the point",
       [](Doc& doc) { doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMain); }, 500, 400,
       true, 1, 1},
      {"of equally near vertices the first met wins",
       [](Doc& doc) {
         // The four ends (0, 0), (2, 0), (2, 2) and (0, 2) are all the square root of 2 away from
         // (1, 1), so the first vertex of the first polygon has to win.
         doc.AddEntity(Polygon(doc, {0, 0, 2, 0}), VORNEntityCategoryMain);
         doc.AddEntity(Polygon(doc, {2, 2, 0, 2}), VORNEntityCategoryMain);
       },
       1, 1, true, 0, 0},
      {"a unit square placed by a 2 x 2 array, with the program's flags 9",
       [](Doc& doc) {
         auto* cell = Structure(doc, {Square(doc, 0, 0)});
         doc.AddEntity(Library(doc, {cell, Structure(doc, {Array(doc, cell, 2, 2,
                                                                 {0, 0, 20, 0, 0, 20})})}),
                       VORNEntityCategoryMain);
       },
       10.9, 10.9, true, 11, 11, 9},
      {"a negative minimum size finds nothing",
       [](Doc& doc) { doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMain); }, 0, 0, false,
       0, 0, 0, -1},
      {"an empty document has no vertex", [](Doc&) {}, 0, 0, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    c.build(doc);
    // A value that is no vertex in these cases, so an output written without a hit would show.
    double x = -77, y = -77;
    EXPECT_EQ(doc.SnapToVertex2D(c.minSize, x, y, c.px, c.py, -kBig, -kBig, kBig, kBig, c.flags,
                                 false),
              c.found);
    EXPECT_EQ(x, c.found ? c.x : -77);
    EXPECT_EQ(y, c.found ? c.y : -77);
  }
}

TEST(SnapToVertex, OneEntityAndArrayForms) {
  Doc doc;
  E* square = Square(doc, 0, 0);
  doc.AddEntity(square, VORNEntityCategoryMain);
  T moved = Translation(10, 0);
  double x = 0, y = 0;
  // The transformation is applied before measuring, and the answer is in placed coordinates: the
  // square covers x from 10 to 11, and its corner nearest to (12, 2) is (11, 1).
  ASSERT_TRUE(doc.SnapToVertex2D(0, x, y, square, &moved, 12, 2, -kBig, -kBig, kBig, kBig, 0,
                                 false));
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 1);
  // The same square twice, once as it is (null transformation) and once moved by 10. From (9, -1)
  // the moved copy's corner (10, 0) is nearer than the unmoved one's (1, 0), so the second entry
  // must win.
  E* list[2] = {square, square};
  T* transforms[2] = {nullptr, &moved};
  ASSERT_TRUE(doc.SnapToVertex2D(0, x, y, 2, list, transforms, 9, -1, -kBig, -kBig, kBig, kBig,
                                 0, false));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(doc.SnapToVertex2D(-1, x, y, 2, list, transforms, 9, -1, -kBig, -kBig, kBig, kBig,
                                  0, false));
  EXPECT_FALSE(doc.SnapToVertex2D(-1, x, y, square, nullptr, 9, -1, -kBig, -kBig, kBig, kBig, 0,
                                  false));
}

}  // namespace
