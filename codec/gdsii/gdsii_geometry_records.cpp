// The geometry elements BOUNDARY, BOX, PATH and NODE and the small records they carry.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "gdsii_boundary_pieces.h"
#include "gdsii_element_records.h"
#include "gdsii_file.h"
#include "gdsii_numbers.h"
#include "gdsii_stream.h"
#include "polygon.h"
#include "polyline.h"
#include "saturate.h"
#include "math_constants.h"

namespace {

// Two coordinates per point. WriteXYRecord casts the record length 4 + 4 x n to a 16-bit word, so
// this bound must never let n pass 16382 (8191 points, 65532 bytes); one value more would wrap the
// length to 0.
constexpr int kMaxValuesPerRecord = 2 * CGDSII_Record_PATH::kMaxPointsPerRecord;
// The most points of a boundary cut from a larger one, its closing point included: its XY
// record is 4 + 8 x 4095 = 32764 bytes long, a length that readers which take the length word
// as signed read without complaint.
constexpr int kMaxPiecePoints = 4095;

// For records built on the stack instead of by the record creator. Only the type is set, because a
// writing record passes its length to WriteHeader explicitly.
SGDSII_RecordInfo WritingInfo(int type) {
  SGDSII_RecordInfo info;
  info.recordType = static_cast<unsigned char>(type);
  return info;
}

// Guards the division in ResolutionForStep: a zero, negative or NaN step counts as no step, and
// the callers fall back to their fixed resolutions.
bool HasStep(SDllSaveOptions const* options) {
  return options != nullptr && options->approximateArcs && options->arcAngleStep > 0.0;
}

// floor(range / step) + 1, or -1 when it is not a usable count.
int ResolutionForStep(double range, double step) {
  // A range of pi with a step of 0.1 gives floor(31.4) + 1 = 32. A tiny step can push the quotient
  // to infinity or beyond an int, so both are ruled out before the conversion. The -1 then fails
  // the callers' test for at least 2.
  const double r = std::floor(range / step) + 1.0;
  if (!std::isfinite(r) || r > 2147483647.0) return -1;
  int32_t n = 0;
  VORNTruncateToInt32(r, n);
  return n;
}

}  // namespace

// ---- LAYER

CGDSII_Record_LAYER::~CGDSII_Record_LAYER() = default;

bool CGDSII_Record_LAYER::ReadData() {
  if (parser == nullptr) return false;
  layer = parser->GetShort();
  return true;
}

// Settles the layer number without writing anything, so that CGDSII_Record_BOUNDARY::WriteData can
// use the same rule for its block. With a file the partial-save layer map takes part; without one
// only the entity's own layer counts. Negative numbers become 0, and the result is always true.
bool CGDSII_Record_LAYER::GenerateLayer(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr) {
    layer = 0;
    return true;
  }
  if (file != nullptr) {
    const short chosen = file->GenerateLayer(entity, options);
    layer = chosen >= 0 ? chosen : 0;
    return true;
  }
  layer = entity->layer >= 0 ? entity->layer : 0;
  return true;
}

bool CGDSII_Record_LAYER::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  GenerateLayer(entity, options);
  // The length counts the 4 header bytes and the 2-byte value; data type 2 is GDSII's two-byte
  // signed integer. The value is written even if the header failed, and the two results are joined
  // afterwards.
  const bool header = WriteHeader(6, 2);
  return writer->WriteShort(layer) && header;
}

// ---- 16-bit values

CGDSII_Record_ShortValue::CGDSII_Record_ShortValue(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                                   CGDSII_Writer* w, CGDSII_File* f,
                                                   short initial)
    : CGDSII_Record(i, p, w, f), value(initial) {}

CGDSII_Record_ShortValue::~CGDSII_Record_ShortValue() = default;

bool CGDSII_Record_ShortValue::ReadData() {
  if (parser == nullptr) return false;
  value = parser->GetShort();
  return true;
}

// Writes whatever value holds at the moment, so the derived WriteData overloads must set it first.
// The overloads that take only options rely on a value set by the caller or by reading.
bool CGDSII_Record_ShortValue::WriteValue() {
  if (writer == nullptr) return false;
  const bool header = WriteHeader(6, 2);
  return writer->WriteShort(value) && header;
}

CGDSII_Record_DATATYPE::CGDSII_Record_DATATYPE(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                               CGDSII_Writer* w, CGDSII_File* f)
    : CGDSII_Record_ShortValue(i, p, w, f, 0) {}

CGDSII_Record_DATATYPE::~CGDSII_Record_DATATYPE() = default;

// Static, so that the block writer of BOUNDARY gets the same number as a DATATYPE record without
// creating one. Entities that are neither polygon nor polyline give 0.
short CGDSII_Record_DATATYPE::ValueFor(SVORN2DBaseEntity* entity) {
  if (auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(entity)) return polygon->dataType;
  if (auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity)) return polyline->dataType;
  return 0;
}

bool CGDSII_Record_DATATYPE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  value = ValueFor(entity);
  return WriteData(options);
}

bool CGDSII_Record_DATATYPE::WriteData(SDllSaveOptions*) { return WriteValue(); }

CGDSII_Record_BOXTYPE::CGDSII_Record_BOXTYPE(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                             CGDSII_Writer* w, CGDSII_File* f)
    : CGDSII_Record_ShortValue(i, p, w, f, 0) {}

CGDSII_Record_BOXTYPE::~CGDSII_Record_BOXTYPE() = default;

// Only a polygon supplies a box type here; unlike DATATYPE, a polyline's dataType is not consulted
// and gives 0.
bool CGDSII_Record_BOXTYPE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(entity);
  value = polygon != nullptr ? polygon->dataType : 0;
  return WriteData(options);
}

bool CGDSII_Record_BOXTYPE::WriteData(SDllSaveOptions*) { return WriteValue(); }

