/*
 * Turns the pairs of lines in a DXF file into record objects, and record types with values back
 * into such pairs. When reading, CreateRecordAndReadRecordData takes a code line and a value line,
 * derives the record type, lets MakeRecord choose the object and has that object read its value
 * from the parser's current line. Plain values and end marks use four shared records that are
 * reused for each group, while entities, tables and sections get a new object each.
 * CreateNondeletableEntities must therefore run before reading, and a shared value must be used
 * before the next group is read. When writing, the type is mapped back to its group code or entity
 * name and handed to the writer.
 */
#include "dxf_record.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

#include "dxf_entity_records.h"
#include "dxf_file.h"
#include "dxf_parser.h"
#include "dxf_section_records.h"
#include "dxf_writer.h"

CDXF_Record::CDXF_Record(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w, CDXF_File* f,
                         eDXF_RECORDKIND k)
    : filePosition(info.filePosition),
      groupCode(info.groupCode),
      recordType(info.recordType),
      parser(p),
      writer(w),
      file(f),
      kind(k) {}

CDXF_Record::~CDXF_Record() = default;
// These base versions make a record that holds nothing: it reads and writes no data, takes no
// children and creates no entity. Each kind of record overrides what it supports, and a record
// that must not be deleted has to say so here.
bool CDXF_Record::IsDeletableRecord() { return true; }
bool CDXF_Record::ResetVariables() { return false; }
bool CDXF_Record::ReadData() { return false; }
bool CDXF_Record::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) { return false; }
bool CDXF_Record::IsParentType() { return false; }
bool CDXF_Record::AddChild(CDXF_Record*) { return false; }
bool CDXF_Record::IsLastChild(CDXF_Record*) { return true; }
SVORN2DBaseEntity* CDXF_Record::CreateBaseEntity() { return nullptr; }

CDXF_Record_Int::CDXF_Record_Int(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w,
                                 CDXF_File* f)
    : CDXF_Record(info, p, w, f, eDXF_KIND_INT) {}
bool CDXF_Record_Int::ResetVariables() {
  value = 0;
  return true;
}
bool CDXF_Record_Int::ReadData() {
  if (parser == nullptr) return false;
  // The result of the read is ignored on purpose of the return value: text that is no number
  // leaves value untouched, so after ResetVariables it is 0, and the record still counts as read.
  // Only a missing parser gives false.
  parser->ReadInt(value, -1);
  return true;
}

CDXF_Record_Double::CDXF_Record_Double(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w,
                                       CDXF_File* f)
    : CDXF_Record(info, p, w, f, eDXF_KIND_DOUBLE) {}
bool CDXF_Record_Double::ResetVariables() {
  value = 0.0;
  return true;
}
bool CDXF_Record_Double::ReadData() {
  if (parser == nullptr) return false;
  // A blank line leaves value as it was, which is 0.0 after a reset, and the call still succeeds.
  parser->ReadDouble(value, -1);
  return true;
}

CDXF_Record_String::CDXF_Record_String(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w,
                                       CDXF_File* f)
    : CDXF_Record(info, p, w, f, eDXF_KIND_STRING) {}
// Needed before each reuse, because ReadString appends: without the clearing, a layer name read
// after the text "AB" would begin with "AB".
bool CDXF_Record_String::ResetVariables() {
  value.clear();
  return true;
}
bool CDXF_Record_String::ReadData() {
  if (parser == nullptr) return false;
  parser->ReadString(value, -1);
  return true;
}

CDXF_Record_End::CDXF_Record_End(SDXF_RecordInfo const& info, CDXF_Parser* p, CDXF_Writer* w,
                                 CDXF_File* f)
    : CDXF_Record(info, p, w, f, eDXF_KIND_END) {}

// The kind is compared before the cast, so a record of another class with the same group code is
// never read as an integer. The pointer leads into the record itself; for the shared integer
// record the number changes with the next integer group, so a caller that needs it longer must
// copy it.
int const* IntValue(CDXF_Record const* child, int code) {
  if (child == nullptr || child->kind != eDXF_KIND_INT || child->groupCode != code) return nullptr;
  return &static_cast<CDXF_Record_Int const*>(child)->value;
}

