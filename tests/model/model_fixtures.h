/*
 * Builds small entity trees on the heap for the model tests and asks them for their boxes in one
 * call. The entity builders return raw pointers, and the setters hang these, in a newly allocated
 * array, on a structure, library or aperture together with the matching count. References and
 * arrays keep their target as a plain pointer, so a test can close cycles but must keep the target
 * alive while it queries the tree.
 */
#pragma once

// Small builders for entity-model tests: entities are made directly from the classes.

#include <initializer_list>
#include <vector>

#include "aperture.h"
#include "entity.h"
#include "point.h"
#include "reference.h"
#include "structure.h"
#include "test_transforms.h"

namespace quillon_test {

// A generic 2D entity whose stored points are the given values (doubles).
inline SVORN2DBaseEntity* MakeChain(std::initializer_list<double> values) {
  auto* e = new SVORN2DBaseEntity(BaseEntityPolyline);
  std::vector<double> v(values);
  // The count is in doubles, not points: {0, 0, 5, 5} passes 4 for two points.
  e->SetXYCoords(static_cast<int>(v.size()), v.data());
  return e;
}

// A generic entity whose exact box is (x0, y0)-(x1, y1).
inline SVORN2DBaseEntity* MakeBoxEntity(double x0, double y0, double x1, double y1) {
  return MakeChain({x0, y0, x1, y1});
}

inline SVORN2DBasePoint* MakePoint(double x, double y, double width = 0.0) {
  auto* p = new SVORN2DBasePoint();
  double v[2] = {x, y};
  p->SetXYCoords(2, v);
  p->SetWidth(width);
  return p;
}

// Gives an owned child array to a structure, library or aperture.
inline SVORN2DBaseEntity** MakeChildren(std::initializer_list<SVORN2DBaseEntity*> children) {
  auto** array = new SVORN2DBaseEntity*[children.size()];
  int i = 0;
  for (SVORN2DBaseEntity* c : children) array[i++] = c;
  return array;
}

// Overwrites the array pointer without looking at the old one, so call it once, on a container
// that has no children yet.
inline void SetChildren(SVORN2DBaseStructure& s, std::initializer_list<SVORN2DBaseEntity*> c) {
  s.children = MakeChildren(c);
  s.numChildren = static_cast<int32_t>(c.size());
}

inline void SetChildren(SVORN2DBaseLibrary& l, std::initializer_list<SVORN2DBaseEntity*> c) {
  l.children = MakeChildren(c);
  l.numChildren = static_cast<int32_t>(c.size());
}

inline void SetShapes(SVORN2DBaseAperture& a, std::initializer_list<SVORN2DBaseEntity*> c) {
  a.shapes = MakeChildren(c);
  a.numShapes = static_cast<int32_t>(c.size());
}

inline SVORN2DBaseEntityReference* MakeReference(SVORN2DBaseEntity* target, double x, double y) {
  auto* r = new SVORN2DBaseEntityReference();
  double v[2] = {x, y};
  r->SetXYCoords(2, v);
  r->referencedEntity = target;
  return r;
}

// p012 holds three points as six values: the origin, the far end of the columns and the far end of
// the rows. The far ends span the whole array, so {0, 0, 2, 0, 0, 1} with 2 columns sets them 2 /
// 2 = 1 apart.
inline SVORN2DBaseArrayReference* MakeArray(SVORN2DBaseEntity* target, int cols, int rows,
                                            std::initializer_list<double> p012) {
  auto* r = new SVORN2DBaseArrayReference();
  std::vector<double> v(p012);
  r->SetXYCoords(static_cast<int>(v.size()), v.data());
  r->SetNumCols(cols);
  r->SetNumRows(rows);
  r->referencedEntity = target;
  return r;
}

struct Box {
  double x0, y0, x1, y1;
};

// Exact box (flags) of an entity, or nothing.
inline bool ExactBox(SVORN2DBaseEntity& e, Box& b, unsigned long flags = 0,
                     SVORN2DBaseTransformation const* t = nullptr) {
  return e.GetBoundingBox(b.x0, b.y0, b.x1, b.y1, flags, t);
}

inline bool FastBox(SVORN2DBaseEntity& e, Box& b, SVORN2DBaseTransformation const* t = nullptr) {
  return e.GetBoundingBoxApproximation(b.x0, b.y0, b.x1, b.y1, t);
}

}  // namespace quillon_test

// The do-while keeps this one statement under an unbraced if. The box argument is evaluated four
// times, and a tol of 0 demands equal values.
#define EXPECT_BOX_NEAR(box, ex0, ey0, ex1, ey1, tol) \
  do {                                                 \
    EXPECT_NEAR((box).x0, (ex0), (tol));               \
    EXPECT_NEAR((box).y0, (ey0), (tol));               \
    EXPECT_NEAR((box).x1, (ex1), (tol));               \
    EXPECT_NEAR((box).y1, (ey1), (tol));               \
  } while (0)