CGDSII_Record_PATHTYPE::CGDSII_Record_PATHTYPE(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                               CGDSII_Writer* w, CGDSII_File* f)
    : CGDSII_Record_ShortValue(i, p, w, f, 0) {}

CGDSII_Record_PATHTYPE::~CGDSII_Record_PATHTYPE() = default;

// The reverse of the switch in CGDSII_Record_PATH::CreateBaseEntity: bits 0x1, 0x2, 0x4 and 0x8
// stand for path types 0, 1, 2 and 4. The lowest set bit wins, so 0x0006 gives 1. A result of -1
// means that no PATHTYPE record is to be written. The two tables must be changed together, or
// paths change their ends on a read and save.
short CGDSII_Record_PATHTYPE::PathTypeFor(unsigned short attribute, bool roundEnds) {
  // Only the end-type bits count: a word without any (0x0200 alone, say) is a word of 0.
  const unsigned short ends = attribute & 0x000F;
  if (ends == 0) return roundEnds ? 1 : -1;
  // roundEnds replaces only flush or unspecified ends by round ones; types 2 and 4 are kept.
  if (ends & 0x1) return roundEnds ? 1 : 0;
  if (ends & 0x2) return 1;
  if (ends & 0x4) return 2;
  return 4;
}

bool CGDSII_Record_PATHTYPE::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
  const unsigned short attribute = polyline != nullptr ? polyline->attribute : 0;
  const short type = PathTypeFor(attribute, options != nullptr && options->gdsiiRoundPathEnds);
  // Leaving the record out counts as success: a GDSII path without PATHTYPE has type 0, and
  // reading it back leaves the end bits unset, as they were.
  if (type < 0) return true;
  value = type;
  return WriteValue();
}

CGDSII_Record_NODETYPE::CGDSII_Record_NODETYPE(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                               CGDSII_Writer* w, CGDSII_File* f)
    : CGDSII_Record_ShortValue(i, p, w, f, 0) {}

CGDSII_Record_NODETYPE::~CGDSII_Record_NODETYPE() = default;

CGDSII_Record_PROPATTR::CGDSII_Record_PROPATTR(SGDSII_RecordInfo const& i, CGDSII_Parser* p,
                                               CGDSII_Writer* w, CGDSII_File* f)
    : CGDSII_Record_ShortValue(i, p, w, f, -1) {}

CGDSII_Record_PROPATTR::~CGDSII_Record_PROPATTR() = default;

// ---- 32-bit values

CGDSII_Record_IntValue::~CGDSII_Record_IntValue() = default;

bool CGDSII_Record_IntValue::ReadData() {
  if (parser == nullptr) return false;
  value = parser->GetInt();
  return true;
}

// Shared by WIDTH, BGNEXTN and ENDEXTN. The number is converted before anything is written, so a
// failed conversion leaves both the output and the stored value unchanged.
bool CGDSII_Record_IntValue::WriteConverted(double v, SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  int32_t converted = 0;
  if (!GDSIIOutputNumber(v, options, converted)) return false;
  value = converted;
  // Zero is the same as an absent record and is left out with success. The test looks at the
  // converted number, so a nonzero input that becomes 0 in file units is left out too.
  if (value == 0) return true;
  // 4 header bytes plus one 4-byte integer, data type 3.
  const bool header = WriteHeader(8, 3);
  return writer->WriteInt(value) && header;
}

CGDSII_Record_WIDTH::~CGDSII_Record_WIDTH() = default;

bool CGDSII_Record_WIDTH::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
  return WriteConverted(polyline != nullptr ? polyline->width : 0.0, options);
}

CGDSII_Record_BGNEXTN::~CGDSII_Record_BGNEXTN() = default;

bool CGDSII_Record_BGNEXTN::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
  // Extensions belong to path type 4, whose bit is 0x8. For other ends the value is replaced by 0,
  // which makes WriteConverted write no record even if the polyline still holds an extension.
  const bool used = polyline != nullptr && (polyline->attribute & 0x8) != 0;
  return WriteConverted(used ? polyline->beginExtension : 0.0, options);
}

CGDSII_Record_ENDEXTN::~CGDSII_Record_ENDEXTN() = default;

bool CGDSII_Record_ENDEXTN::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
  const bool used = polyline != nullptr && (polyline->attribute & 0x8) != 0;
  return WriteConverted(used ? polyline->endExtension : 0.0, options);
}

// ---- XY

CGDSII_Record_XY::~CGDSII_Record_XY() {
  // values points either into this object or to a heap array, and only the latter may be deleted.
  // Every place that replaces the pointer has to make the same distinction.
  if (values != inlineValues) delete[] values;
}

bool CGDSII_Record_XY::ReadData() {
  if (parser == nullptr) return false;
  if (values != inlineValues) delete[] values;
  values = nullptr;
  numValues = 0;
  // Whole points only: a length of 44 gives (44 - 4) / 8 = 5 points, hence 10 values, and leftover
  // bytes that do not make a point are not counted. A length below 12 gives an empty list, which
  // still counts as a successful read.
  const int count = info.length >= 4 ? 2 * ((info.length - 4) / 8) : 0;
  if (count <= 0) return true;
  // Short lists stay inside the record and need no heap allocation; longer ones get an array from
  // the parser that this record then owns.
  if (count <= kInlineValues) {
    values = inlineValues;
    parser->GetIntArray(count, inlineValues);
  } else {
    values = parser->AllocateIntArray(count);
    if (values == nullptr) return false;
  }
  // Set only once the array exists, so a failed allocation leaves an empty list and not a count
  // without values.
  numValues = count;
  return true;
}

