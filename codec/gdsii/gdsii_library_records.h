#pragma once

// The frame of a GDSII file: HEADER, the library (BGNLIB, LIBNAME, UNITS, ENDLIB), the
// structures (BGNSTR, STRNAME, ENDSTR) and the library header records that are read and
// dropped.

#include <string>
#include <vector>

#include "gdsii_record.h"
#include "reference_cycles.h"

class SVORN2DBaseLibrary;
class SVORN2DBaseReference;
class SVORN2DBaseStructure;

// Twelve shorts of dates, as BGNLIB and BGNSTR carry them.
struct VORN_EXPORT SGDSII_Dates {
  short values[12] = {};
  void Read(CGDSII_Parser& parser);
  // Both dates from the save time of the options (year counted from 1900), or zero.
  void FromOptions(SDllSaveOptions const* options);
  bool Write(CGDSII_Writer& writer) const;
};

class VORN_EXPORT CGDSII_Record_HEADER : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_HEADER() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  // Version 5: 00 06 00 02 00 05.
  bool WriteData(SDllSaveOptions* options) override;

  short version = 0;
};

class VORN_EXPORT CGDSII_Record_LIBNAME : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_LIBNAME() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  std::string name;
};

class VORN_EXPORT CGDSII_Record_UNITS : public CGDSII_Record {
 public:
  CGDSII_Record_UNITS(SGDSII_RecordInfo const& info, CGDSII_Parser* parser, CGDSII_Writer* writer,
                      CGDSII_File* file);
  ~CGDSII_Record_UNITS() override;
  // Reads both reals and, when they are usable (both above 0), gives the document its units
  // and coordinate format through the file.
  bool ReadData() override;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // The options' userUnit and metersPerUnit (1.0 and 1.0 without options).
  bool WriteData(SDllSaveOptions* options) override;
  bool IsParentType() override;
  // Every record closes it.
  bool IsLastChild(CGDSII_Record* child) override;
  // Applies the units again; null.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  // Both above 0: a UNITS record with another value is ignored.
  bool HasUsableUnits() const;
  // trunc(0.0001 - log10(u1)) for u1 > 0, else 0.
  static short DecimalsForUnit(double userUnit);

  double userUnit;
  double metersPerUnit;

 private:
  void InitializeVariables();
  void ApplyUnits();
};

class VORN_EXPORT CGDSII_Record_ENDLIB : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_ENDLIB() override;
  bool ReadData() override;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // 00 04 04 00, then the zero fill to a multiple of 2048 bytes.
  bool WriteData(SDllSaveOptions* options) override;
};

class VORN_EXPORT CGDSII_Record_STRNAME : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_STRNAME() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;

  std::string name;
};

class VORN_EXPORT CGDSII_Record_ENDSTR : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_ENDSTR() override;
  bool ReadData() override;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteData(SDllSaveOptions* options) override;
};

// A structure being read: its name and the entities of its elements. An element record waits
// in the pending list until the next element or ENDSTR arrives, which turns it into its entity.
class VORN_EXPORT CGDSII_Record_BGNSTR : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_BGNSTR() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  // Deletes the STRNAME record and every pending element record.
  void RemoveAllChildren();
  // Moves the entities into the array the structure will hold (the document's, made at their
  // number), so that the library's closing hands it over instead of copying every list while
  // all of them are held. Only on the file's thread: a worker's lists are sealed when their
  // chunk is handed over. False when memory ran out (the list stays as it was).
  bool SealEntities();
  // The number of entities, sealed or not.
  size_t NumEntities() const { return sealed != nullptr ? static_cast<size_t>(numSealed) : entities.size(); }
  // Removes, in order, the entities for which remove answers true (sealed or not).
  template <class Remove>
  void RemoveEntitiesIf(Remove&& remove) {
    if (sealed == nullptr) {
      std::erase_if(entities, remove);
      return;
    }
    int kept = 0;
    for (int i = 0; i < numSealed; ++i) {
      if (!remove(sealed[i])) sealed[kept++] = sealed[i];
    }
    for (int i = kept; i < numSealed; ++i) sealed[i] = nullptr;
    numSealed = kept;
  }

  SGDSII_Dates dates;
  CGDSII_Record_STRNAME* strnameRecord = nullptr;
  std::vector<CGDSII_Record*> pendingElements;
  // The entities while the structure is read; once sealed, the array of numSealed of them.
  std::vector<SVORN2DBaseEntity*> entities;
  SVORN2DBaseEntity** sealed = nullptr;
  int numSealed = 0;
  // The references among the entities, in entity order: linking then never has to look at
  // the shapes, which are nearly all of a large structure's children.
  std::vector<SVORN2DBaseReference*> references;
  bool entitiesOwned = true;

 private:
  void TurnPendingIntoEntities();
};

// A library being read: its name, units and structures. Closed by ENDLIB, it makes the library
// entity with its structures and links the references to the structures they name.
class VORN_EXPORT CGDSII_Record_BGNLIB : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_BGNLIB() override;
  bool ReadData() override;
  using CGDSII_Record::WriteData;
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool IsParentType() override;
  bool AddChild(CGDSII_Record* child) override;
  bool RemoveChild(CGDSII_Record* child, bool deleteIt) override;
  bool IsLastChild(CGDSII_Record* child) override;
  SVORN2DBaseEntity* CreateBaseEntity() override;

  // The references of each of a library's children, in child order.
  using ReferenceLists = VORNReferenceLists;

  // Resolves every reference of the library's structures by name (a structure never resolves
  // a reference to itself), leaves unresolved every reference that would close a cycle, and
  // sets the referenced flags from the references that stay resolved. known, when given,
  // holds the references of every child (exactly one list per child); otherwise the children
  // are looked through once to find them.
  static void LinkReferences(SVORN2DBaseLibrary& library, ReferenceLists const* known = nullptr);

  SGDSII_Dates dates;
  CGDSII_Record_LIBNAME* libnameRecord = nullptr;
  CGDSII_Record_UNITS* unitsRecord = nullptr;
  std::vector<CGDSII_Record_BGNSTR*> structureRecords;

 private:
  bool WriteStructures(SVORN2DBaseLibrary& library, SDllSaveOptions* options);
};

// Library header records that are read and dropped.
class VORN_EXPORT CGDSII_Record_GENERATIONS : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_GENERATIONS() override;
  bool ReadData() override;
  short generations = 3;
};

class VORN_EXPORT CGDSII_Record_TAPENUM : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_TAPENUM() override;
  bool ReadData() override;
  short tapeNumber = -1;
};

// Records whose payload nothing uses: ReadData reads nothing and succeeds.
class VORN_EXPORT CGDSII_Record_NoPayload : public CGDSII_Record {
 public:
  using CGDSII_Record::CGDSII_Record;
  ~CGDSII_Record_NoPayload() override;
  bool ReadData() override;
};

#define GDSII_NO_PAYLOAD_RECORD(NAME)                                 \
  class VORN_EXPORT CGDSII_Record_##NAME : public CGDSII_Record_NoPayload { \
   public:                                                            \
    using CGDSII_Record_NoPayload::CGDSII_Record_NoPayload;           \
  }

GDSII_NO_PAYLOAD_RECORD(REFLIBS);
GDSII_NO_PAYLOAD_RECORD(FONTS);
GDSII_NO_PAYLOAD_RECORD(ATTRTABLE);
GDSII_NO_PAYLOAD_RECORD(TAPECODE);
GDSII_NO_PAYLOAD_RECORD(FORMAT);
GDSII_NO_PAYLOAD_RECORD(MASK);
GDSII_NO_PAYLOAD_RECORD(ENDMASKS);
