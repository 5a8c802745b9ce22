#include "document.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "document_walk.h"
#include "entity_classes.h"
#include "entity_pool.h"

using namespace vorn_walk;

CVORN2DApplicationInterface::CVORN2DApplicationInterface() : copier(this) {}

// Main entities and layers first, then markup, the layout transformation and the file
// entities; the copier goes last, as a member.
CVORN2DApplicationInterface::~CVORN2DApplicationInterface() {
  // The pool goes with the document (unless an attached document shares it): its entities
  // need not be kept for reuse as they are deleted one by one.
  if (entityPool && entityPool.use_count() == 1) entityPool->StopReuse();
  ClearEntityList(true);
  ClearMarkupEntityList();
  delete layoutTransform;
  layoutTransform = nullptr;
  for (auto& [id, file] : files) delete file;
  files.clear();
}

CVORNBaseApplicationInterface* CVORN2DApplicationInterface::CreateApplicationInterface2D() {
  return new (std::nothrow) CVORN2DApplicationInterface();
}

void CVORN2DApplicationInterface::DeleteApplicationInterface(
    CVORNBaseApplicationInterface*& doc) {
  if (doc == nullptr) return;
  CVORNBaseApplicationInterface* d = doc;
  doc = nullptr;
  delete d;
}

// ---------------------------------------------------------------------------------------------
// Operations that other parts of the library fill in, and the ones that never do anything.

bool CVORN2DApplicationInterface::ConvertData(CVORNBaseApplicationInterface*&,
                                              CVORNBaseApplicationInterface*, int,
                                              SVORNBaseEntity**, SDllSaveOptions*,
                                              unsigned long) {
  return false;
}
SVORNBaseEntity* CVORN2DApplicationInterface::CreateEntity(enumBaseEntityType) { return nullptr; }
SVORNBaseEntity** CVORN2DApplicationInterface::CreateArrayOfEntityPointers(int,
                                                                          enumBaseEntityType) {
  return nullptr;
}
SVORNBaseEntity** CVORN2DApplicationInterface::CopyArrayOfEntities(int, SVORNBaseEntity**,
                                                                  unsigned long) {
  return nullptr;
}
bool CVORN2DApplicationInterface::GetFileTransform2D(short, T*) { return false; }

// ---------------------------------------------------------------------------------------------
// The entity factory

namespace {
// A new entity of class X: in memory of pool, or from the heap when pool is null.
template <class X>
SVORN2DBaseEntity* NewEntity(CVORNEntityPool* pool) {
  if (pool == nullptr) return new (std::nothrow) X();
  void* memory = pool->Take(sizeof(X));
  if (memory == nullptr) return nullptr;
  X* e = ::new (memory) X();
  e->pooledParts |= VORN_POOLED_OBJECT;
  return e;
}

SVORN2DBaseEntity* NewEntityOfType(enumBaseEntityType type, CVORNEntityPool* pool) {
  switch (type) {
    case BaseEntityArc: return NewEntity<SVORN2DBaseArc>(pool);
    case BaseEntityCircle: return NewEntity<SVORN2DBaseCircle>(pool);
    case BaseEntityEllipse: return NewEntity<SVORN2DBaseEllipse>(pool);
    case BaseEntityEllipticArc: return NewEntity<SVORN2DBaseEllipticArc>(pool);
    case BaseEntityPoint: return NewEntity<SVORN2DBasePoint>(pool);
    case BaseEntityPolygon: return NewEntity<SVORN2DBasePolygon>(pool);
    case BaseEntityPolyline: return NewEntity<SVORN2DBasePolyline>(pool);
    case BaseEntityObround: return NewEntity<SVORN2DBaseObround>(pool);
    case BaseEntityOval: return NewEntity<SVORN2DBaseOval>(pool);
    case BaseEntityText: return NewEntity<SVORN2DBaseText>(pool);
    case BaseEntityFont: return NewEntity<SVORN2DBaseFont>(pool);
    case BaseEntityAperture: return NewEntity<SVORN2DBaseAperture>(pool);
    case BaseEntityLibrary: return NewEntity<SVORN2DBaseLibrary>(pool);
    case BaseEntityStructure: return NewEntity<SVORN2DBaseStructure>(pool);
    case BaseEntityTool: return NewEntity<SVORN2DBaseTool>(pool);
    case BaseEntityArrayReference: return NewEntity<SVORN2DBaseArrayReference>(pool);
    case BaseEntityEntityReference: return NewEntity<SVORN2DBaseEntityReference>(pool);
    default: return nullptr;
  }
}
}  // namespace

