// The references SREF and AREF, the TEXT element and their records.

#include <algorithm>
#include <new>
#include <string>

#include "gdsii_element_records.h"
#include "gdsii_file.h"
#include "gdsii_numbers.h"
#include "gdsii_stream.h"
#include "output_count.h"
#include "point.h"
#include "reference.h"
#include "structure.h"
#include "text.h"
#include "math_constants.h"

namespace {


// Why a reference whose placement GDSII cannot hold fails the save.
constexpr char kBeyondRange[] = "lies beyond the coordinates a GDSII file can hold";

// Fills in only the record type; the other fields keep what SGDSII_RecordInfo gives them. That is
// enough for a record object built by hand for writing, because the length and data type go out
// through WriteHeader.
SGDSII_RecordInfo WritingInfo(int type) {
  SGDSII_RecordInfo info;
  info.recordType = static_cast<unsigned char>(type);
  return info;
}

// Null and "" count alike as having no name, which lets SNAME fall through to its next source.
bool IsNonEmpty(char const* text) { return text != nullptr && text[0] != '\0'; }

// The flag word, scale and angle of the STRANS an element holds, applied to an entity's
// fields; without STRANS nothing changes.
void ApplyPlacement(CGDSII_Record_STRANS const* strans, uint16_t& flags, double& scale,
                    double& angle) {
  if (strans == nullptr) return;
  flags = strans->FlagWord();
  // Scale and angle are replaced only when the STRANS has its own value, so whatever the caller
  // put there beforehand acts as the default. The text element relies on this for its size of 1.0.
  if (strans->HasMagnification()) scale = strans->Magnification();
  if (strans->HasAngle()) angle = strans->AngleRadians();
}

// The element's entity after its layer insertion; released and null when that is refused.
SVORN2DBaseEntity* Inserted(CGDSII_File* file, SVORN2DBaseEntity* entity) {
  if (file->InsertEntityIntoLayer(entity)) return entity;
  file->DeleteBaseEntity(entity);
  return nullptr;
}

// Whether a reference is written: one to a structure only when that structure is written,
// one without a structure only when it carries a name to write.
bool IsReferenceWritten(CGDSII_File& file, SVORN2DBaseReference& reference) {
  // False means leave the reference out, not fail: both reference writers answer it by returning
  // true without writing a byte.
  if (reference.referencedEntity == nullptr) return IsNonEmpty(reference.referenceName);
  return file.IsToWriteStructure(reference.referencedEntity);
}

}  // namespace

// ---- SNAME, STRING

CGDSII_Record_SNAME::~CGDSII_Record_SNAME() = default;

bool CGDSII_Record_SNAME::ReadData() {
  if (parser == nullptr) return false;
  // A GDSII record length counts its own four header bytes, so a length of 10 leaves 6 bytes of
  // name.
  name = parser->GetString(info.length - 4u);
  return true;
}

// The name is taken from the first source that has one: the reference itself, then the structure
// it points to, then a name the file creates for that structure. A reference with neither a name
// nor a structure fails here, but IsReferenceWritten has already filtered it out when the call
// comes from SREF or AREF.
bool CGDSII_Record_SNAME::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions*) {
  auto* reference = dynamic_cast<SVORN2DBaseReference*>(entity);
  if (writer == nullptr || reference == nullptr) return false;
  if (IsNonEmpty(reference->referenceName)) return WriteStringRecord(reference->referenceName);
  auto* structure = dynamic_cast<SVORN2DBaseStructure*>(reference->referencedEntity);
  if (structure == nullptr) return false;
  if (IsNonEmpty(structure->name)) return WriteStringRecord(structure->name);
  if (file == nullptr) return false;
  // Reached only for a structure without a name, so the file has to supply one.
  return WriteStringRecord(file->CreateStructureName(structure));
}

CGDSII_Record_STRING::~CGDSII_Record_STRING() = default;

bool CGDSII_Record_STRING::ReadData() {
  if (parser == nullptr) return false;
  text = parser->GetString(info.length - 4u);
  return true;
}

bool CGDSII_Record_STRING::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions*) {
  auto* textEntity = dynamic_cast<SVORN2DBaseText*>(entity);
  if (writer == nullptr || textEntity == nullptr) return false;
  // A null text becomes an empty string record. The TEXT element never gets this far with a null
  // text, since it skips such an entity before writing its header.
  return WriteStringRecord(textEntity->text != nullptr ? textEntity->text : "");
}

// ---- COLROW

CGDSII_Record_COLROW::~CGDSII_Record_COLROW() = default;

