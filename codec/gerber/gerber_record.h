#pragma once

// The record base of the Gerber codec and the read side of its record creator. Every block of a
// file becomes at most one record, which reads its own words and changes the file object's
// state; parent records collect the records that follow them and build their entity from what
// they collected. A record belongs to whoever holds it until a parent keeps it; a kept record
// belongs to its parent.

#include <cstddef>
#include <cstdint>

#include "gerber_types.h"
#include "vorn_types.h"
#include "vorn_options.h"

class CGERBER_File;
class CGERBER_Parser;
class CGERBER_Writer;
class SVORN2DBaseEntity;
struct SGERBER_PlainBlock;

// Where a record came from: the block's stream offset and length, its type, the habitat (-1
// for records read from a block, 3 for the root, the end of file and polygon sets) and the
// layer in force.
struct SGERBER_RecordInfo {
  int64_t filePosition = 0;
  short blockLength = 0;
  eGERBER_RECORDTYPE recordType = GerberRecordNone;
  int habitatType = -1;
  short layerId = -1;
};

class CGERBER_Record {
 public:
  CGERBER_Record();
  CGERBER_Record(SGERBER_RecordInfo const& info, CGERBER_Parser* parser, CGERBER_Writer* writer,
                 CGERBER_File* file);
  virtual ~CGERBER_Record();
  CGERBER_Record(CGERBER_Record const&) = delete;
  CGERBER_Record& operator=(CGERBER_Record const&) = delete;

  // Reads the record's words from the parser's current block (the code not yet consumed).
  virtual bool ReadData() { return false; }
  virtual bool WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) { return false; }
  // Whether the record collects the records that follow it.
  virtual bool IsParentType() { return false; }
  // Offered each new record while this is the innermost open parent; true when kept.
  virtual bool AddChild(CGERBER_Record*) { return false; }
  virtual bool RemoveChild(CGERBER_Record*, bool) { return false; }
  // Whether the candidate closes this parent.
  virtual bool IsLastChild(CGERBER_Record*) { return false; }
  // A new entity owned by the caller, or null.
  virtual SVORN2DBaseEntity* CreateBaseEntity() { return nullptr; }
  // Whether the record, once read, holds nothing a later step uses: it makes no entity, keeps
  // no children and defines nothing. The reading of a Gerber file releases such a record as
  // soon as the root has taken it, so the memory of a read follows its entities, not its blocks.
  virtual bool IsSpent() { return false; }

  // Records are made and dropped once per block, and a read keeps one per aperture select: they
  // are cut from chunks of the calling thread and kept on its free lists when deleted (plain new
  // and delete in the sanitizer builds); the entry point gives the chunks back before it
  // returns. A record is deleted on the thread that made it.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size);
  // Frees the blocks the calling thread keeps for later records.
  static void ReleaseFreeBlocks();
  // The records of the calling thread alive now, and the most alive at once since the last
  // ResetPeakRecords: what a reading holds in records.
  static long long LiveRecords();
  static long long PeakRecords();
  static void ResetPeakRecords();

  CGERBER_Record* GetTopParent();
  eGERBER_RECORDTYPE GetRecordType() const { return recordType; }

  int64_t filePosition = 0;
  short blockLength = 0;
  eGERBER_RECORDTYPE recordType = GerberRecordNone;
  int habitatType = -1;
  short layerId = -1;
  CGERBER_Parser* parser = nullptr;
  CGERBER_Writer* writer = nullptr;
  CGERBER_File* file = nullptr;
  CGERBER_Record* parent = nullptr;

 protected:
  // A new entity of the type holding the count integer values, on the record's layer and filed
  // on it; null (nothing left behind) when it cannot be made or filled.
  SVORN2DBaseEntity* CreateEntityOnLayer(enumBaseEntityType type, int count, int* values);
  // A flash point at (x, y) with the aperture polarity, as above.
  SVORN2DBaseEntity* CreateFlashPoint(int x, int y, bool dark);
  friend SVORN2DBaseEntity* GerberCreateArcOrSegment(CGERBER_Record& record, int points[6]);
  // Whether the record can read: it has a parser and a file object.
  bool CanRead() const { return parser != nullptr && file != nullptr; }
};

// Made by the creator when no block is left; closes every open parent.
class CGERBER_Record_EOF : public CGERBER_Record {
 public:
  using CGERBER_Record::CGERBER_Record;
  ~CGERBER_Record_EOF() override;
  bool ReadData() override { return true; }
};

class CGERBER_RecordCreator {
 public:
  CGERBER_RecordCreator(CGERBER_Parser* parser, CGERBER_Writer* writer, CGERBER_File* file);
  virtual ~CGERBER_RecordCreator();

  virtual void SetParser(CGERBER_Parser* p) { parser = p; }
  virtual void SetWriter(CGERBER_Writer* w) { writer = w; }
  virtual void SetGERBERCodec(CGERBER_File* f) { file = f; }
  // Reads the next block and makes its record (null when the block starts none); at the end of
  // the input an end-of-file record. readOk is set only when a record read its data. False
  // without a parser or file object, or for an empty block.
  virtual bool CreateRecordAndReadRecordData(CGERBER_Record*& record, bool& readOk);
  // The reading's fast path for a plain block the parser has peeked (CGERBER_Parser::
  // PeekPlainBlock): reads it and gives its record as CreateRecordAndReadRecordData would (a
  // coordinate block, D03, an aperture select, G01, G36, G37; null for D01 and D02, which only
  // set the exposure). False, nothing read, when the block is left to
  // CreateRecordAndReadRecordData.
  bool CreateRecordOfPlainBlock(SGERBER_PlainBlock const& block, CGERBER_Record*& record);
  // Writes one entity (gerber_write_creator.cpp): false without a writer, for a null entity or
  // one the file object's filter leaves out. A structure or tool is written as its children,
  // under a guard against cycles and endless nesting (false when it refuses), true when empty;
  // any other entity by the writer record of its type, after the layer change it needs.
  virtual bool CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // Writes a fixed record: FS, MO, M02 or the aperture D10 (GerberRecordDefaultAperture); false
  // for any other type.
  virtual bool CreateRecordAndWriteRecordData(eGERBER_RECORDTYPE type, SVORN2DBaseEntity* entity,
                                              SDllSaveOptions* options);
  // A record made for writing: position -1, no length, habitat -1, layer -1, no parent.
  static SGERBER_RecordInfo WriteInfo(eGERBER_RECORDTYPE type);

 protected:
  // The record of a read type, or null for the types that make none.
  virtual CGERBER_Record* MakeReadRecord(SGERBER_RecordInfo const& info);
  // The writer record of an entity type, or null for a type that Gerber does not write.
  virtual CGERBER_Record* MakeWriteRecord(enumBaseEntityType entityType);

  CGERBER_Parser* parser;
  CGERBER_Writer* writer;
  CGERBER_File* file;
};
