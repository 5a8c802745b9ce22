// Drawable-entity counts: the shapes, points and apertures that pass the visibility and the
// window-and-size test with the document's box (with margin) as the window. A structure is
// walked once per call and its count reused at later placements; arrays multiply. Counts
// saturate at INT64_MAX.

#include "container_guard.h"
#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"

using namespace vorn_walk;

// Starts a count with a fresh memo, so a structure reached from several top-level entities is
// walked once in this call and nothing carries over to the next one. With e null, the top-level
// entities are summed under the same s and t.
long long CVORN2DApplicationInterface::GetNumDrawableEntities(double s, E* e, T* t, bool vis) {
  DrawableMemo memo;
  try {
    if (e) return GetNumDrawableEntities(memo, s, e, t, vis);
    long long n = 0;
    for (E* entity : entities) {
      if (entity) n = SaturatingAdd(n, GetNumDrawableEntities(memo, s, entity, t, vis));
    }
    return n;
  } catch (...) {
    // A partial sum is dropped: the caller gets 0, the same answer as for a document with nothing
    // to draw.
    return 0;  // the memo could not grow
  }
}

long long CVORN2DApplicationInterface::GetNumDrawableEntities(DrawableMemo& memo, double s, E* e,
                                                              T* t, bool vis) {
  if (e == nullptr) return 0;
  // Tested before the dispatch, so a hidden container takes everything below it out of the count.
  if (vis && !IsEntityVisible(e)) return 0;
  double box[4];
  // A count of 0 and a null array select the document's own cached box. If that box is empty the
  // answer is 0, and if it was held for a width factor other than 0 this call may first
  // recalculate and widen it.
  if (!Get2DBoundingBox(4, box, 0, 0, nullptr, true)) return 0;
  // A container that fails here is not opened, so its children are never tested one by one.
  if (!PassesWindowTest(s, e, t, box[0], box[1], box[2], box[3])) return 0;
  switch (KindOf(e)) {
    case eVORNEntityKind::Aperture: return GetNumDrawableEntitiesForAperture(memo, s, e, t, vis);
    case eVORNEntityKind::ArrayReference:
      return GetNumDrawableEntitiesForArrayReference(memo, s, e, t, vis);
    case eVORNEntityKind::EntityReference:
      return GetNumDrawableEntitiesForEntityReference(memo, s, e, t, vis);
    case eVORNEntityKind::Library: return GetNumDrawableEntitiesForLibrary(memo, s, e, t, vis);
    case eVORNEntityKind::Structure: return GetNumDrawableEntitiesForStructure(memo, s, e, t, vis);
    case eVORNEntityKind::Point: return GetNumDrawableEntitiesForPoint(memo, s, e, t, vis);
    case eVORNEntityKind::Simple: return GetNumDrawableEntitiesForSimpleEntity(memo, s, e, t, vis);
    case eVORNEntityKind::None: break;
  }
  return 0;
}

long long CVORN2DApplicationInterface::GetNumDrawableEntitiesForAperture(DrawableMemo&, double,
                                                                         E* e, T*, bool) {
  // An aperture is one drawable whatever it is built from; its shapes and holes are not walked.
  return AsAperture(e) ? 1 : 0;
}

long long CVORN2DApplicationInterface::GetNumDrawableEntitiesForArrayReference(DrawableMemo& memo,
                                                                               double s, E* e,
                                                                               T*, bool vis) {
  auto* array = AsArrayReference(e);
  if (array == nullptr || !IsFollowableArray(array)) return 0;
  // Counted once without placement and multiplied by the number of elements.
  const long long one = GetNumDrawableEntities(memo, s, array->referencedEntity, nullptr, vis);
  // Both products saturate. An element of 12 drawables in 3 columns and 4 rows gives 12 * 3 = 36,
  // then 36 * 4 = 144.
  return SaturatingMultiply(SaturatingMultiply(one, array->numCols), array->numRows);
}

long long CVORN2DApplicationInterface::GetNumDrawableEntitiesForEntityReference(
    DrawableMemo& memo, double s, E* e, T* t, bool vis) {
  auto* reference = AsEntityReference(e);
  T placement;
  // The placement combines the reference with the t it was reached under, and lives only for the
  // nested call below.
  if (reference == nullptr || !EntityReferencePlacement(reference, t, placement)) return 0;
  return GetNumDrawableEntities(memo, s, reference->referencedEntity, &placement, vis);
}

long long CVORN2DApplicationInterface::GetNumDrawableEntitiesForLibrary(DrawableMemo& memo,
                                                                        double s, E* e, T* t,
                                                                        bool vis) {
  auto* library = AsLibrary(e);
  if (library == nullptr || !HasChildren(library->numChildren, library->children)) return 0;
  // Keeps the library open while its children are walked; a container met again inside itself does
  // not open and adds 0, which ends a cycle.
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return 0;
  T storage;
  // The result may point into storage, which therefore has to outlive the loop.
  T* childT = LibraryChildTransformation(library, t, storage);
  long long n = 0;
  for (int i = 0; i < library->numChildren; ++i) {
    auto* child = AsStructure(library->children[i]);
    // Referenced structures are counted where a reference places them. A structure of 5 shapes
    // placed twice adds 10; counting it here as well would make 15.
    if (child == nullptr || child->referenced) continue;
    n = SaturatingAdd(n, GetNumDrawableEntities(memo, s, child, childT, vis));
  }
  return n;
}

long long CVORN2DApplicationInterface::GetNumDrawableEntitiesForStructure(DrawableMemo& memo,
                                                                          double s, E* e, T* t,
                                                                          bool vis) {
  auto* structure = AsStructure(e);
  if (structure == nullptr || !HasChildren(structure->numChildren, structure->children)) return 0;
  // The first count of a structure serves every later placement in this call.
  auto it = memo.find(structure);
  // The caller has already tested this placement against the window, so a reused count is still 0
  // for a placement that fails. Below that test, the count reflects the transformation of the
  // first walk.
  if (it != memo.end()) return it->second;
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) return 0;
  long long n = 0;
  for (int i = 0; i < structure->numChildren; ++i) {
    if (structure->children[i])
      n = SaturatingAdd(n, GetNumDrawableEntities(memo, s, structure->children[i], t, vis));
  }
  // Stored only after the whole loop, so the 0 returned for a structure already open is not kept
  // as its count. The key is looked up anew because nested calls may have added entries and made
  // the earlier iterator stale.
  memo[structure] = n;
  return n;
}

long long CVORN2DApplicationInterface::GetNumDrawableEntitiesForPoint(DrawableMemo&, double, E* e,
                                                                      T*, bool) {
  // A point counts as one, and an aperture it flashes is not followed.
  return AsPoint(e) ? 1 : 0;
}

long long CVORN2DApplicationInterface::GetNumDrawableEntitiesForSimpleEntity(DrawableMemo&,
                                                                             double, E* e, T*,
                                                                             bool) {
  return e && IsOfSimpleClass(e) ? 1 : 0;
}