// Lends the array, it does not hand it over: the pointer is good until this record is read again,
// joined to another or destroyed. An empty list gives false and leaves the arguments untouched.
bool CGDSII_Record_XY::GetXYCoords(int& count, int*& out) {
  if (numValues <= 0 || values == nullptr) return false;
  count = numValues;
  out = values;
  return true;
}

namespace {
// 0 means no override, so kMaxJoinedValues applies. It is atomic because records may be joined on
// several reading threads while the limit is global.
std::atomic<int> joinLimitForTests{0};
}  // namespace

void CGDSII_Record_XY::SetJoinLimitForTests(int values) { joinLimitForTests = values; }

// Puts the values of an earlier XY record in front of this record's own, for elements whose points
// span several XY records. Afterwards this record owns the whole list and the earlier one is
// empty. If the list passes the limit or memory runs out, both are emptied and joinFailed is set,
// so no truncated outline can pass for a complete one.
void CGDSII_Record_XY::Continue(CGDSII_Record_XY& earlier) {
  auto release = [](CGDSII_Record_XY& r) {
    if (r.values != r.inlineValues) delete[] r.values;
    r.values = nullptr;
    r.numValues = 0;
    r.joinedCapacityLog2 = 0;
  };
  // A failed list stays joinable, so that the records after it fail too.
  auto fail = [&] {
    release(*this);
    release(earlier);
    joinFailed = true;
  };
  if (earlier.joinFailed) return fail();
  // Added in 64 bits, because two int counts could overflow before the limit is tested.
  const int64_t total = static_cast<int64_t>(earlier.numValues) + numValues;
  const int limit = joinLimitForTests.load(std::memory_order_relaxed);
  if (total > (limit > 0 ? limit : kMaxJoinedValues)) return fail();
  // This record brought no values and simply takes over the earlier list. A heap array can change
  // owner by its pointer, but inline values live inside the earlier record and have to be copied.
  // Clearing the earlier pointer keeps its destructor from freeing an array now owned here.
  if (numValues <= 0) {
    std::swap(numValues, earlier.numValues);
    std::swap(joinedCapacityLog2, earlier.joinedCapacityLog2);
    values = earlier.values == earlier.inlineValues ? inlineValues : earlier.values;
    if (values == inlineValues) std::copy_n(earlier.inlineValues, numValues, inlineValues);
    earlier.values = nullptr;
    return;
  }
  int* joined = nullptr;
  int log2 = 0;
  // Joined arrays have power-of-two capacities, so a long run of records is not copied afresh at
  // each step. Joining 600 and 600 values allocates 2048 slots; 600 more make 1800 and are
  // appended in place; the next 600 make 2400 and move to 4096. A log of 0 marks an inline or
  // exactly sized array, which has no room to spare.
  if (earlier.joinedCapacityLog2 > 0 && (int64_t{1} << earlier.joinedCapacityLog2) >= total) {
    joined = earlier.values;
    log2 = earlier.joinedCapacityLog2;
  } else {
    while ((int64_t{1} << log2) < total) ++log2;
    joined = new (std::nothrow) int[size_t{1} << log2];
    if (joined == nullptr) return fail();
    if (earlier.numValues > 0) std::copy_n(earlier.values, earlier.numValues, joined);
    if (earlier.values != earlier.inlineValues) delete[] earlier.values;
  }
  // Must come before release(earlier) below: the array is now joined, and release would otherwise
  // delete it while this record uses it. The earlier count is still needed for the offset in the
  // next line.
  earlier.values = nullptr;
  std::copy_n(values, numValues, joined + earlier.numValues);
  if (values != inlineValues) delete[] values;
  values = joined;
  numValues = static_cast<int>(total);
  joinedCapacityLog2 = static_cast<unsigned char>(log2);
  release(earlier);
}

namespace {

// n file values in one XY record.
bool WriteXYRecord(CGDSII_Record& record, int const* values, int n) {
  // The upper bound also protects the cast of the length below. Ten values, five points, give a
  // length of 44. Nothing is written when the count is refused.
  if (record.writer == nullptr || n <= 0 || n > kMaxValuesPerRecord) return false;
  const bool header = record.WriteHeader(static_cast<unsigned short>(4 + 4 * n), 3);
  const bool body = record.writer->WriteIntArray(n, values);
  return header && body;
}

// n values of the entity from value first, converted, in one XY record.
bool WriteXYValues(CGDSII_Record& record, SVORN2DBaseEntity& entity, SDllSaveOptions* options,
                   int first, int n) {
  // first and n count single values, not points. This range test covers only the size of the
  // record; the caller answers for first + n staying within the entity.
  if (record.writer == nullptr || n <= 0 || n > kMaxValuesPerRecord) return false;
  int* converted = new (std::nothrow) int[n];
  if (converted == nullptr) return false;
  bool ok = true;
  // The loop runs on after a failed conversion, so the record goes out with as many values as its
  // header announces and the failure shows only in the result. BOX and PATH test their numbers
  // beforehand and so refuse the element before its header.
  for (int i = 0; i < n; ++i) {
    int32_t v = 0;
    if (!GDSIIOutputNumber(entity.GetXYCoord(first + i), options, v)) ok = false;
    converted[i] = v;
  }
  ok = WriteXYRecord(record, converted, n) && ok;
  delete[] converted;
  return ok;
}

}  // namespace

bool CGDSII_Record_XY::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr || entity == nullptr) return false;
  const int n = entity->numXYCoords;
  // The report alone stops nothing: a list above 4096 points is still written while it fits one
  // record, and only WriteXYValues refuses a larger one.
  if (n / 2 > 4096 && file != nullptr) file->Report(options, 8, entity);
  return WriteXYValues(*this, *entity, options, 0, n);
}

