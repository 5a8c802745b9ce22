/*
 * Collects the records of sections, tables and blocks during reading and turns them into the
 * library of structures the model uses. An entity or block record waits in a pending list until
 * the next one arrives or the parent's end is seen, then becomes a model entity and is deleted.
 * IsLastChild thus does work besides answering: it must have accepted an end before
 * CreateBaseEntity runs, or the last entity is missing. The root's CreateBaseEntity finally joins
 * the sections into one library and links inserts to blocks by name.
 */
#include "dxf_section_records.h"

#include <cstring>
#include <unordered_map>

#include "dxf_file.h"
#include "reference_cycles.h"
#include "structure.h"

// ---- pending entities of sections and blocks

CDXF_PendingEntities::~CDXF_PendingEntities() {
  // What the owner did not release (no file to delete entities through) is dropped here.
  for (CDXF_Record* r : pendingRecords) {
    // The shared value and end records belong to the factory, so a record is deleted here only if
    // it says it may be.
    if (r != nullptr && r->IsDeletableRecord()) delete r;
  }
}

// Runs when the waiting record has received all its groups, which is known only once the next
// entity or an end turns up. keep is the record the caller is still being offered; it is never
// deleted here, even if it is in the list.
void CDXF_PendingEntities::Complete(CDXF_File* file, CDXF_Record const* keep) {
  for (CDXF_Record* r : pendingRecords) {
    if (r == nullptr) continue;
    if (SVORN2DBaseEntity* e = r->CreateBaseEntity()) {
      try {
        // If the list cannot grow, this entity is given up and the loop goes on, so the remaining
        // records are still converted and freed.
        entities.push_back(e);
      } catch (...) {
        if (file != nullptr) file->DeleteBaseEntity(e);
      }
    }
    if (r != keep && r->IsDeletableRecord()) delete r;
  }
  // The pointers are stale now; without this the destructor or Release would delete the records
  // again.
  pendingRecords.clear();
}

// Takes ownership of the record. Section and block call Complete first, so at most one record
// waits at a time.
void CDXF_PendingEntities::Add(CDXF_Record* record, CDXF_Record* parent) {
  pendingRecords.push_back(record);
  record->parent = parent;
}

std::vector<SVORN2DBaseEntity*> CDXF_PendingEntities::TakeEntities() {
  std::vector<SVORN2DBaseEntity*> taken;
  // The swap leaves the member list empty, so a later Release cannot delete entities that now
  // belong to the caller.
  taken.swap(entities);
  return taken;
}

// Records are deleted directly, entities only through the file, which is why the two lists are
// handled differently.
void CDXF_PendingEntities::Release(CDXF_File* file) {
  for (CDXF_Record* r : pendingRecords) {
    if (r != nullptr && r->IsDeletableRecord()) delete r;
  }
  pendingRecords.clear();
  if (file != nullptr) {
    for (SVORN2DBaseEntity* e : entities) file->DeleteBaseEntity(e);
  }
  entities.clear();
}

namespace {

// A children array of the file's document holding the entities; null when it cannot be made.
SVORN2DBaseEntity** MakeChildren(CDXF_File* file, std::vector<SVORN2DBaseEntity*> const& items,
                                 enumBaseEntityType type) {
  SVORN2DBaseEntity** children =
      file->CreateArrayOfEntityPointers(static_cast<int>(items.size()), type);
  if (children == nullptr) return nullptr;
  // Copies pointers only. The source list still counts as owner until the caller empties it, and
  // on failure the caller still has everything to clean up.
  for (size_t i = 0; i < items.size(); ++i) children[i] = items[i];
  return children;
}

// Guards against the file returning an object of another class than the type asked for: that
// object is deleted and the result is null, so callers need a single null test.
template <class E>
E* NewTyped(CDXF_File* file, enumBaseEntityType type) {
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(type);
  auto* typed = dynamic_cast<E*>(entity);
  if (typed == nullptr && entity != nullptr) file->DeleteBaseEntity(entity);
  return typed;
}

void DeleteEntity(CDXF_File* file, SVORN2DBaseEntity* entity) {
  if (entity != nullptr) file->DeleteBaseEntity(entity);
}

}  // namespace

// ---- SECTION

CDXF_Record_SECTION::~CDXF_Record_SECTION() { pending.Release(file); }

