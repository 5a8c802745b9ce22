// Layers of a document: records numbered densely in creation order, found by index or by id
// (file, layer number, datatype), and the children-layer sets of containers.

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "container_guard.h"
#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"

using namespace vorn_walk;

int CVORN2DApplicationInterface::FindLayerIndex(SVORNCompositeLayerId id) const {
  auto it = layerIndexById.find(id);
  return it == layerIndexById.end() ? -1 : it->second;
}

CVORN2DApplicationInterface::LayerLookupEntry& CVORN2DApplicationInterface::LookupSlot(
    SVORNCompositeLayerId id) {
  // Consecutive layer numbers of one file and datatype take consecutive slots.
  const unsigned h = static_cast<unsigned>(id.layer) + 17u * static_cast<unsigned>(id.datatype) +
                     31u * static_cast<unsigned>(id.fileId);
  return layerLookup[h % kLayerLookupSlots];
}

void CVORN2DApplicationInterface::ForgetLayerLookup() {
  for (LayerLookupEntry& entry : layerLookup) entry.index = -1;
}

void CVORN2DApplicationInterface::DropAllLayers() {
  ForgetLayerLookup();
  for (auto& [index, record] : layers) delete record;
  layers.clear();
  layerIndexById.clear();
  layerIdByIndex.clear();
}

int CVORN2DApplicationInterface::CreateLayer(short layer, bool visible, char const* name,
                                             char const* text, short fileId, short datatype,
                                             enumLayerInfoType kind) {
  const SVORNCompositeLayerId id{fileId, layer, datatype};
  if (layerIndexById.count(id)) return -1;
  // Entities keep their layer index in 16 bits: past 32767 layers it would wrap negative.
  if (layerIndexById.size() >= static_cast<size_t>(kMaxLayers)) return -1;
  const int index = static_cast<int>(layerIndexById.size());
  if (layers.count(index)) return -1;
  auto* record = new (std::nothrow) CVORNLayerInfo();
  if (record == nullptr) return -1;
  record->kind = kind;
  record->index = index;
  record->fileId = fileId;
  record->layer = layer;
  record->datatype = datatype;
  record->visible = visible;
  record->SetName(name);
  record->SetText(text);
  ForgetLayerLookup();
  try {
    layerIndexById[id] = index;
    layerIdByIndex[index] = id;
    layers[index] = record;
  } catch (...) {
    layerIndexById.erase(id);
    layerIdByIndex.erase(index);
    layers.erase(index);
    delete record;
    return -1;
  }
  return index;
}

bool CVORN2DApplicationInterface::InsertEntityIntoLayer(short layer, SVORNBaseEntity* e,
                                                        short fileId, short datatype) {
  return InsertEntityIntoLayer(layer, true, nullptr, e, fileId, datatype);
}

bool CVORN2DApplicationInterface::InsertEntityIntoLayer(short layer, bool visible,
                                                        char const* name, SVORNBaseEntity* e,
                                                        short fileId, short datatype) {
  if (layer < -1 || e == nullptr) return false;
  const SVORNCompositeLayerId id{fileId < 0 ? currentFileId : fileId, layer, datatype};
  LayerLookupEntry& slot = LookupSlot(id);
  int index = slot.index >= 0 && slot.id == id ? slot.index : FindLayerIndex(id);
  if (index < 0) {
    CreateLayer(layer, visible, name, nullptr, id.fileId, datatype, LayerInfoImplicit);
    index = FindLayerIndex(id);
    if (index < 0) return false;
  }
  // CreateLayer emptied the lookup; the slot is filled after it.
  slot.id = id;
  slot.index = index;
  e->SetLayer(layer);
  e->SetQLNLayerId(static_cast<short>(index));
  e->SetFileId(currentFileId);
  return true;
}

int CVORN2DApplicationInterface::GetNumLayers(unsigned long flags) {
  if ((flags & 0x1) == 0) return static_cast<int16_t>(layers.size());
  int n = 0;
  for (auto const& [index, record] : layers) {
    if (record == nullptr || record->kind != LayerInfoFile) ++n;
  }
  return static_cast<int16_t>(n);
}