double const* DoubleValue(CDXF_Record const* child, int code) {
  if (child == nullptr || child->kind != eDXF_KIND_DOUBLE || child->groupCode != code)
    return nullptr;
  return &static_cast<CDXF_Record_Double const*>(child)->value;
}

std::string const* StringValue(CDXF_Record const* child, int code) {
  if (child == nullptr || child->kind != eDXF_KIND_STRING || child->groupCode != code)
    return nullptr;
  return &static_cast<CDXF_Record_String const*>(child)->value;
}

// The shared end record serves several end marks, so the kind alone is not enough and the type has
// to match too.
bool IsEndRecord(CDXF_Record const* child, eDXF_RECORDTYPE type) {
  return child != nullptr && child->kind == eDXF_KIND_END && child->recordType == type;
}

// VERTEX is left out, as it is part of a polyline and no entity of its own. Unsupported entities
// are included, so a caller sees them as entities even though their type is not handled. The kind
// test keeps value and end records out.
bool IsEntityRecord(CDXF_Record const* child) {
  if (child == nullptr || child->kind != eDXF_KIND_OTHER) return false;
  switch (child->recordType) {
    case eDXF_ARC:
    case eDXF_CIRCLE:
    case eDXF_ELLIPSE:
    case eDXF_INSERT:
    case eDXF_LINE:
    case eDXF_LWPOLYLINE:
    case eDXF_POINT:
    case eDXF_POLYLINE:
    case eDXF_SOLID:
    case eDXF_TEXT:
    case eDXF_UNSUPPORTED:
      return true;
    default:
      return false;
  }
}

// Besides the proper end marks, the start of another SECTION or BLOCK ends a structure, which
// covers a file where the end mark is absent. ENDTAB and SEQEND do not count, since they close a
// table or a polyline.
bool IsStructureEnd(CDXF_Record const* child) {
  if (child == nullptr) return false;
  if (child->kind == eDXF_KIND_END)
    return child->recordType == eDXF_EOF || child->recordType == eDXF_ENDBLK ||
           child->recordType == eDXF_ENDSEC;
  return child->recordType == eDXF_SECTION || child->recordType == eDXF_BLOCK;
}

CDXF_RecordCreator::CDXF_RecordCreator(CDXF_Parser* p, CDXF_Writer* w, CDXF_File* f)
    : parser(p), writer(w), file(f) {}

CDXF_RecordCreator::~CDXF_RecordCreator() { DestroyNondeletableEntities(); }

// Calling it again is allowed, since the old records are released first. It is all or nothing:
// when one allocation fails, the others are deleted and the pointers are null. The group code and
// file position are filled in later, by SetInfo in MakeRecord.
bool CDXF_RecordCreator::CreateNondeletableEntities() {
  DestroyNondeletableEntities();
  SDXF_RecordInfo info;
  info.recordType = eDXF_DOUBLE;
  recordDouble = new (std::nothrow) CDXF_Record_Double(info, parser, writer, file);
  info.recordType = eDXF_END;
  recordEnd = new (std::nothrow) CDXF_Record_End(info, parser, writer, file);
  info.recordType = eDXF_INT;
  recordInt = new (std::nothrow) CDXF_Record_Int(info, parser, writer, file);
  info.recordType = eDXF_STRING;
  recordString = new (std::nothrow) CDXF_Record_String(info, parser, writer, file);
  if (recordDouble == nullptr || recordEnd == nullptr || recordInt == nullptr ||
      recordString == nullptr) {
    DestroyNondeletableEntities();
    return false;
  }
  return true;
}

bool CDXF_RecordCreator::DestroyNondeletableEntities() {
  delete recordDouble;
  delete recordEnd;
  delete recordInt;
  delete recordString;
  // Resetting the pointers lets the destructor call this again without deleting twice. Deleting
  // null does nothing, so a creator used only for writing, which may have no shared records, is
  // handled as well.
  recordDouble = nullptr;
  recordEnd = nullptr;
  recordInt = nullptr;
  recordString = nullptr;
  return true;
}

