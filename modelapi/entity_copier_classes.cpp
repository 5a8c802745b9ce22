// The per-class copies of the entity copier. Each builds a new object of its class with the
// constructor's defaults, copies the source's static data (ids, layer, colour and the class's
// plain fields) and then its dynamic data (coordinates, owned strings), and returns it. A copy
// whose dynamic data did not arrive whole (memory ran out) is destroyed and the result is null.

#include <new>

#include "application_interface.h"
#include "entity_classes.h"
#include "entity_copier.h"

namespace {

using E = SVORN2DBaseEntity;

constexpr unsigned long kDeep = 0x3;
constexpr unsigned long kShare = 0x4;

bool IsDeep(unsigned long mode) { return (mode & kDeep) == kDeep; }

bool StringArrived(char const* source, char const* copy) {
  return source == nullptr || copy != nullptr;
}

// Whether the stores of the 2D base arrived in the copy.
bool BaseDataArrived(E const& source, E const& copy) {
  if (copy.numXYCoords != source.numXYCoords || copy.numZCoords != source.numZCoords) return false;
  const bool sourceHasLayers = source.numChildrenLayers > 0 && source.childrenLayers != nullptr;
  return !sourceHasLayers || copy.numChildrenLayers == source.numChildrenLayers;
}

// What a class adds to the base stores; each overload for its own class.
bool OwnDataArrived(SVORN2DBaseEntity const&, SVORN2DBaseEntity const&) { return true; }
bool OwnDataArrived(SVORN2DBaseStructure const& s, SVORN2DBaseStructure const& c) {
  return StringArrived(s.name, c.name);
}
bool OwnDataArrived(SVORN2DBaseLibrary const& s, SVORN2DBaseLibrary const& c) {
  return StringArrived(s.name, c.name);
}
bool OwnDataArrived(SVORN2DBaseAperture const& s, SVORN2DBaseAperture const& c) {
  return StringArrived(s.name, c.name);
}
bool OwnDataArrived(SVORN2DBaseFont const& s, SVORN2DBaseFont const& c) {
  return StringArrived(s.name, c.name);
}
bool OwnDataArrived(SVORN2DBaseText const& s, SVORN2DBaseText const& c) {
  return StringArrived(s.text, c.text) && (s.font == nullptr || c.font != nullptr) &&
         (s.font == nullptr || c.font == nullptr || StringArrived(s.font->name, c.font->name));
}
bool OwnDataArrived(SVORN2DBaseReference const& s, SVORN2DBaseReference const& c) {
  return StringArrived(s.referenceName, c.referenceName);
}
bool OwnDataArrived(SVORN2DBasePolyline const& s, SVORN2DBasePolyline const& c) {
  const bool sourceHasBulges = s.numBulges > 0 && s.bulges != nullptr;
  return (!sourceHasBulges || c.numBulges == s.numBulges) &&
         (s.endXYNormals == nullptr || c.endXYNormals != nullptr);
}

// A new object of class C with the source's static and dynamic data; null when e is not of
// class C or the copy could not be completed.
template <class C>
C* NewCopy(E const& e) {
  auto const* source = dynamic_cast<C const*>(&e);
  if (source == nullptr) return nullptr;
  C* copy = new (std::nothrow) C();
  if (copy == nullptr) return nullptr;
  copy->CopyStaticData(*source);
  copy->CopyDynamicData(*source);
  if (!BaseDataArrived(*source, *copy) || !OwnDataArrived(*source, *copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The guard of containers whose copy is in progress

CVORNEntityCopier::InProgress::InProgress(CVORNEntityCopier& copier, E const* container)
    : copier(copier), container(container) {
  if (static_cast<int>(copier.inProgress.size()) >= kMaxNesting) return;
  try {
    entered = copier.inProgress.insert(container).second;
  } catch (...) {
    entered = false;
  }
}

CVORNEntityCopier::InProgress::~InProgress() {
  if (entered) copier.inProgress.erase(container);
}

SVORN2DBaseEntity** CVORNEntityCopier::CopyChildren(int32_t n, E** children, unsigned long mode,
                                                    int32_t& copiedCount) {
  copiedCount = 0;
  if (n <= 0 || children == nullptr) return nullptr;
  E** copies = CopyArrayOf2DEntities(n, children, mode);
  if (copies != nullptr) copiedCount = n;
  return copies;
}

// ---------------------------------------------------------------------------------------------
// Shapes: static and dynamic data only

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Arc(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseArc>(e);
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Circle(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseCircle>(e);
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Ellipse(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseEllipse>(e);
}

// The start and end parameters are part of the elliptic arc's static data.
SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_EllipticArc(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseEllipticArc>(e);
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Polygon(E const& e, unsigned long) {
  return NewCopy<SVORN2DBasePolygon>(e);
}

// The bulges and the end normals are part of the polyline's dynamic data.
SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Polyline(E const& e, unsigned long) {
  return NewCopy<SVORN2DBasePolyline>(e);
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Obround(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseObround>(e);
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Oval(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseOval>(e);
}

// The text string and a font of the text's own, made directly and never shared.
SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Text(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseText>(e);
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Font(E const& e, unsigned long) {
  return NewCopy<SVORN2DBaseFont>(e);
}

// A flashed point keeps the very aperture its source flashes, not owned, exactly as the source
// holds it: points never own apertures, so a copied aperture would belong to nobody. The copy is
// therefore valid as long as its source's aperture is; the converter's products live no longer
// than their sources (inside a save, or in a caller's scratch document beside the source).
SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Point(E const& e, unsigned long) {
  auto* copy = NewCopy<SVORN2DBasePoint>(e);
  if (copy != nullptr) copy->flashAperture = static_cast<SVORN2DBasePoint const&>(e).flashAperture;
  return copy;
}

// ---------------------------------------------------------------------------------------------
// Containers

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Aperture(E const& e, unsigned long mode) {
  if (!IsDeep(mode) || dynamic_cast<SVORN2DBaseAperture const*>(&e) == nullptr) return nullptr;
  if (mode & kShare) {
    auto it = copies.find(&e);
    if (it != copies.end()) return it->second;
  }
  InProgress guard(*this, &e);
  if (!guard.Entered()) return nullptr;
  auto const& source = static_cast<SVORN2DBaseAperture const&>(e);
  auto* copy = NewCopy<SVORN2DBaseAperture>(e);
  if (copy == nullptr) return nullptr;
  copy->shapes = CopyChildren(source.numShapes, source.shapes, mode, copy->numShapes);
  copy->holes = CopyChildren(source.numHoles, source.holes, mode, copy->numHoles);
  return copy;
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Library(E const& e, unsigned long mode) {
  auto const* source = dynamic_cast<SVORN2DBaseLibrary const*>(&e);
  if (source == nullptr) return nullptr;
  InProgress guard(*this, &e);
  if (!guard.Entered()) return nullptr;
  auto* copy = NewCopy<SVORN2DBaseLibrary>(e);
  if (copy == nullptr || !IsDeep(mode)) return copy;
  copy->children = CopyChildren(source->numChildren, source->children, mode, copy->numChildren);
  return copy;
}

// With sharing, a structure copied before (by this run or an earlier one since the last Reset)
// gives its existing copy.
SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Structure(E const& e, unsigned long mode) {
  auto const* source = dynamic_cast<SVORN2DBaseStructure const*>(&e);
  if (source == nullptr) return nullptr;
  if (mode & kShare) {
    auto it = copies.find(&e);
    if (it != copies.end()) return it->second;
  }
  InProgress guard(*this, &e);
  if (!guard.Entered()) return nullptr;
  auto* copy = NewCopy<SVORN2DBaseStructure>(e);
  if (copy == nullptr || !IsDeep(mode)) return copy;
  copy->children = CopyChildren(source->numChildren, source->children, mode, copy->numChildren);
  return copy;
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_Tool(E const&, unsigned long) { return nullptr; }

// A reference's target is copied only by a deep copy; a target whose copy is in progress (the
// reference closes a cycle) or that cannot be copied leaves the copy's target null.
SVORN2DBaseEntity* CVORNEntityCopier::CopyReference(E const& e, unsigned long mode, bool array) {
  SVORN2DBaseReference* copy = nullptr;
  if (array) {
    copy = NewCopy<SVORN2DBaseArrayReference>(e);
  } else {
    copy = NewCopy<SVORN2DBaseEntityReference>(e);
  }
  if (copy == nullptr) return nullptr;
  E* target = static_cast<SVORN2DBaseReference const&>(e).referencedEntity;
  if (IsDeep(mode) && target != nullptr && inProgress.count(target) == 0)
    copy->referencedEntity = Copy2DEntity(*target, mode, false);
  return copy;
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_ArrayReference(E const& e, unsigned long mode) {
  return CopyReference(e, mode, true);
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity_EntityReference(E const& e, unsigned long mode) {
  return CopyReference(e, mode, false);
}