namespace {
bool IsPassedOver(CVORNLayerInfo const* record, unsigned long flags) {
  return record == nullptr || ((flags & 0x1) && record->kind == LayerInfoFile);
}

void CopyRecord(CVORNLayerInfo const& from, CVORNLayerInfo& to) {
  to.kind = from.kind;
  to.index = from.index;
  to.fileId = from.fileId;
  to.layer = from.layer;
  to.datatype = from.datatype;
  to.visible = from.visible;
  to.SetName(from.name);
  to.SetText(from.text);
}

// Writes value cut to size - 1 characters and a zero byte; an absent value gives "".
void CopyCut(char* out, short size, char const* value) {
  size_t n = value ? std::strlen(value) : 0;
  n = std::min(n, static_cast<size_t>(size - 1));
  if (n) std::memcpy(out, value, n);
  out[n] = '\0';
}
}  // namespace

bool CVORN2DApplicationInterface::GetLayerInfos(short n, CVORNLayerInfo** out, bool byId,
                                                unsigned long flags) {
  if (n <= 0 || out == nullptr) return false;
  int i = 0;
  auto visit = [&](CVORNLayerInfo const* record) {
    if (IsPassedOver(record, flags) || out[i] == nullptr) return;
    CopyRecord(*record, *out[i]);
    ++i;
  };
  if (byId) {
    for (auto const& [id, index] : layerIndexById) {
      if (i >= n) break;
      auto it = layers.find(index);
      if (it != layers.end()) visit(it->second);
    }
  } else {
    for (auto const& [index, record] : layers) {
      if (i >= n) break;
      visit(record);
    }
  }
  return true;
}

bool CVORN2DApplicationInterface::GetLayerInfos(short n, short* layerNumbers, bool* visible,
                                                short nameLength, char** names, char** texts,
                                                unsigned long flags) {
  if (n <= 0 || layerNumbers == nullptr || visible == nullptr) return false;
  int i = 0;
  for (auto const& [index, record] : layers) {
    if (i >= n) break;
    if (record && (flags & 0x1) && record->kind == LayerInfoFile) continue;
    const bool nameWritable = nameLength > 0 && names && names[i];
    const bool textWritable = nameLength > 0 && texts && texts[i];
    if (record == nullptr) {
      layerNumbers[i] = -1;
      visible[i] = false;
      if (nameWritable) names[i][0] = '\0';
    } else {
      layerNumbers[i] = record->layer;
      visible[i] = record->visible;
      if (nameWritable) CopyCut(names[i], nameLength, record->name);
      if (textWritable) CopyCut(texts[i], nameLength, record->text);
    }
    ++i;
  }
  return true;
}

bool CVORN2DApplicationInterface::SetLayerVisibility(int index, bool visible) {
  auto it = layers.find(index);
  if (it == layers.end() || it->second == nullptr) return false;
  it->second->visible = visible;
  return true;
}

bool CVORN2DApplicationInterface::SetLayerStatus(int index, bool visible, bool setText,
                                                 char const* text, bool setName,
                                                 char const* name) {
  auto it = layers.find(index);
  if (it == layers.end()) return false;
  CVORNLayerInfo* record = it->second;
  if (record == nullptr) return true;
  record->visible = visible;
  if (setText) record->SetText(text);
  if (setName) record->SetName(name);
  return true;
}

