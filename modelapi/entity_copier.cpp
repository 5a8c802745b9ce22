#include "entity_copier.h"

#include "application_interface.h"

CVORNEntityCopier::CVORNEntityCopier(CVORNBaseApplicationInterface* document)
    : document(document) {}

CVORNEntityCopier::~CVORNEntityCopier() { Reset(); }

bool CVORNEntityCopier::Reset() {
  for (auto& [copy, owned] : ownedCopies) {
    if (owned) delete copy;
  }
  ownedCopies.clear();
  copies.clear();
  copyOrder.clear();
  return true;
}

SVORNBaseEntity* CVORNEntityCopier::CopyEntity(SVORNBaseEntity const&, unsigned long, bool) {
  return nullptr;
}

SVORN2DBaseEntity* CVORNEntityCopier::CopyByClass(SVORN2DBaseEntity const& e, unsigned long mode) {
  switch (e.GetBaseEntityType()) {
    case BaseEntityArc: return Copy2DEntity_Arc(e, mode);
    case BaseEntityCircle: return Copy2DEntity_Circle(e, mode);
    case BaseEntityEllipse: return Copy2DEntity_Ellipse(e, mode);
    case BaseEntityEllipticArc: return Copy2DEntity_EllipticArc(e, mode);
    case BaseEntityPoint: return Copy2DEntity_Point(e, mode);
    case BaseEntityPolygon: return Copy2DEntity_Polygon(e, mode);
    case BaseEntityPolyline: return Copy2DEntity_Polyline(e, mode);
    case BaseEntityObround: return Copy2DEntity_Obround(e, mode);
    case BaseEntityOval: return Copy2DEntity_Oval(e, mode);
    case BaseEntityText: return Copy2DEntity_Text(e, mode);
    case BaseEntityFont: return Copy2DEntity_Font(e, mode);
    case BaseEntityAperture: return Copy2DEntity_Aperture(e, mode);
    case BaseEntityLibrary: return Copy2DEntity_Library(e, mode);
    case BaseEntityStructure: return Copy2DEntity_Structure(e, mode);
    case BaseEntityTool: return Copy2DEntity_Tool(e, mode);
    case BaseEntityArrayReference: return Copy2DEntity_ArrayReference(e, mode);
    case BaseEntityEntityReference: return Copy2DEntity_EntityReference(e, mode);
    default: return nullptr;
  }
}

SVORN2DBaseEntity* CVORNEntityCopier::Copy2DEntity(SVORN2DBaseEntity const& e, unsigned long mode,
                                                   bool own) {
  // Structures are listed in the order their first copy starts: a structure before the ones it
  // references, siblings in child order.
  if (e.GetBaseEntityType() == BaseEntityStructure && copies.count(&e) == 0) {
    try {
      copyOrder.push_back(&e);
    } catch (...) {
    }
  }
  SVORN2DBaseEntity* copy = CopyByClass(e, mode);
  if (copy == nullptr) return nullptr;
  try {
    copies[&e] = copy;
    if (own) ownedCopies[copy] = true;
  } catch (...) {
    // Unrecorded, the copy is still a valid copy for the caller; only sharing misses it.
  }
  return copy;
}

SVORN2DBaseEntity* CVORNEntityCopier::CopyUnshared(SVORN2DBaseEntity const& e, unsigned long mode) {
  switch (e.GetBaseEntityType()) {
    case BaseEntityAperture:
    case BaseEntityLibrary:
    case BaseEntityStructure:
    case BaseEntityTool:
    case BaseEntityArrayReference:
    case BaseEntityEntityReference: return Copy2DEntity(e, mode, false);
    default: return CopyByClass(e, mode);
  }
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
    out[i] = src[i] ? Copy2DEntity(*src[i], mode, false) : nullptr;
  }
  return out;
}

namespace {
bool BothStructures(SVORN2DBaseEntity const* source, SVORN2DBaseEntity const* copy) {
  return source->GetBaseEntityType() == BaseEntityStructure &&
         copy->GetBaseEntityType() == BaseEntityStructure;
}
}  // namespace

bool CVORNEntityCopier::CollectStructures(CopyMap& out) {
  try {
    for (auto const& [source, copy] : copies) {
      if (BothStructures(source, copy)) out[source] = copy;
    }
  } catch (...) {
    return false;
  }
  return true;
}

bool CVORNEntityCopier::CollectStructuresInCopyOrder(CopyList& out) const {
  try {
    // A structure copied again (without sharing) appears more than once; it is listed once,
    // with its latest copy.
    std::unordered_set<SVORN2DBaseEntity const*> listed;
    for (SVORN2DBaseEntity const* source : copyOrder) {
      auto it = copies.find(source);
      if (it != copies.end() && BothStructures(source, it->second) && listed.insert(source).second)
        out.emplace_back(source, it->second);
    }
  } catch (...) {
    return false;
  }
  return true;
}