// Maps a nonzero group code to its type; codes without an entry, such as 4, give eDXF_UNKNOWN. A
// new code has to be added in KindOfGroup as well, or it is read as no value, and in GroupCodeOf
// and the group tests for writing.
eDXF_RECORDTYPE CDXF_RecordCreator::GetRecordType(int code) {
  switch (code) {
    case 1:
      return eDXF_GROUP_1;
    case 2:
      return eDXF_GROUP_2;
    case 3:
      return eDXF_GROUP_3;
    case 5:
      return eDXF_GROUP_5;
    case 6:
      return eDXF_GROUP_6;
    case 7:
      return eDXF_GROUP_7;
    case 8:
      return eDXF_GROUP_8;
    case 9:
      return eDXF_GROUP_9;
    case 10:
      return eDXF_GROUP_10;
    case 20:
      return eDXF_GROUP_20;
    case 30:
      return eDXF_GROUP_30;
    case 11:
      return eDXF_GROUP_11;
    case 21:
      return eDXF_GROUP_21;
    case 31:
      return eDXF_GROUP_31;
    case 12:
      return eDXF_GROUP_12;
    case 22:
      return eDXF_GROUP_22;
    case 32:
      return eDXF_GROUP_32;
    case 13:
      return eDXF_GROUP_13;
    case 23:
      return eDXF_GROUP_23;
    case 33:
      return eDXF_GROUP_33;
    case 39:
      return eDXF_GROUP_39;
    case 40:
      return eDXF_GROUP_40;
    case 41:
      return eDXF_GROUP_41;
    case 42:
      return eDXF_GROUP_42;
    case 43:
      return eDXF_GROUP_43;
    case 44:
      return eDXF_GROUP_44;
    case 45:
      return eDXF_GROUP_45;
    case 46:
      return eDXF_GROUP_46;
    case 47:
      return eDXF_GROUP_47;
    case 50:
      return eDXF_GROUP_50;
    case 51:
      return eDXF_GROUP_51;
    case 60:
      return eDXF_GROUP_60;
    case 62:
      return eDXF_GROUP_62;
    case 66:
      return eDXF_GROUP_66;
    case 70:
      return eDXF_GROUP_70;
    case 71:
      return eDXF_GROUP_71;
    case 72:
      return eDXF_GROUP_72;
    case 73:
      return eDXF_GROUP_73;
    case 90:
      return eDXF_GROUP_90;
    case 100:
      return eDXF_GROUP_100;
    case 999:
      return eDXF_GROUP_999;
    default:
      return eDXF_UNKNOWN;
  }
}

// Expects the value line of a group 0 pair to be the parser's current line. A blank line and an
// unfamiliar name give the same result.
eDXF_RECORDTYPE CDXF_RecordCreator::GetRecordType() {
  eDXF_RECORDTYPE type = eDXF_UNKNOWN;
  if (parser == nullptr || !parser->ReadEntityType(type, 0)) return eDXF_UNKNOWN;
  return type;
}

namespace {

enum class eDXF_ValueKind { None, Int, Double, String };

// Selects the shared record for a group value. Code 40 is a double, 70 an integer and 8 a string;
// a code outside these ranges has no kind and its group is passed over.
eDXF_ValueKind KindOfGroup(int code) {
  if ((code >= 1 && code <= 9 && code != 4) || code == 100 || code == 999) return eDXF_ValueKind::String;
  if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33) ||
      (code >= 39 && code <= 47) || code == 50 || code == 51)
    return eDXF_ValueKind::Double;
  if (code == 60 || code == 62 || code == 66 || (code >= 70 && code <= 73) || code == 90)
    return eDXF_ValueKind::Int;
  return eDXF_ValueKind::None;
}

}  // namespace