// first and count are points and are doubled into value positions. It gives no report of its own,
// since CGDSII_Record_PATH::WriteData has already made one for the whole path.
bool CGDSII_Record_XY::WritePoints(SVORN2DBaseEntity* entity, SDllSaveOptions* options, int first,
                                   int count) {
  if (writer == nullptr || entity == nullptr || first < 0 || count <= 0 ||
      count > CGDSII_Record_PATH::kMaxPointsPerRecord || 2 * (first + count) > entity->numXYCoords)
    return false;
  return WriteXYValues(*this, *entity, options, 2 * first, 2 * count);
}

// ---- ELFLAGS, ENDEL

CGDSII_Record_ELFLAGS::~CGDSII_Record_ELFLAGS() = default;

bool CGDSII_Record_ELFLAGS::ReadData() {
  if (parser == nullptr) return false;
  flags[0] = parser->GetBYTE();
  flags[1] = parser->GetBYTE();
  return true;
}

// ELFLAGS has two bytes; another index gives 0, as if no flag were set.
unsigned char CGDSII_Record_ELFLAGS::GetBitFlag(int index) const {
  return index == 0 ? flags[0] : index == 1 ? flags[1] : 0;
}

CGDSII_Record_ENDEL::~CGDSII_Record_ENDEL() = default;

bool CGDSII_Record_ENDEL::ReadData() { return true; }

bool CGDSII_Record_ENDEL::WriteData(SVORN2DBaseEntity*, SDllSaveOptions* options) {
  return WriteData(options);
}

// ENDEL has no data, so the length is the bare 4-byte header, with data type 0.
bool CGDSII_Record_ENDEL::WriteData(SDllSaveOptions*) { return WriteHeader(4, 0); }

// ---- BOUNDARY

CGDSII_Record_BOUNDARY::~CGDSII_Record_BOUNDARY() { delete datatypeRecord; }

bool CGDSII_Record_BOUNDARY::ReadData() { return true; }

bool CGDSII_Record_BOUNDARY::IsParentType() { return true; }

// The base class is offered the child first; of the rest only DATATYPE is accepted. After false
// this element has not stored the child, so it remains with the caller.
bool CGDSII_Record_BOUNDARY::AddChild(CGDSII_Record* child) {
  if (CGDSII_Element::AddChild(child)) {
    child->parent = this;
    return true;
  }
  if (child == nullptr || child->GetRecordType() != GDSII_DATATYPE) return false;
  Keep(datatypeRecord, static_cast<CGDSII_Record_DATATYPE*>(child));
  child->parent = this;
  return true;
}

// The order matters only for speed: a child is held in one place, so the search stops at the first
// holder that lets go of it.
bool CGDSII_Record_BOUNDARY::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  return CGDSII_Element::RemoveChild(child, deleteIt) || Forget(datatypeRecord, child, deleteIt);
}

bool CGDSII_Record_BOUNDARY::IsLastChild(CGDSII_Record* child) {
  return CGDSII_Element::IsLastChild(child);
}

SVORN2DBaseEntity* CGDSII_Record_BOUNDARY::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  int count = 0;
  int* xy = nullptr;
  // At least two points are needed, otherwise no entity is made.
  if (!GetXYCoords(count, xy) || count < 4) return nullptr;
  // Closed means that the last point repeats the first exactly, in file integers. (0,0) (10,0)
  // (10,10) (0,0) becomes a polygon; without the last point the same record becomes a polyline, so
  // an unclosed boundary is not closed silently.
  const bool closed = xy[0] == xy[count - 2] && xy[1] == xy[count - 1];
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(closed ? BaseEntityPolygon : BaseEntityPolyline);
  if (entity == nullptr) return nullptr;
  const short datatype = datatypeRecord != nullptr ? datatypeRecord->value : 0;
  bool ok = false;
  // The cast is tried only for the kind that was asked for. If the entity is of another class, ok
  // stays false and the entity is deleted below.
  if (auto* polygon = closed ? dynamic_cast<SVORN2DBasePolygon*>(entity) : nullptr) {
    ok = TransferData(polygon);
    polygon->dataType = datatype;
    polygon->SetSubType(Polygon2DTypeGDSIIBoundary);
  } else if (auto* polyline = closed ? nullptr : dynamic_cast<SVORN2DBasePolyline*>(entity)) {
    ok = TransferData(polyline);
    polyline->dataType = datatype;
    polyline->SetSubType(static_cast<enum2DBasePolylineType>(2));
  }
  // Filing is part of success: an entity that finds no layer is deleted through the file and never
  // reaches the caller. Here the datatype takes part in choosing the layer, unlike for BOX.
  if (!ok || !file->InsertEntityIntoLayer(entity->layer, datatype, true, entity)) {
    file->DeleteBaseEntity(entity);
    return nullptr;
  }
  return entity;
}

namespace {

// Big-endian record fields laid out in a block.
unsigned char* PutWord(unsigned char* p, unsigned int v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
  return p + 2;
}

// length counts these 4 bytes as well as the data. The returned pointer is where the data begins,
// which lets the calls be chained.
unsigned char* PutHeader(unsigned char* p, unsigned int length, int type, int dataType) {
  p = PutWord(p, length);
  p[0] = static_cast<unsigned char>(type);
  p[1] = static_cast<unsigned char>(dataType);
  return p + 2;
}

// The element record by record, through the record creator: for a boundary without points.
bool WriteRecordByRecord(CGDSII_Record& boundary, SVORN2DBaseEntity* entity,
                         SDllSaveOptions* options) {
  // Each record has its own result so that the later ones are attempted even after a failure.
  CGDSII_RecordCreator creator(nullptr, boundary.writer, boundary.file);
  const bool header = boundary.WriteHeader(4, 0);
  const bool layer = creator.CreateRecordAndWriteRecordData(GDSII_LAYER, entity, options);
  const bool datatype = creator.CreateRecordAndWriteRecordData(GDSII_DATATYPE, entity, options);
  const bool xy = creator.CreateRecordAndWriteRecordData(GDSII_XY, entity, options);
  const bool end = creator.CreateRecordAndWriteRecordData(GDSII_ENDEL, entity, options);
  return header && layer && datatype && xy && end;
}

// A boundary of up to this many values is laid out on the stack.
constexpr int kStackValues = 256;
// BOUNDARY, LAYER, DATATYPE and the XY header before the values; ENDEL after them.
constexpr unsigned int kElementFrameBytes = 4 + 6 + 6 + 4 + 4;

}  // namespace

