#pragma once

// One hierarchical scene of every kind the renderers draw: a cell placed by an array, by turned
// and mirrored references and through a nested structure; dark and clear flashes of an
// aperture; circles, ellipses, an elliptic arc, an oval and an obround; turned, justified and
// multi-line texts. Model units 0-300 x 0-200; the fit maps them to 600 x 400 pixels.

#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "arc.h"
#include "container_fixture.h"
#include "ellipse.h"
#include "grid.h"
#include "obround.h"
#include "oval.h"
#include "raster_surface.h"
#include "text.h"

namespace render_test {

struct SRendererScene {
  static constexpr int32_t kWidth = 600;
  static constexpr int32_t kHeight = 400;

  SRendererScene() {
    // The cell: a square and a small disc.
    auto* disc = new SVORN2DBaseCircle();
    Place(disc, 3, {5, 5});
    disc->radius = 2.5;
    cell = NewStructure({NewSquare(0, 0, 2, 10), disc});
    cell->referenced = true;
    SetChildrenLayers(*cell, {2, 3});

    auto* array = NewArray(cell, 5, 3, {10, 10, 85, 10, 10, 55});
    auto* turned = NewReference(cell, 130, 20);
    turned->angle = std::numbers::pi / 6;
    turned->scale = 2;
    // A nested structure: the cell mirrored, and a polygon of its own.
    auto* mirrored = NewReference(cell, 0, 0);
    mirrored->reflectionFlags = 0x1;
    nested = NewStructure({mirrored, MakePolygon({0, -15, 20, -15, 10, -25}, 4).release()});
    nested->referenced = true;
    auto* nestedA = NewReference(nested, 30, 110);
    auto* nestedB = NewReference(nested, 60, 110);
    nestedB->angle = std::numbers::pi / 2;

    // Flashes: an aperture of a disc and an obround, without layers of their own.
    auto* apertureDisc = new SVORN2DBaseCircle();
    Place(apertureDisc, -1, {0, 0});
    apertureDisc->layer = -1;
    apertureDisc->radius = 6;
    auto* apertureBar = MakeAxisShapeRaw<SVORN2DBaseObround>(10, 3, -1);
    aperture.reset(NewAperture({apertureDisc, apertureBar}));
    aperture->layer = -1;
    auto* under = MakePolygon({190, 5, 250, 5, 250, 35, 190, 35}, 5).release();
    std::vector<SVORN2DBaseEntity*> flashes = {under};
    for (int i = 0; i < 3; ++i) {
      auto* p = MakePoint(200 + 20 * i, 20, 1).release();
      p->flashAperture = aperture.get();
      p->aperturePolarity = i != 1;  // the middle one is clear
      flashes.push_back(p);
    }
    auto* dot = MakePoint(270, 20, 6).release();
    dot->width = 6;
    flashes.push_back(dot);

    // Circles and the curves.
    auto* filled = new SVORN2DBaseCircle();
    Place(filled, 6, {160, 90});
    filled->radius = 12;
    auto* ring = new SVORN2DBaseCircle();
    Place(ring, 7, {200, 90});
    ring->radius = 12;
    ring->penWidth = 3;
    ring->filled = false;
    auto* ellipse = MakeAxisShapeRaw<SVORN2DBaseEllipse>(22, 9, 8, {240, 90, 250, 100});
    auto* arc = MakeAxisShapeRaw<SVORN2DBaseEllipticArc>(20, 10, 9, {280, 90, 280, 110});
    arc->startParameter = 0;
    arc->endParameter = 1.5 * std::numbers::pi;
    auto* oval = MakeAxisShapeRaw<SVORN2DBaseOval>(25, 12, 10, {160, 150, 170, 150});
    auto* obround = MakeAxisShapeRaw<SVORN2DBaseObround>(25, 10, 11, {220, 150, 220, 160});

    // Texts.
    auto* title = NewText("Quillon", 14, 12, {120, 185});
    title->angle = std::numbers::pi / 12;
    title->horizontalJustification = 2;
    title->verticalJustification = 2;
    auto* lines = NewText("two\nlines", 8, 13, {295, 140});
    lines->subType = 1;
    lines->horizontalJustification = 4;
    lines->verticalJustification = 4;
    auto* upright = NewText("up", 8, 14, {280, 160});
    upright->angle = std::numbers::pi / 2;

    std::vector<SVORN2DBaseEntity*> children = {array,  turned,  nestedA, nestedB, filled,
                                                ring,   ellipse, arc,     oval,    obround,
                                                title,  lines,   upright};
    children.insert(children.end(), flashes.begin(), flashes.end());
    top = NewStructure(children);
    library = std::make_unique<SVORN2DBaseLibrary>();
    library->numChildren = 3;
    library->children = NewChildArray({top, cell, nested});
    grid.SetGridSize(10, 10);
  }

  // Draws the scene and the grid over it into a new surface: filled mode with stipples, AND on
  // white or OR on black.
  void Render(CVORNRasterSurface& raster, bool orMode) {
    raster.Create(kWidth, kHeight);
    raster.Fill(orMode ? 0x000000 : 0xFFFFFF);
    raster.SetLogicalFunction(orMode ? VORN_OR : VORN_AND);
    CVORN2DDrawer drawer;
    drawer.SetDisplayMode(2);
    if (orMode) {
      drawer.SetRasterOperation(VORN_OR);
      drawer.SetNeutralColour({0, 0, 0, true});
      drawer.SetDrawerColour({255, 255, 255, true});
    }
    SVORNFitTransform fit{2, 0, -2, 400};
    SVORNBaseEntity* list[1] = {library.get()};
    drawer.Draw(raster, 1, list, &fit);
    const uint8_t grey = orMode ? 96 : 160;
    raster.SetPen({{grey, grey, grey, true}, 0, VORN_PEN_SOLID});
    SVORN2DBaseGrid copy;
    copy.CopyStaticData(grid);
    copy.CopyDynamicData(grid);
    drawer.DrawEntity(raster, &copy, &fit, nullptr);
  }

  SVORN2DBaseStructure* cell = nullptr;
  SVORN2DBaseStructure* nested = nullptr;
  SVORN2DBaseStructure* top = nullptr;
  std::unique_ptr<SVORN2DBaseAperture> aperture;
  std::unique_ptr<SVORN2DBaseLibrary> library;
  SVORN2DBaseGrid grid;

 private:
  static void Place(SVORN2DBaseEntity* e, int32_t layer, std::vector<double> xy) {
    e->qlnLayerId = layer;
    e->layer = int16_t(layer);
    e->SetXYCoords(int(xy.size()), xy.data());
  }
  template <class E>
  static E* MakeAxisShapeRaw(double a, double b, int32_t layer,
                             std::vector<double> xy = {0, 0, 1, 0}) {
    auto* e = new E();
    Place(e, layer, xy);
    e->halfMajorAxis = a;
    e->halfMinorAxis = b;
    return e;
  }
  static SVORN2DBaseText* NewText(char const* s, double size, int32_t layer,
                                  std::vector<double> xy) {
    auto* t = new SVORN2DBaseText();
    Place(t, layer, xy);
    t->size = size;
    t->CopyString(t->text, s);
    return t;
  }
};

}  // namespace render_test
