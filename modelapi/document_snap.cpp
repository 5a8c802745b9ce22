// Snapping to the nearest vertex and to the nearest entity. Candidates are limited by the
// view-window and minimum-size test; within them the nearest wins, the first of equals.

#include <cmath>
#include <cstddef>
#include <new>

#include "container_guard.h"
#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"

using namespace vorn_walk;

namespace {
// The largest vertex buffer a snap allocates: 2^24 vertices, 256 MB of doubles.
constexpr int kMaxSnapVertices = 1 << 24;

// Collects count vertices through collect(fill, capacity, buffer) and writes the one nearest
// to (px, py); the first of equally near vertices wins. False, outputs untouched, when there
// is nothing to collect, too much, no memory, or the collect fails.
template <typename Collect>
bool SnapToNearestVertex(int count, Collect collect, double px, double py, double& x,
                         double& y) {
  // The limit also keeps the arithmetic below in range: 2^24 vertices make 2^25 doubles, which
  // still fits the int capacity handed to collect. A zero count must stop here, because the search
  // reads buffer[0] and buffer[1] before its loop.
  if (count <= 0 || count > kMaxSnapVertices) return false;
  // Vertices lie in the buffer as x, y pairs, so everything from here on counts doubles, not
  // vertices: 3 vertices give n = 6. The capacity passed to collect is in the same unit.
  const size_t n = 2 * static_cast<size_t>(count);
  double* buffer = new (std::nothrow) double[n]();
  if (buffer == nullptr) return false;
  int fill = 0;
  if (!collect(fill, static_cast<int>(n), buffer)) {
    delete[] buffer;
    return false;
  }
  // best is the index of an x value, so it is even and best + 1 is the matching y. Vertex 0 seeds
  // the search, which is why the loop starts at 2.
  size_t best = 0;
  double bestDistance = std::hypot(buffer[0] - px, buffer[1] - py);
  for (size_t i = 2; i < n; i += 2) {
    const double d = std::hypot(buffer[i] - px, buffer[i + 1] - py);
    // The strict comparison keeps the earlier vertex on a tie. With the cursor at (0, 0) and
    // vertices (3, 4), (0, 5), (1, 0) the distances are 5, 5, 1: the second does not replace the
    // first, the third does, best becomes 4 and the result is buffer[4], buffer[5] = (1, 0).
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  x = buffer[best];
  y = buffer[best + 1];
  delete[] buffer;
  return true;
}

// The best of several candidates: a candidate counts when it found an entity at a distance
// that is not negative, and wins when it is strictly nearer than the best so far.
struct SVORNBestHit {
  // This start value is only what Write reports for no hit. Whether there is a best so far is told
  // by entity, not by the distance.
  double distance = -1.0;
  SVORN2DBaseEntity* entity = nullptr;
  SVORN2DBaseTransformation transform;

  void Offer(double d, SVORN2DBaseEntity* found, SVORN2DBaseTransformation const& t) {
    // Written as a negated comparison so that a NaN distance is refused together with the negative
    // ones; d < 0 would let NaN through.
    if (!(d >= 0) || found == nullptr) return;
    // The first valid candidate needs the null test: distance starts at -1, and no accepted d is
    // below that. Offers of 4, -1, 2, 2 end with the third one: 4 is taken as first, -1 is
    // refused, 2 is nearer, and the last 2 is only equal.
    if (entity == nullptr || d < distance) {
      distance = d;
      entity = found;
      transform = t;
    }
  }
  // Sets both outputs in either case, so without a hit the caller gets a null entity, a default
  // transformation and -1, and no leftovers of an earlier search.
  double Write(SVORN2DBaseEntity*& found, SVORN2DBaseTransformation& t) const {
    found = entity;
    t = entity ? transform : SVORN2DBaseTransformation();
    return entity ? distance : -1.0;
  }
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Vertex snapping

bool CVORN2DApplicationInterface::SnapToVertex2D(double s, double& x, double& y, E* e, T* t,
                                                 double px, double py, double x0, double y0,
                                                 double x1, double y1, unsigned long flags,
                                                 bool vis) {
  // Works in two passes: one call counts the vertices, the second fills a buffer of exactly that
  // size. Both calls must get the same entity, transformation, rectangle, flags and visibility, or
  // the count no longer describes what is collected.
  const int count = GetNumVerticesInsideRect(s, e, t, x0, y0, x1, y1, flags, vis);
  return SnapToNearestVertex(
      count,
      [&](int& fill, int capacity, double* buffer) {
        return GetVerticesInsideRect(s, e, t, fill, capacity, buffer, x0, y0, x1, y1, flags, vis);
      },
      px, py, x, y);
}

// The form for a list of entities with their transformations. The vertices of the whole list go
// through one buffer and one nearest search, so an entity has no priority of its own; only the
// distance and, on a tie, the place in the buffer decide.
bool CVORN2DApplicationInterface::SnapToVertex2D(double s, double& x, double& y, int count,
                                                 E** list, T** transforms, double px, double py,
                                                 double x0, double y0, double x1, double y1,
                                                 unsigned long flags, bool vis) {
  const int n = GetNumVerticesInsideRect(s, count, list, transforms, x0, y0, x1, y1, flags, vis);
  return SnapToNearestVertex(
      n,
      [&](int& fill, int capacity, double* buffer) {
        return GetVerticesInsideRect(s, count, list, transforms, fill, capacity, buffer, x0, y0,
                                     x1, y1, flags, vis);
      },
      px, py, x, y);
}

// The form without an entity argument. The collecting call it uses takes no fill position, so the
// lambda leaves that parameter unnamed; the rest of the two-pass scheme is the same.
bool CVORN2DApplicationInterface::SnapToVertex2D(double s, double& x, double& y, double px,
                                                 double py, double x0, double y0, double x1,
                                                 double y1, unsigned long flags, bool vis) {
  const int count = GetNumVerticesInsideRect(s, x0, y0, x1, y1, flags, vis);
  return SnapToNearestVertex(
      count,
      [&](int&, int capacity, double* buffer) {
        return GetVerticesInsideRect(s, capacity, buffer, x0, y0, x1, y1, flags, vis);
      },
      px, py, x, y);
}

// ---------------------------------------------------------------------------------------------
// Entity snapping

double CVORN2DApplicationInterface::GetDistanceToEntity2D(double s, E* e, T* t, double px,
                                                          double py, double x0, double y0,
                                                          double x1, double y1, bool vis) {
  // Negative means no distance throughout the entity search, since 0 is a valid result for a point
  // lying on the entity.
  if (e == nullptr) return -1.0;
  E* found = nullptr;
  T foundTransform;
  // Every handler is called with mask 0. No entity flag can match an empty mask, so the search
  // below goes down to the single shapes and never comes back here through the taken-whole branch
  // of SnapToEntity2D. The entity and transformation found are dropped; only the distance is
  // wanted.
  switch (KindOf(e)) {
    case eVORNEntityKind::Aperture:
      return SnapToEntity2DForAperture(s, found, foundTransform, e, t, px, py, x0, y0, x1, y1, 0,
                                       vis);
    case eVORNEntityKind::ArrayReference:
      return SnapToEntity2DForArrayReference(s, found, foundTransform, e, t, px, py, x0, y0, x1,
                                             y1, 0, vis);
    case eVORNEntityKind::EntityReference:
      return SnapToEntity2DForEntityReference(s, found, foundTransform, e, t, px, py, x0, y0, x1,
                                              y1, 0, vis);
    case eVORNEntityKind::Library:
      return SnapToEntity2DForLibrary(s, found, foundTransform, e, t, px, py, x0, y0, x1, y1, 0,
                                      vis);
    case eVORNEntityKind::Structure:
      return SnapToEntity2DForStructure(s, found, foundTransform, e, t, px, py, x0, y0, x1, y1,
                                        0, vis);
    case eVORNEntityKind::Point:
      return SnapToEntity2DForPoint(s, found, foundTransform, e, t, px, py, x0, y0, x1, y1, 0,
                                    vis);
    case eVORNEntityKind::Simple:
      return SnapToEntity2DForSimpleEntity(s, found, foundTransform, e, t, px, py, x0, y0, x1,
                                           y1, 0, vis);
    case eVORNEntityKind::None:
      break;
  }
  return -1.0;
}

// One step of the recursive search: visibility, window and size, then the mask, and only then the
// descent by kind. The container and reference handlers call back into it for what they hold. The
// early returns leave found and foundTransform untouched, so a caller has to initialise them or go
// by the returned distance.
double CVORN2DApplicationInterface::SnapToEntity2D(double s, E*& found, T& foundTransform, E* e,
                                                   T* t, double px, double py, double x0,
                                                   double y0, double x1, double y1,
                                                   unsigned long mask, bool vis) {
  if (e == nullptr) return -1.0;
  // The handlers do not test visibility themselves; their children are tested when the recursion
  // arrives here. A hidden container therefore takes its whole content out of the search.
  if (vis && !IsEntityVisible(e)) return -1.0;
  if (!PassesWindowTest(s, e, t, x0, y0, x1, y1)) return -1.0;
  // Tested before the descent, so the outermost entity whose flag is in the mask is the one
  // reported. If both a structure and the shapes in it match, the structure is found and the
  // shapes only supply the distance.
  if (e->GetBaseEntity2DFlag() & mask) {
    // Taken whole: its distance is that of its nearest shape, found without a size limit.
    found = e;
    // A copy, not the pointer: t may point to a placement that lives only in the array, reference
    // or flash handler that made this call. A null t is reported as a default transformation.
    foundTransform = t ? *t : T();
    return GetDistanceToEntity2D(0, e, t, px, py, x0, y0, x1, y1, vis);
  }
  // The handlers write into locals because they can return -1 without touching their outputs. The
  // caller's variables are then set once, after the switch, from a known state.
  E* localFound = nullptr;
  T localTransform;
  double d = -1.0;
  switch (KindOf(e)) {
    case eVORNEntityKind::Aperture:
      d = SnapToEntity2DForAperture(s, localFound, localTransform, e, t, px, py, x0, y0, x1, y1,
                                    mask, vis);
      break;
    case eVORNEntityKind::ArrayReference:
      d = SnapToEntity2DForArrayReference(s, localFound, localTransform, e, t, px, py, x0, y0,
                                          x1, y1, mask, vis);
      break;
    case eVORNEntityKind::EntityReference:
      d = SnapToEntity2DForEntityReference(s, localFound, localTransform, e, t, px, py, x0, y0,
                                           x1, y1, mask, vis);
      break;
    case eVORNEntityKind::Library:
      d = SnapToEntity2DForLibrary(s, localFound, localTransform, e, t, px, py, x0, y0, x1, y1,
                                   mask, vis);
      break;
    case eVORNEntityKind::Structure:
      d = SnapToEntity2DForStructure(s, localFound, localTransform, e, t, px, py, x0, y0, x1, y1,
                                     mask, vis);
      break;
    case eVORNEntityKind::Point:
      d = SnapToEntity2DForPoint(s, localFound, localTransform, e, t, px, py, x0, y0, x1, y1,
                                 mask, vis);
      break;
    case eVORNEntityKind::Simple:
      d = SnapToEntity2DForSimpleEntity(s, localFound, localTransform, e, t, px, py, x0, y0, x1,
                                        y1, mask, vis);
      break;
    case eVORNEntityKind::None:
      break;
  }
  found = localFound;
  foundTransform = localFound ? localTransform : T();
  return d;
}

// The form for a caller's list. transforms may be null as a whole; otherwise it is read with the
// same index as list and needs count entries. An empty or null list returns before anything is
// written, while a search without a hit does reset the outputs.
double CVORN2DApplicationInterface::SnapToEntity2D(double s, E*& found, T& foundTransform,
                                                   int count, E** list, T** transforms,
                                                   double px, double py, double x0, double y0,
                                                   double x1, double y1, unsigned long mask,
                                                   bool vis) {
  if (count <= 0 || list == nullptr) return -1.0;
  SVORNBestHit best;
  for (int i = 0; i < count; ++i) {
    E* e = list[i];
    if (e == nullptr || (vis && !IsEntityVisible(e))) continue;
    E* localFound = nullptr;
    T localTransform;
    const double d = SnapToEntity2D(s, localFound, localTransform, e,
                                    transforms ? transforms[i] : nullptr, px, py, x0, y0, x1, y1,
                                    mask, vis);
    best.Offer(d, localFound, localTransform);
  }
  return best.Write(found, foundTransform);
}

double CVORN2DApplicationInterface::SnapToEntity2D(double s, E*& found, T& foundTransform,
                                                   double px, double py, double x0, double y0,
                                                   double x1, double y1, double widthScale,
                                                   unsigned long mask, bool vis,
                                                   eVORNUEntityCategoryType cat) {
  std::vector<E*>& list = ListOf(cat);
  if (list.empty()) return -1.0;
  // Widths that follow the width factor are measured at the size of one screen pixel.
  T scaled;
  scaled.widthScale = widthScale;
  // A factor of 0 means no transformation at all. Otherwise all entities of the list share this
  // one, and a hit at the top level reports a transformation that carries the factor, not a
  // default one.
  T* t = widthScale != 0 ? &scaled : nullptr;
  SVORNBestHit best;
  for (E* e : list) {
    if (e == nullptr || (vis && !IsEntityVisible(e))) continue;
    E* localFound = nullptr;
    T localTransform;
    const double d =
        SnapToEntity2D(s, localFound, localTransform, e, t, px, py, x0, y0, x1, y1, mask, vis);
    best.Offer(d, localFound, localTransform);
  }
  return best.Write(found, foundTransform);
}

// ---------------------------------------------------------------------------------------------
// Handlers per kind. Containers search every child with the one-entity form and keep the best.

double CVORN2DApplicationInterface::SnapToEntity2DForAperture(double s, E*& found,
                                                              T& foundTransform, E* e, T* t,
                                                              double px, double py, double x0,
                                                              double y0, double x1, double y1,
                                                              unsigned long mask, bool vis) {
  auto* aperture = AsAperture(e);
  // An aperture without shapes is given up here, before its holes are looked at.
  if (aperture == nullptr || !HasChildren(aperture->numShapes, aperture->shapes)) return -1.0;
  // The guard lives until the function returns and so spans all the recursive calls below; the
  // children are searched only if it reports open. The library and structure handlers follow the
  // same pattern.
  CVORNContainerGuard guard(aperture);
  if (!guard.IsOpen()) return -1.0;
  SVORNBestHit best;
  // Shapes and holes compete for the same best hit, so the edge of a hole can be found too. Shapes
  // come first and therefore win a tie. Both get t unchanged.
  for (auto [count, list] : {std::pair{aperture->numShapes, aperture->shapes},
                             std::pair{aperture->numHoles, aperture->holes}}) {
    if (!HasChildren(count, list)) continue;
    for (int i = 0; i < count; ++i) {
      if (list[i] == nullptr) continue;
      E* localFound = nullptr;
      T localTransform;
      const double d = SnapToEntity2D(s, localFound, localTransform, list[i], t, px, py, x0, y0,
                                      x1, y1, mask, vis);
      best.Offer(d, localFound, localTransform);
    }
  }
  return best.Write(found, foundTransform);
}

// Searches the referenced entity once for each element, so the cost grows with columns times rows.
// Rows run fastest: 2 columns by 3 rows are visited as (0,0), (0,1), (0,2), (1,0) and so on, and
// among equally near elements the first in that order is kept.
double CVORN2DApplicationInterface::SnapToEntity2DForArrayReference(
    double s, E*& found, T& foundTransform, E* e, T* t, double px, double py, double x0,
    double y0, double x1, double y1, unsigned long mask, bool vis) {
  auto* array = AsArrayReference(e);
  if (array == nullptr || !IsFollowableArray(array)) return -1.0;
  SVORNBestHit best;
  for (int c = 0; c < array->numCols; ++c) {
    for (int r = 0; r < array->numRows; ++r) {
      // The placement combines the element's position with the incoming t and lasts for one pass
      // only. What is found survives it because the transformation is copied into localTransform
      // and then into best.
      T placement = ArrayElementPlacement(array, c, r, t);
      E* localFound = nullptr;
      T localTransform;
      const double d = SnapToEntity2D(s, localFound, localTransform, array->referencedEntity,
                                      &placement, px, py, x0, y0, x1, y1, mask, vis);
      best.Offer(d, localFound, localTransform);
    }
  }
  return best.Write(found, foundTransform);
}

// There is a single target, so no best hit is kept and the caller's outputs are passed straight
// on. They may come back unset when the target fails an early test.
double CVORN2DApplicationInterface::SnapToEntity2DForEntityReference(
    double s, E*& found, T& foundTransform, E* e, T* t, double px, double py, double x0,
    double y0, double x1, double y1, unsigned long mask, bool vis) {
  auto* reference = AsEntityReference(e);
  T placement;
  if (reference == nullptr || !EntityReferencePlacement(reference, t, placement)) return -1.0;
  return SnapToEntity2D(s, found, foundTransform, reference->referencedEntity, &placement, px, py,
                        x0, y0, x1, y1, mask, vis);
}

double CVORN2DApplicationInterface::SnapToEntity2DForLibrary(double s, E*& found,
                                                             T& foundTransform, E* e, T* t,
                                                             double px, double py, double x0,
                                                             double y0, double x1, double y1,
                                                             unsigned long mask, bool vis) {
  auto* library = AsLibrary(e);
  if (library == nullptr || !HasChildren(library->numChildren, library->children)) return -1.0;
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return -1.0;
  // Declared outside the loop because childT may point into it and is used for every child.
  T storage;
  T* childT = LibraryChildTransformation(library, t, storage);
  SVORNBestHit best;
  for (int i = 0; i < library->numChildren; ++i) {
    auto* child = AsStructure(library->children[i]);
    // Only structures that are not marked as referenced are searched from the library. A
    // referenced one can still be reached through the reference handlers, at the placement they
    // work out.
    if (child == nullptr || child->referenced) continue;
    E* localFound = nullptr;
    T localTransform;
    const double d = SnapToEntity2D(s, localFound, localTransform, child, childT, px, py, x0, y0,
                                    x1, y1, mask, vis);
    best.Offer(d, localFound, localTransform);
  }
  return best.Write(found, foundTransform);
}

// A structure adds no placement of its own: its children are searched with the t it was given, and
// children of any kind are accepted.
double CVORN2DApplicationInterface::SnapToEntity2DForStructure(double s, E*& found,
                                                               T& foundTransform, E* e, T* t,
                                                               double px, double py, double x0,
                                                               double y0, double x1, double y1,
                                                               unsigned long mask, bool vis) {
  auto* structure = AsStructure(e);
  if (structure == nullptr || !HasChildren(structure->numChildren, structure->children))
    return -1.0;
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) return -1.0;
  SVORNBestHit best;
  for (int i = 0; i < structure->numChildren; ++i) {
    if (structure->children[i] == nullptr) continue;
    E* localFound = nullptr;
    T localTransform;
    const double d = SnapToEntity2D(s, localFound, localTransform, structure->children[i], t, px,
                                    py, x0, y0, x1, y1, mask, vis);
    best.Offer(d, localFound, localTransform);
  }
  return best.Write(found, foundTransform);
}

double CVORN2DApplicationInterface::SnapToEntity2DForPoint(double s, E*& found,
                                                           T& foundTransform, E* e, T* t,
                                                           double px, double py, double x0,
                                                           double y0, double x1, double y1,
                                                           unsigned long mask, bool vis) {
  auto* point = AsPoint(e);
  if (point == nullptr) return -1.0;
  if (point->flashAperture == nullptr) {
    found = point;
    foundTransform = t ? *t : T();
    return point->GetDistanceToPoint(t, px, py);
  }
  // A flash is measured through its aperture, which is what is found.
  T flash = FlashPlacement(point, t);
  E* shapeFound = nullptr;
  T shapeTransform;
  // The mask still applies to the aperture: if its flag matches, it is taken whole, otherwise its
  // shapes and holes are searched. Either way only the distance is used, and the shape that gave
  // it is dropped.
  const double d = SnapToEntity2D(s, shapeFound, shapeTransform, point->flashAperture, &flash,
                                  px, py, x0, y0, x1, y1, mask, vis);
  // Set whatever the distance is, so a found entity alone does not mean a hit here. The loops that
  // collect candidates depend on Offer to refuse the negative distance.
  found = point->flashAperture;
  foundTransform = flash;
  return d;
}

// The end of the recursion: a simple entity has no children and measures itself. The size, window,
// mask and visibility parameters are unnamed because SnapToEntity2D has dealt with them before it
// calls this; the signature matches the other handlers.
double CVORN2DApplicationInterface::SnapToEntity2DForSimpleEntity(double, E*& found,
                                                                  T& foundTransform, E* e, T* t,
                                                                  double px, double py, double,
                                                                  double, double, double,
                                                                  unsigned long, bool) {
  if (e == nullptr || !IsOfSimpleClass(e)) return -1.0;
  found = e;
  foundTransform = t ? *t : T();
  return e->GetDistanceToPoint(t, px, py);
}