bool CGDSII_Record_COLROW::ReadData() {
  if (parser == nullptr) return false;
  // The stream holds the columns first, then the rows; WriteData keeps the same order.
  columns = parser->GetShort();
  rows = parser->GetShort();
  return true;
}

bool CGDSII_Record_COLROW::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions*) {
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
  if (writer == nullptr || array == nullptr) return false;
  // The counts are checked before they are narrowed to short, so a count that is too large is
  // refused instead of wrapping. AREF splits larger arrays into tiles, so each element it writes
  // passes this test.
  if (array->numCols < 1 || array->numCols > kMaxCount || array->numRows < 1 ||
      array->numRows > kMaxCount)
    return false;
  columns = static_cast<short>(array->numCols);
  rows = static_cast<short>(array->numRows);
  // The length is 8: four header bytes and two shorts. Data type 2 is GDSII's two-byte integer.
  // Each write is attempted even when an earlier one failed, and the results are joined at the
  // end.
  const bool header = WriteHeader(8, 2);
  const bool c = writer->WriteShort(columns);
  const bool r = writer->WriteShort(rows);
  return header && c && r;
}

// ---- TEXTTYPE, PRESENTATION

CGDSII_Record_TEXTTYPE::CGDSII_Record_TEXTTYPE(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                               CGDSII_Writer* w, CGDSII_File* f)
    : CGDSII_Record_ShortValue(i, p, w, f, -1) {}

CGDSII_Record_TEXTTYPE::~CGDSII_Record_TEXTTYPE() = default;

bool CGDSII_Record_TEXTTYPE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  // The text type is the datatype the file keeps for the entity's layer, or 0 without a file. It
  // mirrors reading, where TEXT passes the text type to the layer insertion in the datatype's
  // place.
  value = file != nullptr ? file->GetLayerDatatype(entity) : 0;
  return WriteData(options);
}

bool CGDSII_Record_TEXTTYPE::WriteData(SDllSaveOptions*) { return WriteValue(); }

CGDSII_Record_PRESENTATION::~CGDSII_Record_PRESENTATION() = default;

bool CGDSII_Record_PRESENTATION::ReadData() {
  if (parser == nullptr) return false;
  bits[0] = parser->GetBYTE();
  bits[1] = parser->GetBYTE();
  return true;
}

// Packs font and justification into the second byte; the first stays 0. Font 1, vertical 2 and
// horizontal 4 give 0x10 | 0x04 | 0x02 = 0x16, which TEXT's CreateBaseEntity turns back into the
// same three values. Where both 2 and 4 are set, 2 wins; where neither is, the two bits stay 0. An
// entity that is not a text leaves both bytes 0, and so writes no record.
bool CGDSII_Record_PRESENTATION::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  bits[0] = 0;
  bits[1] = 0;
  if (auto* text = dynamic_cast<SVORN2DBaseText*>(entity)) {
    // The font takes the upper four bits, leaving the lower four for the justification; the cast
    // drops whatever part of the font number does not fit.
    unsigned char b = static_cast<unsigned char>(text->fontNumber << 4);
    if (text->verticalJustification & 2) {
      b |= 0x04;
    } else if (text->verticalJustification & 4) {
      b |= 0x08;
    }
    if (text->horizontalJustification & 2) {
      b |= 0x01;
    } else if (text->horizontalJustification & 4) {
      b |= 0x02;
    }
    bits[1] = b;
  }
  return WriteData(options);
}

bool CGDSII_Record_PRESENTATION::WriteData(SDllSaveOptions*) {
  if (writer == nullptr) return false;
  // Two zero bytes say no more than a missing PRESENTATION does in GDSII, so the record is left
  // out and this counts as success.
  if (bits[0] == 0 && bits[1] == 0) return true;
  const bool header = WriteHeader(6, 1);
  const bool a = writer->WriteBYTE(bits[0]);
  const bool b = writer->WriteBYTE(bits[1]);
  return header && a && b;
}

// Index 1 is the byte with the font and justification bits; an index other than 0 or 1 gives 0.
unsigned char CGDSII_Record_PRESENTATION::GetTextPresentation(int index) const {
  return index == 0 ? bits[0] : index == 1 ? bits[1] : 0;
}

// ---- MAG, ANGLE

CGDSII_Record_MAG::~CGDSII_Record_MAG() = default;

bool CGDSII_Record_MAG::ReadData() {
  if (parser == nullptr) return false;
  magnification = parser->GetDouble();
  return true;
}