// The element's records laid out in one block and handed to the writer in one piece: the
// bytes are those of the records written one by one, each number converted once.
bool CGDSII_Record_BOUNDARY::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr || entity == nullptr) return false;
  const int n = entity->numXYCoords;
  // An outline too large for one XY record is not refused but cut into several boundaries; the
  // report tells the caller that this happened.
  if (n > kMaxValuesPerRecord) {
    if (file != nullptr) file->Report(options, 8, entity);
    return WritePieces(entity, options);
  }
  if (n <= 0) return WriteRecordByRecord(*this, entity, options);
  // 24 frame bytes plus 256 values of 4 bytes are 1048 bytes of stack. Larger elements use the
  // heap, and running out of memory there returns before a single byte has reached the writer.
  unsigned char onStack[kElementFrameBytes + 4 * kStackValues];
  std::unique_ptr<unsigned char[]> onHeap;
  unsigned char* block = onStack;
  if (n > kStackValues) {
    onHeap.reset(new (std::nothrow) unsigned char[kElementFrameBytes + 4 * size_t(n)]);
    if (onHeap == nullptr) return false;
    block = onHeap.get();
  }
  // Every number first: an element with one that does not convert is not written at all.
  const SGDSII_OutputNumbers numbers(options);
  const auto put = [&numbers](double value, unsigned char* p) {
    int32_t v = 0;
    if (!numbers.Convert(value, v)) return false;
    // Shifting the unsigned form gives the two's complement bytes, high byte first: -2 becomes FF
    // FF FF FE.
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u >> 24);
    p[1] = static_cast<unsigned char>(u >> 16);
    p[2] = static_cast<unsigned char>(u >> 8);
    p[3] = static_cast<unsigned char>(u);
    return true;
  };
  // A point at a time, so that a stored box decodes each corner once for both its values; a
  // store of an odd number of values is read value by value.
  unsigned char* p = block + 4 + 6 + 6 + 4;
  int i = 0;
  for (; n % 2 == 0 && i + 1 < n; i += 2, p += 8) {
    double x = 0, y = 0;
    // An entity that cannot give the pair at once is asked for the two values singly.
    if (!entity->GetXYCoords(i, x, y)) {
      x = entity->GetXYCoord(i);
      y = entity->GetXYCoord(i + 1);
    }
    if (!put(x, p) || !put(y, p + 4)) return false;
  }
  // Does nothing for an even count, where i has already reached n; for an odd count the loop above
  // never ran and this one takes every value.
  for (; i < n; ++i, p += 4) {
    if (!put(entity->GetXYCoord(i), p)) return false;
  }
  // The records of a filtered entity are refused after the element's own header.
  if (file != nullptr && !file->ApplyFilter(entity)) {
    WriteHeader(4, 0);
    return false;
  }
  if (n / 2 > 4096 && file != nullptr) file->Report(options, 8, entity);
  // Never written itself: it only lends its GenerateLayer, so that the block and a separate LAYER
  // record carry the same number.
  CGDSII_Record_LAYER layer(WritingInfo(GDSII_LAYER), nullptr, writer, file);
  layer.GenerateLayer(entity, options);
  unsigned char* q = PutHeader(block, 4, info.recordType, 0);
  q = PutHeader(q, 6, GDSII_LAYER, 2);
  q = PutWord(q, static_cast<unsigned short>(layer.layer));
  q = PutHeader(q, 6, GDSII_DATATYPE, 2);
  q = PutWord(q, static_cast<unsigned short>(CGDSII_Record_DATATYPE::ValueFor(entity)));
  // The end position is not needed, since it is byte 20, where the values already stand.
  PutHeader(q, static_cast<unsigned int>(4 + 4 * n), GDSII_XY, 3);
  // p now stands just behind the last value. With n = 10 the block is 20 + 40 + 4 = 64 bytes,
  // which is the frame size plus 4 x n.
  PutHeader(p, 4, GDSII_ENDEL, 0);
  return writer->WriteBlock(static_cast<unsigned int>(p + 4 - block), block);
}

// Cuts in file integers, not in document coordinates, so the corners of the pieces are exactly the
// numbers that are written. All cutting is done before the first record goes out; running out of
// memory up to there leaves the output untouched.
bool CGDSII_Record_BOUNDARY::WritePieces(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (!GDSIIElementNumbersConvert(*entity, options, false)) return false;
  std::vector<std::vector<int32_t>> pieces;
  try {
    // Whole points only: the last value of an odd count is dropped.
    std::vector<int32_t> values(static_cast<size_t>(entity->numXYCoords / 2) * 2);
    // The conversion results need no test here, because GDSIIElementNumbersConvert has already
    // refused entities with a number that does not convert.
    for (size_t i = 0; i < values.size(); ++i)
      GDSIIOutputNumber(entity->GetXYCoord(static_cast<int>(i)), options, values[i]);
    // Room for the closing point that each piece gets.
    if (!GDSIICutPolygon(values, kMaxPiecePoints - 1, pieces)) return false;
    for (std::vector<int32_t>& piece : pieces) {
      // A boundary ends on its first point. The cut allowed 4094 points, so with this one a piece
      // has at most 4095.
      piece.push_back(piece[0]);
      piece.push_back(piece[1]);
    }
  } catch (...) {
    return false;
  }
  CGDSII_RecordCreator creator(nullptr, writer, file);
  // One record object serves all pieces. It writes the integers directly, while the record creator
  // would write the entity's whole, uncut list.
  CGDSII_Record_XY xy(WritingInfo(GDSII_XY), nullptr, writer, file);
  bool ok = true;
  // Every piece is a complete element with the layer and datatype of the source entity. A failure
  // does not stop the loop, but it makes the final result false.
  for (std::vector<int32_t> const& piece : pieces) {
    ok = WriteHeader(4, 0) && ok;
    ok = creator.CreateRecordAndWriteRecordData(GDSII_LAYER, entity, options) && ok;
    ok = creator.CreateRecordAndWriteRecordData(GDSII_DATATYPE, entity, options) && ok;
    ok = WriteXYRecord(xy, piece.data(), static_cast<int>(piece.size())) && ok;
    ok = creator.CreateRecordAndWriteRecordData(GDSII_ENDEL, entity, options) && ok;
  }
  return ok;
}

