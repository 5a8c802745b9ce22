// Layers of a document: records numbered densely in creation order, found by index or by id
// (file, layer number, datatype), and the children-layer sets of containers.

#include <algorithm>
#include <cstddef>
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
// costs a comparison and any other a binary search of a short array. The first few indices live
// in the list itself: the walk makes one list per container and per flash, and nearly all of
// them stay that short, so they take nothing from the heap. Adding more may throw
// std::bad_alloc; the handlers catch it.
class CVORNLayerIndexList {
 public:
  void Add(int index) {
    if (size != 0 && index == last) return;
    last = index;
    int* begin = Data();
    int* end = begin + size;
    int* it = std::lower_bound(begin, end, index);
    if (it != end && *it == index) return;
    const size_t at = static_cast<size_t>(it - begin);
    if (size == kInline) spill.assign(own, own + kInline);
    if (size >= kInline) {
      spill.insert(spill.begin() + static_cast<std::ptrdiff_t>(at), index);
    } else {
      std::memmove(own + at + 1, own + at, (size - at) * sizeof(int));
      own[at] = index;
    }
    ++size;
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
    if (size == 0) return true;
    return e->SetChildrenLayers(static_cast<short>(size), Data());
  }

 private:
  static constexpr size_t kInline = 6;
  int* Data() { return size > kInline ? spill.data() : own; }

  size_t size = 0;
  int last = 0;
  int own[kInline] = {};
  std::vector<int> spill;  // all of them once there are more than kInline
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

namespace {

// What a run of the children-layer rules knows of an entity: whether it is on the path being
// worked out, and whether it was worked out, with which answer, as marks in a flat table of
// addresses (a run meets each entity of a large file once). An entity leaving the path with
// no other mark leaves the table, so the table holds the path and the kept answers only, not
// every container the run went through.
class CEntityMarks {
 public:
  bool IsOnPath(void const* e) const { return (table.Find(e) & kOnPath) != 0; }
  // The answer kept for e; false when it was not worked out.
  bool GetWorked(void const* e, bool& answer) const {
    const uintptr_t slot = table.Find(e);
    if ((slot & kWorked) == 0) return false;
    answer = (slot & kAnswer) != 0;
    return true;
  }
  void SetOnPath(void const* e, bool on) {
    if (on) {
      table.Insert(e) |= kOnPath;
    } else if (const uintptr_t slot = table.Find(e); slot != 0) {
      if ((slot & CVORNAddressTable::kMarks & ~kOnPath) == 0) {
        table.Erase(e);
      } else {
        table.Insert(e) &= ~kOnPath;
      }
    }
  }
  void SetWorked(void const* e, bool answer) {
    uintptr_t& slot = table.Insert(e);
    slot = (slot & ~(kWorked | kAnswer)) | kWorked | (answer ? kAnswer : 0);
  }

 private:
  static constexpr uintptr_t kOnPath = 1, kWorked = 2, kAnswer = 4;
  CVORNAddressTable table;
};

}  // namespace

// The rules of the children layers, run with a stack of their own instead of recursing through
// references, so a hierarchy of any depth is worked out whole, and each entity once per run:
// what a run has worked out (also an empty set, which leaves the entity unmarked) is not worked
// out again in it. A container open on the path (a cycle) answers false, as the recursive rule
// has it.
class CVORNLayerGathering {
 public:
  using E = SVORN2DBaseEntity;
  enum class eWalkKind : uint8_t { Point, Aperture, Structure, Reference, Library };

  CVORNLayerGathering(CVORN2DApplicationInterface& document, bool reassign)
      : doc(document), reassign(reassign) {}

  // GetLayerIDsFromChildren(e): the entity's rule by its type code, then its own layer.
  bool Run(E* e) { return Walk(e, false, eWalkKind::Structure); }
  // The per-kind rule alone for e (its own layer is not filed).
  bool RunKind(E* e, eWalkKind kind) { return Walk(e, true, kind); }

 private:
  struct Frame {
    E* entity = nullptr;
    eWalkKind kind = eWalkKind::Structure;
    bool fileOwnLayer = true;
    bool failed = false;
    int32_t next = 0;
    E* child = nullptr;
    bool childResult = false;
    CVORNLayerIndexList list;
  };

  bool Walk(E* e, bool kindOnly, eWalkKind kind) {
    try {
      bool result = false;
      if (Begin(e, kindOnly, kind, result)) return result;
      while (!frames.empty()) {
        E* child = Next(frames.back());
        if (child != nullptr) {
          frames.back().child = child;
          bool answer = false;
          if (Begin(child, false, eWalkKind::Structure, answer)) Deliver(frames.back(), answer);
          continue;
        }
        result = Finish(frames.back());
        frames.pop_back();
        if (!frames.empty()) Deliver(frames.back(), result);
      }
      return result;
    } catch (...) {
      return false;  // no room for the stack or the bookkeeping
    }
  }