SVORN2DBaseEntity* CVORN2DApplicationInterface::Create2DEntity(enumBaseEntityType type) {
  SVORN2DBaseEntity* e = NewEntityOfType(type, readingPool);
  if (e) e->SetFileId(currentFileId);
  return e;
}

bool CVORN2DApplicationInterface::DeleteBaseEntity(SVORNBaseEntity*& e) {
  if (e == nullptr) return false;
  // An entity the document still holds leaves its list first, so it is not deleted twice.
  if (auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e)) ForgetHeldEntity(e2);
  delete e;
  e = nullptr;
  return true;
}

SVORN2DBaseEntity** CVORN2DApplicationInterface::CreateArrayOf2DEntityPointers(
    int n, enumBaseEntityType) {
  if (n <= 0) return nullptr;
  return new (std::nothrow) SVORN2DBaseEntity*[n]();
}

// ---------------------------------------------------------------------------------------------
// Copies. Each call starts the copier afresh, so that sharing and the list of copied
// structures cover one call only: a copy handed to an earlier caller is never handed out
// again.

SVORNBaseEntity* CVORN2DApplicationInterface::CopyEntity(SVORNBaseEntity const& e,
                                                         unsigned long mode) {
  copier.Reset();
  return copier.CopyEntity(e, mode, false);
}

// With mode bits 0x10 and 0x20 a structure comes back wrapped in a new library that holds the
// structure copy and every structure copied with it by this call, in the order of their first
// copy; the structure copy counts as a top structure there.
SVORN2DBaseEntity* CVORN2DApplicationInterface::Copy2DEntity(SVORN2DBaseEntity const& e,
                                                             unsigned long mode) {
  copier.Reset();
  SVORN2DBaseEntity* copy = copier.Copy2DEntity(e, mode, false);
  const bool wrap = (mode & 0x30) == 0x30 && e.GetBaseEntityType() == BaseEntityStructure &&
                    dynamic_cast<SVORN2DBaseStructure const*>(&e) != nullptr;
  auto* structure = wrap ? AsStructure(copy) : nullptr;
  if (structure == nullptr) return copy;

  CVORNEntityCopier::CopyList copied;
  if (!copier.CollectStructuresInCopyOrder(copied) || copied.empty()) return copy;
  auto* library = AsLibrary(Create2DEntity(BaseEntityLibrary));
  const int n = static_cast<int>(copied.size());
  E** children = library ? CreateArrayOf2DEntityPointers(n, BaseEntityNone) : nullptr;
  char const* name =
      structure->name != nullptr && structure->name[0] != '\0' ? structure->name : "ENTITIES";
  if (children == nullptr || !library->CopyString(library->name, name)) {
    // Nobody else holds the structure copies: they go with the library that could not be made.
    delete[] children;
    delete library;
    for (auto const& pair : copied) delete pair.second;
    return nullptr;
  }
  for (int i = 0; i < n; ++i) children[i] = copied[i].second;
  library->children = children;
  library->numChildren = n;
  structure->referenced = false;
  return library;
}

SVORN2DBaseEntity** CVORN2DApplicationInterface::CopyArrayOf2DEntities(int n,
                                                                       SVORN2DBaseEntity** src,
                                                                       unsigned long mode) {
  if (src == nullptr || n <= 0) return nullptr;
  copier.Reset();
  SVORN2DBaseEntity** out =
      CreateArrayOf2DEntityPointers(n, static_cast<enumBaseEntityType>(1));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) out[i] = src[i] ? copier.Copy2DEntity(*src[i], mode, false) : nullptr;
  return out;
}