// ---- BOX

CGDSII_Record_BOX::~CGDSII_Record_BOX() { delete boxtypeRecord; }

bool CGDSII_Record_BOX::ReadData() { return true; }

bool CGDSII_Record_BOX::IsParentType() { return true; }

// Works as for BOUNDARY, with BOXTYPE as the one child kept here; a DATATYPE is not accepted by
// this class itself.
bool CGDSII_Record_BOX::AddChild(CGDSII_Record* child) {
  if (CGDSII_Element::AddChild(child)) {
    child->parent = this;
    return true;
  }
  if (child == nullptr || child->GetRecordType() != GDSII_BOXTYPE) return false;
  Keep(boxtypeRecord, static_cast<CGDSII_Record_BOXTYPE*>(child));
  child->parent = this;
  return true;
}

bool CGDSII_Record_BOX::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  return CGDSII_Element::RemoveChild(child, deleteIt) || Forget(boxtypeRecord, child, deleteIt);
}

bool CGDSII_Record_BOX::IsLastChild(CGDSII_Record* child) {
  return CGDSII_Element::IsLastChild(child);
}

// Makes a polygon whatever the points are: the test for a closed outline that BOUNDARY applies is
// not made here.
SVORN2DBaseEntity* CGDSII_Record_BOX::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityPolygon);
  auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(entity);
  bool ok = polygon != nullptr && TransferData(polygon);
  if (ok) {
    polygon->dataType = boxtypeRecord != nullptr ? boxtypeRecord->value : 0;
    polygon->SetSubType(Polygon2DTypeGDSIIBox);
    // Filed under its layer alone: BOXTYPE does not split layers.
    ok = file->InsertEntityIntoLayer(polygon);
  }
  if (!ok) {
    // The entity may exist although ok is false, for instance when the cast to a polygon failed,
    // so it is checked and deleted under its base pointer.
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  return entity;
}

bool CGDSII_Record_BOX::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (writer == nullptr || entity == nullptr) return false;
  // A box is not cut into pieces like a boundary; one that is too large is reported and refused
  // before anything is written.
  if (entity->numXYCoords > kMaxValuesPerRecord) {
    if (file != nullptr) file->Report(options, 8, entity);
    return false;
  }
  // Comes before the header, so that a number out of range cannot leave a started element in the
  // output.
  if (!GDSIIElementNumbersConvert(*entity, options, false)) return false;
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool header = WriteHeader(4, 0);
  const bool layer = creator.CreateRecordAndWriteRecordData(GDSII_LAYER, entity, options);
  const bool boxtype = creator.CreateRecordAndWriteRecordData(GDSII_BOXTYPE, entity, options);
  const bool xy = creator.CreateRecordAndWriteRecordData(GDSII_XY, entity, options);
  const bool end = creator.CreateRecordAndWriteRecordData(GDSII_ENDEL, entity, options);
  return header && layer && boxtype && xy && end;
}

// ---- PATH

CGDSII_Record_PATH::~CGDSII_Record_PATH() {
  // All five are optional and stay null when the element did not contain them; deleting null is
  // harmless.
  delete datatypeRecord;
  delete pathtypeRecord;
  delete widthRecord;
  delete bgnextnRecord;
  delete endextnRecord;
}

bool CGDSII_Record_PATH::ReadData() { return true; }

bool CGDSII_Record_PATH::IsParentType() { return true; }

bool CGDSII_Record_PATH::AddChild(CGDSII_Record* child) {
  if (CGDSII_Element::AddChild(child)) {
    child->parent = this;
    return true;
  }
  if (child == nullptr) return false;
  // The casts rely on the record type alone to tell the class, so a record must have been created
  // with the class that belongs to its type. Unknown types are refused and left to the caller.
  switch (child->GetRecordType()) {
    case GDSII_DATATYPE:
      Keep(datatypeRecord, static_cast<CGDSII_Record_DATATYPE*>(child));
      break;
    case GDSII_PATHTYPE:
      Keep(pathtypeRecord, static_cast<CGDSII_Record_PATHTYPE*>(child));
      break;
    case GDSII_WIDTH:
      Keep(widthRecord, static_cast<CGDSII_Record_WIDTH*>(child));
      break;
    case GDSII_BGNEXTN:
      Keep(bgnextnRecord, static_cast<CGDSII_Record_BGNEXTN*>(child));
      break;
    case GDSII_ENDEXTN:
      Keep(endextnRecord, static_cast<CGDSII_Record_ENDEXTN*>(child));
      break;
    default:
      return false;
  }
  child->parent = this;
  return true;
}

bool CGDSII_Record_PATH::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  return CGDSII_Element::RemoveChild(child, deleteIt) || Forget(datatypeRecord, child, deleteIt) ||
         Forget(pathtypeRecord, child, deleteIt) || Forget(widthRecord, child, deleteIt) ||
         Forget(bgnextnRecord, child, deleteIt) || Forget(endextnRecord, child, deleteIt);
}