  bool IsOpen(E const* e) const {
    return marks.IsOnPath(e) || CVORNContainerGuard::IsContainerOpen(e);
  }

  // Ends a rule that needs no frame: its own layer, and the answer kept for the run.
  bool Done(E* e, bool fileOwnLayer, bool result) {
    if (fileOwnLayer) {
      doc.FileOnOwnLayer(e, reassign);
      // An entity whose children layers are set answers before its mark is looked at (Begin):
      // only the others take room in the table.
      if (!e->childrenLayersSet) marks.SetWorked(e, result);
    }
    return result;
  }

  bool Refuse(E* e, bool fileOwnLayer, bool& result) {
    result = Done(e, fileOwnLayer, false);
    return true;
  }

  // True when e's rule is over at once (result set); false when a frame was pushed.
  bool Begin(E* e, bool kindOnly, eWalkKind forced, bool& result) {
    result = false;
    if (e == nullptr) return true;
    const bool fileOwnLayer = !kindOnly;
    eWalkKind kind = forced;
    if (!kindOnly) {
      if (e->childrenLayersSet) {
        result = true;
        return true;
      }
      if (marks.GetWorked(e, result)) return true;
      switch (KindOf(e)) {
        case eVORNEntityKind::Simple:
          result = Done(e, true, doc.GetLayerIDsFromChildren_SimpleEntity(e, reassign));
          return true;
        case eVORNEntityKind::Point: kind = eWalkKind::Point; break;
        case eVORNEntityKind::Aperture: kind = eWalkKind::Aperture; break;
        case eVORNEntityKind::Library: kind = eWalkKind::Library; break;
        case eVORNEntityKind::Structure: kind = eWalkKind::Structure; break;
        case eVORNEntityKind::ArrayReference:
        case eVORNEntityKind::EntityReference: kind = eWalkKind::Reference; break;
        case eVORNEntityKind::None: return true;
      }
    }
    E* first = nullptr;  // the one child of a point or reference
    switch (kind) {
      case eWalkKind::Point: {
        auto* point = AsPoint(e);
        if (point == nullptr) return Refuse(e, fileOwnLayer, result);
        if (point->flashAperture == nullptr) {
          result = Done(e, fileOwnLayer, doc.GetLayerIDsFromChildren_SimpleEntity(e, reassign));
          return true;
        }
        first = point->flashAperture;
        break;
      }
      case eWalkKind::Aperture:
        if (AsAperture(e) == nullptr || IsOpen(e)) return Refuse(e, fileOwnLayer, result);
        break;
      case eWalkKind::Structure:
        if (AsStructure(e) == nullptr || IsOpen(e)) return Refuse(e, fileOwnLayer, result);
        break;
      case eWalkKind::Library:
        if (AsLibrary(e) == nullptr || IsOpen(e)) return Refuse(e, fileOwnLayer, result);
        break;
      case eWalkKind::Reference: {
        auto* reference = VORNEntityOfClass<SVORN2DBaseReference>(e, VORN_CLASS_BITS_REFERENCE);
        // A reference back into the path being worked out is a cycle.
        first = reference ? reference->referencedEntity : nullptr;
        if (first == nullptr || IsOpen(first)) return Refuse(e, fileOwnLayer, result);
        break;
      }
    }
    Frame& frame = frames.emplace_back();
    frame.entity = e;
    frame.kind = kind;
    frame.fileOwnLayer = fileOwnLayer;
    frame.child = first;
    if (kind != eWalkKind::Point && kind != eWalkKind::Reference) marks.SetOnPath(e, true);
    return false;
  }

