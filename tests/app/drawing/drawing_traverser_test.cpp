// The drawing traverser's instance images and its walk thread, with stand-in structure and
// reference renderers that hand the children back to the drawer context.

#include "drawing_traverser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "document_fixtures.h"
#include "drawer.h"
#include "drawer_entity.h"
#include "level_link.h"
#include "raster_surface.h"
#include "reference.h"
#include "test_transforms.h"

namespace {

using doc_test::Doc;
using doc_test::E;
using T = SVORN2DBaseTransformation;

// Draws a structure's children under the incoming placement; when probing, first asks the
// traverser for an image of the placement and notes the answer.
class CChildrenRenderer : public CVORN2DDrawerEntity {
 public:
  explicit CChildrenRenderer(CVORN2DDrawer* d) : CVORN2DDrawerEntity(d) {}
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            T* t) override {
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(entity);
    if (s == nullptr) return false;
    if (probe) {
      T placement = t ? *t : T{};
      answers.push_back(drawer->GetTraverser().GetInstanceBitmap(
          placement, {s, t ? *t : T{}}, fit, 0.0));
    }
    for (int i = 0; i < s->numChildren; ++i)
      if (s->children[i]) drawer->DrawEntity(surface, s->children[i], fit, t);
    return true;
  }
  bool probe = false;
  std::vector<CVORNRasterSurface*> answers;
};

// Places the referenced structure: the reference's own placement, then the incoming one.
class CReferenceRenderer : public CVORN2DDrawerEntity {
 public:
  explicit CReferenceRenderer(CVORN2DDrawer* d) : CVORN2DDrawerEntity(d) {}
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            T* t) override {
    auto* r = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
    if (r == nullptr || r->referencedEntity == nullptr) return false;
    T n = r->Create2DBaseTransformation(t ? t->widthScale : 0);
    if (t) n.MultiplyLeft(*t, true);
    return drawer->DrawEntity(surface, r->referencedEntity, fit, &n);
  }
};

using drawing_test::CLevelsLink;

T Translated(double x, double y) { return quillon_test::Translation(x, y); }

T Matrix(double a, double b, double c, double d) { return quillon_test::General(a, b, c, d, 0, 0); }

// TOP places CELL (a 10 x 10 square) twice and MID once; MID places CELL.
struct Tree {
  Doc doc;
  SVORN2DBaseStructure* cell;
  SVORN2DBaseStructure* mid;
  SVORN2DBaseStructure* top;
  Tree() {
    auto* square = doc_test::Rect(doc, 0, 0, 10, 10);
    square->qlnLayerId = 1;
    cell = doc_test::Structure(doc, {square}, "CELL");
    mid = doc_test::Structure(doc, {doc_test::Ref(doc, cell, 0, 0)}, "MID");
    top = doc_test::Structure(doc, {doc_test::Ref(doc, cell, 0, 0), doc_test::Ref(doc, cell, 500, 20),
                                    doc_test::Ref(doc, mid, 100, 100)},
                              "TOP");
    // The library owns the structures.
    doc_test::ReadFile(doc, {doc_test::Library(doc, {top, mid, cell})});
  }
};

struct Drawing {
  CLevelsLink link;
  CVORN2DDrawer drawer;
  CChildrenRenderer* structures;
  SVORNFitTransform fit{2, 10, -2, 300};
  explicit Drawing(Tree& tree, bool levels = true) {
    auto s = std::make_unique<CChildrenRenderer>(&drawer);
    structures = s.get();
    drawer.SetRenderer(CVORN2DDrawer::SlotStructure, std::move(s));
    drawer.SetRenderer(CVORN2DDrawer::SlotEntityReference,
                       std::make_unique<CReferenceRenderer>(&drawer));
    drawer.params.target = VORN_TARGET_PICTURE;
    if (levels) drawer.SetThread(&link);
    SVORNBaseEntity* tops[1] = {tree.top};
    EXPECT_TRUE(drawer.StartTraversal(1, tops, &fit));
  }
  CVORNRasterSurface* Ask(E* entity, T const& t, double minimum = 0.0) {
    T placement;
    return traverser().GetInstanceBitmap(placement, {entity, t}, &fit, minimum);
  }
  CVORNDrawingTraverser& traverser() { return drawer.GetTraverser(); }
};

