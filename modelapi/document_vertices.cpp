// Vertices inside a rectangle: counted, then collected into the caller's buffer. The walk
// reaches the shapes through libraries, structures, references, arrays and flashed points;
// every entity reached passes the view-window and minimum-size test first. Counts saturate
// at INT_MAX.

#include "container_guard.h"
#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"

using namespace vorn_walk;

namespace {
// The collect forms write only into a buffer with room at fill.
bool IsUsableBuffer(int fill, int capacity, double const* buffer) {
  // The strict fill < capacity makes a full buffer unusable: fill 7 of capacity 8 passes, fill 8
  // of 8 is refused. The collect calls depend on this to turn away further entities once the
  // buffer has been filled.
  return capacity > 0 && fill >= 0 && buffer != nullptr && fill < capacity;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// One entity

int CVORN2DApplicationInterface::GetNumVerticesInsideRect(double s, E* e, T* t, double x0,
                                                          double y0, double x1, double y1,
                                                          unsigned long flags, bool vis) {
  // The null test has to come first because the visibility and window tests receive the pointer
  // next. With vis false the visibility test is skipped and hidden entities count too.
  if (e == nullptr) return 0;
  if (vis && !IsEntityVisible(e)) return 0;
  // Failing here prunes the whole branch: a container outside the window returns 0 without one of
  // its children being looked at. Children of a container that passes come back through this
  // function and are tested again under their own placement.
  if (!PassesWindowTest(s, e, t, x0, y0, x1, y1)) return 0;
  // The container and reference handlers call back into this function, so nesting is followed by
  // mutual recursion that ends at points and simple entities. A new kind needs a case here and in
  // the collecting twin below, or the count and the collected vertices drift apart.
  switch (KindOf(e)) {
    case eVORNEntityKind::Aperture:
      return GetNumVerticesInsideRectForAperture(s, e, t, x0, y0, x1, y1, flags, vis);
    case eVORNEntityKind::ArrayReference:
      return GetNumVerticesInsideRectForArrayReference(s, e, t, x0, y0, x1, y1, flags, vis);
    case eVORNEntityKind::EntityReference:
      return GetNumVerticesInsideRectForEntityReference(s, e, t, x0, y0, x1, y1, flags, vis);
    case eVORNEntityKind::Library:
      return GetNumVerticesInsideRectForLibrary(s, e, t, x0, y0, x1, y1, flags, vis);
    case eVORNEntityKind::Structure:
      return GetNumVerticesInsideRectForStructure(s, e, t, x0, y0, x1, y1, flags, vis);
    case eVORNEntityKind::Point:
      return GetNumVerticesInsideRectForPoint(s, e, t, x0, y0, x1, y1, flags, vis);
    case eVORNEntityKind::Simple:
      return GetNumVerticesInsideRectForSimpleEntity(s, e, t, x0, y0, x1, y1, flags, vis);
    // An entity of no known kind adds nothing; it is not treated as an error.
    case eVORNEntityKind::None:
      break;
  }
  return 0;
}

// Collecting twin of the count above, with the same tests in the same order plus the buffer check,
// so both walks choose the same entities while there is room. The result's meaning depends on the
// kind: library, structure, aperture and array handlers return true once their walk has run, even
// if nothing was written, while the point, simple and reference handlers pass on the outcome of
// what they reached.
bool CVORN2DApplicationInterface::GetVerticesInsideRect(double s, E* e, T* t, int& fill,
                                                        int capacity, double*& buffer, double x0,
                                                        double y0, double x1, double y1,
                                                        unsigned long flags, bool vis) {
  if (e == nullptr) return false;
  // fill is passed by reference through the whole recursion, so this check sees what earlier
  // siblings have written. It runs before the visibility and window tests, so after the buffer
  // fills up the remaining entities are refused cheaply.
  if (!IsUsableBuffer(fill, capacity, buffer)) return false;
  if (vis && !IsEntityVisible(e)) return false;
  if (!PassesWindowTest(s, e, t, x0, y0, x1, y1)) return false;
  switch (KindOf(e)) {
    case eVORNEntityKind::Aperture:
      return GetVerticesInsideRectForAperture(s, e, t, fill, capacity, buffer, x0, y0, x1, y1,
                                              flags, vis);
    case eVORNEntityKind::ArrayReference:
      return GetVerticesInsideRectForArrayReference(s, e, t, fill, capacity, buffer, x0, y0, x1,
                                                    y1, flags, vis);
    case eVORNEntityKind::EntityReference:
      return GetVerticesInsideRectForEntityReference(s, e, t, fill, capacity, buffer, x0, y0,
                                                     x1, y1, flags, vis);
    case eVORNEntityKind::Library:
      return GetVerticesInsideRectForLibrary(s, e, t, fill, capacity, buffer, x0, y0, x1, y1,
                                             flags, vis);
    case eVORNEntityKind::Structure:
      return GetVerticesInsideRectForStructure(s, e, t, fill, capacity, buffer, x0, y0, x1, y1,
                                               flags, vis);
    case eVORNEntityKind::Point:
      return GetVerticesInsideRectForPoint(s, e, t, fill, capacity, buffer, x0, y0, x1, y1,
                                           flags, vis);
    case eVORNEntityKind::Simple:
      return GetVerticesInsideRectForSimpleEntity(s, e, t, fill, capacity, buffer, x0, y0, x1,
                                                  y1, flags, vis);
    case eVORNEntityKind::None:
      break;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Arrays of entities

int CVORN2DApplicationInterface::GetNumVerticesInsideRect(double s, int count, E** list,
                                                          T** transforms, double x0, double y0,
                                                          double x1, double y1,
                                                          unsigned long flags, bool vis) {
  // A zero or negative count is an empty list, giving 0 rather than an error.
  if (count <= 0 || list == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    E* e = list[i];
    // Skipped entries still advance i, which keeps list and transforms in step: entry 3 is paired
    // with transform 3 even when entry 2 is null.
    if (e == nullptr || (vis && !IsEntityVisible(e))) continue;
    // The transforms array may be null as a whole, or hold null for single entries; either way the
    // entity is walked with a null transform.
    T* t = transforms ? transforms[i] : nullptr;
    // The plain sum of two large counts could overflow int, which is undefined behaviour; the
    // saturating sum stays at INT_MAX instead.
    n = SaturatingAdd(n, GetNumVerticesInsideRect(s, e, t, x0, y0, x1, y1, flags, vis));
  }
  return n;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRect(double s, int count, E** list,
                                                        T** transforms, int& fill, int capacity,
                                                        double*& buffer, double x0, double y0,
                                                        double x1, double y1,
                                                        unsigned long flags, bool vis) {
  if (count <= 0 || list == nullptr) return false;
  // Besides refusing bad arguments, this guarantees fill < capacity on entry, which gives the fill
  // == capacity test at the end its meaning: the buffer was filled by this call.
  if (!IsUsableBuffer(fill, capacity, buffer)) return false;
  // Cleared by an entity that is refused, which includes one culled by the window test. Null and
  // hidden entries are skipped before that and leave it true.
  bool all = true;
  for (int i = 0; i < count; ++i) {
    E* e = list[i];
    if (e == nullptr || (vis && !IsEntityVisible(e))) continue;
    T* t = transforms ? transforms[i] : nullptr;
    if (!GetVerticesInsideRect(s, e, t, fill, capacity, buffer, x0, y0, x1, y1, flags, vis))
      all = false;
  }
  // Two ways to succeed: the buffer is full, or no walked entity reported failure. With three
  // entities of which the second lies outside the window, all is false, so the result is true only
  // if the other two brought fill up to capacity. The first test is also needed because entities
  // after the filling one are refused and clear all.
  return fill == capacity || all;
}

// ---------------------------------------------------------------------------------------------
// The whole main list (markup never counts)

int CVORN2DApplicationInterface::GetNumVerticesInsideRect(double s, double x0, double y0,
                                                          double x1, double y1,
                                                          unsigned long flags, bool vis) {
  int n = 0;
  // Entities of the main list start with a null transform; placements build up further down, in
  // the library, reference, array and flash handlers.
  for (E* e : entities) {
    if (e == nullptr || (vis && !IsEntityVisible(e))) continue;
    n = SaturatingAdd(n, GetNumVerticesInsideRect(s, e, nullptr, x0, y0, x1, y1, flags, vis));
  }
  return n;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRect(double s, int capacity, double*& buffer,
                                                        double x0, double y0, double x1,
                                                        double y1, unsigned long flags,
                                                        bool vis) {
  // With no entities the answer is false whatever the capacity, even zero, which would otherwise
  // match the starting fill of 0.
  if (entities.empty()) return false;
  int fill = 0;
  for (E* e : entities) {
    if (e == nullptr || (vis && !IsEntityVisible(e))) continue;
    // The single results are dropped because the final comparison of fill with capacity decides.
    GetVerticesInsideRect(s, e, nullptr, fill, capacity, buffer, x0, y0, x1, y1, flags, vis);
  }
  // Success means an exact fit, so capacity should come from the counting form called with the
  // same rectangle, flags and vis. With capacity 10 and fill ending at 8 the result is false
  // although the buffer holds what was found, and the caller does not receive fill to learn how
  // much that is.
  return fill == capacity;
}

// ---------------------------------------------------------------------------------------------
// Handlers per kind

int CVORN2DApplicationInterface::GetNumVerticesInsideRectForAperture(double s, E* e, T* t,
                                                                     double x0, double y0,
                                                                     double x1, double y1,
                                                                     unsigned long flags,
                                                                     bool vis) {
  auto* aperture = AsAperture(e);
  // The shapes decide whether the aperture is walked at all: one without shapes yields 0 even if
  // it has holes.
  if (aperture == nullptr || !HasChildren(aperture->numShapes, aperture->shapes)) return 0;
  // The guard is a local that lives until the function returns, so it covers the recursion into
  // both lists. Moving it into a narrower scope would end that cover before the children are
  // visited.
  CVORNContainerGuard guard(aperture);
  if (!guard.IsOpen()) return 0;
  int n = 0;
  // Shapes and holes go through the same loop, and hole vertices are added rather than subtracted:
  // a square with a square hole, all inside the rectangle, gives 4 + 4 = 8 if each reports its
  // four corners.
  for (auto [count, list] : {std::pair{aperture->numShapes, aperture->shapes},
                             std::pair{aperture->numHoles, aperture->holes}}) {
    // Matters for the holes, which may be absent; the shapes were already checked above.
    if (!HasChildren(count, list)) continue;
    for (int i = 0; i < count; ++i)
      n = SaturatingAdd(n, GetNumVerticesInsideRect(s, list[i], t, x0, y0, x1, y1, flags, vis));
  }
  return n;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRectForAperture(double s, E* e, T* t,
                                                                   int& fill, int capacity,
                                                                   double*& buffer, double x0,
                                                                   double y0, double x1,
                                                                   double y1,
                                                                   unsigned long flags,
                                                                   bool vis) {
  auto* aperture = AsAperture(e);
  // Same entry conditions as the count, so an aperture that counts as 0 for want of shapes is not
  // collected from either.
  if (aperture == nullptr || !HasChildren(aperture->numShapes, aperture->shapes)) return false;
  CVORNContainerGuard guard(aperture);
  if (!guard.IsOpen()) return false;
  // Shapes are written before holes, so when the buffer is too small it is the later holes that
  // are lost.
  for (auto [count, list] : {std::pair{aperture->numShapes, aperture->shapes},
                             std::pair{aperture->numHoles, aperture->holes}}) {
    if (!HasChildren(count, list)) continue;
    for (int i = 0; i < count; ++i) {
      // The result is ignored: a shape outside the window is normal and must not stop the others.
      // After the buffer fills, the remaining calls return at the buffer check and write nothing.
      GetVerticesInsideRect(s, list[i], t, fill, capacity, buffer, x0, y0, x1, y1, flags, vis);
    }
  }
  return true;
}

int CVORN2DApplicationInterface::GetNumVerticesInsideRectForArrayReference(
    double s, E* e, T* t, double x0, double y0, double x1, double y1, unsigned long flags,
    bool vis) {
  auto* array = AsArrayReference(e);
  if (array == nullptr || !IsFollowableArray(array)) return 0;
  int n = 0;
  // Both loops test n because more elements cannot change a saturated count, and a large array
  // would otherwise be walked to its end for nothing. Three columns by two rows of an entity with
  // four vertices, all inside, give 6 * 4 = 24.
  for (int c = 0; c < array->numCols && n < INT_MAX; ++c) {
    for (int r = 0; r < array->numRows && n < INT_MAX; ++r) {
      // Built anew for each element from its column, its row and the outer transform t. Each
      // element therefore gets its own window test, and an array partly inside the view counts
      // just the elements that pass.
      T placement = ArrayElementPlacement(array, c, r, t);
      n = SaturatingAdd(n, GetNumVerticesInsideRect(s, array->referencedEntity, &placement, x0,
                                                    y0, x1, y1, flags, vis));
    }
  }
  return n;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRectForArrayReference(
    double s, E* e, T* t, int& fill, int capacity, double*& buffer, double x0, double y0,
    double x1, double y1, unsigned long flags, bool vis) {
  auto* array = AsArrayReference(e);
  if (array == nullptr || !IsFollowableArray(array)) return false;
  // Once the buffer is full every further element would be refused: stop there.
  for (int c = 0; c < array->numCols && fill < capacity; ++c) {
    // The inner test is needed as well as the outer one, since the buffer can fill in the middle
    // of a column. Elements are written column by column, rows running fastest.
    for (int r = 0; r < array->numRows && fill < capacity; ++r) {
      T placement = ArrayElementPlacement(array, c, r, t);
      GetVerticesInsideRect(s, array->referencedEntity, &placement, fill, capacity, buffer, x0,
                            y0, x1, y1, flags, vis);
    }
  }
  // True says that the array was walked, not that all its elements fitted; callers judge that from
  // fill.
  return true;
}

int CVORN2DApplicationInterface::GetNumVerticesInsideRectForEntityReference(
    double s, E* e, T* t, double x0, double y0, double x1, double y1, unsigned long flags,
    bool vis) {
  auto* reference = AsEntityReference(e);
  T placement;
  // placement is an output, to be used only after EntityReferencePlacement returned true. The test
  // for a null reference stands first so that the helper is not called with one.
  if (reference == nullptr || !EntityReferencePlacement(reference, t, placement)) return 0;
  // The reference has no vertices of its own; the target's count is the result. No guard is taken
  // here, because the aperture, library and structure handlers take one when the walk enters them.
  return GetNumVerticesInsideRect(s, reference->referencedEntity, &placement, x0, y0, x1, y1,
                                  flags, vis);
}

bool CVORN2DApplicationInterface::GetVerticesInsideRectForEntityReference(
    double s, E* e, T* t, int& fill, int capacity, double*& buffer, double x0, double y0,
    double x1, double y1, unsigned long flags, bool vis) {
  auto* reference = AsEntityReference(e);
  T placement;
  if (reference == nullptr || !EntityReferencePlacement(reference, t, placement)) return false;
  // The target's result is returned as it is, so a reference whose target is culled or refused
  // reports false, unlike a container, which returns true after its walk.
  return GetVerticesInsideRect(s, reference->referencedEntity, &placement, fill, capacity,
                               buffer, x0, y0, x1, y1, flags, vis);
}

int CVORN2DApplicationInterface::GetNumVerticesInsideRectForLibrary(double s, E* e, T* t,
                                                                    double x0, double y0,
                                                                    double x1, double y1,
                                                                    unsigned long flags,
                                                                    bool vis) {
  auto* library = AsLibrary(e);
  if (library == nullptr || !HasChildren(library->numChildren, library->children)) return 0;
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return 0;
  // childT may point to this local, so storage has to be declared outside the loop and outlive the
  // last child call.
  T storage;
  T* childT = LibraryChildTransformation(library, t, storage);
  int n = 0;
  for (int i = 0; i < library->numChildren; ++i) {
    auto* child = AsStructure(library->children[i]);
    // Children that are not structures are skipped, and so are structures marked as referenced,
    // which are left to the references that place them. If a structure with 4 vertices is placed
    // twice by another one, walking the placing structure gives 8; walking the referenced one here
    // as well would give 12.
    if (child == nullptr || child->referenced) continue;
    n = SaturatingAdd(n, GetNumVerticesInsideRect(s, child, childT, x0, y0, x1, y1, flags, vis));
  }
  return n;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRectForLibrary(double s, E* e, T* t,
                                                                  int& fill, int capacity,
                                                                  double*& buffer, double x0,
                                                                  double y0, double x1,
                                                                  double y1, unsigned long flags,
                                                                  bool vis) {
  auto* library = AsLibrary(e);
  if (library == nullptr || !HasChildren(library->numChildren, library->children)) return false;
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return false;
  T storage;
  T* childT = LibraryChildTransformation(library, t, storage);
  for (int i = 0; i < library->numChildren; ++i) {
    auto* child = AsStructure(library->children[i]);
    // Must stay the same filter as in the library count, or a buffer sized by that count would no
    // longer match what is written.
    if (child == nullptr || child->referenced) continue;
    GetVerticesInsideRect(s, child, childT, fill, capacity, buffer, x0, y0, x1, y1, flags, vis);
  }
  return true;
}

int CVORN2DApplicationInterface::GetNumVerticesInsideRectForStructure(double s, E* e, T* t,
                                                                      double x0, double y0,
                                                                      double x1, double y1,
                                                                      unsigned long flags,
                                                                      bool vis) {
  auto* structure = AsStructure(e);
  // A structure without children returns before a guard is taken.
  if (structure == nullptr || !HasChildren(structure->numChildren, structure->children)) return 0;
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) return 0;
  int n = 0;
  for (int i = 0; i < structure->numChildren; ++i) {
    // The children receive t unchanged, as a structure adds no placement of its own. The
    // referenced mark is not looked at here: it matters only for the direct children of a library.
    n = SaturatingAdd(n, GetNumVerticesInsideRect(s, structure->children[i], t, x0, y0, x1, y1,
                                                  flags, vis));
  }
  return n;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRectForStructure(double s, E* e, T* t,
                                                                    int& fill, int capacity,
                                                                    double*& buffer, double x0,
                                                                    double y0, double x1,
                                                                    double y1,
                                                                    unsigned long flags,
                                                                    bool vis) {
  auto* structure = AsStructure(e);
  if (structure == nullptr || !HasChildren(structure->numChildren, structure->children))
    return false;
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) return false;
  for (int i = 0; i < structure->numChildren; ++i) {
    // One child's failure does not end the loop, so later children are still collected while there
    // is room.
    GetVerticesInsideRect(s, structure->children[i], t, fill, capacity, buffer, x0, y0, x1, y1,
                          flags, vis);
  }
  return true;
}

int CVORN2DApplicationInterface::GetNumVerticesInsideRectForPoint(double s, E* e, T* t,
                                                                  double x0, double y0,
                                                                  double x1, double y1,
                                                                  unsigned long flags,
                                                                  bool vis) {
  auto* point = AsPoint(e);
  if (point == nullptr) return 0;
  // The point's own vertices are taken under t, separately from those of the aperture it flashes.
  int n = point->GetNumVerticesInsideRect(t, x0, y0, x1, y1, flags);
  // A negative answer is raised to 0 before the sum, so it cannot eat into the flash count: -1
  // from the point and 4 from the flash give 4, not 3.
  if (n < 0) n = 0;
  if (point->flashAperture) {
    T flash = FlashPlacement(point, t);
    // The aperture goes through the general entry with the flash placement, so it has to pass the
    // visibility and window tests itself. A point that was culled earlier does not get this far,
    // and its flash is not counted.
    n = SaturatingAdd(n, GetNumVerticesInsideRect(s, point->flashAperture, &flash, x0, y0, x1,
                                                  y1, flags, vis));
  }
  return n;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRectForPoint(double s, E* e, T* t, int& fill,
                                                                int capacity, double*& buffer,
                                                                double x0, double y0, double x1,
                                                                double y1, unsigned long flags,
                                                                bool vis) {
  auto* point = AsPoint(e);
  if (point == nullptr) return false;
  // Runs before the flash, and both share fill, so the aperture's vertices follow the point's own.
  bool ok = point->GetVerticesInsideRect(t, fill, capacity, buffer, x0, y0, x1, y1, flags);
  if (point->flashAperture) {
    T flash = FlashPlacement(point, t);
    // Both parts must succeed for a true result. If the point's own vertices use up the buffer,
    // the flash is refused and the result is false; the list form still returns true then, through
    // its fill == capacity test.
    if (!GetVerticesInsideRect(s, point->flashAperture, &flash, fill, capacity, buffer, x0, y0,
                               x1, y1, flags, vis))
      ok = false;
  }
  return ok;
}

int CVORN2DApplicationInterface::GetNumVerticesInsideRectForSimpleEntity(double, E* e, T* t,
                                                                         double x0, double y0,
                                                                         double x1, double y1,
                                                                         unsigned long flags,
                                                                         bool) {
  // The class is checked again because the call below goes to the entity's own method and ends the
  // recursion. The scale and visibility parameters are unnamed: the tests that use them ran before
  // the dispatch.
  if (e == nullptr || !IsOfSimpleClass(e)) return 0;
  const int n = e->GetNumVerticesInsideRect(t, x0, y0, x1, y1, flags);
  // Negative results become 0, so the sums further up only grow.
  return n > 0 ? n : 0;
}

bool CVORN2DApplicationInterface::GetVerticesInsideRectForSimpleEntity(double, E* e, T* t,
                                                                       int& fill, int capacity,
                                                                       double*& buffer,
                                                                       double x0, double y0,
                                                                       double x1, double y1,
                                                                       unsigned long flags,
                                                                       bool) {
  if (e == nullptr || !IsOfSimpleClass(e)) return false;
  // The entity gets fill and buffer by reference and its answer is returned unchanged; the room
  // check was made before the dispatch and is not repeated here.
  return e->GetVerticesInsideRect(t, fill, capacity, buffer, x0, y0, x1, y1, flags);
}