bool CGDSII_Record_MAG::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  if (auto* text = dynamic_cast<SVORN2DBaseText*>(entity)) {
    // A text's size is a length and has to follow the scale of the output, while a reference's
    // scale is a plain ratio and is written as it stands.
    magnification = text->size * GDSIIOutputScale(options);
  } else if (auto* reference = dynamic_cast<SVORN2DBaseReference*>(entity)) {
    magnification = reference->scale;
  } else {
    magnification = 1.0;
  }
  // A missing MAG means 1, so 1 needs no record; 0 is treated as no magnification and is left out
  // too. Both count as success.
  if (magnification == 0.0 || magnification == 1.0) return true;
  // Four header bytes and one eight-byte real make 12; data type 5 is GDSII's code for that real.
  const bool header = WriteHeader(12, 5);
  return writer->WriteDouble(magnification) && header;
}

CGDSII_Record_ANGLE::~CGDSII_Record_ANGLE() = default;

bool CGDSII_Record_ANGLE::ReadData() {
  if (parser == nullptr) return false;
  degrees = parser->GetDouble();
  return true;
}

// Takes the angle as an argument instead of an entity so that STRANS can write one that differs
// from the entity's own. Radians become degrees, as GDSII wants: pi / 2 is written as 90. An angle
// of 0 is the default and writes no record.
bool CGDSII_Record_ANGLE::WriteRadians(double radians) {
  if (writer == nullptr) return false;
  degrees = radians * 180 / kPi;
  if (degrees == 0.0) return true;
  const bool header = WriteHeader(12, 5);
  return writer->WriteDouble(degrees) && header;
}

bool CGDSII_Record_ANGLE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions*) {
  // An entity that is neither a text nor a reference keeps 0 and therefore writes nothing.
  double radians = 0.0;
  if (auto* text = dynamic_cast<SVORN2DBaseText*>(entity)) {
    radians = text->angle;
  } else if (auto* reference = dynamic_cast<SVORN2DBaseReference*>(entity)) {
    radians = reference->angle;
  }
  return WriteRadians(radians);
}

// ---- STRANS

CGDSII_Record_STRANS::~CGDSII_Record_STRANS() {
  // STRANS owns the children it has accepted; a child taken out through RemoveChild is no longer
  // reached here.
  delete magRecord;
  delete angleRecord;
}

bool CGDSII_Record_STRANS::ReadData() {
  if (parser == nullptr) return false;
  // Only the two flag bytes belong to this record. Magnification and angle are records of their
  // own that follow it and arrive through AddChild.
  bits[0] = parser->GetBYTE();
  bits[1] = parser->GetBYTE();
  return true;
}

bool CGDSII_Record_STRANS::IsParentType() { return true; }

// Takes MAG and ANGLE only. A second record of the same kind replaces and deletes the first, while
// adding the same object again must not delete it, hence the pointer comparison. On false the
// child is neither stored nor given a parent.
bool CGDSII_Record_STRANS::AddChild(CGDSII_Record* child) {
  if (child == nullptr) return false;
  if (child->GetRecordType() == GDSII_MAG) {
    if (magRecord != child) delete magRecord;
    magRecord = static_cast<CGDSII_Record_MAG*>(child);
  } else if (child->GetRecordType() == GDSII_ANGLE) {
    if (angleRecord != child) delete angleRecord;
    angleRecord = static_cast<CGDSII_Record_ANGLE*>(child);
  } else {
    return false;
  }
  child->parent = this;
  return true;
}

// The slot is emptied before the child is deleted, so the destructor cannot delete it a second
// time. Without deleteIt the child is only detached, and the caller has to release it.
bool CGDSII_Record_STRANS::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  if (child == nullptr) return false;
  if (child == magRecord) {
    magRecord = nullptr;
  } else if (child == angleRecord) {
    angleRecord = nullptr;
  } else {
    return false;
  }
  if (deleteIt) delete child;
  return true;
}

// True for the first record that does not belong to STRANS, which is how the end of its children
// is recognised: MAG and ANGLE give false, and a following XY gives true. Null gives false.
bool CGDSII_Record_STRANS::IsLastChild(CGDSII_Record* child) {
  return child != nullptr && child->GetRecordType() != GDSII_MAG &&
         child->GetRecordType() != GDSII_ANGLE;
}

unsigned char CGDSII_Record_STRANS::GetBitFlag(int index) const {
  return index == 0 ? bits[0] : index == 1 ? bits[1] : 0;
}