  // The frame's next child to work out; null when there is none. Shapes met for the first
  // time (nearly every child) take their rule here, without a frame or the general dispatch.
  E* Next(Frame& f) {
    switch (f.kind) {
      case eWalkKind::Point:
      case eWalkKind::Reference:
        return f.next++ == 0 ? f.child : nullptr;
      case eWalkKind::Library: {
        auto* library = static_cast<SVORN2DBaseLibrary*>(f.entity);
        while (HasChildren(library->numChildren, library->children) &&
               f.next < library->numChildren) {
          if (E* child = library->children[f.next++]) return child;
        }
        return nullptr;
      }
      case eWalkKind::Structure:
      case eWalkKind::Aperture: {
        int32_t n = 0;
        E** children = nullptr;
        int32_t base = 0;
        for (;;) {
          if (f.kind == eWalkKind::Structure) {
            auto* structure = static_cast<SVORN2DBaseStructure*>(f.entity);
            n = structure->numChildren;
            children = structure->children;
          } else {
            auto* aperture = static_cast<SVORN2DBaseAperture*>(f.entity);
            const bool shapes = f.next < std::max(aperture->numShapes, 0) && aperture->shapes;
            base = shapes ? 0 : std::max(aperture->numShapes, 0);
            n = shapes ? aperture->numShapes : aperture->numHoles;
            children = shapes ? aperture->shapes : aperture->holes;
            if (!shapes && f.next < base) f.next = base;
          }
          const int32_t i = f.next - base;
          if (!HasChildren(n, children) || i >= n) return nullptr;
          f.next += 1;
          E* child = children[i];
          if (child == nullptr) continue;
          if (!child->childrenLayersSet && IsOfSimpleClass(child)) {
            child->childrenLayersSet = true;
            doc.FileOnOwnLayer(child, reassign);
            Guarded(f, [&] {
              f.list.AddListOf(child);
              f.list.AddOwnIndexOf(child);
            });
            continue;
          }
          return child;
        }
      }
    }
    return nullptr;
  }

  template <class Step>
  void Guarded(Frame& f, Step&& step) {
    try {
      step();
    } catch (...) {
      f.failed = true;
    }
  }

  void Deliver(Frame& f, bool childResult) {
    E* child = f.child;
    switch (f.kind) {
      case eWalkKind::Point:
        break;  // the aperture's own answer is not looked at
      case eWalkKind::Reference:
        f.childResult = childResult;
        break;
      case eWalkKind::Library:
        if (childResult) Guarded(f, [&] { f.list.AddListOf(child); });
        break;
      case eWalkKind::Structure:
        if (!childResult) break;  // a structure leaves out a child whose rule failed
        [[fallthrough]];
      case eWalkKind::Aperture:
        Guarded(f, [&] {
          f.list.AddListOf(child);
          if (IsPlainShape(child)) f.list.AddOwnIndexOf(child);
        });
        break;
    }
  }

  bool Finish(Frame& f) {
    E* e = f.entity;
    marks.SetOnPath(e, false);
    bool result = false;
    if (f.kind != eWalkKind::Reference || f.childResult) {
      Guarded(f, [&] {
        if (f.kind == eWalkKind::Point) {
          f.list.AddListOf(f.child);
          f.list.AddOwnIndexOf(f.child);
        } else if (f.kind == eWalkKind::Reference) {
          f.list.AddListOf(f.child);
          if (IsPlainShape(f.child)) f.list.AddOwnIndexOf(f.child);
        }
      });
      result = !f.failed && f.list.HandOver(e);
    }
    return Done(e, f.fileOwnLayer, result);
  }

  CVORN2DApplicationInterface& doc;
  const bool reassign;
  std::vector<Frame> frames;
  CEntityMarks marks;
};

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren(E* e, bool reassign) {
  return CVORNLayerGathering(*this, reassign).Run(e);
}

void CVORN2DApplicationInterface::FileOnOwnLayer(E* e, bool reassign) {
  if (reassign) {
    e->SetQLNLayerId(-1);
    InsertEntityIntoLayer(e->layer, e, e->fileId, 0);
  }
  if (e->qlnLayerId < 0 || e->fileId < 0) InsertEntityIntoLayer(e->layer, e, e->fileId, 0);
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_SimpleEntity(E* e, bool) {
  if (!IsOfSimpleClass(e) && !AsPoint(e)) return false;
  e->childrenLayersSet = true;
  return true;
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Point(E* e, bool reassign) {
  return CVORNLayerGathering(*this, reassign).RunKind(e, CVORNLayerGathering::eWalkKind::Point);
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Aperture(E* e, bool reassign) {
  return CVORNLayerGathering(*this, reassign).RunKind(e, CVORNLayerGathering::eWalkKind::Aperture);
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Structure(E* e, bool reassign) {
  return CVORNLayerGathering(*this, reassign).RunKind(e, CVORNLayerGathering::eWalkKind::Structure);
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Reference(E* e, bool reassign) {
  return CVORNLayerGathering(*this, reassign).RunKind(e, CVORNLayerGathering::eWalkKind::Reference);
}

bool CVORN2DApplicationInterface::GetLayerIDsFromChildren_Library(E* e, bool reassign) {
  return CVORNLayerGathering(*this, reassign).RunKind(e, CVORNLayerGathering::eWalkKind::Library);
}