// Returns true just for records it keeps. A value pair gives false even when its value was used,
// because the shared record is reused for the next pair and must be copied from, not stored.
bool CDXF_Record_SECTION::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (IsEntityRecord(child) ||
      (child->kind == eDXF_KIND_OTHER && child->recordType == eDXF_BLOCK)) {
    pending.Complete(file);
    pending.Add(child, this);
    return true;
  }
  if (std::string const* s = StringValue(child, 2)) {
    // The first non-empty name wins; a later group 2 that reaches the section does not change it.
    if (sectionName.empty()) sectionName = *s;
  }
  return false;
}

bool CDXF_Record_SECTION::IsLastChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  // A new SECTION or the end of input also closes the section, so a file lacking ENDSEC still
  // yields its last entity.
  if (IsEndRecord(child, eDXF_ENDSEC) || IsEndRecord(child, eDXF_EOF) ||
      (child->kind == eDXF_KIND_OTHER && child->recordType == eDXF_SECTION)) {
    pending.Complete(file, child);
    return true;
  }
  return false;
}

// The comparison is exact and case-sensitive. Any other section makes no entity, and whatever it
// collected is released by its destructor.
SVORN2DBaseEntity* CDXF_Record_SECTION::CreateBaseEntity() {
  if (sectionName == "BLOCKS") return CreateBaseEntityBlocks();
  if (sectionName == "ENTITIES") return CreateBaseEntityEntities();
  return nullptr;
}

SVORN2DBaseEntity* CDXF_Record_SECTION::CreateBaseEntityBlocks() {
  if (file == nullptr || sectionName != "BLOCKS" || pending.Entities().empty()) return nullptr;
  // Only the structures: an entity outside any block is deleted and leaves no slot.
  std::vector<SVORN2DBaseEntity*> blocks;
  // From here the pending list is empty and this function owns the entities, so each exit below
  // must either store or delete them.
  for (SVORN2DBaseEntity* e : pending.TakeEntities()) {
    if (dynamic_cast<SVORN2DBaseStructure*>(e) != nullptr &&
        e->GetBaseEntityType() == BaseEntityStructure) {
      blocks.push_back(e);
    } else {
      DeleteEntity(file, e);
    }
  }
  auto giveBack = [this, &blocks]() {
    for (SVORN2DBaseEntity* e : blocks) DeleteEntity(file, e);
    return nullptr;
  };
  if (blocks.empty()) return nullptr;
  auto* library = NewTyped<SVORN2DBaseLibrary>(file, BaseEntityLibrary);
  if (library == nullptr) return giveBack();
  SVORN2DBaseEntity** children = MakeChildren(file, blocks, BaseEntityStructure);
  if (children == nullptr) {
    // The library does not point to the blocks yet, so deleting it leaves them to giveBack and
    // nothing is deleted twice.
    DeleteEntity(file, library);
    return giveBack();
  }
  library->numChildren = static_cast<int32_t>(blocks.size());
  library->children = children;
  return library;
}

// Wraps the loose entities in one structure inside a library. Unlike BLOCKS, an empty section
// still gives a library, with a structure that has no children.
SVORN2DBaseEntity* CDXF_Record_SECTION::CreateBaseEntityEntities() {
  if (file == nullptr || sectionName != "ENTITIES") return nullptr;
  auto* library = NewTyped<SVORN2DBaseLibrary>(file, BaseEntityLibrary);
  if (library == nullptr) return nullptr;
  auto* structure = NewTyped<SVORN2DBaseStructure>(file, BaseEntityStructure);
  if (structure == nullptr) {
    DeleteEntity(file, library);
    return nullptr;
  }
  // Keeps this structure out of the name table in LinkReferences, so an insert that names
  // "ENTITIES" cannot resolve to it.
  structure->referenced = false;
  SVORN2DBaseEntity** top = file->CreateArrayOfEntityPointers(1, BaseEntityStructure);
  if (top == nullptr) {
    DeleteEntity(file, library);
    DeleteEntity(file, structure);
    return nullptr;
  }
  structure->CopyString(structure->name, sectionName.c_str());
  library->CopyString(library->name, file->GetFileName().c_str());
  library->numChildren = 1;
  library->children = top;
  top[0] = structure;
  std::vector<SVORN2DBaseEntity*> const& items = pending.Entities();
  if (items.empty()) return library;
  SVORN2DBaseEntity** children = MakeChildren(file, items, BaseEntityNone);
  if (children == nullptr) {
    DeleteEntity(file, library);  // deletes its one structure with it
    return nullptr;
  }
  structure->numChildren = static_cast<int32_t>(items.size());
  structure->children = children;
  // The result is dropped on purpose: the structure owns the entities now. Doing this before the
  // array exists would lose them on failure, whereas now the destructor still releases them.
  pending.TakeEntities();
  return library;
}