// Translates GDSII's bits into the entity's flags: reflection about the x-axis to 0x0001, absolute
// magnification to 0x0004 and absolute angle to 0x0008. The bytes 0x80 0x06 give 0x000D. The
// result never has 0x0002, the mirror about the y-axis, because GDSII has no bit for it; WriteData
// handles that flag on the way out.
uint16_t CGDSII_Record_STRANS::FlagWord() const {
  uint16_t flags = 0;
  if (bits[0] & 0x80) flags |= 0x0001;
  if (bits[1] & 0x04) flags |= 0x0004;
  if (bits[1] & 0x02) flags |= 0x0008;
  return flags;
}

// Without a MAG child the magnification is 1, GDSII's default.
double CGDSII_Record_STRANS::Magnification() const {
  return magRecord != nullptr ? magRecord->magnification : 1.0;
}

// The reverse of WriteRadians: 90 degrees in the record become pi / 2, and a missing ANGLE child
// gives 0.
double CGDSII_Record_STRANS::AngleRadians() const {
  return angleRecord != nullptr ? angleRecord->degrees * kPi / 180 : 0.0;
}

// Writes the flags and then, in the order GDSII asks for, MAG and ANGLE. Flags and angle are
// copied into locals first, so the changes below do not reach the entity. Texts keep their flags
// in attribute, references in reflectionFlags.
bool CGDSII_Record_STRANS::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  uint16_t flags;
  double angle;
  if (auto* text = dynamic_cast<SVORN2DBaseText*>(entity)) {
    flags = text->attribute;
    angle = text->angle;
  } else if (auto* reference = dynamic_cast<SVORN2DBaseReference*>(entity)) {
    flags = reference->reflectionFlags;
    angle = reference->angle;
  } else {
    return false;
  }
  // With flag 0x0002 alone and an angle of 30 degrees, the reflection bit is set and 210 degrees
  // are written. With 0x0001 as well, the two mirrors amount to a half turn, so the reflection bit
  // stays clear and only the angle changes.
  if (flags & 0x0002) {
    // GDSII has no mirror about the y-axis: it is a reflection about the x-axis followed by a
    // half turn. The turned angle is the written one only.
    bits[0] = (flags & 0x0001) ? 0x00 : 0x80;
    angle += kPi;
  } else {
    bits[0] = (flags & 0x0001) ? 0x80 : 0x00;
  }
  bits[1] = static_cast<unsigned char>(((flags & 0x0008) ? 0x02 : 0) | ((flags & 0x0004) ? 0x04 : 0));
  // The record is written even when no flag is set, because MAG and ANGLE may only follow a
  // STRANS.
  const bool header = WriteHeader(6, 1);
  const bool a = writer->WriteBYTE(bits[0]);
  const bool b = writer->WriteBYTE(bits[1]);
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool mag = creator.CreateRecordAndWriteRecordData(GDSII_MAG, entity, options);
  // Made directly and not through the creator: ANGLE's own WriteData would take the angle from the
  // entity and lose the half turn added above.
  CGDSII_Record_ANGLE angleRecordOut(WritingInfo(GDSII_ANGLE), nullptr, writer, file);
  const bool rotation = angleRecordOut.WriteRadians(angle);
  return header && a && b && mag && rotation;
}

// ---- SREF

CGDSII_Record_SREF::~CGDSII_Record_SREF() {
  delete snameRecord;
  delete stransRecord;
}

// The SREF record has no data of its own; name, placement and position come as the records that
// follow it, through AddChild.
bool CGDSII_Record_SREF::ReadData() { return true; }

bool CGDSII_Record_SREF::IsParentType() { return true; }

// The base element is offered the child first, and only what it declines is matched against the
// records special to a reference. A child that nobody takes returns false with its parent
// unchanged.
bool CGDSII_Record_SREF::AddChild(CGDSII_Record* child) {
  if (CGDSII_Element::AddChild(child)) {
    child->parent = this;
    return true;
  }
  if (child == nullptr) return false;
  if (child->GetRecordType() == GDSII_SNAME) {
    Keep(snameRecord, static_cast<CGDSII_Record_SNAME*>(child));
  } else if (child->GetRecordType() == GDSII_STRANS) {
    Keep(stransRecord, static_cast<CGDSII_Record_STRANS*>(child));
  } else {
    return false;
  }
  child->parent = this;
  return true;
}

bool CGDSII_Record_SREF::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  // The chain stops at the first holder that had the child, so a child deleted there is not
  // offered to the next one.
  return CGDSII_Element::RemoveChild(child, deleteIt) || Forget(snameRecord, child, deleteIt) ||
         Forget(stransRecord, child, deleteIt);
}

