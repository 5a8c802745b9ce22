// The reading frame of a file (start, end, the apertures of tools) and the move of a
// document's contents into another document.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "container_guard.h"
#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"
#include "entity_pool.h"

using namespace vorn_walk;

int CVORN2DApplicationInterface::StartReadingFile(char const*) {
  // File ids are 16-bit in the entities.
  if (currentFileId >= kMaxFileId) return -1;
  if (!entityPool) {
    try {
      entityPool = std::make_shared<CVORNEntityPool>();
    } catch (...) {
      return -1;
    }
  }
  auto* file = new (std::nothrow) SVORNBaseFile();
  if (file == nullptr) return -1;
  const int16_t id = static_cast<int16_t>(currentFileId + 1);
  try {
    files[id] = file;
  } catch (...) {
    delete file;
    return -1;
  }
  currentFileId = id;
  readingPool = entityPool.get();
  file->SetFileId(id);
  char label[32];
  std::snprintf(label, sizeof label, "FILE_%d", id + 1);
  const int index = CreateLayer(-1, true, label, label, id, 0, LayerInfoFile);
  file->SetQLNLayerId(static_cast<short>(index));
  return id;
}

bool CVORN2DApplicationInterface::EndReadingFile(bool reassignLayers) {
  CalculateBoundingBox(true, true, 0);
  ApplyApertures();
  GetLayerIDsFromChildren(reassignLayers);
  // Entities made from now on come from the heap again: they may be handed to anything.
  readingPool = nullptr;
  return true;
}

bool CVORN2DApplicationInterface::ApplyApertures() {
  bool result = true;
  for (E* e : entities) {
    if (e == nullptr) continue;
    const enumBaseEntityType type = e->GetBaseEntityType();
    if (type == BaseEntityTool) {
      if (!ApplyApertureTool(e)) result = false;
      continue;
    }
    if (type != BaseEntityLibrary) continue;
    auto* library = AsLibrary(e);
    if (library == nullptr || !HasChildren(library->numChildren, library->children)) continue;
    for (int i = 0; i < library->numChildren; ++i) {
      E* child = library->children[i];
      if (child == nullptr) continue;
      const enumBaseEntityType childType = child->GetBaseEntityType();
      if (childType == BaseEntityTool && !ApplyApertureTool(child)) result = false;
      if (childType == BaseEntityStructure && !ApplyApertureStructure(child)) result = false;
    }
  }
  return result;
}

bool CVORN2DApplicationInterface::ApplyApertureStructure(E* e) {
  auto* structure = e ? AsStructure(e) : nullptr;
  if (structure == nullptr) return false;
  if (!HasChildren(structure->numChildren, structure->children)) return true;
  // Only direct children: tools in nested structures are not reached.
  bool result = true;
  for (int i = 0; i < structure->numChildren; ++i) {
    PrefetchChild(structure->children, structure->numChildren, i);
    E* child = structure->children[i];
    if (child && child->GetBaseEntityType() == BaseEntityTool && !ApplyApertureTool(child))
      result = false;
  }
  return result;
}

bool CVORN2DApplicationInterface::ApplyApertureTool(E* e) {
  auto* tool = VORNEntityOfClass<SVORN2DBaseTool>(e, VORN_FLAG_TOOL);
  if (tool == nullptr) return false;
  SVORN2DBaseAperture* aperture = tool->aperture;
  if (aperture == nullptr || !HasChildren(tool->numChildren, tool->children)) return true;
  bool result = true;
  for (int i = 0; i < tool->numChildren; ++i) {
    E* child = tool->children[i];
    if (child == nullptr) continue;
    bool ok = true;
    switch (child->GetBaseEntityType()) {
      case BaseEntityArc: ok = ApplyApertureToArc(child, aperture); break;
      case BaseEntityPoint: ok = ApplyApertureToPoint(child, aperture); break;
      case BaseEntityPolyline: ok = ApplyApertureToPolyline(child, aperture); break;
      default: break;
    }
    if (!ok) result = false;
  }
  return result;
}

bool CVORN2DApplicationInterface::ApplyApertureToPoint(E* e, SVORN2DBaseAperture* a) {
  auto* point = e ? AsPoint(e) : nullptr;
  if (point == nullptr) return false;
  // The aperture stays the tool's; the point only refers to it.
  if (a) point->flashAperture = a;
  return true;
}