// ---- TABLE and LAYER

CDXF_Record_TABLE::~CDXF_Record_TABLE() {
  for (CDXF_Record* r : layerRecords) {
    if (r != nullptr && r->IsDeletableRecord()) delete r;
  }
}

// Layer records are kept as records and not converted, so no Complete step is needed when the
// table ends.
bool CDXF_Record_TABLE::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (child->kind == eDXF_KIND_OTHER && child->recordType == eDXF_LAYER) {
    layerRecords.push_back(child);
    child->parent = this;
    return true;
  }
  if (int const* v = IntValue(child, 70)) {
    // A separate flag marks the first group 70, since any integer, 0 included, may be the value
    // read.
    if (!maxEntriesSet) {
      maxEntries = *v;
      maxEntriesSet = true;
    }
  } else if (std::string const* s = StringValue(child, 2)) {
    if (tableName.empty()) tableName = *s;
  }
  return false;
}

bool CDXF_Record_TABLE::IsLastChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (IsEndRecord(child, eDXF_ENDSEC) || IsEndRecord(child, eDXF_ENDTAB) ||
      IsEndRecord(child, eDXF_EOF))
    return true;
  return child->kind == eDXF_KIND_OTHER &&
         (child->recordType == eDXF_SECTION || child->recordType == eDXF_TABLE);
}

// Groups 70, 6 and 2 are consumed here and never reach the base class, even when a repeat is
// ignored; the rest is passed on to it.
bool CDXF_Record_LAYER::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (int const* v = IntValue(child, 70)) {
    if (!standardFlagsSet) SetStandardFlags(*v);
    return false;
  }
  if (std::string const* s = StringValue(child, 6)) {
    if (!linetypeNameSet) SetLinetypeName(*s);
    return false;
  }
  if (std::string const* s = StringValue(child, 2)) {
    if (layerName.empty()) layerName = *s;
    return false;
  }
  return CDXF_Record_Entity::AddChild(child);
}

// ---- BLOCK

CDXF_Record_BLOCK::~CDXF_Record_BLOCK() { pending.Release(file); }

bool CDXF_Record_BLOCK::AddChild(CDXF_Record* child) {
  if (child == nullptr) return false;
  if (IsEntityRecord(child)) {
    pending.Complete(file);
    pending.Add(child, this);
    return true;
  }
  if (std::string const* s = StringValue(child, 2)) {
    if (blockName.empty()) blockName = *s;
  } else if (std::string const* s3 = StringValue(child, 3)) {
    // Group 3 overrides group 2 in either order: 2 "A" then 3 "B" gives "B", and 3 "B" then 2 "A"
    // also stays "B".
    blockName = *s3;
  } else if (std::string const* s8 = StringValue(child, 8)) {
    if (layerName.empty()) layerName = *s8;
  } else if (double const* x = DoubleValue(child, 10)) {
    basePointX.Take(x);
  } else if (double const* y = DoubleValue(child, 20)) {
    basePointY.Take(y);
  } else if (double const* z = DoubleValue(child, 30)) {
    basePointZ.Take(z);
  }
  return false;
}

bool CDXF_Record_BLOCK::IsLastChild(CDXF_Record* child) {
  if (!IsStructureEnd(child)) return false;
  // Finishes the last entity now, because the enclosing section builds the structure from this
  // list at its own next Complete.
  pending.Complete(file, child);
  return true;
}

// A block without entities still gives a structure, so inserts of it can be linked. If the
// children array fails, the entities stay in the pending list and go with the record.
SVORN2DBaseEntity* CDXF_Record_BLOCK::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  auto* structure = NewTyped<SVORN2DBaseStructure>(file, BaseEntityStructure);
  if (structure == nullptr) return nullptr;
  structure->referenced = true;
  if (!blockName.empty()) structure->CopyString(structure->name, blockName.c_str());
  std::vector<SVORN2DBaseEntity*> const& items = pending.Entities();
  if (!items.empty()) {
    SVORN2DBaseEntity** children = MakeChildren(file, items, BaseEntityNone);
    if (children == nullptr) {
      DeleteEntity(file, structure);
      return nullptr;
    }
    structure->numChildren = static_cast<int32_t>(items.size());
    structure->children = children;
    pending.TakeEntities();
  }
  return structure;
}