bool CGDSII_Record_SREF::IsLastChild(CGDSII_Record* child) {
  return CGDSII_Element::IsLastChild(child);
}

// The pointer leads into the SNAME record's own string and is good only as long as that record
// exists and its name is unchanged. It is null when the element had no SNAME.
char const* CGDSII_Record_SREF::GetSName() const {
  return snameRecord != nullptr ? snameRecord->name.c_str() : nullptr;
}

// Builds the entity from the collected records: the base element's data first, then name and
// placement, and the layer insertion last, when the entity is complete. Only the name of the
// referenced structure is set here, not the pointer to it.
SVORN2DBaseEntity* CGDSII_Record_SREF::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityEntityReference);
  auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
  if (reference == nullptr || !TransferData(reference)) {
    // The entity can exist and still be of the wrong type or fail the transfer, so it is given
    // back to the file before null is returned.
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  if (snameRecord != nullptr) reference->CopyString(reference->referenceName, GetSName());
  ApplyPlacement(stransRecord, reference->reflectionFlags, reference->scale, reference->angle);
  return Inserted(file, reference);
}

bool CGDSII_Record_SREF::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* reference = dynamic_cast<SVORN2DBaseEntityReference*>(entity);
  if (writer == nullptr || file == nullptr || reference == nullptr) return false;
  if (!IsReferenceWritten(*file, *reference)) return true;
  // Comes before the header is written, so a reference that is refused leaves no half-finished
  // element in the stream.
  if (!GDSIIElementNumbersConvert(*reference, options, false)) {
    CDECODER_OutputCount::RefuseReference(options, *reference, kBeyondRange);
    return false;
  }
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool header = WriteHeader(4, 0);
  // GDSII fixes this order: name, transformation, points, end of element. Since ok stands on the
  // right of &&, the later records are still written after one has failed, and the failure is
  // kept.
  bool ok = creator.CreateRecordAndWriteRecordData(GDSII_SNAME, reference, options);
  ok = creator.CreateRecordAndWriteRecordData(GDSII_STRANS, reference, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_XY, reference, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_ENDEL, reference, options) && ok;
  return header && ok;
}

// ---- AREF

CGDSII_Record_AREF::~CGDSII_Record_AREF() {
  delete snameRecord;
  delete stransRecord;
  delete colrowRecord;
}

bool CGDSII_Record_AREF::ReadData() { return true; }

bool CGDSII_Record_AREF::IsParentType() { return true; }

// Works as in SREF, with COLROW as the one additional record of an array.
bool CGDSII_Record_AREF::AddChild(CGDSII_Record* child) {
  if (CGDSII_Element::AddChild(child)) {
    child->parent = this;
    return true;
  }
  if (child == nullptr) return false;
  switch (child->GetRecordType()) {
    case GDSII_SNAME:
      Keep(snameRecord, static_cast<CGDSII_Record_SNAME*>(child));
      break;
    case GDSII_STRANS:
      Keep(stransRecord, static_cast<CGDSII_Record_STRANS*>(child));
      break;
    case GDSII_COLROW:
      Keep(colrowRecord, static_cast<CGDSII_Record_COLROW*>(child));
      break;
    default:
      return false;
  }
  child->parent = this;
  return true;
}

bool CGDSII_Record_AREF::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  return CGDSII_Element::RemoveChild(child, deleteIt) || Forget(snameRecord, child, deleteIt) ||
         Forget(stransRecord, child, deleteIt) || Forget(colrowRecord, child, deleteIt);
}

bool CGDSII_Record_AREF::IsLastChild(CGDSII_Record* child) {
  return CGDSII_Element::IsLastChild(child);
}

char const* CGDSII_Record_AREF::GetSName() const {
  return snameRecord != nullptr ? snameRecord->name.c_str() : nullptr;
}

SVORN2DBaseEntity* CGDSII_Record_AREF::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityArrayReference);
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
  if (array == nullptr || !TransferData(array)) {
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  if (snameRecord != nullptr) array->CopyString(array->referenceName, GetSName());
  ApplyPlacement(stransRecord, array->reflectionFlags, array->scale, array->angle);
  // Without a COLROW record the array keeps the column and row counts it was created with.
  if (colrowRecord != nullptr) {
    array->SetNumCols(colrowRecord->columns);
    array->SetNumRows(colrowRecord->rows);
  }
  return Inserted(file, array);
}

