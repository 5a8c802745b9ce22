#pragma once

// Entity trees for the traverser tests, built straight from the entity classes. A Tree owns
// every entity it made that is not a child of another (structures and libraries own their
// children), and deletes them at the end.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "aperture.h"
#include "entity.h"
#include "point.h"
#include "polygon.h"
#include "reference.h"
#include "struct_tree_traverser.h"
#include "structure.h"

namespace tree_test {

class Tree {
 public:
  Tree() = default;
  Tree(Tree const&) = delete;
  Tree& operator=(Tree const&) = delete;
  ~Tree() {
    for (SVORN2DBaseEntity* e : roots_) delete e;
  }

  // An axis-parallel rectangle polygon on a document layer id.
  SVORN2DBasePolygon* Box(double x0, double y0, double x1, double y1, int32_t layerId = 0) {
    auto* p = new SVORN2DBasePolygon();
    double v[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    p->SetXYCoords(8, v);
    p->qlnLayerId = layerId;
    return Keep(p);
  }

  SVORN2DBaseStructure* Structure(std::initializer_list<SVORN2DBaseEntity*> children = {}) {
    auto* s = new SVORN2DBaseStructure();
    SetChildren(*s, std::vector<SVORN2DBaseEntity*>(children));
    return Keep(s);
  }

  SVORN2DBaseTool* Tool(std::initializer_list<SVORN2DBaseEntity*> children) {
    auto* tool = new SVORN2DBaseTool();
    SetChildren(*tool, std::vector<SVORN2DBaseEntity*>(children));
    return Keep(tool);
  }

  // Replaces the structure's children (for cycles, whose members must exist first).
  void SetChildren(SVORN2DBaseStructure& s, std::vector<SVORN2DBaseEntity*> const& children) {
    VORNDeleteEntityArray(s.children, s.numChildren);
    if (children.empty()) return;
    s.children = new SVORN2DBaseEntity*[children.size()];
    s.numChildren = static_cast<int32_t>(children.size());
    for (size_t i = 0; i < children.size(); ++i) s.children[i] = Adopt(children[i]);
  }

  SVORN2DBaseLibrary* Library(std::initializer_list<SVORN2DBaseEntity*> children,
                              double userUnit = 1.0, double metersPerUnit = 1.0) {
    auto* l = new SVORN2DBaseLibrary();
    l->children = new SVORN2DBaseEntity*[children.size()];
    l->numChildren = static_cast<int32_t>(children.size());
    int i = 0;
    for (SVORN2DBaseEntity* c : children) l->children[i++] = Adopt(c);
    l->userUnit = userUnit;
    l->metersPerUnit = metersPerUnit;
    return Keep(l);
  }

  // A placement of target at (x, y), rotated by angle radians.
  SVORN2DBaseEntityReference* Ref(SVORN2DBaseEntity* target, double x, double y,
                                  double angle = 0.0) {
    auto* r = new SVORN2DBaseEntityReference();
    double v[2] = {x, y};
    r->SetXYCoords(2, v);
    r->angle = angle;
    r->referencedEntity = target;
    return Keep(r);
  }

  // cols x rows placements at origin (x, y) with the given steps.
  SVORN2DBaseArrayReference* Array(SVORN2DBaseEntity* target, int cols, int rows, double x,
                                   double y, double colStep, double rowStep) {
    auto* r = new SVORN2DBaseArrayReference();
    double v[6] = {x, y, x + cols * colStep, y, x, y + rows * rowStep};
    r->SetXYCoords(6, v);
    r->SetNumCols(cols);
    r->SetNumRows(rows);
    r->referencedEntity = target;
    return Keep(r);
  }

  SVORN2DBasePoint* Point(double x, double y, SVORN2DBaseAperture* flash = nullptr) {
    auto* p = new SVORN2DBasePoint();
    double v[2] = {x, y};
    p->SetXYCoords(2, v);
    p->flashAperture = flash;
    return Keep(p);
  }

  // An aperture with the given numbers of shapes and holes (unit squares).
  SVORN2DBaseAperture* Aperture(int shapes, int holes) {
    auto* a = new SVORN2DBaseAperture();
    a->shapes = new SVORN2DBaseEntity*[shapes];
    a->numShapes = shapes;
    for (int i = 0; i < shapes; ++i) a->shapes[i] = Adopt(Box(-1, -1, 1, 1));
    a->holes = holes > 0 ? new SVORN2DBaseEntity*[holes] : nullptr;
    a->numHoles = holes;
    for (int i = 0; i < holes; ++i) a->holes[i] = Adopt(Box(-0.5, -0.5, 0.5, 0.5));
    return Keep(a);
  }

  // Top-entity lists as Traverse takes them.
  static std::vector<SVORNBaseEntity*> List(std::initializer_list<SVORN2DBaseEntity*> tops) {
    return std::vector<SVORNBaseEntity*>(tops.begin(), tops.end());
  }

 private:
  template <class E>
  E* Keep(E* e) {
    roots_.push_back(e);
    return e;
  }
  // The entity becomes a child: its container deletes it.
  SVORN2DBaseEntity* Adopt(SVORN2DBaseEntity* e) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), e), roots_.end());
    return e;
  }

  std::vector<SVORN2DBaseEntity*> roots_;
};

// Walks like the base traverser and records what it meets.
class RecordingTraverser : public CVORN2DStructTreeTraverser {
 public:
  struct Shape {
    SVORN2DBaseEntity* entity;
    SVORN2DBaseTransformation placement;
    bool tiny;
    bool inside;
  };

  bool TraverseEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t) override {
    if (entity != nullptr && entity == watched) {
      watchedPlacements.push_back(t ? *t : SVORN2DBaseTransformation());
    }
    return CVORN2DStructTreeTraverser::TraverseEntity(R, entity, t);
  }
  bool TraverseEntity_Structure(SVORNTraversalResult& R, SVORN2DBaseEntity* entity, T* t) override {
    deepest = std::max(deepest, depth);
    ++structureSteps;
    return CVORN2DStructTreeTraverser::TraverseEntity_Structure(R, entity, t);
  }
  bool TraverseEntity_SimpleEntity(SVORNTraversalResult& R, SVORN2DBaseEntity* entity,
                                   T* t) override {
    shapes.push_back({entity, t ? *t : SVORN2DBaseTransformation(), R.tiny, R.inside});
    return true;
  }
  bool CallBack() override { return callBackAnswer; }

  // How often the shape was met.
  int Met(SVORN2DBaseEntity const* e) const {
    return static_cast<int>(
        std::count_if(shapes.begin(), shapes.end(), [e](Shape const& s) { return s.entity == e; }));
  }

  bool callBackAnswer = true;
  SVORN2DBaseEntity* watched = nullptr;
  std::vector<SVORN2DBaseTransformation> watchedPlacements;
  std::vector<Shape> shapes;
  int32_t deepest = 0;
  int structureSteps = 0;
};

inline bool Walk(CVORN2DStructTreeTraverser& t, std::vector<SVORNBaseEntity*> tops,
                 SVORN2DBaseTransformation* placement = nullptr) {
  return t.Traverse(static_cast<int>(tops.size()), tops.data(), placement);
}

}  // namespace tree_test