TEST(DrawingTraverser, ImagesSharedByMatrix) {
  Tree tree;
  Drawing d(tree);
  ASSERT_EQ(d.traverser().GetState(), CVORNDrawingTraverser::kFinished);
  T placement;
  CVORNRasterSurface* first =
      d.traverser().GetInstanceBitmap(placement, {tree.cell, Translated(0, 0)}, &d.fit, 0.0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(d.traverser().GetInstanceCount(), 1u);
  // Grown by a fifth: 14 model units, 28 pixels, plus one.
  EXPECT_EQ(first->Width(), 29);
  EXPECT_EQ(first->Height(), 29);
  // The rendering placement puts the grown box's top-left corner at (0, 0).
  EXPECT_DOUBLE_EQ(2 * (-2 + placement.tx) + 10, 0);
  EXPECT_DOUBLE_EQ(-2 * (12 + placement.ty) + 300, 0);
  EXPECT_NE(first->Pixel(4, 4), 0xFFFFFFu);  // the square, filled
  EXPECT_EQ(first->Pixel(1, 1), 0xFFFFFFu);
  EXPECT_EQ(d.Ask(tree.cell, Translated(500, 20)), first);
  EXPECT_EQ(d.traverser().GetInstanceCount(), 1u);
  CVORNRasterSurface* quarter = d.Ask(tree.cell, Matrix(0, -1, 1, 0));
  ASSERT_NE(quarter, nullptr);
  EXPECT_NE(quarter, first);
  EXPECT_EQ(d.traverser().GetInstanceCount(), 2u);
  EXPECT_EQ(d.Ask(tree.cell, Matrix(std::cos(M_PI / 2), -1, 1, 1e-17)), quarter);
  EXPECT_EQ(d.Ask(tree.cell, Matrix(1 + 1e-12, 1e-12, -1e-12, 1)), first);
  EXPECT_EQ(d.traverser().GetInstanceCount(), 2u);
  // Not finite: no image, nothing stored.
  EXPECT_EQ(d.Ask(tree.cell, Matrix(NAN, 0, 0, 1)), nullptr);
  EXPECT_EQ(d.Ask(tree.cell, Matrix(1, INFINITY, 0, 1)), nullptr);
  EXPECT_EQ(d.traverser().GetInstanceCount(), 2u);
}

TEST(DrawingTraverser, Refusals) {
  Tree tree;
  {
    Drawing d(tree);
    // Only placed in the top-level list.
    EXPECT_EQ(d.Ask(tree.top, Translated(0, 0)), nullptr);
    // Below the minimum complexity: CELL is placed three times with one square.
    EXPECT_EQ(d.Ask(tree.cell, Translated(0, 0), 1e9), nullptr);
    EXPECT_EQ(d.Ask(nullptr, Translated(0, 0)), nullptr);
    EXPECT_EQ(d.Ask(tree.cell->children[0], Translated(0, 0)), nullptr);
    // The walk has not finished.
    d.traverser().SetState(CVORNDrawingTraverser::kRunning);
    EXPECT_EQ(d.Ask(tree.cell, Translated(0, 0)), nullptr);
    d.traverser().SetState(CVORNDrawingTraverser::kFinished);
    EXPECT_NE(d.Ask(tree.cell, Translated(0, 0)), nullptr);
    // A reset drops the images and the levels.
    d.traverser().ResetToInitialState();
    EXPECT_EQ(d.traverser().GetInstanceCount(), 0u);
    EXPECT_EQ(d.traverser().GetState(), CVORNDrawingTraverser::kInitial);
  }
  // Without level surfaces there is no walk and never an image.
  Drawing d(tree, false);
  EXPECT_EQ(d.traverser().GetState(), CVORNDrawingTraverser::kFinished);
  EXPECT_EQ(d.traverser().GetNodes().Size(), 0u);
  EXPECT_EQ(d.Ask(tree.cell, Translated(0, 0)), nullptr);
}

TEST(DrawingTraverser, LargestImageSide) {
  Tree tree;
  struct Case {
    char const* id;
    double scale;
    bool image;
  } const cases[] = {{"2000 pixels", 1999.5 / 14, true}, {"2001 pixels", 2000.5 / 14, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Drawing d(tree);
    d.fit = {c.scale, 0, -c.scale, 0};
    CVORNRasterSurface* image = d.Ask(tree.cell, Translated(0, 0));
    EXPECT_EQ(image != nullptr, c.image);
    if (image) {
      EXPECT_EQ(image->Width(), 2000);
    }
  }
}

// While a placement is rendered into its image it does not ask for itself, but a structure it
// places gets an image at the next depth.
TEST(DrawingTraverser, StackTopAndNextDepth) {
  Tree tree;
  Drawing d(tree);
  d.structures->probe = true;
  ASSERT_NE(d.Ask(tree.mid, Translated(0, 0)), nullptr);
  // MID asked for itself (null); CELL inside it, rendered at depth 1, asked for itself (null)
  // and came back with an image.
  ASSERT_EQ(d.structures->answers.size(), 3u);
  EXPECT_EQ(d.structures->answers[0], nullptr);
  EXPECT_EQ(d.structures->answers[1], nullptr);
  EXPECT_NE(d.structures->answers[2], nullptr);
  EXPECT_EQ(d.traverser().GetInstanceCount(), 2u);
  // With one level only, the nested request finds no surface for its depth.
  Drawing one(tree);
  CVORNRasterSurface* level = d.link.pointers[0];
  one.traverser().SetLayerSurfaces(1, &level);
  one.structures->probe = true;
  ASSERT_NE(one.Ask(tree.mid, Translated(0, 0)), nullptr);
  ASSERT_EQ(one.structures->answers.size(), 2u);
  EXPECT_EQ(one.structures->answers[1], nullptr);
}

// Past the drawing's pixel budget every request is refused; the reset gives the budget back.
TEST(DrawingTraverser, PixelBudget) {
  Tree tree;
  Drawing d(tree);
  d.traverser().SetInstancePixelBudget(29 * 29 + 10);
  ASSERT_NE(d.Ask(tree.cell, Translated(0, 0)), nullptr);
  EXPECT_EQ(d.Ask(tree.cell, Matrix(0, -1, 1, 0)), nullptr);
  EXPECT_EQ(d.traverser().GetInstancePixels(), 29 * 29);
  // The image already made is still handed out (moves of whole stipple periods, 16 x 8
  // pixels); a placement that needs another stipple phase is drawn entity by entity.
  EXPECT_NE(d.Ask(tree.cell, Translated(8, 4)), nullptr);
  EXPECT_EQ(d.Ask(tree.cell, Translated(7, 7)), nullptr);
}

// ---- the walk thread

// A hierarchy of about n shapes: 100 cells of n / 100 squares, each placed by TOP.
struct BigTree {
  Doc doc;
  SVORN2DBaseStructure* top = nullptr;
  explicit BigTree(int shapes) {
    std::vector<E*> refs, cells;
    for (int c = 0; c < 100; ++c) {
      auto* cell = doc_test::Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
      const int n = shapes / 100;
      cell->children = doc.CreateArrayOf2DEntityPointers(n, BaseEntityNone);
      cell->numChildren = n;
      for (int i = 0; i < n; ++i) cell->children[i] = doc_test::Rect(doc, i, c, i + 0.5, c + 0.5);
      refs.push_back(doc_test::Ref(doc, cell, 0, 0));
      cells.push_back(cell);
    }
    top = doc_test::Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
    top->children = doc.CreateArrayOf2DEntityPointers(int(refs.size()), BaseEntityNone);
    top->numChildren = int(refs.size());
    for (size_t i = 0; i < refs.size(); ++i) top->children[i] = refs[i];
    cells.push_back(top);
    // The library owns the structures.
    auto* library = doc_test::Library(doc, {});
    library->children = doc.CreateArrayOf2DEntityPointers(int(cells.size()), BaseEntityNone);
    library->numChildren = int(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) library->children[i] = cells[i];
    doc_test::ReadFile(doc, {library});
  }
};

TEST(DrawingTraverserThread, WalksStoppedAtRandomMoments) {
  BigTree tree(50000);
  SVORNBaseEntity* tops[1] = {tree.top};
  CVORNDrawingTraverser walker(nullptr);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(0, 150);
  const int walks = 1000;
  int finished = 0;
  for (int i = 0; i < walks; ++i) {
    ASSERT_TRUE(walker.Traverse(1, tops, nullptr, true));
    // A busy wait: sleeping would cost more than the walk's slice.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(pause(random));
    while (std::chrono::steady_clock::now() < until) {
    }
    walker.StopThread();
    EXPECT_FALSE(walker.HasThread());
    const int32_t state = walker.GetState();
    EXPECT_TRUE(state == CVORNDrawingTraverser::kFinished ||
                state == CVORNDrawingTraverser::kStopRequested)
        << state;
    if (state == CVORNDrawingTraverser::kFinished) ++finished;
  }
  // A walk left alone finishes, with a node per structure (after a reset: a stopped walk leaves
  // partial summaries behind, and every drawing resets first).
  walker.ResetToInitialState();
  ASSERT_TRUE(walker.Traverse(1, tops, nullptr, true));
  while (walker.GetState() != CVORNDrawingTraverser::kFinished)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  walker.StopThread();
  EXPECT_EQ(walker.GetNodes().Size(), 101u);
}

TEST(DrawingTraverserThread, DestroyedMidWalk) {
  BigTree tree(50000);
  SVORNBaseEntity* tops[1] = {tree.top};
  for (int i = 0; i < 20; ++i) {
    auto walker = std::make_unique<CVORNDrawingTraverser>(nullptr);
    ASSERT_TRUE(walker->Traverse(1, tops, nullptr, true));
    std::this_thread::sleep_for(std::chrono::microseconds(50 * i));
    walker.reset();
  }
}

TEST(DrawingTraverserThread, PauseThenStop) {
  BigTree tree(50000);
  SVORNBaseEntity* tops[1] = {tree.top};
  CVORNDrawingTraverser walker(nullptr);
  ASSERT_TRUE(walker.Traverse(1, tops, nullptr, true));
  EXPECT_TRUE(walker.Pause());
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  walker.StopThread();
  EXPECT_FALSE(walker.HasThread());
  // Resume and Pause without a walk are harmless.
  EXPECT_TRUE(walker.Resume());
  EXPECT_TRUE(walker.Pause());
  EXPECT_TRUE(walker.Resume());
  // A paused walk resumed runs to its end.
  ASSERT_TRUE(walker.Traverse(1, tops, nullptr, true));
  walker.Pause();
  walker.Resume();
  while (walker.GetState() != CVORNDrawingTraverser::kFinished)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  walker.StopThread();
}

}  // namespace