// Entities, tables and sections come back as new objects; end marks and group values come back as
// shared records owned by this creator. IsDeletableRecord has to be asked before a result is
// deleted. Null means a name or code that is not handled, a shared record that does not exist, or
// lack of memory, and only a failed allocation here is reported to the file.
CDXF_Record* CDXF_RecordCreator::MakeRecord(SDXF_RecordInfo const& info) {
  // A record that could not be made stops the reading: the memory ran out.
  auto made = [&](auto* record) -> CDXF_Record* {
    if (record == nullptr && file != nullptr) file->NoteOutOfMemory();
    return record;
  };
  switch (info.recordType) {
    case eDXF_ENDBLK:
    case eDXF_ENDSEC:
    case eDXF_ENDTAB:
    case eDXF_EOF:
    case eDXF_SEQEND:
      // The same object is returned for each end mark, so its type tells only about the latest
      // one.
      if (recordEnd != nullptr) recordEnd->SetInfo(info);
      return recordEnd;
    case eDXF_ARC:
      return made(new (std::nothrow) CDXF_Record_ARC(info, parser, writer, file));
    case eDXF_BLOCK:
      return made(new (std::nothrow) CDXF_Record_BLOCK(info, parser, writer, file));
    case eDXF_CIRCLE:
      return made(new (std::nothrow) CDXF_Record_CIRCLE(info, parser, writer, file));
    case eDXF_ELLIPSE:
      return made(new (std::nothrow) CDXF_Record_ELLIPSE(info, parser, writer, file));
    case eDXF_INSERT:
      return made(new (std::nothrow) CDXF_Record_INSERT(info, parser, writer, file));
    case eDXF_LAYER:
      return made(new (std::nothrow) CDXF_Record_LAYER(info, parser, writer, file));
    case eDXF_LINE:
      return made(new (std::nothrow) CDXF_Record_LINE(info, parser, writer, file));
    case eDXF_LWPOLYLINE:
    // Both polyline forms share one class; the record type passed in info still tells them apart.
    case eDXF_POLYLINE:
      return made(new (std::nothrow) CDXF_Record_POLYLINE(info, parser, writer, file));
    case eDXF_POINT:
      return made(new (std::nothrow) CDXF_Record_POINT(info, parser, writer, file));
    case eDXF_SECTION:
      return made(new (std::nothrow) CDXF_Record_SECTION(info, parser, writer, file));
    case eDXF_SOLID:
      return made(new (std::nothrow) CDXF_Record_SOLID(info, parser, writer, file));
    case eDXF_TABLE:
      return made(new (std::nothrow) CDXF_Record_TABLE(info, parser, writer, file));
    case eDXF_TEXT:
      return made(new (std::nothrow) CDXF_Record_TEXT(info, parser, writer, file));
    case eDXF_VERTEX:
      return made(new (std::nothrow) CDXF_Record_VERTEX(info, parser, writer, file));
    case eDXF_UNSUPPORTED:
      return made(new (std::nothrow) CDXF_Record_UnsupportedEntity(info, parser, writer, file));
    default:
      break;
  }
  // A group 0 pair holds a name and no value, so an unhandled name ends here.
  if (info.groupCode == 0) return nullptr;
  switch (KindOfGroup(info.groupCode)) {
    case eDXF_ValueKind::Int:
      if (recordInt != nullptr) recordInt->SetInfo(info);
      return recordInt;
    case eDXF_ValueKind::Double:
      if (recordDouble != nullptr) recordDouble->SetInfo(info);
      return recordDouble;
    case eDXF_ValueKind::String:
      if (recordString != nullptr) recordString->SetInfo(info);
      return recordString;
    case eDXF_ValueKind::None:
      break;
  }
  return nullptr;
}

