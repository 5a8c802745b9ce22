/*
 * Reads and writes the records that frame a GDSII library: header, units, library, structures and
 * their end markers. On reading, records form a tree: a structure record turns its finished
 * elements into entities, and the library record later turns the structure records into
 * structures, hands them those entities and links references by name. Entities belong to the
 * structure record until its CreateBaseEntity gives them away, so each record must see its ENDSTR
 * before that call. On writing, the library record walks the library entity and has a record
 * creator write the nested records in stream order, referenced structures first.
 */
#include "gdsii_library_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "gdsii_file.h"
#include "gdsii_stream.h"
#include "reference.h"
#include "reference_cycles.h"
#include "saturate.h"
#include "structure.h"

namespace {

// A null name and an empty one both count as unnamed; linking and merging rely on this.
bool IsNamed(SVORN2DBaseStructure const* s) { return s->name != nullptr && s->name[0] != '\0'; }

// The reference a child is, or null; the type code is asked first, since nearly every child
// of a large structure is a shape.
SVORN2DBaseReference* AsReference(SVORN2DBaseEntity* child) {
  // Null slots are allowed in child arrays, so callers need not test before asking.
  if (child == nullptr) return nullptr;
  const enumBaseEntityType type = child->GetBaseEntityType();
  if (type != BaseEntityEntityReference && type != BaseEntityArrayReference) return nullptr;
  return dynamic_cast<SVORN2DBaseReference*>(child);
}

}  // namespace

// ---- dates

void SGDSII_Dates::Read(CGDSII_Parser& parser) {
  // The values are taken in stream order, so the array layout is the record layout.
  for (short& v : values) v = parser.GetShort();
}

// Without options every value stays zero, so the record keeps its full size and only the dates are
// blank.
void SGDSII_Dates::FromOptions(SDllSaveOptions const* options) {
  for (short& v : values) v = 0;
  if (options == nullptr) return;
  // Years are counted from 1900, so 2024 is stored as 124.
  const int32_t stamp[6] = {options->year - 1900, options->month,  options->day,
                            options->hour,        options->minute, options->second};
  for (int i = 0; i < 6; ++i) {
    values[i] = static_cast<short>(stamp[i]);
    // The same stamp fills both groups of six: slots 0 to 5 hold the first date and slots 6 to 11
    // the second.
    values[i + 6] = static_cast<short>(stamp[i]);
  }
}

bool SGDSII_Dates::Write(CGDSII_Writer& writer) const {
  bool ok = true;
  // The write stands left of the && so that it still runs after a failure; the other way round,
  // the first failed value would cut the record short of its declared length.
  for (short v : values) ok = writer.WriteShort(v) && ok;
  return ok;
}

// ---- HEADER

CGDSII_Record_HEADER::~CGDSII_Record_HEADER() = default;

bool CGDSII_Record_HEADER::ReadData() {
  if (parser == nullptr) return false;
  version = parser->GetShort();
  return true;
}

bool CGDSII_Record_HEADER::WriteData(SDllSaveOptions*) {
  if (writer == nullptr) return false;
  // Whatever version was read before is overwritten, since the output is always marked 5.
  version = 5;
  // The length counts the 4-byte record header too: 4 + 2 bytes for one short gives 6. Data type 2
  // is the two-byte integer of GDSII.
  const bool header = WriteHeader(6, 2);
  return writer->WriteShort(version) && header;
}

// ---- LIBNAME

CGDSII_Record_LIBNAME::~CGDSII_Record_LIBNAME() = default;

bool CGDSII_Record_LIBNAME::ReadData() {
  if (parser == nullptr) return false;
  // The record length includes its 4-byte header, so a length of 12 leaves 8 bytes of text.
  name = parser->GetString(info.length - 4u);
  return true;
}

bool CGDSII_Record_LIBNAME::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions*) {
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
  if (writer == nullptr || library == nullptr) return false;
  return WriteStringRecord(library->name != nullptr ? library->name : "");
}

// ---- UNITS

