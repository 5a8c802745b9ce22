// Vertices inside a rectangle: counted, then collected into a buffer of twice the count.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// An open unit square at (x, y): four vertices.
SVORN2DBasePolygon* Square(Doc& doc, double x, double y, double size = 1) {
  // The first corner is not repeated at the end, which keeps the count at four vertices, or eight
  // doubles.
  return Polygon(doc, {x, y, x + size, y, x + size, y + size, x, y + size});
}

// The same corners in the same order as the shape above. The two must change together, since the
// tests compare the buffer element by element.
std::vector<double> SquareVertices(double x, double y, double size = 1) {
  return {x, y, x + size, y, x + size, y + size, x, y + size};
}

std::vector<double> Concat(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> all;
  for (auto const& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One case serves both steps: half the length of the expected list is the count, and the list
// itself is the collected buffer.
struct VertexCase {
  std::string id;
  // Fills the document; returns the entity to ask about, or null for the whole document.
  std::function<E*(Doc&)> build;
  std::vector<double> expected;  // x, y pairs in walk order
  double minSize = 0;
  double rect[4] = {-1000, -1000, 1000, 1000};
  bool visibleOnly = false;
};

TEST(Vertices, CountThenCollectFillsTheBufferExactly) {
  const VertexCase cases[] = {
      {"a polygon of the main list",
       [](Doc& doc) {
         doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMain);
         return nullptr;
       },
       SquareVertices(0, 0)},
      {"a reference moves the vertices",
       [](Doc& doc) {
         // The cell is in the library as well, yet it is expected once only, at the reference's
         // offset of (10, 5) and not also at the origin.
         auto* cell = Structure(doc, {Square(doc, 0, 0)});
         doc.AddEntity(Library(doc, {cell, Structure(doc, {Ref(doc, cell, 10, 5)})}),
                       VORNEntityCategoryMain);
         return nullptr;
       },
       SquareVertices(10, 5)},
      {"a 3 x 2 array contributes six times, columns outer",
       [](Doc& doc) {
         // Spans of 30 over 3 columns and 20 over 2 rows give a pitch of 10 both ways. Both rows
         // of a column come before the next column, for 6 x 4 = 24 vertices.
         auto* cell = Structure(doc, {Square(doc, 0, 0)});
         doc.AddEntity(Library(doc, {cell, Structure(doc, {Array(doc, cell, 3, 2,
                                                                 {0, 0, 30, 0, 0, 20})})}),
                       VORNEntityCategoryMain);
         return nullptr;
       },
       Concat({SquareVertices(0, 0), SquareVertices(0, 10), SquareVertices(10, 0),
               SquareVertices(10, 10), SquareVertices(20, 0), SquareVertices(20, 10)})},
      {"a flashed point gives its position and its aperture at the flash",
       [](Doc& doc) -> E* {
         // The point is returned so that the one-entity form is asked. It counts as one vertex and
         // the aperture adds four, five in all.
         auto* point = Point(doc, 5, 5);
         auto* aperture = Aperture(doc, {Square(doc, 0, 0)});
         point->flashAperture = aperture;
         doc.AddEntity(Tool(doc, aperture, {point}), VORNEntityCategoryMain);
         return point;
       },
       Concat({{5, 5}, SquareVertices(5, 5)})},
      {"a child on a hidden layer inside a visible structure gives nothing",
       [](Doc& doc) {
         doc.StartReadingFile("f");
         auto* hidden = Square(doc, 5, 5);
         // The layer id used in the next line is read back from the shape, so the insertion has to
         // come first.
         doc.InsertEntityIntoLayer(3, hidden, -1, 0);
         doc.SetLayerVisibility(hidden->qlnLayerId, false);
         doc.AddEntity(Structure(doc, {Square(doc, 0, 0), hidden}), VORNEntityCategoryMain);
         return nullptr;
       },
       SquareVertices(0, 0), 0, {-1000, -1000, 1000, 1000}, true},
      {"a shape smaller than the minimum size in both directions is left out",
       [](Doc& doc) {
         // The limit is 2: the unit square is below it and goes, while the square of exactly 2
         // stays, because only smaller shapes are left out.
         doc.AddEntity(Structure(doc, {Square(doc, 0, 0), Square(doc, 20, 0, 2)}),
                       VORNEntityCategoryMain);
         return nullptr;
       },
       SquareVertices(20, 0, 2), 2},
      {"a structure smaller than the minimum size goes with its children",
       [](Doc& doc) {
         // Together the two squares span 1.5 by 1, below the limit of 1.6 in both directions.
         doc.AddEntity(Structure(doc, {Square(doc, 0, 0), Square(doc, 0.5, 0)}),
                       VORNEntityCategoryMain);
         return nullptr;
       },
       {}, 1.6},
      {"a negative minimum size finds nothing",
       [](Doc& doc) {
         doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMain);
         return nullptr;
       },
       {}, -1},
      {"markup never counts",
       [](Doc& doc) {
         doc.AddEntity(Square(doc, 0, 0), VORNEntityCategoryMarkup);
         doc.AddEntity(Square(doc, 3, 3), VORNEntityCategoryMain);
         return nullptr;
       },
       SquareVertices(3, 3)},
      {"shapes outside the rectangle are not visited; inside ones give their inside vertices",
       [](Doc& doc) {
         doc.AddEntity(Square(doc, 50, 50), VORNEntityCategoryMain);
         // Of the corners at 0 and 10 only (0, 0) is inside the window from -5 to 5, so one vertex
         // is expected.
         doc.AddEntity(Square(doc, 0, 0, 10), VORNEntityCategoryMain);
         return nullptr;
       },
       {0, 0}, 0, {-5, -5, 5, 5}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    E* e = c.build(doc);
    const auto [x0, y0, x1, y1] = c.rect;
    const int count = e ? doc.GetNumVerticesInsideRect(c.minSize, e, nullptr, x0, y0, x1, y1, 0,
                                                       c.visibleOnly)
                        : doc.GetNumVerticesInsideRect(c.minSize, x0, y0, x1, y1, 0,
                                                       c.visibleOnly);
    // Fatal on purpose: the buffer below is sized from this count, and collecting with a wrong one
    // would only hide the first error.
    ASSERT_EQ(count, static_cast<int>(c.expected.size() / 2));
    // With no vertices there is no buffer to fill. How the forms answer a capacity of 0 is tested
    // separately below.
    if (count == 0) continue;
    // Capacity and fill count doubles, not vertices, hence twice the count. The filler -7 is no
    // expected coordinate, so a place left unwritten fails the comparison.
    std::vector<double> buffer(2 * count, -7.0);
    // The buffer is passed as a reference to a pointer, which needs a pointer variable and not the
    // result of data() itself.
    double* data = buffer.data();
    int fill = 0;
    const bool collected =
        e ? doc.GetVerticesInsideRect(c.minSize, e, nullptr, fill, 2 * count, data, x0, y0, x1,
                                      y1, 0, c.visibleOnly)
          : doc.GetVerticesInsideRect(c.minSize, 2 * count, data, x0, y0, x1, y1, 0,
                                      c.visibleOnly);
    EXPECT_TRUE(collected);
    // Only the form for one entity reports how far it filled the buffer; the whole-document form
    // has no such parameter.
    if (e) {
      EXPECT_EQ(fill, 2 * count);
    }
    EXPECT_EQ(buffer, c.expected);
  }
}

// The array form: per-entity transformations, nulls skipped, and a full buffer counts as done.
TEST(Vertices, ArrayForm) {
  Doc doc;
  auto* a = Square(doc, 0, 0);
  auto* b = Square(doc, 0, 0);
  doc.AddEntity(a, VORNEntityCategoryMain);
  doc.AddEntity(b, VORNEntityCategoryMain);
  E* list[3] = {a, nullptr, b};
  T moved = Translation(100, 0);
  // Each transformation belongs to the entity at the same index, and null leaves that entity where
  // it is: a moves by 100, b stays.
  T* transforms[3] = {&moved, nullptr, nullptr};
  EXPECT_EQ(doc.GetNumVerticesInsideRect(0, 3, list, transforms, -1000, -1000, 1000, 1000, 0,
                                         false),
            8);
  // Without the transformations both squares lie at x from 0 to 1, outside a window that starts at
  // 50, so nothing is counted.
  EXPECT_EQ(doc.GetNumVerticesInsideRect(0, 3, list, nullptr, 50, -10, 1000, 10, 0, false), 0);
  EXPECT_EQ(doc.GetNumVerticesInsideRect(0, 0, list, transforms, -1e3, -1e3, 1e3, 1e3, 0, false),
            0);

  std::vector<double> buffer(16);
  double* data = buffer.data();
  int fill = 0;
  // Eight vertices fill the 16 doubles. The moved square comes first because the array order
  // decides, not the position.
  ASSERT_TRUE(doc.GetVerticesInsideRect(0, 3, list, transforms, fill, 16, data, -1000, -1000,
                                        1000, 1000, 0, false));
  EXPECT_EQ(buffer, Concat({SquareVertices(100, 0), SquareVertices(0, 0)}));

  // A buffer with room for six vertices: the second square stops storing and answers false,
  // but the buffer is full, which is what the caller asked for.
  fill = 0;
  // The first square takes 8 of the 12 doubles, which leaves room for two vertices of the second.
  ASSERT_TRUE(doc.GetVerticesInsideRect(0, 3, list, transforms, fill, 12, data, -1000, -1000,
                                        1000, 1000, 0, false));
  EXPECT_EQ(fill, 12);

  struct BadBuffer {
    std::string id;
    int fill;
    int capacity;
    bool nullBuffer;
  };
  // Each row breaks one precondition: the fill must be at least 0 and below the capacity, and the
  // buffer must not be null.
  const BadBuffer bad[] = {{"no room", 16, 16, false},
                           {"negative fill", -2, 16, false},
                           {"no capacity", 0, 0, false},
                           {"no buffer", 0, 16, true}};
  for (auto const& c : bad) {
    SCOPED_TRACE(c.id);
    std::vector<double> untouched(16, 3.0);
    double* p = c.nullBuffer ? nullptr : untouched.data();
    // A copy, because the call takes the fill by reference; the row keeps the starting value for
    // the comparison below.
    int f = c.fill;
    EXPECT_FALSE(doc.GetVerticesInsideRect(0, 3, list, transforms, f, c.capacity, p, -1000,
                                           -1000, 1000, 1000, 0, false));
    EXPECT_FALSE(doc.GetVerticesInsideRect(0, a, nullptr, f, c.capacity, p, -1000, -1000, 1000,
                                           1000, 0, false));
    // A refused call leaves both the fill and the buffer as they were.
    EXPECT_EQ(f, c.fill);
    EXPECT_EQ(untouched, std::vector<double>(16, 3.0));
  }
}

// With a negative minimum size nothing is stored: the whole-document collect is true only when
// the capacity given is 0, which then is exactly full.
TEST(Vertices, NegativeMinimumSizeCollectsNothing) {
  Doc doc;
  auto* square = Square(doc, 0, 0);
  doc.AddEntity(square, VORNEntityCategoryMain);
  double buffer[8];
  double* data = buffer;
  int fill = 0;
  EXPECT_FALSE(doc.GetVerticesInsideRect(-1, square, nullptr, fill, 8, data, -10, -10, 10, 10, 0,
                                         false));
  E* list[1] = {square};
  EXPECT_FALSE(doc.GetVerticesInsideRect(-1, 1, list, nullptr, fill, 8, data, -10, -10, 10, 10,
                                         0, false));
  // This form compares what it stored with the capacity: 0 of 8 is not full and gives false, while
  // 0 of 0 in the next call gives true.
  EXPECT_FALSE(doc.GetVerticesInsideRect(-1, 8, data, -10, -10, 10, 10, 0, false));
  EXPECT_TRUE(doc.GetVerticesInsideRect(-1, 0, data, -10, -10, 10, 10, 0, false));
  // The same variable went through the one-entity and the array call, so neither of them moved it.
  EXPECT_EQ(fill, 0);
}

}  // namespace