// Writes the array as one AREF, or as several when it has more columns or rows than a COLROW can
// hold. An array whose reference is not written returns true without output.
bool CGDSII_Record_AREF::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(entity);
  if (writer == nullptr || file == nullptr || array == nullptr) return false;
  if (!IsReferenceWritten(*file, *array)) return true;
  // Six coordinates are three points: the origin, the origin moved by all columns, and the origin
  // moved by all rows. The pitch below divides by the counts, so neither may be 0.
  if (array->numCols < 1 || array->numRows < 1 || array->numXYCoords != 6) return false;
  // One AREF element for the array or a tile of it.
  auto writeElement = [this, options](SVORN2DBaseArrayReference& element) {
    // Checked for each element before its header, so a refused one adds nothing to the stream.
    if (!GDSIIElementNumbersConvert(element, options, false)) {
      CDECODER_OutputCount::RefuseReference(options, element, kBeyondRange);
      return false;
    }
    CGDSII_RecordCreator creator(nullptr, writer, file);
    const bool header = WriteHeader(4, 0);
    bool ok = creator.CreateRecordAndWriteRecordData(GDSII_SNAME, &element, options);
    ok = creator.CreateRecordAndWriteRecordData(GDSII_STRANS, &element, options) && ok;
    ok = creator.CreateRecordAndWriteRecordData(GDSII_COLROW, &element, options) && ok;
    ok = creator.CreateRecordAndWriteRecordData(GDSII_XY, &element, options) && ok;
    ok = creator.CreateRecordAndWriteRecordData(GDSII_ENDEL, &element, options) && ok;
    return header && ok;
  };
  constexpr int kMax = CGDSII_Record_COLROW::kMaxCount;
  if (array->numCols <= kMax && array->numRows <= kMax) return writeElement(*array);
  // COLROW holds at most kMax columns and rows: a larger array is written as the AREFs of its
  // tiles, each with the array's pitch and its first element where the tile begins. Every
  // tile's points are checked before the first tile is written.
  double p[6];
  // The second point lies a full numCols pitches from the origin, not numCols - 1, so the distance
  // is divided by the count itself: 100 columns from x = 0 to x = 500 have a pitch of 5. The pitch
  // has an x and a y part, which keeps rotated arrays right.
  for (int i = 0; i < 6; ++i) p[i] = array->GetXYCoord(i);
  const double column[2] = {(p[2] - p[0]) / array->numCols, (p[3] - p[1]) / array->numCols};
  const double row[2] = {(p[4] - p[0]) / array->numRows, (p[5] - p[1]) / array->numRows};
  // One local array serves for all tiles. It takes over the static data, the name and the
  // referenced structure, so that SNAME and STRANS come out the same for each tile; only counts
  // and points change in the loops.
  SVORN2DBaseArrayReference tile;
  tile.CopyStaticData(*array);
  tile.CopyString(tile.referenceName, array->referenceName);
  tile.referencedEntity = array->referencedEntity;
  bool ok = true;
  // Pass 0 only checks and pass 1 only writes. If a later tile is out of range, the function
  // returns before any tile has reached the stream.
  for (int pass = 0; pass < 2; ++pass) {
    // Each step is as long as the tile just handled. If kMax were 100, 250 columns would give
    // tiles of 100, 100 and 50 columns, beginning at columns 0, 100 and 200.
    for (int c = 0; c < array->numCols; c += std::min(kMax, array->numCols - c)) {
      for (int r = 0; r < array->numRows; r += std::min(kMax, array->numRows - r)) {
        const int columns = std::min(kMax, array->numCols - c);
        const int rows = std::min(kMax, array->numRows - r);
        // Worked out from the array's origin each time and not added up from tile to tile, so
        // rounding errors do not accumulate.
        const double x = p[0] + c * column[0] + r * row[0];
        const double y = p[1] + c * column[1] + r * row[1];
        // The end points are the tile's own counts times the pitch, in the same form as the
        // array's, so dividing them by the tile's counts gives the array's pitch again.
        double points[6] = {x, y, x + columns * column[0], y + columns * column[1],
                            x + rows * row[0], y + rows * row[1]};
        tile.SetNumCols(columns);
        tile.SetNumRows(rows);
        if (!tile.SetXYCoords(6, points)) return false;
        if (pass == 1) {
          // The tile is a local object that was not inserted into the file, so the file is told of
          // it, together with the array it comes from, for the time of the writing. EndTemporary
          // follows whether or not writeElement succeeded, and has to come before the tile goes
          // out of scope.
          file->BeginTemporary(&tile, array);
          ok = writeElement(tile) && ok;
          file->EndTemporary(&tile);
        } else if (!GDSIIElementNumbersConvert(tile, options, false)) {
          // The refusal names the array and not the tile, since the tile exists only inside this
          // function.
          CDECODER_OutputCount::RefuseReference(options, *array, kBeyondRange);
          return false;
        }
      }
    }
  }
  return ok;
}