// Returns true whenever there is a parser and a file, also at the end of the input and for groups
// that are passed over. The caller has to look at record, which may be null, and must set ok
// beforehand, since it changes only when a record was made.
bool CDXF_RecordCreator::CreateRecordAndReadRecordData(CDXF_Record*& record, bool& ok) {
  if (parser == nullptr || file == nullptr) return false;
  record = nullptr;
  SDXF_RecordInfo info;
  // Taken before the code line is read, so the record remembers where its pair begins.
  info.filePosition = parser->GetFilePosition();
  int code = 0;
  // The code must be extracted before the next line is read, because both lines use the same
  // buffer.
  const bool codeRead = parser->ReadLineIntoBuffer() && parser->ReadGroupCode(code, 0);
  // A code that is no number, a negative code or a missing value line is treated as the end of the
  // file. The reading loop thus receives an EOF record and can stop, even when the file has no EOF
  // mark.
  if (!codeRead || code < 0 || !parser->ReadLineIntoBuffer()) {
    info.groupCode = 0;
    info.recordType = eDXF_EOF;
    if (recordEnd != nullptr) recordEnd->SetInfo(info);
    record = recordEnd;
    return true;
  }
  info.groupCode = code;
  // For the lines " 10" and "2.5" the code is 10 and the type eDXF_GROUP_10; MakeRecord returns
  // the shared double record, which is reset to 0.0 and then reads 2.5. For code 0 the value line
  // is looked up as a name instead.
  info.recordType = code == 0 ? GetRecordType() : GetRecordType(code);
  // With this switch on, an unfamiliar entity name yields an unsupported record in place of null,
  // so its groups have a record they belong to.
  if (code == 0 && info.recordType == eDXF_UNKNOWN && unknownAsUnsupported)
    info.recordType = eDXF_UNSUPPORTED;
  record = MakeRecord(info);
  if (record != nullptr) {
    // Shared records still hold the value of their previous group, and a failed number read would
    // leave it standing. New objects start fresh and skip this.
    if (!record->IsDeletableRecord()) record->ResetVariables();
    ok = record->ReadData();
  }
  return true;
}

// ---- writing

namespace {

// The group code of a record type that stands for a group, or -1.
int GroupCodeOf(eDXF_RECORDTYPE type) {
  // The inverse of GetRecordType for group codes. The -1 for other types lies in none of the group
  // ranges, so the write functions below skip it.
  static constexpr struct {
    eDXF_RECORDTYPE type;
    int code;
  } kGroups[] = {
      {eDXF_GROUP_1, 1},   {eDXF_GROUP_2, 2},   {eDXF_GROUP_3, 3},   {eDXF_GROUP_5, 5},
      {eDXF_GROUP_6, 6},   {eDXF_GROUP_7, 7},   {eDXF_GROUP_8, 8},   {eDXF_GROUP_9, 9},
      {eDXF_GROUP_10, 10}, {eDXF_GROUP_20, 20}, {eDXF_GROUP_30, 30}, {eDXF_GROUP_11, 11},
      {eDXF_GROUP_21, 21}, {eDXF_GROUP_31, 31}, {eDXF_GROUP_12, 12}, {eDXF_GROUP_22, 22},
      {eDXF_GROUP_32, 32}, {eDXF_GROUP_13, 13}, {eDXF_GROUP_23, 23}, {eDXF_GROUP_33, 33},
      {eDXF_GROUP_39, 39}, {eDXF_GROUP_40, 40}, {eDXF_GROUP_41, 41}, {eDXF_GROUP_42, 42},
      {eDXF_GROUP_43, 43}, {eDXF_GROUP_44, 44}, {eDXF_GROUP_45, 45}, {eDXF_GROUP_46, 46},
      {eDXF_GROUP_47, 47}, {eDXF_GROUP_50, 50}, {eDXF_GROUP_51, 51}, {eDXF_GROUP_60, 60},
      {eDXF_GROUP_62, 62}, {eDXF_GROUP_66, 66}, {eDXF_GROUP_70, 70}, {eDXF_GROUP_71, 71},
      {eDXF_GROUP_72, 72}, {eDXF_GROUP_73, 73}, {eDXF_GROUP_90, 90}, {eDXF_GROUP_100, 100},
      {eDXF_GROUP_999, 999},
  };
  for (auto const& g : kGroups) {
    if (g.type == type) return g.code;
  }
  return -1;
}

// The DXF name of a group-0 record type, or null.
char const* EntityNameOf(eDXF_RECORDTYPE type) {
  // Group types and eDXF_UNSUPPORTED give null, which is how WriteRecordString tells an entity
  // name from a text group.
  switch (type) {
    case eDXF_ARC: return "ARC";
    case eDXF_BLOCK: return "BLOCK";
    case eDXF_CIRCLE: return "CIRCLE";
    case eDXF_ELLIPSE: return "ELLIPSE";
    case eDXF_ENDBLK: return "ENDBLK";
    case eDXF_ENDSEC: return "ENDSEC";
    case eDXF_ENDTAB: return "ENDTAB";
    case eDXF_EOF: return "EOF";
    case eDXF_INSERT: return "INSERT";
    case eDXF_LAYER: return "LAYER";
    case eDXF_LINE: return "LINE";
    case eDXF_LWPOLYLINE: return "LWPOLYLINE";
    case eDXF_POINT: return "POINT";
    case eDXF_POLYLINE: return "POLYLINE";
    case eDXF_SECTION: return "SECTION";
    case eDXF_SEQEND: return "SEQEND";
    case eDXF_SOLID: return "SOLID";
    case eDXF_TABLE: return "TABLE";
    case eDXF_TEXT: return "TEXT";
    case eDXF_VERTEX: return "VERTEX";
    default: return nullptr;
  }
}

// This test and the two after it repeat the ranges of KindOfGroup, so that a group is written as
// the same kind it is read as.
bool IsIntGroup(int code) {
  return code == 60 || code == 62 || code == 66 || (code >= 70 && code <= 73) || code == 90;
}

bool IsDoubleGroup(int code) {
  return (code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33) ||
         (code >= 39 && code <= 47) || code == 50 || code == 51;
}

bool IsStringGroup(int code) {
  return (code >= 1 && code <= 9 && code != 4) || code == 100 || code == 999;
}

}  // namespace