CGDSII_Record_UNITS::CGDSII_Record_UNITS(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                         CGDSII_Writer* w, CGDSII_File* f)
    : CGDSII_Record(i, p, w, f) {
  InitializeVariables();
}

CGDSII_Record_UNITS::~CGDSII_Record_UNITS() = default;

// Both defaults are positive, so a record that never read anything still passes HasUsableUnits.
void CGDSII_Record_UNITS::InitializeVariables() {
  userUnit = 1.0;
  metersPerUnit = 1.0;
}

short CGDSII_Record_UNITS::DecimalsForUnit(double unit) {
  // Written as a negated comparison so that NaN is turned away together with zero and negative
  // units, before the logarithm is taken.
  if (!(unit > 0.0)) return 0;
  int32_t d = 0;
  VORNTruncateToInt32(0.0001 - std::log10(unit), d);
  return static_cast<short>(d);
}

// NaN fails both comparisons, so it counts as unusable just like zero or a negative value.
bool CGDSII_Record_UNITS::HasUsableUnits() const { return userUnit > 0.0 && metersPerUnit > 0.0; }

// Sets the file's units and coordinate format together or not at all: one bad value leaves all
// three settings as they were.
void CGDSII_Record_UNITS::ApplyUnits() {
  if (file == nullptr || !HasUsableUnits()) return;
  file->SetUnit(VORNUnitUser, userUnit);
  file->SetUnit(VORNUnitMetersPerUnit, metersPerUnit);
  file->SetCoordFormat(0, DecimalsForUnit(userUnit));
}

bool CGDSII_Record_UNITS::ReadData() {
  if (parser == nullptr) return false;
  userUnit = parser->GetDouble();
  metersPerUnit = parser->GetDouble();
  // Applied as soon as the values are read, so the file already has its units when the records
  // after this one are handled. Unusable values are not a read error.
  ApplyUnits();
  return true;
}

bool CGDSII_Record_UNITS::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  return WriteData(options);
}

bool CGDSII_Record_UNITS::WriteData(SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  // Without options the values already in the record are written: those it read, or the defaults
  // of 1.0.
  if (options != nullptr) {
    userUnit = options->userUnit;
    metersPerUnit = options->metersPerUnit;
  }
  // 4 header bytes and two 8-byte reals make 20; data type 5 is the eight-byte real of GDSII.
  const bool header = WriteHeader(20, 5);
  const bool first = writer->WriteDouble(userUnit);
  const bool second = writer->WriteDouble(metersPerUnit);
  return header && first && second;
}

bool CGDSII_Record_UNITS::IsParentType() { return true; }

bool CGDSII_Record_UNITS::IsLastChild(CGDSII_Record*) { return true; }

// Units have no entity of their own, so null here is no failure. The library gets its copy of the
// values in CGDSII_Record_BGNLIB::CreateBaseEntity.
SVORN2DBaseEntity* CGDSII_Record_UNITS::CreateBaseEntity() {
  ApplyUnits();
  return nullptr;
}

// ---- ENDLIB

CGDSII_Record_ENDLIB::~CGDSII_Record_ENDLIB() = default;

bool CGDSII_Record_ENDLIB::ReadData() { return true; }

bool CGDSII_Record_ENDLIB::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  return WriteData(options);
}

bool CGDSII_Record_ENDLIB::WriteData(SDllSaveOptions*) {
  if (writer == nullptr) return false;
  const bool header = WriteHeader(4, 0);
  // Called on its own line so that it runs even if the header failed; the two results are joined
  // afterwards.
  const bool fill = writer->WriteFill2048ByteBlock();
  return header && fill;
}

// ---- STRNAME

CGDSII_Record_STRNAME::~CGDSII_Record_STRNAME() = default;

bool CGDSII_Record_STRNAME::ReadData() {
  if (parser == nullptr) return false;
  name = parser->GetString(info.length - 4u);
  return true;
}

bool CGDSII_Record_STRNAME::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions*) {
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (writer == nullptr || file == nullptr || structure == nullptr) return false;
  // Only a null pointer makes the file supply a name; any text the structure has is written as it
  // stands.
  const std::string text =
      structure->name != nullptr ? std::string(structure->name) : file->CreateStructureName(structure);
  return WriteStringRecord(text);
}

