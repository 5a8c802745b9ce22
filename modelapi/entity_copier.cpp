/*
 * Copies 2D entities by type code and remembers each successful copy under its source's address.
 * Copy2DEntity does the central work: it picks the per-class method, then records the result and,
 * on request, the copier's ownership of it. CopyArrayOf2DEntities sends each non-null slot through
 * it without ownership. CollectStructures reads the same record, so it has to run before Reset
 * empties it.
 */
#include "entity_copier.h"

#include "application_interface.h"

// The document is only borrowed: it supplies pointer arrays and is not deleted here.
CVORNEntityCopier::CVORNEntityCopier(CVORNBaseApplicationInterface* document)
    : document(document) {}

// Owned copies die with the copier, so a copy that must outlive it has to be requested with own
// false.
CVORNEntityCopier::~CVORNEntityCopier() { Reset(); }

// Ownership is keyed by the copy's address, so a copy returned twice through sharing is still
// deleted once. Copies not owned are forgotten but stay alive.
bool CVORNEntityCopier::Reset() {
  for (auto& [copy, owned] : ownedCopies) {
    if (owned) delete copy;
  }
  ownedCopies.clear();
  copies.clear();
  return true;
}

SVORNBaseEntity* CVORNEntityCopier::CopyEntity(SVORNBaseEntity const&, unsigned long, bool) {
  return nullptr;
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity(SVORN2DBaseEntity const& e,
                                                   unsigned long mode, bool own) {
  SVORN2DBaseEntity* copy = nullptr;
  switch (e.GetBaseEntityType()) {
    case BaseEntityArc: copy = Copy2DEntity_Arc(e, mode); break;
    case BaseEntityCircle: copy = Copy2DEntity_Circle(e, mode); break;
    case BaseEntityEllipse: copy = Copy2DEntity_Ellipse(e, mode); break;
    case BaseEntityEllipticArc: copy = Copy2DEntity_EllipticArc(e, mode); break;
    case BaseEntityPoint: copy = Copy2DEntity_Point(e, mode); break;
    case BaseEntityPolygon: copy = Copy2DEntity_Polygon(e, mode); break;
    case BaseEntityPolyline: copy = Copy2DEntity_Polyline(e, mode); break;
    case BaseEntityObround: copy = Copy2DEntity_Obround(e, mode); break;
    case BaseEntityOval: copy = Copy2DEntity_Oval(e, mode); break;
    case BaseEntityText: copy = Copy2DEntity_Text(e, mode); break;
    case BaseEntityFont: copy = Copy2DEntity_Font(e, mode); break;
    case BaseEntityAperture: copy = Copy2DEntity_Aperture(e, mode); break;
    case BaseEntityLibrary: copy = Copy2DEntity_Library(e, mode); break;
    case BaseEntityStructure: copy = Copy2DEntity_Structure(e, mode); break;
    case BaseEntityTool: copy = Copy2DEntity_Tool(e, mode); break;
    case BaseEntityArrayReference: copy = Copy2DEntity_ArrayReference(e, mode); break;
    case BaseEntityEntityReference: copy = Copy2DEntity_EntityReference(e, mode); break;
    default: break;
  }
  // A failed copy leaves no record, which is why CollectStructures can dereference each recorded
  // copy without a null test.
  if (copy == nullptr) return nullptr;
  // Copying a source again replaces its entry here, while an earlier owned copy keeps its own
  // entry in ownedCopies. Two separate owned copies of one source thus leave one record but two
  // objects for Reset to delete.
  copies[&e] = copy;
  if (own) ownedCopies[copy] = true;
  return copy;
}

SVORNBaseEntity** CVORNEntityCopier::CopyArrayOfEntities(int, SVORNBaseEntity**, unsigned long) {
  return nullptr;
}

SVORN2DBaseEntity** CVORNEntityCopier::CopyArrayOf2DEntities(int n, SVORN2DBaseEntity** src,
                                                             unsigned long mode) {
  if (src == nullptr || n <= 0 || document == nullptr) return nullptr;
  SVORN2DBaseEntity** out =
      document->CreateArrayOf2DEntityPointers(n, static_cast<enumBaseEntityType>(1));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    // Slots keep their positions: for {A, null, C}, slot 1 stays null and C's copy goes to slot 2.
    // Passing own false means Reset will not delete the elements, so whoever takes the array
    // answers for them.
    out[i] = src[i] ? Copy2DEntity(*src[i], mode, false) : nullptr;
  }
  return out;
}

// Adds to out without clearing it. Both objects of a pair are read for their type, so sources and
// copies must still be alive.
bool CVORNEntityCopier::CollectStructures(CopyMap& out) {
  for (auto const& [source, copy] : copies) {
    if (source->GetBaseEntityType() == BaseEntityStructure &&
        copy->GetBaseEntityType() == BaseEntityStructure) {
      out[source] = copy;
    }
  }
  return true;
}

// The per-class copies: none is built yet, so every copy fails with null.
#define VORN_COPY_NOT_BUILT(Name)                                                             \
  SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_##Name(SVORN2DBaseEntity const&,         \
                                                            unsigned long) {                  \
    return nullptr;                                                                           \
  }
VORN_COPY_NOT_BUILT(Arc)
VORN_COPY_NOT_BUILT(Aperture)
VORN_COPY_NOT_BUILT(ArrayReference)
VORN_COPY_NOT_BUILT(Circle)
VORN_COPY_NOT_BUILT(Ellipse)
VORN_COPY_NOT_BUILT(EllipticArc)
VORN_COPY_NOT_BUILT(EntityReference)
VORN_COPY_NOT_BUILT(Font)
VORN_COPY_NOT_BUILT(Library)
VORN_COPY_NOT_BUILT(Obround)
VORN_COPY_NOT_BUILT(Oval)
VORN_COPY_NOT_BUILT(Point)
VORN_COPY_NOT_BUILT(Polygon)
VORN_COPY_NOT_BUILT(Polyline)
VORN_COPY_NOT_BUILT(Structure)
VORN_COPY_NOT_BUILT(Text)
VORN_COPY_NOT_BUILT(Tool)
#undef VORN_COPY_NOT_BUILT