bool CDXF_RecordCreator::WriteRecordInt(eDXF_RECORDTYPE type, int const& value) {
  if (writer == nullptr) return false;
  const int code = GroupCodeOf(type);
  // A type that is no integer group writes nothing and still counts as success. False means only
  // that there is no writer or that the writer failed; the functions for doubles and strings
  // follow the same rule.
  if (!IsIntGroup(code)) return true;
  return writer->WriteIntGroup(code, value);
}

bool CDXF_RecordCreator::WriteRecordDouble(eDXF_RECORDTYPE type, double value,
                                           double const& precision) {
  if (writer == nullptr) return false;
  const int code = GroupCodeOf(type);
  if (!IsDoubleGroup(code)) return true;
  return writer->WriteDoubleGroup(code, value, precision);
}

bool CDXF_RecordCreator::WriteRecordString(eDXF_RECORDTYPE type, char const* text) {
  if (writer == nullptr) return false;
  // For a named record the text argument is ignored: eDXF_LINE writes a line with the code 0 and
  // then LINE.
  if (char const* name = EntityNameOf(type)) {
    const bool head = writer->WriteLine("  0");
    const bool line = writer->WriteLine(name);
    return head && line;
  }
  const int code = GroupCodeOf(type);
  if (!IsStringGroup(code)) return true;
  // The code right-aligned in three columns, wider codes as they are.
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, code);
  const int length = static_cast<int>(r.ptr - digits);
  // Code 8 has one digit and gets two blanks, 62 gets one, and 100 gets none. The array starts as
  // three blanks, so only the digits are copied in and the zero is set behind them.
  const int pad = length < 3 ? 3 - length : 0;
  char head[24] = "   ";
  std::memcpy(head + pad, digits, static_cast<size_t>(length));
  head[pad + length] = '\0';
  // Both lines are attempted even if the first fails, and null text becomes an empty line, so that
  // a code is still followed by a value line.
  const bool h = writer->WriteLine(head);
  const bool line = writer->WriteLine(text != nullptr ? text : "");
  return h && line;
}