// ---- ENDSTR

CGDSII_Record_ENDSTR::~CGDSII_Record_ENDSTR() = default;

bool CGDSII_Record_ENDSTR::ReadData() { return true; }

bool CGDSII_Record_ENDSTR::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  return WriteData(options);
}

bool CGDSII_Record_ENDSTR::WriteData(SDllSaveOptions*) { return WriteHeader(4, 0); }

// ---- BGNSTR

CGDSII_Record_BGNSTR::~CGDSII_Record_BGNSTR() {
  RemoveAllChildren();
  // Entities that were never handed to a structure have no other owner and go back through the
  // file that made them. CreateBaseEntity clears the flag, and then they must be left alone. They
  // sit either in the list or in the sealed array, depending on how far reading got.
  if (entitiesOwned && file != nullptr) {
    for (SVORN2DBaseEntity*& e : entities) {
      if (e != nullptr) file->DeleteBaseEntity(e);
    }
    for (int i = 0; i < numSealed; ++i) {
      if (sealed[i] != nullptr) file->DeleteBaseEntity(sealed[i]);
    }
  }
  entities.clear();
  delete[] sealed;
}

// Moves the entity list into an array of exact size that a structure can take over. The result
// tells whether a sealed array exists, not whether this call made it: a second call gives true, an
// empty list with nothing sealed gives false. If the array cannot be made, the list is untouched
// and still holds the entities.
bool CGDSII_Record_BGNSTR::SealEntities() {
  if (sealed != nullptr || entities.empty() || file == nullptr) return sealed != nullptr;
  const int n = static_cast<int>(entities.size());
  SVORN2DBaseEntity** array = file->CreateArrayOfEntityPointers(n, BaseEntityStructure);
  if (array == nullptr) return false;
  std::copy(entities.begin(), entities.end(), array);
  sealed = array;
  numSealed = n;
  // Swapping with an empty vector gives the memory back, which clear() would not do. It also
  // leaves the entities in one place only, so the destructor cannot delete them twice.
  std::vector<SVORN2DBaseEntity*>().swap(entities);
  return true;
}

bool CGDSII_Record_BGNSTR::ReadData() {
  if (parser == nullptr) return false;
  dates.Read(*parser);
  return true;
}

bool CGDSII_Record_BGNSTR::IsParentType() { return true; }

// Replaces each waiting element record by the entity it makes, then deletes the record. An element
// that makes no entity is dropped. References are also noted in their own list, which spares
// LinkReferences a search through all children.
void CGDSII_Record_BGNSTR::TurnPendingIntoEntities() {
  for (CGDSII_Record* element : pendingElements) {
    SVORN2DBaseEntity* entity = element->CreateBaseEntity();
    if (entity != nullptr) {
      const unsigned char type = element->GetRecordType();
      auto* reference =
          type == GDSII_SREF || type == GDSII_AREF ? AsReference(entity) : nullptr;
      try {
        // Both lists must agree: if the entity cannot be stored after its reference was, the
        // reference is taken out again before the outer handler deletes the entity. Otherwise
        // linking would follow a pointer to a deleted entity.
        if (reference != nullptr) references.push_back(reference);
        try {
          entities.push_back(entity);
        } catch (...) {
          if (reference != nullptr) references.pop_back();
          throw;
        }
      } catch (...) {
        if (file != nullptr) file->DeleteBaseEntity(entity);
      }
    }
    delete element;
  }
  pendingElements.clear();
}

