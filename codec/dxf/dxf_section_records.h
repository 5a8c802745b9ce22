#pragma once

// The records of the DXF file's frame: SECTION, TABLE with its LAYER entries, BLOCK and the
// root of a read, which turns the BLOCKS and ENTITIES sections into one model library.

#include <string>
#include <vector>

#include "dxf_entity_records.h"
#include "dxf_record.h"

class SVORN2DBaseLibrary;
class SVORN2DBaseStructure;

// Entity records taken as children and completed (turned into entities) when the next one
// arrives or the collector ends; shared by sections and blocks.
class VORN_EXPORT CDXF_PendingEntities {
 public:
  ~CDXF_PendingEntities();
  // Completes every pending record except keep, which is not destroyed.
  void Complete(CDXF_File* file, CDXF_Record const* keep = nullptr);
  void Add(CDXF_Record* record, CDXF_Record* parent);
  // Gives up the entities made so far.
  std::vector<SVORN2DBaseEntity*> TakeEntities();
  // Deletes what is left (records and entities) through the file.
  void Release(CDXF_File* file);
  std::vector<SVORN2DBaseEntity*> const& Entities() const { return entities; }

 private:
  std::vector<CDXF_Record*> pendingRecords;
  std::vector<SVORN2DBaseEntity*> entities;
};

class VORN_EXPORT CDXF_Record_SECTION : public CDXF_Record {
 public:
  using CDXF_Record::CDXF_Record;
  ~CDXF_Record_SECTION() override;
  bool ReadData() override { return true; }
  bool IsParentType() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record* child) override;
  // A library of the block structures for "BLOCKS", a library with the one structure
  // "ENTITIES" for "ENTITIES", null for every other section.
  SVORN2DBaseEntity* CreateBaseEntity() override;
  SVORN2DBaseEntity* CreateBaseEntityBlocks();
  SVORN2DBaseEntity* CreateBaseEntityEntities();

  std::string sectionName;
  CDXF_PendingEntities pending;

  // Writing: the section its record type names, of the library given.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // The run of joinable polylines that starts at child start, as one polyline; index is left
  // at the last child joined.
  bool WriteDataConnectedLines(int& index, int start, SVORN2DBaseStructure* structure,
                               SDllSaveOptions* options);
  bool WriteDataBlocks(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  bool WriteDataEntities(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  bool WriteDataHeader(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  bool WriteDataTables(SVORN2DBaseEntity* entity, SDllSaveOptions* options);

  // Writes the children of a structure or tool in place: a tool's children inline, with
  // connect runs of joinable polylines as one. The conjunction of the children's results.
  static bool WriteChildren(CDXF_Record const& record, SVORN2DBaseStructure* structure,
                            SDllSaveOptions* options, bool connect);
};

class VORN_EXPORT CDXF_Record_LAYER : public CDXF_Record_Entity {
 public:
  using CDXF_Record_Entity::CDXF_Record_Entity;
  bool IsDeletableRecord() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record* child) override {
    return child != nullptr && child->groupCode == 0;
  }
  void SetLayerId(short id) { layerId = id; }
  void SetStandardFlags(int flags) {
    standardFlags = flags;
    standardFlagsSet = true;
  }
  void SetColorNumber(int number) {
    colorNumber = number;
    colorNumberSet = true;
  }
  void SetLinetypeName(std::string const& name) {
    linetypeName = name;
    linetypeNameSet = true;
  }

  short layerId = 0;
  bool standardFlagsSet = false;
  int standardFlags = 0;
  bool linetypeNameSet = false;
  std::string linetypeName;
  // One entry of the LAYER table.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};

// A table of the TABLES section. Its LAYER entries are collected and dropped with it: the
// layers of a read file come from the entities that name them.
class VORN_EXPORT CDXF_Record_TABLE : public CDXF_Record {
 public:
  using CDXF_Record::CDXF_Record;
  ~CDXF_Record_TABLE() override;
  bool ReadData() override { return true; }
  bool IsParentType() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record* child) override;

  std::string tableName;
  bool maxEntriesSet = false;
  int maxEntries = 0;
  std::vector<CDXF_Record*> layerRecords;
  // The LAYER table (record type eDXF_TABLE_LAYER) from the save's layer list: one entry per
  // DXF layer name (the first entry that gives it), then "DEFAULT_LAYER".
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  bool WriteDataLayer(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
};

class VORN_EXPORT CDXF_Record_BLOCK : public CDXF_Record {
 public:
  using CDXF_Record::CDXF_Record;
  ~CDXF_Record_BLOCK() override;
  bool ReadData() override { return true; }
  bool IsParentType() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record* child) override;
  // A structure (referenced) named by group 2 or 3 holding the block's entities. The base
  // point does not move them.
  SVORN2DBaseEntity* CreateBaseEntity() override;

  std::string blockName;
  std::string layerName;
  SDXF_First basePointX, basePointY, basePointZ;
  CDXF_PendingEntities pending;

  // Writing a structure (type 26) as BLOCK ... ENDBLK under the block name the save planned
  // for it; true, nothing written, for a structure the walk did not choose; false for one
  // without children.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
  // A tool's children inline in the block being written.
  bool WriteData_Tool(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // The block of a structure or a tool (a tool in the BLOCKS section holds its children).
  bool WriteBlock(SVORN2DBaseStructure* structure, SDllSaveOptions* options);
};

// The root of a read: takes the SECTION records and, at the end of the file, merges what the
// sections made into one library named after the file, binds the references by block name and
// breaks reference cycles.
class VORN_EXPORT CDXF_Record_Library : public CDXF_Record {
 public:
  using CDXF_Record::CDXF_Record;
  ~CDXF_Record_Library() override;
  bool ReadData() override { return true; }
  bool IsParentType() override { return true; }
  bool AddChild(CDXF_Record* child) override;
  bool IsLastChild(CDXF_Record* child) override { return IsEndRecord(child, eDXF_EOF); }
  SVORN2DBaseEntity* CreateBaseEntity() override;

  // Binds every reference of the library's structures to the last block of its name (never
  // to the structure holding it), then leaves the reference that closes a cycle unbound.
  static void LinkReferences(SVORN2DBaseLibrary& library);

  std::vector<CDXF_Record_SECTION*> sections;
  // Writing the whole file: HEADER, TABLES, BLOCKS, ENTITIES and EOF.
  bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) override;
};
