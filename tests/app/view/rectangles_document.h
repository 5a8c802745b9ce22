#pragma once

// A small document for the tool and drawing-helper tests: axis-parallel rectangles.

#include <array>
#include <vector>

#include "application_interface.h"
#include "canvas_fixture.h"
#include "entity.h"

namespace view_test {

// A document of rectangles (x0, y0, x1, y1) on layer 1, in its main list; the entities made
// go to made when it is given.
inline CVORNBaseApplicationInterface* MakeRectangles(
    CViewHost& host, std::vector<std::array<double, 4>> const& rects,
    std::vector<SVORN2DBaseEntity*>* made = nullptr) {
  CVORNBaseApplicationInterface* doc = host.CreateApplicationInterface();
  if (doc == nullptr) return nullptr;
  doc->StartReadingFile("rectangles");
  for (auto const& r : rects) {
    SVORN2DBaseEntity* e = doc->Create2DEntity(BaseEntityPolygon);
    if (e == nullptr) break;
    double xy[10] = {r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[3], r[0], r[1]};
    e->SetXYCoords(10, xy);
    doc->InsertEntityIntoLayer(1, e, 0, 0);
    doc->AddEntity(e, VORNEntityCategoryMain);
    if (made != nullptr) made->push_back(e);
  }
  doc->EndReadingFile(false);
  return doc;
}

}  // namespace view_test
