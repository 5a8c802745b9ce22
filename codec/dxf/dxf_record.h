#pragma once

// The record model of the DXF codec. Every group-code/value pair that is read, and every entity
// that is written, passes through a record. CDXF_Record fixes the protocol by which the read
// driver builds a tree of records (a parent collects the records that follow it until
// IsLastChild says it has ended) and by which records write themselves. CDXF_RecordCreator is
// the factory; its four shared records (an integer, a real, a text and the end mark) stand in
// turn for every value pair and end mark, so reading allocates only for entities, sections,
// tables, blocks and table entries.

#include <cstdint>
#include <string>

#include "dxf_record_type.h"
#include "entity.h"
#include "vorn_export.h"

class CDXF_File;
class CDXF_Parser;
class CDXF_Writer;
struct SDllSaveOptions;

// The header handed to every record: the stream position of the pair's group-code line, the
// code read (0 for records named by a group-0 value) and the record type.
struct SDXF_RecordInfo {
  int64_t filePosition = -1;
  int32_t groupCode = -999;
  eDXF_RECORDTYPE recordType = eDXF_UNKNOWN;
};

// What a record holds, for the parents that take values out of the shared records.
enum eDXF_RECORDKIND : int32_t {
  eDXF_KIND_OTHER = 0,
  eDXF_KIND_INT = 1,
  eDXF_KIND_DOUBLE = 2,
  eDXF_KIND_STRING = 3,
  eDXF_KIND_END = 4,
};

class VORN_EXPORT CDXF_Record {
 public:
  CDXF_Record(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
              CDXF_File* file, eDXF_RECORDKIND kind = eDXF_KIND_OTHER);
  virtual ~CDXF_Record();
  CDXF_Record(CDXF_Record const&) = delete;
  CDXF_Record& operator=(CDXF_Record const&) = delete;

  // Whether the driver may delete the record when nobody keeps it (true).
  virtual bool IsDeletableRecord();
  // Clears the value before a shared record is reused (false, nothing done).
  virtual bool ResetVariables();
  // Takes the record's own value from the current line (false).
  virtual bool ReadData();
  // Writes the entity in this record's DXF form (false here; the writers override it).
  virtual bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // Whether the record collects the records that follow (false).
  virtual bool IsParentType();
  // Offers a following record; true when this record takes it over (false).
  virtual bool AddChild(CDXF_Record* record);
  // Whether the record ends this one (true).
  virtual bool IsLastChild(CDXF_Record* record);
  // The model entity made from what was collected (null); owned by the caller.
  virtual SVORN2DBaseEntity* CreateBaseEntity();

  // The header as a new pair overwrites it in a shared record.
  void SetInfo(SDXF_RecordInfo const& info) {
    filePosition = info.filePosition;
    groupCode = info.groupCode;
    recordType = info.recordType;
  }

  int64_t filePosition;
  int32_t groupCode;
  eDXF_RECORDTYPE recordType;
  CDXF_Parser* parser;
  CDXF_Writer* writer;
  CDXF_File* file;
  CDXF_Record* parent = nullptr;
  const eDXF_RECORDKIND kind;
};

// The three value records and the end mark, shared by every pair they stand for. ReadData
// fails only without a parser: a malformed value leaves the cleared value and counts as read.
class VORN_EXPORT CDXF_Record_Int : public CDXF_Record {
 public:
  CDXF_Record_Int(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                  CDXF_File* file);
  bool IsDeletableRecord() override { return false; }
  bool ResetVariables() override;
  bool ReadData() override;
  int value = 0;
};

class VORN_EXPORT CDXF_Record_Double : public CDXF_Record {
 public:
  CDXF_Record_Double(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                     CDXF_File* file);
  bool IsDeletableRecord() override { return false; }
  bool ResetVariables() override;
  bool ReadData() override;
  double value = 0.0;
};

class VORN_EXPORT CDXF_Record_String : public CDXF_Record {
 public:
  CDXF_Record_String(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                     CDXF_File* file);
  bool IsDeletableRecord() override { return false; }
  bool ResetVariables() override;
  bool ReadData() override;
  std::string value;
};

class VORN_EXPORT CDXF_Record_End : public CDXF_Record {
 public:
  CDXF_Record_End(SDXF_RecordInfo const& info, CDXF_Parser* parser, CDXF_Writer* writer,
                  CDXF_File* file);
  bool IsDeletableRecord() override { return false; }
  bool ReadData() override { return true; }
};