// Takes ownership of the child only when it returns true; after false the child still belongs to
// the caller.
bool CGDSII_Record_BGNSTR::AddChild(CGDSII_Record* child) {
  if (child == nullptr) return false;
  const unsigned char type = child->GetRecordType();
  if (type == GDSII_STRNAME) {
    // A second name replaces the first. The comparison keeps a record that is added twice from
    // being deleted just before it is stored.
    if (strnameRecord != child) delete strnameRecord;
    strnameRecord = static_cast<CGDSII_Record_STRNAME*>(child);
    child->parent = this;
    return true;
  }
  if (!GDSIIIsElementType(type)) return false;
  // The records that describe an element come after it in the stream, so it can become an entity
  // only once the next element starts. This conversion empties the list, so at most one element is
  // waiting at a time.
  TurnPendingIntoEntities();
  try {
    pendingElements.push_back(child);
  } catch (...) {
    return false;
  }
  child->parent = this;
  return true;
}

// Only the name record can be detached; elements give false. Without deleteIt the caller owns the
// record from here on.
bool CGDSII_Record_BGNSTR::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  if (child == nullptr || child != strnameRecord) return false;
  strnameRecord = nullptr;
  if (deleteIt) delete child;
  return true;
}

// More than a question: on ENDSTR it also converts the last waiting element and trims the lists.
// Without this call that element would never reach the structure, as CreateBaseEntity does not
// look at waiting records.
bool CGDSII_Record_BGNSTR::IsLastChild(CGDSII_Record* child) {
  if (child == nullptr || child->GetRecordType() != GDSII_ENDSTR) return false;
  TurnPendingIntoEntities();
  // The structure is made only when its library closes: until then its list waits at its exact
  // size, not with the room its growth left (up to as much again, for every structure), and on
  // the file's thread already in the array the structure takes over.
  // A worker's list was made at its size by the file's thread and is sealed at its hand-over:
  // shrinking it here would move it into the worker's heap.
  const bool onWorker = CDECODER_StagingScope::Current() != nullptr;
  const bool sealedHere = !onWorker && SealEntities();
  // Shrinking only saves memory, so a failed allocation is ignored and the lists stay valid at
  // their larger size.
  try {
    if (!onWorker && !sealedHere) entities.shrink_to_fit();
    references.shrink_to_fit();
  } catch (...) {
  }
  return true;
}

// Deletes child records only; entities already made from them stay in the list or the sealed
// array.
void CGDSII_Record_BGNSTR::RemoveAllChildren() {
  delete strnameRecord;
  strnameRecord = nullptr;
  for (CGDSII_Record* element : pendingElements) delete element;
  pendingElements.clear();
}

// Makes the structure and gives it the collected entities. This works once: a second call would
// find nothing left and make a structure without children. On every failure the entities stay with
// this record, whose destructor deletes them.
SVORN2DBaseEntity* CGDSII_Record_BGNSTR::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityStructure);
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (structure == nullptr) {
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  if (strnameRecord != nullptr) structure->CopyString(structure->name, strnameRecord->name.c_str());
  // A list that is still unsealed is sealed now. An empty list must skip this, because
  // SealEntities returns false for it and a structure without children is valid.
  if (!entities.empty() && !SealEntities()) {
    file->DeleteBaseEntity(entity);
    return nullptr;
  }
  if (numSealed >= 1) {
    // The structure holds them now.
    structure->children = sealed;
    structure->numChildren = numSealed;
  } else {
    delete[] sealed;
  }
  sealed = nullptr;
  numSealed = 0;
  // From here the structure owns the children, so the destructor must no longer delete them.
  entitiesOwned = false;
  return structure;
}

