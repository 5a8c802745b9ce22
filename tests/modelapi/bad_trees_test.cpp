// Trees no reader should make, but a hostile file can: reference cycles, absurd depth and
// multiplicity, values that are not numbers, and entities whose class does not match their
// type code. Every query answers a finite value or its failure value, in bounded time and
// stack.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document_fixtures.h"

using namespace doc_test;

namespace {

// Half the side of the query window. It is finite, yet wide enough for the deepest rectangle of
// the long chain below, which sits near x = 100 000.
constexpr double kBig = 1e6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool IsFiniteBox(double const b[4]) {
  return std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
}

// Every query the program and the reading frame make, over the whole document and over the
// structures its library shows; each answer must be finite or the failure value.
void ExpectCleanAnswers(Doc& doc, SVORN2DBaseLibrary* library) {
  // Ends the read that the caller began with StartReadingFile, so the queries below run on a
  // finished document.
  EXPECT_TRUE(doc.EndReadingFile(false));
  double box[4];
  // box is not initialised, so it may be read only when the call returns true.
  if (doc.Get2DBoundingBox(4, box, 0, 0, nullptr, true)) {
    EXPECT_TRUE(IsFiniteBox(box));
  }
  const int count = doc.GetNumVerticesInsideRect(0, -kBig, -kBig, kBig, kBig, 0, false);
  EXPECT_GE(count, 0);
  if (count > 0) {
    // Two doubles per vertex. The count and the fill use the same window, so a buffer of exactly
    // the counted size has to suffice. 2 * count is an int product, so a tree whose count
    // saturates at INT_MAX must not be passed to this function.
    std::vector<double> buffer(2 * count);
    double* data = buffer.data();
    EXPECT_TRUE(doc.GetVerticesInsideRect(0, 2 * count, data, -kBig, -kBig, kBig, kBig, 0, false));
  }
  double x = 0, y = 0;
  const bool snapped = doc.SnapToVertex2D(0, x, y, 0, 0, -kBig, -kBig, kBig, kBig, 9, false);
  if (snapped) {
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
  }
  E* found = nullptr;
  T foundTransform;
  const double d = doc.SnapToEntity2D(0, found, foundTransform, 0, 0, -kBig, -kBig, kBig, kBig, 0,
                                      0, false, VORNEntityCategoryMain);
  // -1 is the failure value. A NaN distance fails both halves of the condition, so it cannot slip
  // through.
  EXPECT_TRUE(d == -1 || (d >= 0 && std::isfinite(d)));
  EXPECT_GE(doc.GetNumDrawableEntities(0, nullptr, nullptr, false), 0);
  // The result is not checked; the call only has to come back.
  doc.GetLayerIDsFromChildren(true);

  // Collects the structures that nothing is marked as placing. The cast requires each child of the
  // library to be a structure.
  std::vector<E*> shown;
  for (int i = 0; i < library->numChildren; ++i) {
    if (!static_cast<SVORN2DBaseStructure*>(library->children[i])->referenced)
      shown.push_back(library->children[i]);
  }
  const int n = static_cast<int>(shown.size());
  const int arrayCount =
      doc.GetNumVerticesInsideRect(0, n, shown.data(), nullptr, -kBig, -kBig, kBig, kBig, 0, false);
  EXPECT_GE(arrayCount, 0);
  if (arrayCount > 0) {
    std::vector<double> buffer(2 * arrayCount);
    double* data = buffer.data();
    // Starts at 0 because the buffer is still empty; the capacity passed with it counts doubles,
    // not vertices.
    int fill = 0;
    EXPECT_TRUE(doc.GetVerticesInsideRect(0, n, shown.data(), nullptr, fill, 2 * arrayCount, data,
                                          -kBig, -kBig, kBig, kBig, 0, false));
  }
  doc.SnapToVertex2D(0, x, y, n, shown.data(), nullptr, 0, 0, -kBig, -kBig, kBig, kBig, 9, false);
  const double da = doc.SnapToEntity2D(0, found, foundTransform, n, shown.data(), nullptr, 0, 0,
                                       -kBig, -kBig, kBig, kBig, 0, false);
  EXPECT_TRUE(da == -1 || (da >= 0 && std::isfinite(da)));

  for (E* e : shown) {
    doc.SnapToVertex2D(0, x, y, e, nullptr, 0, 0, -kBig, -kBig, kBig, kBig, 9, false);
    EXPECT_GE(doc.GetNumVerticesInsideRect(0, e, nullptr, -kBig, -kBig, kBig, kBig, 0, false), 0);
    const double de = doc.SnapToEntity2D(0, found, foundTransform, e, nullptr, 0, 0, -kBig, -kBig,
                                         kBig, kBig, 0, false);
    EXPECT_TRUE(de == -1 || (de >= 0 && std::isfinite(de)));
    const double dd =
        doc.GetDistanceToEntity2D(0, e, nullptr, 0, 0, -kBig, -kBig, kBig, kBig, false);
    EXPECT_TRUE(dd == -1 || (dd >= 0 && std::isfinite(dd)));
    EXPECT_GE(doc.GetNumDrawableEntities(0, e, nullptr, false), 0);
    // The document-wide layer call above may have left this flag set, so it is cleared to let the
    // call for the single entity start from an unmarked one.
    e->childrenLayersSet = false;
    doc.GetLayerIDsFromChildren(e, false);
  }
}

// The structures come from a function, so each case builds them inside its own fresh document,
// after reading has started.
struct TreeCase {
  std::string id;
  // Builds the library's structures; the first one is shown at the top.
  std::function<std::vector<E*>(Doc&)> build;
};

TEST(BadTrees, CyclesAndDepthGiveCleanAnswers) {
  const TreeCase cases[] = {
      {"two structures that reference each other",
       [](Doc& doc) -> std::vector<E*> {
         // A reference needs an existing target, so a is made first without one, b then refers to
         // a, and the cycle is closed by giving a a new child array that refers to b.
         auto* a = Structure(doc, {Rect(doc, 0, 0, 1, 1)});
         auto* b = Structure(doc, {Rect(doc, 0, 0, 2, 2), Ref(doc, a, 5, 0)});
         SVORN2DBaseEntity** children = ChildArray(doc, {a->children[0], Ref(doc, b, 0, 5)});
         // Frees only the old pointer array; the rectangle it pointed to lives on in the new one.
         delete[] a->children;
         a->children = children;
         a->numChildren = 2;
         // Every structure in a cycle is placed by another, so none would count as shown. Clearing
         // the flag puts a into the shown list, and the queries enter the cycle from there.
         a->referenced = false;
         return {a, b};
       }},
      {"a structure that places itself through an array",
       [](Doc& doc) -> std::vector<E*> {
         auto* s = Structure(doc, {Rect(doc, 0, 0, 1, 1)});
         // Each level of this cycle places four more copies, so a walk that merely stopped at a
         // fixed depth would still grow as 4 to the power of that depth.
         SVORN2DBaseEntity** children =
             ChildArray(doc, {s->children[0], Array(doc, s, 2, 2, {0, 0, 20, 0, 0, 20})});
         delete[] s->children;
         s->children = children;
         s->numChildren = 2;
         s->referenced = false;
         return {s};
       }},
      {"a chain 100 000 structures deep, defined before use",
       [](Doc& doc) -> std::vector<E*> {
         // One recursive call per level, at a few hundred bytes a frame, would need tens of
         // megabytes of stack.
         constexpr int kDepth = 100000;
         std::vector<E*> chain(kDepth);
         SVORN2DBaseStructure* below = Structure(doc, {Rect(doc, 0, 0, 1, 1)});
         chain[kDepth - 1] = below;
         // Runs from the bottom up because each reference needs its target. Every level shifts by
         // 1 in x, so seen from chain[0] the rectangle lies 99 999 to the right.
         for (int i = kDepth - 2; i >= 0; --i) {
           below = Structure(doc, {Ref(doc, below, 1, 0)});
           chain[i] = below;
         }
         // Listed deepest first, as a file defines structures before it references them.
         std::reverse(chain.begin(), chain.end());
         return chain;
       }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    doc.StartReadingFile("hostile");
    std::vector<E*> structures = c.build(doc);
    auto* library = Library(doc, {});
    // The number of structures varies by case, so the library is made empty and gets its children
    // here. numChildren has to match the array, since ExpectCleanAnswers indexes by it.
    library->children = doc.CreateArrayOf2DEntityPointers(static_cast<int>(structures.size()),
                                                          BaseEntityNone);
    library->numChildren = static_cast<int>(structures.size());
    std::copy(structures.begin(), structures.end(), library->children);
    doc.AddEntity(library, VORNEntityCategoryMain);
    ExpectCleanAnswers(doc, library);
  }
}

TEST(BadTrees, NestedHugeArraysSaturateTheCount) {
  Doc doc;
  auto* cell =
      Structure(doc, {Rect(doc, 0, 0, 1, 1), Rect(doc, 2, 0, 3, 1), Rect(doc, 4, 0, 5, 1)});
  // 65536 * 65536 = 2^32 cells of three rectangles each make 3 * 2^32, which still fits in 64
  // bits. The top array multiplies that by 2^32 again, and 3 * 2^64 does not fit.
  auto* middle = Structure(doc, {Array(doc, cell, 65536, 65536, {0, 0, 65536, 0, 0, 65536})});
  auto* top = Structure(doc, {Array(doc, middle, 65536, 65536, {0, 0, 1e10, 0, 0, 1e10})});
  ReadFile(doc, {Library(doc, {cell, middle, top})});
  // Plain 64-bit multiplication would wrap 3 * 2^64 round to exactly 0, making a huge tree look
  // empty.
  EXPECT_EQ(doc.GetNumDrawableEntities(0, nullptr, nullptr, false), LLONG_MAX);
  EXPECT_EQ(doc.GetNumDrawableEntities(0, middle, nullptr, false), 3LL << 32);
}

// A polygon that claims INT_MAX / 2 vertices and records whether it was asked to store them.
class SVORNBoastingPolygon : public SVORN2DBasePolygon {
 public:
  // Two copies add up to INT_MAX - 1 and still fit in an int; the third copy in the test's array
  // pushes the sum over.
  int GetNumVerticesInsideRect(T*, double, double, double, double, unsigned long) override {
    return INT_MAX / 2;
  }
  bool GetVerticesInsideRect(T*, int&, int, double*&, double, double, double, double,
                             unsigned long) override {
    // Leaves a trace that a caller went on to fetch the vertices.
    collected = true;
    return false;
  }
  bool collected = false;
};

TEST(BadTrees, VertexCountsSaturateAndSnapsRefuseHugeBuffers) {
  Doc doc;
  auto* boaster = new SVORNBoastingPolygon();
  SetCoords(*boaster, {0, 0, 1, 0, 1, 1});
  auto* cell = Structure(doc, {boaster});
  auto* array = Array(doc, cell, 3, 1, {0, 0, 30, 0, 0, 10});
  doc.AddEntity(Library(doc, {cell, Structure(doc, {array})}), VORNEntityCategoryMain);

  EXPECT_EQ(doc.GetNumVerticesInsideRect(0, array, nullptr, -kBig, -kBig, kBig, kBig, 0, false),
            INT_MAX);
  EXPECT_EQ(doc.GetNumVerticesInsideRect(0, -kBig, -kBig, kBig, kBig, 0, false), INT_MAX);
  // -1 is a marker: a snap that gives up must leave it in place.
  double x = -1, y = -1;
  EXPECT_FALSE(doc.SnapToVertex2D(0, x, y, 0, 0, -kBig, -kBig, kBig, kBig, 0, false));
  EXPECT_FALSE(doc.SnapToVertex2D(0, x, y, array, nullptr, 0, 0, -kBig, -kBig, kBig, kBig, 0,
                                  false));
  // Both snaps had to refuse on the count alone, before asking the polygon for a single vertex.
  EXPECT_FALSE(boaster->collected);
  EXPECT_EQ(x, -1);
}

TEST(BadTrees, ValuesThatAreNotNumbersLeaveTheBoxFiniteOrAbsent) {
  struct Case {
    std::string id;
    std::vector<double> coords;
    double libraryUserUnit = 1, libraryMetersPerUnit = 1;
    double documentUnit = 1;
  };
  // The huge row holds finite values only, but its width, 1e308 - (-1e308), exceeds the largest
  // double and becomes infinite. The unit rows keep ordinary coordinates, so there only the
  // scaling can spoil the box.
  const Case cases[] = {
      {"NaN coordinates", {kNaN, 0, 1, 1, 2, kNaN}},
      {"infinite coordinates", {-kInf, 0, 1, 1, 2, kInf}},
      {"huge coordinates", {-1e308, -1e308, 1e308, 1e308}},
      {"NaN library units", {0, 0, 1, 1}, kNaN, kNaN},
      {"infinite library units", {0, 0, 1, 1}, kInf, 1e-9},
      {"NaN document unit", {0, 0, 1, 1}, 1, 1e-9, kNaN},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc doc;
    doc.StartReadingFile("f");
    doc.SetUnit(VORNUnitUser, c.documentUnit, true);
    doc.SetUnit(VORNUnitMetersPerUnit, c.documentUnit, true);
    auto* bad = Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon);
    bad->SetXYCoords(static_cast<int>(c.coords.size()), const_cast<double*>(c.coords.data()));
    doc.AddEntity(Library(doc, {Structure(doc, {bad})}, c.libraryUserUnit,
                          c.libraryMetersPerUnit),
                  VORNEntityCategoryMain);
    // A sound rectangle outside the library, so the document holds something drawable whatever
    // becomes of the bad polygon; the count of at least 1 below relies on it.
    doc.AddEntity(Rect(doc, 5, 5, 6, 6), VORNEntityCategoryMain);
    doc.EndReadingFile(false);
    for (double widthScale : {0.0, 2.0, kNaN}) {
      double box[4];
      if (doc.Get2DBoundingBox(4, box, widthScale, 0, nullptr, false)) {
        EXPECT_TRUE(IsFiniteBox(box));
      }
    }
    EXPECT_TRUE(std::isfinite(doc.boundingBox[0]) && std::isfinite(doc.boundingBox[2]));
    EXPECT_GE(doc.GetNumDrawableEntities(0, nullptr, nullptr, false), 1);
    // With an infinite window the limits themselves are not finite, and the count still must not
    // turn negative.
    const int n = doc.GetNumVerticesInsideRect(0, -kInf, -kInf, kInf, kInf, 0, false);
    EXPECT_GE(n, 0);
  }
}

// An entity whose type code names a container or a point but whose class is the plain 2D base.
class SVORNImpostor : public SVORN2DBaseEntity {
 public:
  // The type code promises a derived class that the object is not. A handler that cast by the code
  // alone would read members that do not exist here, so it has to check the class as well.
  explicit SVORNImpostor(enumBaseEntityType type) : SVORN2DBaseEntity(type) {
    double v[4] = {0, 0, 1, 1};
    SetXYCoords(4, v);
  }
};

TEST(BadTrees, AnEntityOfTheWrongClassFailsInEveryHandler) {
  const enumBaseEntityType codes[] = {BaseEntityStructure,      BaseEntityTool,
                                      BaseEntityLibrary,        BaseEntityAperture,
                                      BaseEntityPoint,          BaseEntityArrayReference,
                                      BaseEntityEntityReference, BaseEntityPolygon,
                                      BaseEntityArc};
  for (enumBaseEntityType code : codes) {
    SCOPED_TRACE("type " + std::to_string(code));
    Doc doc;
    auto* impostor = new SVORNImpostor(code);
    doc.AddEntity(impostor, VORNEntityCategoryMain);
    doc.EndReadingFile(false);
    Doc::DrawableMemo memo;
    // Room for four vertices, while the impostor has two, so a false result below cannot come from
    // a full buffer.
    double buffer[8];
    double* data = buffer;
    int fill = 0;
    E* found = nullptr;
    T foundTransform;

    // Both points, (0, 0) and (1, 1), lie inside the window, so 0 means the entity was refused and
    // not that nothing was in range.
    EXPECT_EQ(doc.GetNumVerticesInsideRect(0, impostor, nullptr, -9, -9, 9, 9, 0, false), 0);
    EXPECT_FALSE(doc.GetVerticesInsideRect(0, impostor, nullptr, fill, 8, data, -9, -9, 9, 9, 0,
                                           false));
    EXPECT_EQ(doc.SnapToEntity2D(0, found, foundTransform, impostor, nullptr, 0, 0, -9, -9, 9, 9,
                                 0, false),
              -1);
    // A failed snap must not hand out the impostor as the entity found.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(doc.GetDistanceToEntity2D(0, impostor, nullptr, 0, 0, -9, -9, 9, 9, false), -1);
    EXPECT_EQ(doc.GetNumDrawableEntities(memo, 0, impostor, nullptr, false), 0);
    EXPECT_FALSE(doc.DoDithering2DForBaseEntity(1, impostor, nullptr, false));
    EXPECT_FALSE(doc.GetLayerIDsFromChildren(impostor, false));
    // Called straight, the handlers of containers and points refuse it too.
    EXPECT_EQ(doc.GetNumVerticesInsideRectForStructure(0, impostor, nullptr, -9, -9, 9, 9, 0,
                                                       false),
              0);
    EXPECT_EQ(doc.SnapToEntity2DForLibrary(0, found, foundTransform, impostor, nullptr, 0, 0, -9,
                                           -9, 9, 9, 0, false),
              -1);
    EXPECT_EQ(doc.GetNumDrawableEntitiesForPoint(memo, 0, impostor, nullptr, false), 0);
    EXPECT_FALSE(doc.DoDithering2DForStructure(1, impostor, nullptr, false));
    EXPECT_FALSE(doc.ApplyApertureStructure(impostor));
    EXPECT_FALSE(doc.ApplyApertureTool(impostor));
    EXPECT_FALSE(doc.ApplyApertureToPoint(impostor, nullptr));
  }
}

}  // namespace
