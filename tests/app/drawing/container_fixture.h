#pragma once

// Entities and counting renderers for the tests of the container, shape and text renderers.

#include <memory>
#include <optional>
#include <vector>

#include "aperture.h"
#include "drawer.h"
#include "drawer_entity.h"
#include "point.h"
#include "polygon.h"
#include "reference.h"
#include "render_fixture.h"
#include "structure.h"

namespace render_test {

// Stands in a renderer slot: notes every entity it is given with its placement and the
// structure depth, and answers true (counted) unless told otherwise.
class CCountingRenderer : public CVORN2DDrawerEntity {
 public:
  struct Call {
    SVORNBaseEntity* entity;
    std::optional<SVORN2DBaseTransformation> placement;
    int32_t depth;
    int32_t layer;
    std::vector<int32_t> stack;  // the context's layer stack at the call
  };
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* t) override {
    Call c{entity, std::nullopt, drawer->structureDepth, entity ? entity->qlnLayerId : -1,
           drawer->layerStack};
    if (t) c.placement = *t;
    calls.push_back(c);
    if (applyPen) drawer->ApplyEntityPenAndBrush(surface, entity);
    (void)fit;
    return answer;
  }
  std::vector<Call> calls;
  bool answer = true;
  bool applyPen = false;
};

// Puts a counting renderer into the slot; the drawer owns it.
inline CCountingRenderer* InstallCounter(CVORN2DDrawer& drawer, int slot) {
  auto r = std::make_unique<CCountingRenderer>(&drawer);
  CCountingRenderer* raw = r.get();
  drawer.SetRenderer(slot, std::move(r));
  return raw;
}

// A child array of the given entities, for a structure, library or aperture to own.
inline SVORN2DBaseEntity** NewChildArray(std::vector<SVORN2DBaseEntity*> const& children) {
  auto** array = new SVORN2DBaseEntity*[children.size() ? children.size() : 1];
  for (size_t i = 0; i < children.size(); ++i) array[i] = children[i];
  return array;
}

// A structure owning its children.
inline SVORN2DBaseStructure* NewStructure(std::vector<SVORN2DBaseEntity*> const& children,
                                          int32_t layer = 0) {
  auto* s = new SVORN2DBaseStructure();
  s->qlnLayerId = layer;
  s->numChildren = int32_t(children.size());
  s->children = NewChildArray(children);
  return s;
}

// A square polygon of side 10 at (x, y).
inline SVORN2DBasePolygon* NewSquare(double x, double y, int32_t layer = 1, double side = 10) {
  return MakePolygon({x, y, x + side, y, x + side, y + side, x, y + side}, layer).release();
}

inline SVORN2DBaseEntityReference* NewReference(SVORN2DBaseEntity* target, double x, double y) {
  auto* r = new SVORN2DBaseEntityReference();
  double xy[2] = {x, y};
  r->SetXYCoords(2, xy);
  r->referencedEntity = target;
  return r;
}

inline SVORN2DBaseArrayReference* NewArray(SVORN2DBaseEntity* target, int cols, int rows,
                                           std::vector<double> xy) {
  auto* a = new SVORN2DBaseArrayReference();
  if (!xy.empty()) a->SetXYCoords(int(xy.size()), xy.data());
  a->numCols = cols;
  a->numRows = rows;
  a->referencedEntity = target;
  return a;
}

inline void SetChildrenLayers(SVORNBaseEntity& e, std::vector<int> layers) {
  e.SetChildrenLayers(short(layers.size()), layers.data());
}

// An aperture owning its shapes.
inline SVORN2DBaseAperture* NewAperture(std::vector<SVORN2DBaseEntity*> const& shapes) {
  auto* a = new SVORN2DBaseAperture();
  a->numShapes = int32_t(shapes.size());
  a->shapes = NewChildArray(shapes);
  return a;
}

inline std::unique_ptr<SVORN2DBasePoint> MakePoint(double x, double y, int32_t layer = 1) {
  auto p = std::make_unique<SVORN2DBasePoint>();
  p->qlnLayerId = layer;
  p->layer = 1;
  double xy[2] = {x, y};
  p->SetXYCoords(2, xy);
  return p;
}

}  // namespace render_test