int CVORN2DApplicationInterface::SetLayerStatus(bool create, SVORNCompositeLayerId id,
                                                bool visible, bool setText, char const* text,
                                                bool setName, char const* name) {
  if (id.layer < -1 && name && name[0] != '\0') {
    // By name within the file.
    int largest = -1;
    bool any = false;
    for (auto const& [index, record] : layers) {
      if (record == nullptr) continue;
      if (record->fileId == id.fileId && record->name && std::strcmp(record->name, name) == 0) {
        record->visible = visible;
        return index;
      }
      largest = any ? std::max(largest, static_cast<int>(record->layer)) : record->layer;
      any = true;
    }
    if (!create) return -1;
    const int number = any ? largest + 1 : 0;
    // Layer numbers are 16-bit: one above 32767 does not exist.
    if (number > INT16_MAX) return -1;
    return CreateLayer(static_cast<short>(number), visible, name, text, id.fileId, id.datatype,
                       LayerInfoStatus);
  }
  const int index = FindLayerIndex(id);
  if (index >= 0) {
    auto it = layers.find(index);
    if (it != layers.end() && it->second) {
      it->second->visible = visible;
      if (setText) it->second->SetText(text);
      if (setName) it->second->SetName(name);
    }
    return index;
  }
  if (!create) return -1;
  CreateLayer(id.layer, visible, name, text, id.fileId, id.datatype, LayerInfoStatus);
  return FindLayerIndex(id);
}

// ---------------------------------------------------------------------------------------------
// Children layers: for every container the set of layer indices used anywhere below it.

// The layer indices gathered for one container, ascending without repeats. A container holds
// few distinct layers and its shapes mostly repeat one, so a value equal to the last one added
// costs a comparison and any other a binary search of a short array. Adding may throw
// std::bad_alloc; the handlers catch it.
class CVORNLayerIndexList {
 public:
  void Add(int index) {
    if (!ids.empty() && index == last) return;
    last = index;
    auto it = std::lower_bound(ids.begin(), ids.end(), index);
    if (it == ids.end() || *it != index) ids.insert(it, index);
  }

  // e's children layers, when they have been worked out and are not empty.
  void AddListOf(SVORN2DBaseEntity const* e) {
    if (!e->childrenLayersSet || e->numChildrenLayers <= 0 || e->childrenLayers == nullptr)
      return;
    for (int i = 0; i < e->numChildrenLayers; ++i) Add(e->childrenLayers[i]);
  }

  void AddOwnIndexOf(SVORN2DBaseEntity const* e) {
    if (e->qlnLayerId >= 0) Add(e->qlnLayerId);
  }

  // Hands a non-empty list to the entity; an empty one leaves it unmarked.
  bool HandOver(SVORN2DBaseEntity* e) {
    if (ids.empty()) return true;
    return e->SetChildrenLayers(static_cast<short>(ids.size()), ids.data());
  }

 private:
  std::vector<int> ids;
  int last = 0;
};

