// Drawable-entity counts.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// A polygon that counts how often its fast box is asked: once per visit of the walk.
class SVORNCountingPolygon : public SVORN2DBasePolygon {
 public:
  bool GetBoundingBoxApproximation(double& x0, double& y0, double& x1, double& y1,
                                   T const* t) override {
    ++asked;
    // The base class still computes the box, so the polygon is counted like an ordinary one and
    // only the number of requests is added.
    return SVORN2DBasePolygon::GetBoundingBoxApproximation(x0, y0, x1, y1, t);
  }
  int asked = 0;
};

struct CountCase {
  std::string id;
  std::function<void(Doc&)> build;
  long long expected;
  double minSize = 0;
};

TEST(Counts, DrawableEntitiesOfTheMainList) {
  const CountCase cases[] = {
      {"three shapes under a 10 x 20 array",
       [](Doc& doc) {
         auto* cell = Structure(doc, {Rect(doc, 0, 0, 1, 1), Rect(doc, 2, 0, 3, 1),
                                      Circle(doc, 5, 5, 1)});
         // The array places the cell's 3 shapes 10 x 20 times, giving 600. The cell is also a
         // child of the library, but being referenced it is not counted there again, which would
         // give 603.
         ReadFile(doc, {Library(doc, {cell, Structure(doc, {Array(doc, cell, 10, 20,
                                                                  {0, 0, 100, 0, 0, 200})})})});
       },
       600},
      {"a flashed point counts once, whatever its aperture holds",
       [](Doc& doc) {
         // The point is the only child of the tool, and the two shapes in its aperture add nothing
         // to the count.
         auto* point = Point(doc, 10, 20);
         auto* aperture = Aperture(doc, {Rect(doc, -1, -1, 1, 1), Circle(doc, 0, 0, 1)});
         point->flashAperture = aperture;
         // The aperture is the tool's; the tool is a structure holding the point.
         ReadFile(doc, {Tool(doc, aperture, {point})});
       },
       1},
      {"a document without a box counts nothing",
       [](Doc& doc) { doc.AddEntity(Rect(doc, 0, 0, 1, 1), VORNEntityCategoryMain); }, 0},
      {"markup is not counted",
       [](Doc& doc) {
         doc.AddEntity(Rect(doc, 0, 0, 1, 1), VORNEntityCategoryMarkup);
         ReadFile(doc, {Rect(doc, 0, 0, 1, 1)});
       },
       1},
      {"shapes smaller than the minimum size in both directions are not counted",
       [](Doc& doc) { ReadFile(doc, {Rect(doc, 0, 0, 1, 1), Rect(doc, 0, 0, 1, 3)}); }, 1, 2},
      {"a negative minimum size counts nothing",
       [](Doc& doc) { ReadFile(doc, {Rect(doc, 0, 0, 1, 1)}); }, 0, -1},
      {"a structure's first count serves its later placements",
       [](Doc& doc) {
         // At scale 10 both shapes are large enough; at scale 1 the small one would not be.
         auto* cell = Structure(doc, {Rect(doc, 0, 0, 1, 1), Rect(doc, 0, 0, 2, 2)});
         auto* large = Ref(doc, cell, 0, 0);
         // At scale 10 the shapes measure 10 x 10 and 20 x 20, so both reach the minimum of 2 and
         // the cell counts 2. The placement at scale 1 reuses that number, giving 4; counted
         // afresh, it would add only the 2 x 2 shape and the sum would be 3.
         large->scale = 10;
         ReadFile(doc, {Library(doc, {cell, Structure(doc, {large, Ref(doc, cell, 50, 0)})})});
       },
       4, 2},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    c.build(doc);
    // The minimum size is the only argument that varies; the remaining ones are the same for every
    // case.
    EXPECT_EQ(doc.GetNumDrawableEntities(c.minSize, nullptr, nullptr, false), c.expected);
  }
}

TEST(Counts, OneStructureUnderManyReferencesIsWalkedOnce) {
  Doc doc;
  // The children are attached by hand because the counting polygons are created with new and do
  // not come from the document's factory.
  auto* cell = Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
  cell->children = doc.CreateArrayOf2DEntityPointers(3, BaseEntityNone);
  cell->numChildren = 3;
  for (int i = 0; i < 3; ++i) {
    auto* p = new SVORNCountingPolygon();
    // Each polygon is a small triangle; for i = 1 it runs through (1, 0), (1.5, 0) and (1.5, 1).
    SetCoords(*p, {double(i), 0, i + 0.5, 0, i + 0.5, 1});
    cell->children[i] = p;
  }
  auto* top = Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
  top->children = doc.CreateArrayOf2DEntityPointers(1000, BaseEntityNone);
  top->numChildren = 1000;
  for (int i = 0; i < 1000; ++i) top->children[i] = Ref(doc, cell, i * 10.0, 0);
  ReadFile(doc, {Library(doc, {cell, top})});
  auto* first = static_cast<SVORNCountingPolygon*>(cell->children[0]);
  // The starting value is read after the file has been ended, since settling the document's box
  // may already have asked the polygon for its own.
  const int askedBefore = first->asked;

  EXPECT_EQ(doc.GetNumDrawableEntities(0, nullptr, nullptr, false), 3000);
  // 1000 references to 3 polygons give 3000, yet the first polygon is asked once: the other 999
  // placements take the stored count of the cell. A walk per placement would raise this to 1000.
  EXPECT_EQ(first->asked - askedBefore, 1);
  // The memo lives for one call: a second call walks the cell again, once.
  EXPECT_EQ(doc.GetNumDrawableEntities(0, top, nullptr, false), 3000);
  EXPECT_EQ(first->asked - askedBefore, 2);
}

}  // namespace