// ---- TEXT

CGDSII_Record_TEXT::~CGDSII_Record_TEXT() {
  delete texttypeRecord;
  delete presentationRecord;
  delete pathtypeRecord;
  delete widthRecord;
  delete stransRecord;
  delete stringRecord;
}

bool CGDSII_Record_TEXT::ReadData() { return true; }

bool CGDSII_Record_TEXT::IsParentType() { return true; }

// As in the references, the base element chooses first; the other records are kept in one slot for
// each type.
bool CGDSII_Record_TEXT::AddChild(CGDSII_Record* child) {
  if (CGDSII_Element::AddChild(child)) {
    child->parent = this;
    return true;
  }
  if (child == nullptr) return false;
  switch (child->GetRecordType()) {
    case GDSII_TEXTTYPE:
      Keep(texttypeRecord, static_cast<CGDSII_Record_TEXTTYPE*>(child));
      break;
    case GDSII_PRESENTATION:
      Keep(presentationRecord, static_cast<CGDSII_Record_PRESENTATION*>(child));
      break;
    case GDSII_PATHTYPE:
      Keep(pathtypeRecord, static_cast<CGDSII_Record_PATHTYPE*>(child));
      break;
    case GDSII_WIDTH:
      Keep(widthRecord, static_cast<CGDSII_Record_WIDTH*>(child));
      break;
    case GDSII_STRANS:
      Keep(stransRecord, static_cast<CGDSII_Record_STRANS*>(child));
      break;
    case GDSII_STRING:
      Keep(stringRecord, static_cast<CGDSII_Record_STRING*>(child));
      break;
    default:
      return false;
  }
  child->parent = this;
  return true;
}

bool CGDSII_Record_TEXT::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  return CGDSII_Element::RemoveChild(child, deleteIt) || Forget(texttypeRecord, child, deleteIt) ||
         Forget(presentationRecord, child, deleteIt) || Forget(pathtypeRecord, child, deleteIt) ||
         Forget(widthRecord, child, deleteIt) || Forget(stransRecord, child, deleteIt) ||
         Forget(stringRecord, child, deleteIt);
}

bool CGDSII_Record_TEXT::IsLastChild(CGDSII_Record* child) {
  return CGDSII_Element::IsLastChild(child);
}

// Collects the text from its records. Font and justification come from PRESENTATION, size, angle
// and flags from STRANS, and the string from STRING. What has no record keeps its initial value.
SVORN2DBaseEntity* CGDSII_Record_TEXT::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityText);
  auto* text = dynamic_cast<SVORN2DBaseText*>(entity);
  if (text == nullptr || !TransferData(text)) {
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  if (presentationRecord != nullptr) {
    const unsigned char b = presentationRecord->GetTextPresentation(1);
    // Reverses the packing of PRESENTATION's WriteData. A pair of bits with neither set gives 1,
    // and the values 2 and 4 match the ones tested there.
    text->verticalJustification |= (b & 0x04) ? 2 : (b & 0x08) ? 4 : 1;
    text->horizontalJustification |= (b & 0x01) ? 2 : (b & 0x02) ? 4 : 1;
    text->fontNumber = static_cast<uint8_t>((b >> 4) & 15);
  }
  // Has to come before ApplyPlacement, which overwrites it only when a magnification was read. MAG
  // thus becomes the text's size in user units, and a text without one has size 1.
  text->size = 1.0;
  ApplyPlacement(stransRecord, text->attribute, text->size, text->angle);
  text->sizeUnit = file->GetUnit(VORNUnitUser);
  if (stringRecord != nullptr) text->CopyString(text->text, stringRecord->text.c_str());
  // Filed under its text type, as a boundary is under its datatype.
  const short texttype = texttypeRecord != nullptr ? texttypeRecord->value : 0;
  // This overload takes the layer and text type explicitly, so the shared helper Inserted cannot
  // be used; a refused text is released in the same way as there.
  if (file->InsertEntityIntoLayer(text->layer, texttype, true, entity)) return entity;
  file->DeleteBaseEntity(entity);
  return nullptr;
}