bool CVORN2DApplicationInterface::ApplyApertureToArc(E* e, SVORN2DBaseAperture* a) {
  auto* arc = VORNEntityOfClass<SVORN2DBaseArc>(e, VORN_FLAG_ARC);
  if (arc == nullptr) return false;
  if (a == nullptr || arc->penWidth != 0.0) return true;
  SVORNApertureStroke stroke;
  if (!VORNApertureStroke(*a, *arc, stroke)) return false;
  if (stroke.stroked) {
    arc->SetPenWidth(stroke.width);
    arc->SetAttribute(stroke.attribute);
  }
  return true;
}

bool CVORN2DApplicationInterface::ApplyApertureToPolyline(E* e, SVORN2DBaseAperture* a) {
  auto* polyline = VORNEntityOfClass<SVORN2DBasePolyline>(e, VORN_FLAG_POLYLINE);
  if (polyline == nullptr) return false;
  if (a == nullptr || polyline->width != 0.0) return true;
  SVORNApertureStroke stroke;
  if (!VORNApertureStroke(*a, *polyline, stroke)) return false;
  if (stroke.stroked) {
    polyline->SetWidth(stroke.width);
    polyline->SetAttribute(stroke.attribute);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Moving the main list and the layers into another document

void CVORN2DApplicationInterface::RemapLayerIndices(E* e, std::map<int, int> const& map,
                                                    std::unordered_set<E const*>& done) {
  if (e == nullptr || !done.insert(e).second) return;
  CVORNContainerGuard guard(e);
  if (!guard.IsOpen()) return;
  auto mapped = [&map](int index) {
    auto it = map.find(index);
    return it == map.end() ? -1 : it->second;
  };
  e->SetQLNLayerId(static_cast<short>(mapped(e->qlnLayerId)));
  if (e->childrenLayers && e->numChildrenLayers > 0) {
    for (int i = 0; i < e->numChildrenLayers; ++i)
      e->childrenLayers[i] = mapped(e->childrenLayers[i]);
    std::sort(e->childrenLayers, e->childrenLayers + e->numChildrenLayers);
  }
  auto visitAll = [&](int32_t n, E** list) {
    if (!HasChildren(n, list)) return;
    for (int i = 0; i < n; ++i) RemapLayerIndices(list[i], map, done);
  };
  if (auto* library = AsLibrary(e)) visitAll(library->numChildren, library->children);
  if (auto* structure = AsStructure(e)) {
    visitAll(structure->numChildren, structure->children);
    if (auto* tool = dynamic_cast<SVORN2DBaseTool*>(e))
      RemapLayerIndices(tool->aperture, map, done);
  }
  if (auto* aperture = AsAperture(e)) {
    visitAll(aperture->numShapes, aperture->shapes);
    visitAll(aperture->numHoles, aperture->holes);
  }
}

bool CVORN2DApplicationInterface::AttachToInterface(CVORNBaseApplicationInterface* target,
                                                    unsigned long) {
  // The target works out children layers with this library's own rules, so it must be a
  // document of this library; attaching into itself would orphan the entities.
  auto* doc = dynamic_cast<CVORN2DApplicationInterface*>(target);
  if (doc == nullptr || doc == this) return false;
  // The entities of this document's pools live on in the target: it shares the pools.
  try {
    if (entityPool) doc->attachedPools.push_back(entityPool);
    doc->attachedPools.insert(doc->attachedPools.end(), attachedPools.begin(),
                              attachedPools.end());
  } catch (...) {
    return false;
  }

  // Each layer moves to the target; entities follow their layer's id, not its index here.
  std::map<int, int> indexMap;
  std::unordered_set<E const*> done;
  try {
    for (auto const& [index, record] : layers) {
      if (record == nullptr) continue;
      doc->CreateLayer(record->layer, record->visible, record->name, record->text,
                       record->fileId, record->datatype, LayerInfoImplicit);
      const int targetIndex = doc->FindLayerIndex({record->fileId, record->layer,
                                                   record->datatype});
      if (targetIndex >= 0) indexMap[index] = targetIndex;
    }
  } catch (...) {
    return false;
  }

  for (E* e : entities) {
    if (e == nullptr) continue;
    try {
      RemapLayerIndices(e, indexMap, done);
    } catch (...) {
      // Out of memory part-way: the indices not reached keep their values.
    }
    heldEntities.Erase(e);
    if (doc->AddEntity(e, VORNEntityCategoryMain)) {
      doc->GetLayerIDsFromChildren(e, true);
    } else {
      delete e;  // the target could not take it, and this list is emptied below
    }
  }
  entities.clear();
  ClearEntityList(true);
  return true;
}