// The value of a shared record when the child is one of that kind for the group code; null
// otherwise.
int const* IntValue(CDXF_Record const* child, int code);
double const* DoubleValue(CDXF_Record const* child, int code);
std::string const* StringValue(CDXF_Record const* child, int code);
// Whether the child is the end mark of that type (ENDSEC, ENDBLK, EOF, SEQEND, ENDTAB).
bool IsEndRecord(CDXF_Record const* child, eDXF_RECORDTYPE type);
// Whether the child is a record of an entity that sections and blocks collect: ARC, CIRCLE,
// ELLIPSE, INSERT, LINE, LWPOLYLINE, POINT, POLYLINE, SOLID, TEXT or an unsupported entity.
bool IsEntityRecord(CDXF_Record const* child);
// Whether the child closes every open entity, also one waiting for its SEQEND: the end of the
// input, ENDBLK, ENDSEC, a SECTION or a BLOCK record.
bool IsStructureEnd(CDXF_Record const* child);

// The factory of records: reads one pair and hands out the record for it. A short-lived local
// object of each read, recognition test and write; its shared records live from
// CreateNondeletableEntities to DestroyNondeletableEntities.
class VORN_EXPORT CDXF_RecordCreator {
 public:
  CDXF_RecordCreator(CDXF_Parser* parser, CDXF_Writer* writer, CDXF_File* file);
  ~CDXF_RecordCreator();
  CDXF_RecordCreator(CDXF_RecordCreator const&) = delete;
  CDXF_RecordCreator& operator=(CDXF_RecordCreator const&) = delete;

  bool CreateNondeletableEntities();
  bool DestroyNondeletableEntities();
  void SetParser(CDXF_Parser* p) { parser = p; }
  void SetWriter(CDXF_Writer* w) { writer = w; }
  void SetDXFCodec(CDXF_File* f) { file = f; }
  // While set, a group-0 name that the parser does not know makes an unsupported-entity
  // record, so that its groups are dropped with it rather than taken by the entity before it.
  // The read driver sets it; the recognition test leaves it off.
  void SetUnknownNamesAsUnsupported(bool on) { unknownAsUnsupported = on; }

  // The record type of a non-zero group code.
  static eDXF_RECORDTYPE GetRecordType(int groupCode);
  // The record type named by the current line (group 0).
  eDXF_RECORDTYPE GetRecordType();
  // Reads one pair. False without a parser or a file. record is the shared or new record for
  // the pair, null for a pair that makes none; ok is the record's ReadData result. The end of
  // the input, a line without an integer code or a negative code give the shared end record
  // typed eDXF_EOF, ok untouched.
  bool CreateRecordAndReadRecordData(CDXF_Record*& record, bool& ok);

  // Writes one entity through a temporary record of the class its type picks (a polygon or
  // polyline of two points a LINE unless it is a wide or DXF-polyline polyline; a SOLID for a
  // polygon of subtype 7 with three or four corners; structures as BLOCKs, references as
  // INSERTs). False for a null entity, without a writer, for an entity the partial save's
  // layer filter rejects, for a type without a writer record (tool, font, grid, file), and for
  // a shape whose numbers, after units and transformation, are not all finite (nothing is
  // written for it then).
  bool CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // Writes through a record of the given type: INSERT, a section kind or the LAYER table. The
  // entity may be null; the filter applies to a non-null one.
  bool CreateRecordAndWriteRecordData(eDXF_RECORDTYPE type, SVORN2DBaseEntity* entity,
                                      SDllSaveOptions* options);
  // One pair each: the group-code line (three characters wide) and the value line. False
  // without a writer; true, nothing written, for a type outside the writer's table.
  bool WriteRecordInt(eDXF_RECORDTYPE type, int const& value);
  bool WriteRecordDouble(eDXF_RECORDTYPE type, double value, double const& precision);
  // For the group-0 types the value line is the DXF name and text is ignored.
  bool WriteRecordString(eDXF_RECORDTYPE type, char const* text);

  CDXF_Writer* GetWriter() const { return writer; }
  CDXF_File* GetFile() const { return file; }

  CDXF_Record_Double* recordDouble = nullptr;
  CDXF_Record_End* recordEnd = nullptr;
  CDXF_Record_Int* recordInt = nullptr;
  CDXF_Record_String* recordString = nullptr;

 private:
  CDXF_Record* MakeRecord(SDXF_RecordInfo const& info);

  CDXF_Parser* parser;
  CDXF_Writer* writer;
  CDXF_File* file;
  bool unknownAsUnsupported = false;
};