bool CGDSII_Record_BGNSTR::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(entity);
  if (writer == nullptr || file == nullptr || structure == nullptr) return false;
  // A structure the file chooses to leave out counts as success, so it does not make the whole
  // library fail.
  if (!file->IsToWriteStructure(structure)) return true;
  dates.FromOptions(options);
  // 4 header bytes and twelve 2-byte date values make 28.
  const bool header = WriteHeader(28, 2);
  const bool written = dates.Write(*writer);
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool name = creator.CreateRecordAndWriteRecordData(GDSII_STRNAME, structure, options);
  if (structure->numChildren > 0 && structure->children != nullptr) {
    for (int i = 0; i < structure->numChildren; ++i) {
      SVORN2DBaseEntity* child = structure->children[i];
      if (child == nullptr) continue;
      // The type code is compared first, so the costly cast is made only for tools and not for
      // each shape.
      auto* tool = child->GetBaseEntityType() == BaseEntityTool
                       ? dynamic_cast<SVORN2DBaseStructure*>(child)
                       : nullptr;
      if (tool == nullptr) {
        creator.CreateRecordAndWriteRecordData(child, options);
        continue;
      }
      // A tool is written as its own children, in its place.
      if (tool->numChildren <= 0 || tool->children == nullptr) continue;
      for (int k = 0; k < tool->numChildren; ++k) {
        if (tool->children[k] != nullptr)
          creator.CreateRecordAndWriteRecordData(tool->children[k], options);
      }
    }
  }
  // The end marker is a bare 4-byte header, so it needs no entity.
  const bool end = creator.CreateRecordAndWriteRecordData(GDSII_ENDSTR, nullptr, options);
  return header && written && name && end;
}

// ---- BGNLIB

CGDSII_Record_BGNLIB::~CGDSII_Record_BGNLIB() {
  delete libnameRecord;
  delete unitsRecord;
  // Each structure record also deletes the entities it still owns; those already handed to a
  // structure survive.
  for (CGDSII_Record_BGNSTR* s : structureRecords) delete s;
}

bool CGDSII_Record_BGNLIB::ReadData() {
  if (parser == nullptr) return false;
  dates.Read(*parser);
  return true;
}

bool CGDSII_Record_BGNLIB::IsParentType() { return true; }

// Name and units are single, so a later record replaces and deletes the earlier one, while
// structure records add up in stream order. After false the child still belongs to the caller.
bool CGDSII_Record_BGNLIB::AddChild(CGDSII_Record* child) {
  if (child == nullptr) return false;
  switch (child->GetRecordType()) {
    case GDSII_LIBNAME:
      if (libnameRecord != child) delete libnameRecord;
      libnameRecord = static_cast<CGDSII_Record_LIBNAME*>(child);
      break;
    case GDSII_UNITS:
      if (unitsRecord != child) delete unitsRecord;
      unitsRecord = static_cast<CGDSII_Record_UNITS*>(child);
      break;
    case GDSII_BGNSTR:
      try {
        structureRecords.push_back(static_cast<CGDSII_Record_BGNSTR*>(child));
      } catch (...) {
        // Leaves before the parent is set, so a record that could not be stored does not point to
        // this one.
        return false;
      }
      break;
    default:
      return false;
  }
  child->parent = this;
  return true;
}

bool CGDSII_Record_BGNLIB::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  if (child == nullptr || child != libnameRecord) return false;
  libnameRecord = nullptr;
  if (deleteIt) delete child;
  return true;
}

// Unlike the structure record's version, this one changes nothing and may be asked at any time.
bool CGDSII_Record_BGNLIB::IsLastChild(CGDSII_Record* child) {
  return child != nullptr && child->GetRecordType() == GDSII_ENDLIB;
}