namespace {
bool IsPlainShape(SVORN2DBaseEntity* e) {
  return (e->GetBaseEntity2DFlag() & kPlainShapeMask) != 0;
}
}  // namespace

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren(bool reassign) {
  if (reassign) DropAllLayers();
  bool result = true;
  for (E* e : entities) {
    if (e && !GetLayerIDsFromChildren(e, reassign)) result = false;
  }
  return result;
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren(E* e, bool reassign) {
  if (e == nullptr) return false;
  if (e->childrenLayersSet) return true;
  bool result;
  switch (e->GetBaseEntityType()) {
    case BaseEntityArc:
    case BaseEntityCircle:
    case BaseEntityEllipse:
    case BaseEntityEllipticArc:
    case BaseEntityPolygon:
    case BaseEntityPolyline:
    case BaseEntityObround:
    case BaseEntityOval:
    case BaseEntityText:
      result = GetLayerIDsFromChildren_SimpleEntity(e, reassign);
      break;
    case BaseEntityPoint: result = GetLayerIDsFromChildren_Point(e, reassign); break;
    case BaseEntityAperture: result = GetLayerIDsFromChildren_Aperture(e, reassign); break;
    case BaseEntityLibrary: result = GetLayerIDsFromChildren_Library(e, reassign); break;
    case BaseEntityStructure:
    case BaseEntityTool:
      result = GetLayerIDsFromChildren_Structure(e, reassign);
      break;
    case BaseEntityArrayReference:
    case BaseEntityEntityReference:
      result = GetLayerIDsFromChildren_Reference(e, reassign);
      break;
    default:
      return false;
  }
  FileOnOwnLayer(e, reassign);
  return result;
}

void CVORN2DApplicationInterface::FileOnOwnLayer(E* e, bool reassign) {
  if (reassign) {
    e->SetQLNLayerId(-1);
    InsertEntityIntoLayer(e->layer, e, e->fileId, 0);
  }
  if (e->qlnLayerId < 0 || e->fileId < 0) InsertEntityIntoLayer(e->layer, e, e->fileId, 0);
}

void CVORN2DApplicationInterface::GatherChildLayers(E* child, bool reassign, bool skipFailed,
                                                    CVORNLayerIndexList& list) {
  // Nearly every child is a shape met for the first time: its rule (the list counts as worked
  // out) taken here, without the general dispatch.
  if (!child->childrenLayersSet && IsOfSimpleClass(child)) {
    child->childrenLayersSet = true;
    FileOnOwnLayer(child, reassign);
    list.AddListOf(child);
    list.AddOwnIndexOf(child);
    return;
  }
  if (!GetLayerIDsFromChildren(child, reassign) && skipFailed) return;
  list.AddListOf(child);
  if (IsPlainShape(child)) list.AddOwnIndexOf(child);
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_SimpleEntity(E* e, bool) {
  if (!IsOfSimpleClass(e) && !AsPoint(e)) return false;
  e->childrenLayersSet = true;
  return true;
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Point(E* e, bool reassign) {
  auto* point = AsPoint(e);
  if (point == nullptr) return false;
  if (point->flashAperture == nullptr) return GetLayerIDsFromChildren_SimpleEntity(e, reassign);
  SVORN2DBaseAperture* aperture = point->flashAperture;
  GetLayerIDsFromChildren(aperture, reassign);
  CVORNLayerIndexList list;
  try {
    list.AddListOf(aperture);
    list.AddOwnIndexOf(aperture);
    return list.HandOver(e);
  } catch (...) {
    return false;
  }
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Aperture(E* e, bool reassign) {
  auto* aperture = AsAperture(e);
  if (aperture == nullptr) return false;
  CVORNContainerGuard guard(aperture);
  if (!guard.IsOpen()) return false;
  CVORNLayerIndexList list;
  try {
    for (auto [n, children] : {std::pair{aperture->numShapes, aperture->shapes},
                               std::pair{aperture->numHoles, aperture->holes}}) {
      if (!HasChildren(n, children)) continue;
      for (int i = 0; i < n; ++i) {
        if (children[i]) GatherChildLayers(children[i], reassign, false, list);
      }
    }
    return list.HandOver(e);
  } catch (...) {
    return false;
  }
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Structure(E* e, bool reassign) {
  auto* structure = AsStructure(e);
  if (structure == nullptr) return false;
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) return false;
  CVORNLayerIndexList list;
  try {
    if (HasChildren(structure->numChildren, structure->children)) {
      for (int i = 0; i < structure->numChildren; ++i) {
        E* child = structure->children[i];
        if (child) GatherChildLayers(child, reassign, true, list);
      }
    }
    return list.HandOver(e);
  } catch (...) {
    return false;
  }
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Reference(E* e, bool reassign) {
  auto* reference = dynamic_cast<SVORN2DBaseReference*>(e);
  if (reference == nullptr) return false;
  E* target = reference->referencedEntity;
  // A reference back into the path being worked out is a cycle.
  if (target == nullptr || CVORNContainerGuard::IsContainerOpen(target)) return false;
  if (!GetLayerIDsFromChildren(target, reassign)) return false;
  CVORNLayerIndexList list;
  try {
    list.AddListOf(target);
    if (IsPlainShape(target)) list.AddOwnIndexOf(target);
    return list.HandOver(e);
  } catch (...) {
    return false;
  }
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Library(E* e, bool reassign) {
  auto* library = AsLibrary(e);
  if (library == nullptr) return false;
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return false;
  CVORNLayerIndexList list;
  try {
    if (HasChildren(library->numChildren, library->children)) {
      for (int i = 0; i < library->numChildren; ++i) {
        E* child = library->children[i];
        if (child && GetLayerIDsFromChildren(child, reassign)) list.AddListOf(child);
      }
    }
    return list.HandOver(e);
  } catch (...) {
    return false;
  }
}