// ---- the root

CDXF_Record_Library::~CDXF_Record_Library() {
  for (CDXF_Record_SECTION* s : sections) {
    if (s != nullptr && s->IsDeletableRecord()) delete s;
  }
}

bool CDXF_Record_Library::AddChild(CDXF_Record* child) {
  if (child == nullptr || child->kind != eDXF_KIND_OTHER || child->recordType != eDXF_SECTION)
    return false;
  // The cast relies on the factory making a CDXF_Record_SECTION for this record type.
  sections.push_back(static_cast<CDXF_Record_SECTION*>(child));
  child->parent = this;
  return true;
}

// Sections keep their file order. With three blocks in BLOCKS and one structure from ENTITIES, the
// four structures move into one new library and both partial libraries are deleted.
SVORN2DBaseEntity* CDXF_Record_Library::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  std::vector<SVORN2DBaseEntity*> collected;
  for (CDXF_Record_SECTION* section : sections) {
    SVORN2DBaseEntity* made = section->CreateBaseEntity();
    if (made == nullptr) continue;
    if (auto* part = dynamic_cast<SVORN2DBaseLibrary*>(made)) {
      for (int i = 0; i < part->numChildren && part->children != nullptr; ++i) {
        if (part->children[i] != nullptr) collected.push_back(part->children[i]);
        // Emptying the slots and the count detaches the structures, so that deleting the partial
        // library below does not take them along.
        part->children[i] = nullptr;
      }
      part->numChildren = 0;
    } else if (dynamic_cast<SVORN2DBaseStructure*>(made) != nullptr) {
      collected.push_back(made);
      continue;
    }
    DeleteEntity(file, made);
  }
  auto* library = NewTyped<SVORN2DBaseLibrary>(file, BaseEntityLibrary);
  SVORN2DBaseEntity** children =
      library != nullptr ? MakeChildren(file, collected, BaseEntityStructure) : nullptr;
  // Covers both a missing library and a missing array; the structures are in neither, so they are
  // deleted one by one.
  if (children == nullptr) {
    DeleteEntity(file, library);
    for (SVORN2DBaseEntity* e : collected) DeleteEntity(file, e);
    return nullptr;
  }
  library->CopyString(library->name, file->GetFileName().c_str());
  library->numChildren = static_cast<int32_t>(collected.size());
  library->children = children;
  // Linking has to wait until all sections are joined, as inserts in one section name blocks from
  // another.
  LinkReferences(*library);
  file->InsertEntityIntoLayer(library);
  return library;
}

// Works in two passes, names first, so a block may insert one defined after it. Only direct
// children of the structures are looked at.
void CDXF_Record_Library::LinkReferences(SVORN2DBaseLibrary& library) {
  if (library.numChildren <= 0 || library.children == nullptr) return;
  const int n = library.numChildren;
  std::vector<SVORN2DBaseStructure*> structures(n, nullptr);
  std::unordered_map<std::string, SVORN2DBaseStructure*> blocks;
  for (int i = 0; i < n; ++i) {
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(library.children[i]);
    if (s == nullptr) continue;
    structures[i] = s;
    // Every block by name, a later one replacing an earlier one; "ENTITIES" is no block.
    if (s->referenced && s->name != nullptr) blocks[s->name] = s;
  }
  // Runs parallel to structures: index i is the library slot in both, with a null or empty entry
  // where nothing applies.
  VORNReferenceLists references(n);
  for (int i = 0; i < n; ++i) {
    SVORN2DBaseStructure* s = structures[i];
    if (s == nullptr || s->children == nullptr) continue;
    for (int k = 0; k < s->numChildren; ++k) {
      auto* ref = dynamic_cast<SVORN2DBaseReference*>(s->children[k]);
      if (ref == nullptr || ref->referenceName == nullptr || ref->referenceName[0] == '\0')
        continue;
      const auto it = blocks.find(ref->referenceName);
      // An unknown name or a block inserting itself stays unlinked. Longer loops, such as A
      // inserting B and B inserting A, do get linked here and are left to the call at the end.
      if (it == blocks.end() || it->second == s) continue;
      ref->referencedEntity = it->second;
      references[i].push_back(ref);
    }
  }
  VORNBreakReferenceCycles(structures, references);
}