// Points each named reference at the structure of that name, breaks cycles and then marks the
// structures still in use. The caller's lists must run parallel to library.children: list i holds
// the references of child i.
void CGDSII_Record_BGNLIB::LinkReferences(SVORN2DBaseLibrary& library,
                                          ReferenceLists const* known) {
  if (library.numChildren <= 0 || library.children == nullptr) return;
  const int n = library.numChildren;
  std::unordered_map<std::string, int> byName;
  std::vector<SVORN2DBaseStructure*> structures(n, nullptr);
  for (int i = 0; i < n; ++i) {
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(library.children[i]);
    // The cast alone is not enough, since tools are handled through the same class. Children that
    // are not plain structures keep a null slot, so indexes still match the library's.
    if (s == nullptr || s->GetBaseEntityType() != BaseEntityStructure) continue;
    structures[i] = s;
    // A later structure of the same name replaces an earlier one.
    if (IsNamed(s)) byName[s->name] = i;
  }

  // The references of every structure, found once unless the caller knows them.
  ReferenceLists found;
  if (known == nullptr) {
    found.resize(n);
    for (int i = 0; i < n; ++i) {
      SVORN2DBaseStructure* s = structures[i];
      // Skipped structures keep an empty list at their index, so the lists stay in step with the
      // structures.
      if (s == nullptr || s->numChildren <= 0 || s->children == nullptr) continue;
      for (int k = 0; k < s->numChildren; ++k) {
        if (auto* ref = AsReference(s->children[k])) found[i].push_back(ref);
      }
    }
    known = &found;
  }
  ReferenceLists const& refs = *known;

  // Resolve by name; a structure never resolves a reference to itself.
  for (int i = 0; i < n; ++i) {
    SVORN2DBaseStructure* s = structures[i];
    if (s == nullptr) continue;
    for (SVORN2DBaseReference* ref : refs[i]) {
      if (ref->referenceName == nullptr || ref->referenceName[0] == '\0') continue;
      const auto it = byName.find(ref->referenceName);
      // With two structures named A at 0 and 3, the map holds 3. A reference to A from structure 0
      // or 1 goes to 3; one from structure 3 itself becomes null and does not fall back to 0. An
      // unknown name also gives null, which clears an older link.
      ref->referencedEntity =
          (it != byName.end() && structures[it->second] != s) ? structures[it->second] : nullptr;
    }
  }

  // Self references are already gone, but longer loops such as A using B using A are not. This
  // must come before the marking below, which counts only links that are left.
  VORNBreakReferenceCycles(structures, refs);

  // A structure is referenced when a reference that stays resolved names it.
  for (SVORN2DBaseStructure* s : structures) {
    // Old marks are cleared first, so a structure that lost its last reference becomes a top
    // again.
    if (s != nullptr) s->referenced = false;
  }
  for (int i = 0; i < n; ++i) {
    if (structures[i] == nullptr) continue;
    for (SVORN2DBaseReference* ref : refs[i]) {
      if (ref->referencedEntity == nullptr) continue;
      if (auto* target = dynamic_cast<SVORN2DBaseStructure*>(ref->referencedEntity))
        target->referenced = true;
    }
  }
}

// Builds the library from the collected records: name, structures, links, then units. If the child
// array cannot be made, the library is deleted and the entities stay with their structure records.
SVORN2DBaseEntity* CGDSII_Record_BGNLIB::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityLibrary);
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
  if (library == nullptr) {
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  if (libnameRecord != nullptr) library->CopyString(library->name, libnameRecord->name.c_str());
  const int n = static_cast<int>(structureRecords.size());
  if (n >= 1) {
    SVORN2DBaseEntity** children = file->CreateArrayOfEntityPointers(n, BaseEntityStructure);
    if (children == nullptr) {
      file->DeleteBaseEntity(entity);
      return nullptr;
    }
    // Only the structures actually made become children, in file order.
    int made = 0;
    // The references each structure record collected, one list per structure made; with the
    // room reserved, moving a list in cannot fail.
    ReferenceLists references;
    bool listed = true;
    try {
      references.reserve(structureRecords.size());
    } catch (...) {
      listed = false;  // linking then finds the references itself
    }
    // The child array and the reference lists grow together, so both have the same index for a
    // structure. With five records of which one makes nothing, four children and four lists
    // result, and numChildren is 4 although the array has room for 5.
    for (CGDSII_Record_BGNSTR* record : structureRecords) {
      SVORN2DBaseEntity* s = record->CreateBaseEntity();
      if (s == nullptr) continue;
      if (dynamic_cast<SVORN2DBaseStructure*>(s) == nullptr) {
        file->DeleteBaseEntity(s);
        continue;
      }
      children[made++] = s;
      if (listed) references.push_back(std::move(record->references));
    }
    library->children = children;
    library->numChildren = made;
    LinkReferences(*library, listed ? &references : nullptr);
  }
  file->InsertEntityIntoLayer(library);
  // With missing or unusable units the library keeps the values it was created with.
  if (unitsRecord != nullptr && unitsRecord->HasUsableUnits()) {
    library->userUnit = unitsRecord->userUnit;
    library->metersPerUnit = unitsRecord->metersPerUnit;
  }
  return library;
}