bool CGDSII_Record_TEXT::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* text = dynamic_cast<SVORN2DBaseText*>(entity);
  if (writer == nullptr || text == nullptr) return false;
  // Leaving texts out is the caller's choice, so it counts as success.
  if (options != nullptr && options->gdsiiSkipTexts) return true;
  // Every TEXT element carries a string: a text without one has nothing to say.
  if (text->text == nullptr) return true;
  // Before the header, as with the references, but a text that does not convert fails without a
  // refusal being reported from here.
  if (!GDSIIElementNumbersConvert(*text, options, false)) return false;
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool header = WriteHeader(4, 0);
  // The order is the one GDSII sets for a TEXT element. MAG and ANGLE are not listed because
  // STRANS writes them itself, and PRESENTATION may write nothing at all.
  bool ok = creator.CreateRecordAndWriteRecordData(GDSII_LAYER, text, options);
  ok = creator.CreateRecordAndWriteRecordData(GDSII_TEXTTYPE, text, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_PRESENTATION, text, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_PATHTYPE, text, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_WIDTH, text, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_STRANS, text, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_XY, text, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_STRING, text, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_ENDEL, text, options) && ok;
  return header && ok;
}

// ---- the count of a save

namespace {

// The bytes this writer takes for an element's records without its points, a point, an
// approximated curve's points, a reference element beyond its name, and a structure's records
// beyond its name. Taken on the large side.
constexpr int64_t kElementBytes = 40;
// A GDSII point is two four-byte integers.
constexpr int64_t kPointBytes = 8;
// A flat allowance for a curve, used in place of its own number of points.
constexpr int64_t kCurvePoints = 128;
constexpr int64_t kReferenceBytes = 96;
constexpr int64_t kStructureBytes = 64;

// The extra byte covers the padding that brings a string of odd length to an even one: "TOP"
// counts 4. A null name counts 0.
int64_t NameBytes(char const* name) {
  return name != nullptr ? static_cast<int64_t>(std::char_traits<char>::length(name)) + 1 : 0;
}

// What a GDSII save writes: every structure once, every reference as one element (an array as
// the AREFs of its tiles); nothing is placed in full.
class CGDSII_OutputCount : public CDECODER_OutputCount {
 protected:
  // The library's records and the fill of the last 2048-byte block.
  int64_t FileBytes() override { return 4096; }
  // Covers only the structure's own records; a structure named "TOP" counts 64 + 4 = 68.
  int64_t StructureBytes(SVORN2DBaseStructure& structure) override {
    return kStructureBytes + NameBytes(structure.name);
  }

  // Estimates one entity's share and has to keep pace with the WriteData methods above: if an
  // element there gains records or arrays are split differently, these figures must follow.
  int64_t OwnBytes(SVORN2DBaseEntity& entity) override {
    const int type = entity.GetBaseEntityType();
    if (type == BaseEntityArrayReference || type == BaseEntityEntityReference) {
      auto& reference = static_cast<SVORN2DBaseReference&>(entity);
      // Each tile is a complete AREF with its own name record, so the whole sum is multiplied. A
      // reference written once under the name "TOP" counts 96 + 4 = 100.
      return Multiply(Tiles(reference),
                      kReferenceBytes + NameBytes(ReferenceName(reference)));
    }
    // A point with a flash aperture is charged as a reference element, not by its points.
    if (type == BaseEntityPoint && static_cast<SVORN2DBasePoint&>(entity).flashAperture != nullptr)
      return kReferenceBytes;
    if (type == BaseEntityText) {
      auto& text = static_cast<SVORN2DBaseText&>(entity);
      // A text gets both allowances and its string, as it carries placement records besides those
      // of a plain element.
      return kElementBytes + kReferenceBytes + NameBytes(text.text);
    }
    // Five points give 40 + 5 * 8 = 80 bytes, and a curve gives 40 + 128 * 8 = 1064.
    return Add(kElementBytes,
               Multiply(IsCurve(type) ? kCurvePoints : Points(entity), kPointBytes));
  }

  // A GDSII reference names its structure and does not repeat the contents, so placing it adds
  // nothing beyond what OwnBytes has counted.
  int64_t Placements(SVORN2DBaseReference&, bool) override { return 0; }
};

}  // namespace

// Uses a new counter for each call, so no total carries over from an earlier save. The decision is
// made in Fits, which works with the GDSII figures supplied by the overrides above.
bool CGDSII_File::OutputFits(std::vector<SVORNBaseEntity*> const& entities,
                             SDllSaveOptions* options) {
  CGDSII_OutputCount count;
  return count.Fits(entities, options);
}
