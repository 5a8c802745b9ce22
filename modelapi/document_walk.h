#pragma once

// Pieces of the entity-tree walk that every query of the document shares: the kind of an
// entity, the class checks, the placements of references, arrays and flashes, the box
// arithmetic and saturating sums. Internal to the document library.

#include <climits>
#include <cstdint>

#include "entity.h"
#include "point.h"
#include "reference.h"
#include "structure.h"

namespace vorn_walk {

using T = SVORN2DBaseTransformation;

// The handler a walk dispatches an entity to, by its type code.
enum class eVORNEntityKind {
  None,  // no handler: the file entity, the font, codes without a class
  Aperture,
  ArrayReference,
  EntityReference,
  Library,
  Structure,  // structures and tools
  Point,
  Simple,  // arcs, circles, ellipses, elliptic arcs, polygons, polylines, obrounds, ovals, texts
};

eVORNEntityKind KindOf(SVORN2DBaseEntity* e);

// Whether a simple entity really is of the class its type code names (by its class bit).
// Inline: the walks ask it of every shape.
inline bool IsOfSimpleClass(SVORN2DBaseEntity* e) {
  unsigned long expected = 0;
  switch (e->GetBaseEntityType()) {
    case BaseEntityArc: expected = VORN_FLAG_ARC; break;
    case BaseEntityCircle: expected = VORN_FLAG_CIRCLE; break;
    case BaseEntityEllipse: expected = VORN_FLAG_ELLIPSE; break;
    case BaseEntityEllipticArc: expected = VORN_FLAG_ELLIPTIC_ARC; break;
    case BaseEntityPolygon: expected = VORN_FLAG_POLYGON; break;
    case BaseEntityPolyline: expected = VORN_FLAG_POLYLINE; break;
    case BaseEntityObround: expected = VORN_FLAG_OBROUND; break;
    case BaseEntityOval: expected = VORN_FLAG_OVAL; break;
    case BaseEntityText: expected = VORN_FLAG_TEXT; break;
    default: return false;
  }
  return e->GetBaseEntity2DFlag() == expected;
}

// Class bits of the plain shapes: arcs, circles, ellipses, elliptic arcs, points, polygons,
// polylines, obrounds, ovals, texts and fonts.
constexpr unsigned long kPlainShapeMask = 0x6c07fff;

// The checked class of a container, or null when e is not of that class.
SVORN2DBaseStructure* AsStructure(SVORN2DBaseEntity* e);
SVORN2DBaseLibrary* AsLibrary(SVORN2DBaseEntity* e);
SVORN2DBaseAperture* AsAperture(SVORN2DBaseEntity* e);
SVORN2DBasePoint* AsPoint(SVORN2DBaseEntity* e);
SVORN2DBaseEntityReference* AsEntityReference(SVORN2DBaseEntity* e);
SVORN2DBaseArrayReference* AsArrayReference(SVORN2DBaseEntity* e);

// A container with children to visit.
inline bool HasChildren(int32_t n, SVORN2DBaseEntity* const* children) {
  return n > 0 && children != nullptr;
}

// Starts loading the child a few places ahead of i: a walk over a structure's many children
// otherwise waits on every child's first cache line in turn. Only a hint; nothing is read.
// Always inlined: a call of it would count as free of effects and be dropped.
[[gnu::always_inline]] inline void PrefetchChild(SVORN2DBaseEntity* const* children, int32_t n,
                                                 int32_t i) {
  constexpr int32_t kAhead = 16;
  if (i + kAhead < n) __builtin_prefetch(children[i + kAhead]);
}

// An entity reference is followed only with its placement point and a referenced entity that
// is not open on the current path (a cycle). out is the placement composed with t.
bool EntityReferencePlacement(SVORN2DBaseEntityReference* r, T const* t, T& out);
// An array is followed only with its three points, positive counts and a referenced entity
// that is not open on the current path.
bool IsFollowableArray(SVORN2DBaseArrayReference* a);
// Placement of element (col, row) composed with t.
T ArrayElementPlacement(SVORN2DBaseArrayReference* a, int col, int row, T const* t);
// The flash placement of a point's aperture composed with t.
T FlashPlacement(SVORN2DBasePoint* p, T const* t);

// A box whose four values are exactly 0 stands for no box.
inline bool IsEmptyBox(double const b[4]) {
  return b[0] == 0.0 && b[1] == 0.0 && b[2] == 0.0 && b[3] == 0.0;
}
// Merges (b0, b1, b2, b3) into box by the empty-box rule. A box with a value that is not
// finite counts as no box and changes nothing.
void MergeBox(double box[4], double b0, double b1, double b2, double b3);

// Sums that stop at the largest value instead of overflowing (terms are never negative).
inline int SaturatingAdd(int a, int b) {
  if (b <= 0) return a;
  return a > INT_MAX - b ? INT_MAX : a + b;
}
inline long long SaturatingAdd(long long a, long long b) {
  long long r;
  return __builtin_add_overflow(a, b, &r) ? LLONG_MAX : r;
}
inline long long SaturatingMultiply(long long a, long long b) {
  long long r;
  return __builtin_mul_overflow(a, b, &r) ? LLONG_MAX : r;
}

}  // namespace vorn_walk