// Writes the children in two passes, split by the referenced flag that LinkReferences sets, so
// that no child is written twice. It goes on after a failure and reports it at the end.
bool CGDSII_Record_BGNLIB::WriteStructures(SVORN2DBaseLibrary& library, SDllSaveOptions* options) {
  bool ok = true;
  if (library.numChildren <= 0 || library.children == nullptr) return ok;
  CGDSII_RecordCreator creator(nullptr, writer, file);
  auto* const* children = library.children;
  const int n = library.numChildren;
  // Referenced structures first, so that every structure is defined before the tops use it.
  for (int i = 0; i < n; ++i) {
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(children[i]);
    if (s != nullptr && s->referenced) ok = creator.CreateRecordAndWriteRecordData(s, options) && ok;
  }
  const bool merge = options != nullptr && options->gdsiiMergeUnnamedTops;
  std::vector<SVORN2DBaseEntity*> gathered;
  for (int i = 0; i < n; ++i) {
    SVORN2DBaseEntity* child = children[i];
    if (child == nullptr) continue;
    auto* s = dynamic_cast<SVORN2DBaseStructure*>(child);
    if (s != nullptr && s->referenced) continue;
    // Unnamed tops are not written one by one: with merging on, two of them with 3 and 2 children
    // end as one structure with 5, written after all others. Named tops and children that are not
    // structures are written as they come.
    if (merge && s != nullptr && !IsNamed(s)) {
      if (s->numChildren > 0 && s->children != nullptr) {
        for (int k = 0; k < s->numChildren; ++k) {
          if (s->children[k] != nullptr) gathered.push_back(s->children[k]);
        }
      }
      continue;
    }
    ok = creator.CreateRecordAndWriteRecordData(child, options) && ok;
  }
  if (!gathered.empty()) {
    // A local structure that only borrows the gathered children: its array is taken back
    // before it goes, so no document entity is released with it.
    SVORN2DBaseStructure merged;
    merged.children = gathered.data();
    merged.numChildren = static_cast<int32_t>(gathered.size());
    ok = creator.CreateRecordAndWriteRecordData(&merged, options) && ok;
    merged.children = nullptr;
    merged.numChildren = 0;
  }
  return ok;
}

// The order of the calls is the order of the records in the stream and must stay: name, units,
// structures, end. Each result is held separately, so a failure does not stop the later records
// but still makes the whole call return false.
bool CGDSII_Record_BGNLIB::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* library = dynamic_cast<SVORN2DBaseLibrary*>(entity);
  if (writer == nullptr || library == nullptr) return false;
  dates.FromOptions(options);
  const bool header = WriteHeader(28, 2);
  const bool written = dates.Write(*writer);
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool name = creator.CreateRecordAndWriteRecordData(GDSII_LIBNAME, library, options);
  const bool units = creator.CreateRecordAndWriteRecordData(GDSII_UNITS, library, options);
  const bool structures = WriteStructures(*library, options);
  const bool end = creator.CreateRecordAndWriteRecordData(GDSII_ENDLIB, library, options);
  return header && written && name && units && structures && end;
}

// ---- records read and dropped

CGDSII_Record_GENERATIONS::~CGDSII_Record_GENERATIONS() = default;

bool CGDSII_Record_GENERATIONS::ReadData() {
  if (parser == nullptr) return false;
  // CGDSII_Record_BGNLIB::AddChild has no place for this record, so the value goes no further than
  // here.
  generations = parser->GetShort();
  return true;
}

CGDSII_Record_TAPENUM::~CGDSII_Record_TAPENUM() = default;

bool CGDSII_Record_TAPENUM::ReadData() {
  if (parser == nullptr) return false;
  tapeNumber = parser->GetShort();
  return true;
}

CGDSII_Record_NoPayload::~CGDSII_Record_NoPayload() = default;

// With no data to take in, this succeeds even without a parser.
bool CGDSII_Record_NoPayload::ReadData() { return true; }