bool CVORN2DApplicationInterface::CollectStructuresFromCopier(CVORNEntityCopier::CopyMap& map) {
  copier.CollectStructures(map);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The two lists

std::vector<SVORN2DBaseEntity*>& CVORN2DApplicationInterface::ListOf(
    eVORNUEntityCategoryType cat) {
  return cat == VORNEntityCategoryMarkup ? markupEntities : entities;
}

bool CVORN2DApplicationInterface::ForgetHeldEntity(E* e) {
  if (!heldEntities.Erase(e)) return false;
  for (auto* list : {&entities, &markupEntities})
    list->erase(std::remove(list->begin(), list->end(), e), list->end());
  return true;
}

bool CVORN2DApplicationInterface::AddEntity(SVORNBaseEntity* e, eVORNUEntityCategoryType cat) {
  auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
  if (e2 == nullptr) return false;
  // Held already: the document keeps it once. Answering false could make the caller delete
  // an entity the document still holds.
  if (heldEntities.Contains(e2)) return true;
  std::vector<E*>& list = ListOf(cat);
  try {
    heldEntities.Insert(e2);
    list.push_back(e2);
  } catch (...) {
    heldEntities.Erase(e2);
    return false;
  }
  e2->SetFileId(cat == VORNEntityCategoryMarkup ? -1 : currentFileId);
  return true;
}

bool CVORN2DApplicationInterface::DeleteAndRemoveBaseEntity(SVORNBaseEntity*& e,
                                                            eVORNUEntityCategoryType) {
  if (dynamic_cast<SVORN2DBaseEntity*>(e) == nullptr) return false;
  // An entity is held once, in one list; DeleteBaseEntity takes it out of that list.
  return DeleteBaseEntity(e);
}

bool CVORN2DApplicationInterface::DeleteAndRemoveAllBaseEntities(eVORNUEntityCategoryType cat) {
  if (cat == VORNEntityCategoryMarkup) {
    ClearMarkupEntityList();
  } else {
    ClearEntityList(true);
  }
  return true;
}

bool CVORN2DApplicationInterface::RemoveAllBaseEntities(eVORNUEntityCategoryType cat) {
  std::vector<E*>& list = ListOf(cat);
  ForgetHeldEntities(list);
  list.clear();
  return true;
}

int CVORN2DApplicationInterface::GetNumEntities(eVORNUEntityCategoryType cat) {
  return static_cast<int>(ListOf(cat).size());
}

bool CVORN2DApplicationInterface::GetEntities(int n, SVORNBaseEntity** out,
                                              eVORNUEntityCategoryType cat) {
  std::vector<E*>& list = ListOf(cat);
  if (out == nullptr || n < 0 || static_cast<size_t>(n) != list.size()) return false;
  std::copy(list.begin(), list.end(), out);
  return true;
}

void CVORN2DApplicationInterface::ForgetHeldEntities(std::vector<E*> const& list) {
  std::vector<E*> const& other = &list == &entities ? markupEntities : entities;
  if (other.empty()) {
    heldEntities.Clear();
    return;
  }
  for (E* e : list) heldEntities.Erase(e);
}

void CVORN2DApplicationInterface::ClearEntityList(bool withLayers) {
  if (withLayers) DropAllLayers();
  ForgetHeldEntities(entities);
  for (E* e : entities) delete e;
  entities.clear();
}

void CVORN2DApplicationInterface::ClearMarkupEntityList() {
  ForgetHeldEntities(markupEntities);
  for (E* e : markupEntities) delete e;
  markupEntities.clear();
}

// ---------------------------------------------------------------------------------------------
// Units and coordinate format: settled by the first file read; later files change them only
// with force.

void CVORN2DApplicationInterface::SetCoordFormat2D(short integerDigits, short decimalDigits,
                                                   bool force) {
  if (!force && coordFormatSet && currentFileId != 0) return;
  coordIntegerDigits = integerDigits;
  coordDecimalDigits = decimalDigits;
  coordFormatSet = true;
}

bool CVORN2DApplicationInterface::GetCoordFormat2D(short& integerDigits, short& decimalDigits) {
  integerDigits = coordIntegerDigits;
  decimalDigits = coordDecimalDigits;
  return true;
}

bool CVORN2DApplicationInterface::SetUnit(eVORNUnitType type, double value, bool force) {
  if (type != VORNUnitUser && type != VORNUnitMetersPerUnit) return false;
  const bool isSet = type == VORNUnitUser ? userUnitSet : metersPerUnitSet;
  if (!force && isSet && currentFileId != 0) return true;
  // Units are divided by and scale by: only a finite positive size is stored.
  if (!std::isfinite(value) || value <= 0) return true;
  if (type == VORNUnitUser) {
    userUnit = value;
    drawScale = value;
    userUnitSet = true;
  } else {
    metersPerUnit = value;
    metersPerUnitSet = true;
  }
  return true;
}

double CVORN2DApplicationInterface::GetUnit(eVORNUnitType type) {
  if (type == VORNUnitUser) return userUnit;
  if (type == VORNUnitMetersPerUnit) return metersPerUnit;
  return 0.0;
}

double CVORN2DApplicationInterface::GetDrawScale() { return drawScale; }

// ---------------------------------------------------------------------------------------------
// The callback

void CVORN2DApplicationInterface::SetBaseApplicationCallback(CVORNBaseApplicationCallback* cb) {
  callback = cb;
}

bool CVORN2DApplicationInterface::SetReadingStatus(int percent) {
  if (callback == nullptr) return false;
  callback->SetReadingStatus(percent);
  return true;
}

bool CVORN2DApplicationInterface::AskForFileFormat(int& choice, enumLengthUnit& lengthUnit,
                                                   enumCoordsZeroFormat& zeroFormat, int count,
                                                   enumFileLoaderType* candidates,
                                                   bool askZeroFormat, bool askLengthUnit) {
  if (callback == nullptr) return false;
  return callback->AskForFileFormat(choice, lengthUnit, zeroFormat, count, candidates,
                                    askZeroFormat, askLengthUnit);
}

int CVORN2DApplicationInterface::GetCurrentFileId() { return currentFileId; }

// At most 32768 files exist (ids 0 to 32767), so the count never wraps.
int CVORN2DApplicationInterface::GetNumFiles() { return static_cast<int>(files.size()); }

// ---------------------------------------------------------------------------------------------
// Layout transformation: stored and returned, used by nothing here.

void CVORN2DApplicationInterface::SetLayoutTransform(T const& t) {
  T* copy = new (std::nothrow) T(t);
  if (copy == nullptr) return;
  delete layoutTransform;
  layoutTransform = copy;
}

SVORN2DBaseTransformation* CVORN2DApplicationInterface::GetLayoutTransform() {
  return layoutTransform;
}

// ---------------------------------------------------------------------------------------------
// Merging libraries. Everything that can fail is checked or allocated before the main list is
// touched, so a false answer leaves the document as it was.

bool CVORN2DApplicationInterface::MergeLibraries() {
  if (entities.empty()) return false;
  int64_t numChildren = 0;
  int numLibraries = 0;
  SVORN2DBaseLibrary* first = nullptr;
  for (E* e : entities) {
    if (e == nullptr || e->GetBaseEntityType() != BaseEntityLibrary) continue;
    auto* library = AsLibrary(e);
    if (library == nullptr) continue;
    if (first == nullptr) first = library;
    // Each library is drawn at its own units: libraries at different units cannot share one.
    if (library != first &&
        (library->userUnit != first->userUnit || library->metersPerUnit != first->metersPerUnit))
      return false;
    ++numLibraries;
    if (HasChildren(library->numChildren, library->children)) numChildren += library->numChildren;
  }
  if (numChildren <= 0 || numChildren > INT32_MAX) return false;

  auto* merged = AsLibrary(Create2DEntity(BaseEntityLibrary));
  if (merged == nullptr) return false;
  const int n = static_cast<int>(numChildren);
  merged->children = new (std::nothrow) SVORN2DBaseEntity*[n]();
  if (merged->children == nullptr || !merged->CopyString(merged->name, "ENTITIES")) {
    delete merged;
    return false;
  }
  merged->numChildren = n;
  merged->userUnit = first->userUnit;
  merged->metersPerUnit = first->metersPerUnit;

  std::vector<E*> list;
  try {
    list.reserve(entities.size() - numLibraries + 1);
    heldEntities.Insert(merged);
  } catch (...) {
    heldEntities.Erase(merged);
    delete merged;
    return false;
  }

  int slot = 0;
  for (E* e : entities) {
    if (e == nullptr) continue;
    auto* library = e->GetBaseEntityType() == BaseEntityLibrary ? AsLibrary(e) : nullptr;
    if (library == nullptr) {
      list.push_back(e);
      continue;
    }
    if (HasChildren(library->numChildren, library->children)) {
      for (int i = 0; i < library->numChildren && slot < n; ++i)
        merged->children[slot++] = library->children[i];
    }
    // The children now belong to the merged library.
    delete[] library->children;
    library->children = nullptr;
    library->numChildren = 0;
    heldEntities.Erase(library);
    delete library;
  }
  list.push_back(merged);
  entities.swap(list);
  return true;
}