bool CGDSII_Record_PATH::IsLastChild(CGDSII_Record* child) {
  return CGDSII_Element::IsLastChild(child);
}

SVORN2DBaseEntity* CGDSII_Record_PATH::CreateBaseEntity() {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* entity = file->CreateBaseEntity(BaseEntityPolyline);
  auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
  const short datatype = datatypeRecord != nullptr ? datatypeRecord->value : 0;
  bool ok = polyline != nullptr && TransferData(polyline);
  if (ok) {
    polyline->dataType = datatype;
    // Without a PATHTYPE record no end bit is set, which differs from an explicit type 0.
    // PathTypeFor uses this difference to leave the record out again. The bits are added with OR,
    // so other attribute bits survive.
    if (pathtypeRecord != nullptr) {
      switch (pathtypeRecord->value) {
        case 0:
          polyline->SetAttribute(polyline->attribute | 0x1);
          break;
        case 1:
          polyline->SetAttribute(polyline->attribute | 0x2);
          break;
        case 2:
          polyline->SetAttribute(polyline->attribute | 0x4);
          break;
        case 4:
          polyline->SetAttribute(polyline->attribute | 0x8);
          // Read only for type 4; extension records beside another path type are ignored, matching
          // the writing side, which emits them only with bit 0x8.
          if (bgnextnRecord != nullptr) polyline->beginExtension = bgnextnRecord->value;
          if (endextnRecord != nullptr) polyline->endExtension = endextnRecord->value;
          break;
        // Any other type, 3 for example, is accepted but leaves the ends unmarked.
        default:
          break;
      }
    }
    if (widthRecord != nullptr) polyline->SetWidth(static_cast<double>(widthRecord->value));
    polyline->SetSubType(static_cast<enum2DBasePolylineType>(1));
    ok = file->InsertEntityIntoLayer(polyline->layer, datatype, true, polyline);
  }
  if (!ok) {
    if (entity != nullptr) file->DeleteBaseEntity(entity);
    return nullptr;
  }
  return entity;
}

// Writes points first to first + count - 1 as one complete PATH element. The record order is that
// of the GDSII grammar: layer, datatype, path type, width, extensions, points.
bool CGDSII_Record_PATH::WritePiece(SVORN2DBaseEntity* entity, SDllSaveOptions* options, int first,
                                    int count, bool withBegin, bool withEnd) {
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool header = WriteHeader(4, 0);
  bool ok = creator.CreateRecordAndWriteRecordData(GDSII_LAYER, entity, options);
  ok = creator.CreateRecordAndWriteRecordData(GDSII_DATATYPE, entity, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_PATHTYPE, entity, options) && ok;
  ok = creator.CreateRecordAndWriteRecordData(GDSII_WIDTH, entity, options) && ok;
  // The extensions belong to the ends of the whole path, so a piece in the middle gets neither; at
  // an inner joint they would lengthen the path beyond its neighbour.
  if (withBegin) ok = creator.CreateRecordAndWriteRecordData(GDSII_BGNEXTN, entity, options) && ok;
  if (withEnd) ok = creator.CreateRecordAndWriteRecordData(GDSII_ENDEXTN, entity, options) && ok;
  // The created XY record writes the entity's complete list, so it serves only an uncut path. With
  // an odd count, say 7 values and 3 points, 6 differs from 7 and WritePoints writes the three
  // whole points.
  if (first == 0 && 2 * count == entity->numXYCoords) {
    ok = creator.CreateRecordAndWriteRecordData(GDSII_XY, entity, options) && ok;
  } else {
    CGDSII_Record_XY xy(WritingInfo(GDSII_XY), nullptr, writer, file);
    ok = xy.WritePoints(entity, options, first, count) && ok;
  }
  ok = creator.CreateRecordAndWriteRecordData(GDSII_ENDEL, entity, options) && ok;
  return header && ok;
}

bool CGDSII_Record_PATH::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr) return false;
  auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
  // Arcs have no form in a PATH element, so such a polyline is first replaced by straight segments
  // or an outline, and that substitute is then written.
  if (polyline != nullptr && polyline->IsBulges(true))
    return WriteData_PolylineWithBulges(polyline, options);
  if (polyline != nullptr && options != nullptr && options->gdsiiCleanPolylines) {
    const int points = polyline->numXYCoords / 2;
    double x0, y0, x1, y1, x2, y2;
    // The comparison is exact, so a return point that is off by the smallest amount keeps all
    // three points.
    if (points == 3 && polyline->GetXYCoords(0, x0, y0) && polyline->GetXYCoords(2, x1, y1) &&
        polyline->GetXYCoords(4, x2, y2) && x2 == x0 && y2 == y0) {
      // A - B - A is written as the path from A to B.
      SVORN2DBasePolyline shortened;
      shortened.CopyStaticData(*polyline);
      double ends[4] = {x0, y0, x1, y1};
      if (!shortened.SetXYCoords(4, ends)) return false;
      // While this note stands, a report about the temporary names the source polyline. It points
      // to a local object, so EndTemporary has to follow before the block is left.
      if (file != nullptr) file->BeginTemporary(&shortened, polyline);
      CGDSII_RecordCreator creator(nullptr, writer, file);
      const bool result = creator.CreateRecordAndWriteRecordData(&shortened, options);
      if (file != nullptr) file->EndTemporary(&shortened);
      return result;
    }
    // A path of two equal points has no length; it is skipped and counts as success, so the save
    // goes on.
    if (points == 2 && polyline->GetXYCoords(0, x0, y0) && polyline->GetXYCoords(2, x1, y1) &&
        x0 == x1 && y0 == y1) {
      return true;
    }
  }
  // Tested for the whole path before the first piece, so a number that fails near the end cannot
  // leave earlier pieces in the file.
  if (!GDSIIElementNumbersConvert(*entity, options, true)) return false;
  const int points = entity->numXYCoords / 2;
  if (entity->numXYCoords <= kMaxValuesPerRecord)
    return WritePiece(entity, options, 0, points, true, true);
  // Too many points for one XY record: consecutive paths that share their end points.
  if (file != nullptr) file->Report(options, 8, entity);
  bool ok = true;
  // Each piece begins at the last point of the one before, so no segment is lost. With a limit of
  // 4, 8 points would be cut into points 0-3, 3-6 and 6-7. A piece that is not the last leaves at
  // least one point over, so every later piece has two or more. The limit must be at least 2, or
  // first would not advance.
  for (int first = 0;;) {
    const int count = points - first < kMaxPointsPerRecord ? points - first : kMaxPointsPerRecord;
    const bool last = first + count == points;
    ok = WritePiece(entity, options, first, count, first == 0, last) && ok;
    if (last) break;
    first += count - 1;
  }
  return ok;
}

bool CGDSII_Record_PATH::WriteData_PolylineWithBulges(SVORN2DBasePolyline* polyline,
                                                      SDllSaveOptions* options) {
  if (polyline == nullptr || writer == nullptr || !polyline->IsBulges(false)) return false;
  // Two half circles of the same sense over a chord equal to the pen width fill a disc.
  double x0, y0, x1, y1, x2, y2;
  const double w = polyline->width;
  if (polyline->numXYCoords == 6 && polyline->GetXYCoords(0, x0, y0) &&
      polyline->GetXYCoords(2, x1, y1) && polyline->GetXYCoords(4, x2, y2) && x2 == x0 &&
      y2 == y0 && w > 0.0 && (polyline->attribute & 0x0200) == 0) {
    // With chord and width both 10 the centre line is a circle of radius 5 and the pen reaches 5
    // inwards, so the hole closes and a disc of radius 10 remains. The width is compared
    // relatively, the bulges exactly; equal signs mean that the halves form a circle and do not
    // retrace each other.
    const double d = std::hypot(x1 - x0, y1 - y0);
    const double b0 = polyline->GetBulge(0);
    const double b1 = polyline->GetBulge(1);
    if (std::fabs(d - w) / w < 1e-10 && ((b0 == 1.0 && b1 == 1.0) || (b0 == -1.0 && b1 == -1.0)))
      return WriteData_PolylineWithBulges_Outline(polyline, options);
  }
  // The resolution refers to a half circle: a step of pi/16 gives 16 + 1 = 17, the same as the
  // default.
  const int resolution = HasStep(options) ? ResolutionForStep(kPi, options->arcAngleStep) : 17;
  // Also catches the -1 of an unusable step. Such a step is reported and fails the element; it is
  // not replaced by the default.
  if (resolution < 2 || resolution > kMaxPointsPerRecord) {
    if (file != nullptr) file->Report(options, 8, polyline);
    return false;
  }
  SVORN2DBasePolyline* approximation = polyline->CreatePolylineApproximationWithBulge(resolution);
  if (approximation == nullptr) return false;
  if (file != nullptr) file->BeginTemporary(approximation, polyline);
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool result = creator.CreateRecordAndWriteRecordData(approximation, options);
  // The note is removed before the approximation is deleted, so the file never keeps a pointer to
  // a dead entity. The approximation has to go back to the polyline that made it.
  if (file != nullptr) file->EndTemporary(approximation);
  polyline->DeletePolylineApproximationWithBulge(approximation);
  return result;
}

// Writes the disc as one filled BOUNDARY instead of a path: the polyline computes its outline
// polygon, which then goes through the record creator like any other polygon.
bool CGDSII_Record_PATH::WriteData_PolylineWithBulges_Outline(SVORN2DBasePolyline* polyline,
                                                              SDllSaveOptions* options) {
  if (polyline == nullptr || writer == nullptr || !polyline->IsBulges(false)) return false;
  // Here the range is a full circle, so the default is 33, twice the 16 steps of a half circle
  // plus one.
  const int resolution = HasStep(options) ? ResolutionForStep(2 * kPi, options->arcAngleStep) : 33;
  if (resolution < 2 || resolution > kMaxPointsPerRecord) {
    if (file != nullptr) file->Report(options, 8, polyline);
    return false;
  }
  const int n = polyline->GetNumCoordsPolygonOutline(resolution);
  // n counts coordinates, so fewer than five points, the closing one included if there is one, are
  // refused before any memory is taken.
  if (n <= 9) return false;
  double* values = new (std::nothrow) double[n];
  if (values == nullptr) return false;
  if (!polyline->GetPolygonOutlineWithBulge(n, values, nullptr, resolution)) {
    delete[] values;
    return false;
  }
  SVORN2DBasePolygon outline;
  // Source and target are of different classes, so only the data of their common base is copied.
  // The fields that belong to the polygon are set one by one in the lines below.
  outline.SVORN2DBaseEntity::CopyStaticData(static_cast<SVORN2DBaseEntity const&>(*polyline));
  outline.SetSubType(Polygon2DTypeGDSIIBoundary);
  outline.SetPolarity(true);
  outline.dataType = 0;
  outline.SetAttribute(0);
  // The array is freed right after this call on both outcomes, so the outline has to hold its own
  // copy of the points by then.
  const bool stored = outline.SetXYCoords(n, values);
  delete[] values;
  if (!stored) return false;
  if (file != nullptr) file->BeginTemporary(&outline, polyline);
  CGDSII_RecordCreator creator(nullptr, writer, file);
  const bool result = creator.CreateRecordAndWriteRecordData(&outline, options);
  // Ends the note while outline is still alive; it is a local object and is gone when the method
  // returns.
  if (file != nullptr) file->EndTemporary(&outline);
  return result;
}
