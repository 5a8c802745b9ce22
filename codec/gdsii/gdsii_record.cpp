/*
 * Turns stream records into objects and model entities into written records. On reading, the
 * creator takes a header, makes the object for its number, lets it read its payload and then moves
 * to the next record by the header's length. On writing, it passes the entity through the file's
 * filter, picks a record class from the entity's type or a given number, and the record writes
 * itself. Elements collect their child records in owned slots and later copy layer and coordinates
 * to an entity. Allocation and release of records must agree on the pool word and the size.
 */
#include "gdsii_record.h"

#include <atomic>
#include <new>
#include <vector>

#include "gdsii_element_records.h"
#include "gdsii_file.h"
#include "gdsii_library_records.h"
#include "gdsii_shape_records.h"
#include "gdsii_stream.h"
#include "polygon.h"
#include "polyline.h"
#include "sanitizer.h"

// ---- record memory

namespace {

// Under AddressSanitizer every record goes to the heap, so that a record used after its release
// is found.
constexpr bool kPooled = !kVORNAddressSanitizer;

// Shared by all threads: 0 or less means no failure is planned, n means the n-th allocation from
// now fails.
std::atomic<long long> failCountdown{0};

// The heap without the pool word in the sanitizer builds, with it otherwise.
void* TakeRecord(CGDSII_RecordPool* pool, size_t size) noexcept {
  // Asked before the choice of source, so that the planned failure counts pool, heap and sanitizer
  // allocations alike.
  if (CGDSII_RecordPool::IsFailureForTests()) return nullptr;
  // No pool word is put in front here, so operator delete has to test the same constant; mixing
  // the two forms would release a wrong address.
  if (!kPooled) return ::operator new(size, std::nothrow);
  return pool != nullptr ? pool->Take(size) : CGDSII_RecordPool::FromHeap(size);
}

}  // namespace

// A negative count is stored as 0 and switches the failure off.
void CGDSII_RecordPool::FailAllocationForTests(long long n) { failCountdown.store(n > 0 ? n : 0); }

bool CGDSII_RecordPool::IsFailureForTests() noexcept {
  // The load keeps ordinary allocations from writing to the shared counter. With a countdown of 3,
  // the calls see 3, 2 and 1, and the third one fails. Two threads may both pass the load at 1 and
  // take the counter below zero, but only the one whose fetch_sub returned 1 reports the failure.
  return failCountdown.load(std::memory_order_relaxed) > 0 &&
         failCountdown.fetch_sub(1, std::memory_order_relaxed) == 1;
}

// Plain new has to throw when memory runs out, because the language lets the constructor run on
// whatever this form returns.
void* CGDSII_Record::operator new(size_t size) {
  void* memory = TakeRecord(nullptr, size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* CGDSII_Record::operator new(size_t size, std::nothrow_t const&) noexcept {
  return TakeRecord(nullptr, size);
}

// Being noexcept, this form may return null: the new expression then skips the constructor and
// gives null, which the creator checks. A null pool means the heap.
void* CGDSII_Record::operator new(size_t size, CGDSII_RecordPool* pool) noexcept {
  return TakeRecord(pool, size);
}

// The size must be that of the complete object, as Give works out the free list from it. The
// virtual destructor of CGDSII_Record provides this when a record is deleted through a base
// pointer.
void CGDSII_Record::operator delete(void* memory, size_t size) noexcept {
  if (kPooled) {
    CGDSII_RecordPool::Give(memory, size);
  } else {
    ::operator delete(memory);
  }
}

bool GDSIIIsElementType(unsigned type) {
  switch (type) {
    case GDSII_BOUNDARY:
    case GDSII_PATH:
    case GDSII_SREF:
    case GDSII_AREF:
    case GDSII_TEXT:
    case GDSII_NODE:
    case GDSII_BOX:
      return true;
    default:
      return false;
  }
}

// ---- record base

CGDSII_Record::CGDSII_Record(SGDSII_RecordInfo const& recordInfo, CGDSII_Parser* recordParser,
                             CGDSII_Writer* recordWriter, CGDSII_File* recordFile)
    : info(recordInfo), parser(recordParser), writer(recordWriter), file(recordFile) {}

CGDSII_Record::~CGDSII_Record() = default;

bool CGDSII_Record::ReadData() { return false; }

bool CGDSII_Record::WriteData(SVORN2DBaseEntity*, SDllSaveOptions*) { return false; }

bool CGDSII_Record::WriteData(SDllSaveOptions*) { return false; }

// A record is a leaf unless its class says otherwise: GDSIIFileRecord does not open it, and
// deletes it when no open record claims it.
bool CGDSII_Record::IsParentType() { return false; }

// Refusing a child leaves its ownership with the caller.
bool CGDSII_Record::AddChild(CGDSII_Record*) { return false; }

bool CGDSII_Record::RemoveChild(CGDSII_Record*, bool) { return false; }

bool CGDSII_Record::IsLastChild(CGDSII_Record*) { return false; }

SVORN2DBaseEntity* CGDSII_Record::CreateBaseEntity() { return nullptr; }

// The length counts these four bytes as well as the payload. All three writes are attempted even
// when an earlier one fails, and the result is true only if each succeeded.
bool CGDSII_Record::WriteHeader(unsigned short length, unsigned char dataType) {
  if (writer == nullptr) return false;
  const bool a = writer->WriteWORD(length);
  const bool b = writer->WriteBYTE(info.recordType);
  const bool c = writer->WriteBYTE(dataType);
  return a && b && c;
}

bool CGDSII_Record::WriteStringRecord(std::string const& text) {
  if (writer == nullptr) return false;
  // A record length is 16 bits: a longer text is cut to what fits.
  const size_t n = text.size() < 65530 ? text.size() : 65530;
  // Record lengths stay even: a text of 5 characters gives 6 here and a record length of 10. The
  // cut at 65530 is even too, so the largest length is 65534 and still fits 16 bits.
  const unsigned int padded = static_cast<unsigned int>(n + (n % 2));
  const bool header = WriteHeader(static_cast<unsigned short>(4 + padded), 6);
  // An empty text is a bare header of length 4. Otherwise the padded count goes with the unpadded
  // text, and a returned count other than the padded one is a failure.
  const bool body = padded == 0 || writer->WriteString(padded, text.substr(0, n)) == padded;
  return header && body;
}

// ---- element base

CGDSII_Element::CGDSII_Element() = default;

// The slots own their records, so a child must not be deleted elsewhere unless RemoveChild has
// emptied its slot first.
CGDSII_Element::~CGDSII_Element() {
  delete elflagsRecord;
  delete plexRecord;
  delete layerRecord;
  delete xyRecord;
}

// The record number decides the casts below, so a child's class must match its number. True means
// the element now owns the child; after false the caller still does.
bool CGDSII_Element::AddChild(CGDSII_Record* child) {
  if (child == nullptr) return false;
  const int type = child->GetRecordType();
  if (type == GDSII_XY) {
    // Points that run over several XY records (8191 fit in one) continue from record to
    // record; an XY record after other records replaces the earlier one.
    auto* xy = static_cast<CGDSII_Record_XY*>(child);
    // This has to come before Keep, which deletes the earlier record whose points are being
    // continued. The comparison with xy keeps a record that is added twice from continuing itself.
    if (xyRecord != nullptr && xyRecord != xy && xyRecord->joinable) xy->Continue(*xyRecord);
    Keep(xyRecord, xy);
    return true;
  }
  // Any other child ends the run of XY records, even one that is refused below. XY, XY joins the
  // points, while XY, LAYER, XY keeps just those of the last record.
  if (xyRecord != nullptr) xyRecord->joinable = false;
  switch (type) {
    case GDSII_LAYER:
      Keep(layerRecord, static_cast<CGDSII_Record_LAYER*>(child));
      return true;
    case GDSII_ELFLAGS:
      Keep(elflagsRecord, child);
      return true;
    case GDSII_PLEX:
      Keep(plexRecord, child);
      return true;
    default:
      return false;
  }
}

// The search stops at the first slot that holds the child, so it is forgotten and deleted at most
// once.
bool CGDSII_Element::RemoveChild(CGDSII_Record* child, bool deleteIt) {
  return Forget(layerRecord, child, deleteIt) || Forget(xyRecord, child, deleteIt) ||
         Forget(elflagsRecord, child, deleteIt) || Forget(plexRecord, child, deleteIt);
}

bool CGDSII_Element::IsLastChild(CGDSII_Record* child) {
  return child != nullptr && child->GetRecordType() == GDSII_ENDEL;
}

bool CGDSII_Element::GetXYCoords(int& count, int*& values) {
  if (xyRecord == nullptr) return false;
  return xyRecord->GetXYCoords(count, values);
}

// Without a LAYER child the entity keeps the layer it had. The layer is set before the coordinates
// are checked, so it may have changed even when the result is false.
bool CGDSII_Element::TransferData(SVORN2DBaseEntity* entity) {
  if (entity == nullptr) return false;
  if (layerRecord != nullptr) entity->SetLayer(layerRecord->layer);
  int count = 0;
  int* values = nullptr;
  if (!GetXYCoords(count, values) || count < 1) return false;
  return entity->SetXYCoords(count, values);
}

// ---- creator

namespace {

// Position, length and data type keep their defaults. The number is narrowed to a byte, which also
// holds the pseudo-records up to 0x86.
SGDSII_RecordInfo WritingInfo(int type) {
  SGDSII_RecordInfo info;
  info.recordType = static_cast<unsigned char>(type);
  return info;
}

// The record object for a number read from the stream; null for numbers that are skipped
// (known then false) and when memory runs out (known true).
CGDSII_Record* NewRecordForReading(SGDSII_RecordInfo const& i, CGDSII_Parser* p, CGDSII_File* f,
                                   CGDSII_RecordPool* pool, bool& known) {
  // Records read from the stream get no writer, so WriteHeader and WriteStringRecord answer false
  // on them.
  CGDSII_Writer* w = nullptr;
  known = true;
  switch (i.recordType) {
    // A null from new (pool) passes straight through with known still true, which is how the
    // caller tells lack of memory from a skipped number.
    case GDSII_HEADER: return new (pool) CGDSII_Record_HEADER(i, p, w, f);
    case GDSII_BGNLIB: return new (pool) CGDSII_Record_BGNLIB(i, p, w, f);
    case GDSII_LIBNAME: return new (pool) CGDSII_Record_LIBNAME(i, p, w, f);
    case GDSII_UNITS: return new (pool) CGDSII_Record_UNITS(i, p, w, f);
    case GDSII_ENDLIB: return new (pool) CGDSII_Record_ENDLIB(i, p, w, f);
    case GDSII_BGNSTR: return new (pool) CGDSII_Record_BGNSTR(i, p, w, f);
    case GDSII_STRNAME: return new (pool) CGDSII_Record_STRNAME(i, p, w, f);
    case GDSII_ENDSTR: return new (pool) CGDSII_Record_ENDSTR(i, p, w, f);
    case GDSII_BOUNDARY: return new (pool) CGDSII_Record_BOUNDARY(i, p, w, f);
    case GDSII_PATH: return new (pool) CGDSII_Record_PATH(i, p, w, f);
    case GDSII_SREF: return new (pool) CGDSII_Record_SREF(i, p, w, f);
    case GDSII_AREF: return new (pool) CGDSII_Record_AREF(i, p, w, f);
    case GDSII_TEXT: return new (pool) CGDSII_Record_TEXT(i, p, w, f);
    case GDSII_LAYER: return new (pool) CGDSII_Record_LAYER(i, p, w, f);
    case GDSII_DATATYPE: return new (pool) CGDSII_Record_DATATYPE(i, p, w, f);
    case GDSII_WIDTH: return new (pool) CGDSII_Record_WIDTH(i, p, w, f);
    case GDSII_XY: return new (pool) CGDSII_Record_XY(i, p, w, f);
    case GDSII_ENDEL: return new (pool) CGDSII_Record_ENDEL(i, p, w, f);
    case GDSII_SNAME: return new (pool) CGDSII_Record_SNAME(i, p, w, f);
    case GDSII_COLROW: return new (pool) CGDSII_Record_COLROW(i, p, w, f);
    case GDSII_NODE: return new (pool) CGDSII_Record_NODE(i, p, w, f);
    case GDSII_TEXTTYPE: return new (pool) CGDSII_Record_TEXTTYPE(i, p, w, f);
    case GDSII_PRESENTATION: return new (pool) CGDSII_Record_PRESENTATION(i, p, w, f);
    case GDSII_STRING: return new (pool) CGDSII_Record_STRING(i, p, w, f);
    case GDSII_STRANS: return new (pool) CGDSII_Record_STRANS(i, p, w, f);
    case GDSII_MAG: return new (pool) CGDSII_Record_MAG(i, p, w, f);
    case GDSII_ANGLE: return new (pool) CGDSII_Record_ANGLE(i, p, w, f);
    case GDSII_REFLIBS: return new (pool) CGDSII_Record_REFLIBS(i, p, w, f);
    case GDSII_FONTS: return new (pool) CGDSII_Record_FONTS(i, p, w, f);
    case GDSII_PATHTYPE: return new (pool) CGDSII_Record_PATHTYPE(i, p, w, f);
    case GDSII_GENERATIONS: return new (pool) CGDSII_Record_GENERATIONS(i, p, w, f);
    case GDSII_ATTRTABLE: return new (pool) CGDSII_Record_ATTRTABLE(i, p, w, f);
    case GDSII_ELFLAGS: return new (pool) CGDSII_Record_ELFLAGS(i, p, w, f);
    case GDSII_NODETYPE: return new (pool) CGDSII_Record_NODETYPE(i, p, w, f);
    case GDSII_PROPATTR: return new (pool) CGDSII_Record_PROPATTR(i, p, w, f);
    case GDSII_PROPVALUE: return new (pool) CGDSII_Record_PROPVALUE(i, p, w, f);
    case GDSII_BOX: return new (pool) CGDSII_Record_BOX(i, p, w, f);
    case GDSII_BOXTYPE: return new (pool) CGDSII_Record_BOXTYPE(i, p, w, f);
    case GDSII_PLEX: return new (pool) CGDSII_Record_PLEX(i, p, w, f);
    case GDSII_BGNEXTN: return new (pool) CGDSII_Record_BGNEXTN(i, p, w, f);
    case GDSII_ENDEXTN: return new (pool) CGDSII_Record_ENDEXTN(i, p, w, f);
    case GDSII_TAPENUM: return new (pool) CGDSII_Record_TAPENUM(i, p, w, f);
    case GDSII_TAPECODE: return new (pool) CGDSII_Record_TAPECODE(i, p, w, f);
    case GDSII_FORMAT: return new (pool) CGDSII_Record_FORMAT(i, p, w, f);
    case GDSII_MASK: return new (pool) CGDSII_Record_MASK(i, p, w, f);
    case GDSII_ENDMASKS: return new (pool) CGDSII_Record_ENDMASKS(i, p, w, f);
    // Numbers not listed, such as TEXTNODE (20) or SPACING (24), end here; the reader steps over
    // their payload and goes on.
    default: known = false; return nullptr;
  }
}

// The record object for a number written by record type; null for numbers without one.
CGDSII_Record* NewRecordForWriting(int type, CGDSII_Writer* w, CGDSII_File* f) {
  // The numbers here are chosen by the caller. BGNLIB, BGNSTR and the elements other than PATH are
  // not among them: they are made from an entity by NewRecordForEntity.
  const SGDSII_RecordInfo i = WritingInfo(type);
  CGDSII_Parser* p = nullptr;
  switch (type) {
    case GDSII_HEADER: return new (std::nothrow) CGDSII_Record_HEADER(i, p, w, f);
    case GDSII_LIBNAME: return new (std::nothrow) CGDSII_Record_LIBNAME(i, p, w, f);
    case GDSII_UNITS: return new (std::nothrow) CGDSII_Record_UNITS(i, p, w, f);
    case GDSII_ENDLIB: return new (std::nothrow) CGDSII_Record_ENDLIB(i, p, w, f);
    case GDSII_STRNAME: return new (std::nothrow) CGDSII_Record_STRNAME(i, p, w, f);
    case GDSII_ENDSTR: return new (std::nothrow) CGDSII_Record_ENDSTR(i, p, w, f);
    case GDSII_PATH: return new (std::nothrow) CGDSII_Record_PATH(i, p, w, f);
    case GDSII_LAYER: return new (std::nothrow) CGDSII_Record_LAYER(i, p, w, f);
    case GDSII_DATATYPE: return new (std::nothrow) CGDSII_Record_DATATYPE(i, p, w, f);
    case GDSII_WIDTH: return new (std::nothrow) CGDSII_Record_WIDTH(i, p, w, f);
    case GDSII_XY: return new (std::nothrow) CGDSII_Record_XY(i, p, w, f);
    case GDSII_ENDEL: return new (std::nothrow) CGDSII_Record_ENDEL(i, p, w, f);
    case GDSII_SNAME: return new (std::nothrow) CGDSII_Record_SNAME(i, p, w, f);
    case GDSII_COLROW: return new (std::nothrow) CGDSII_Record_COLROW(i, p, w, f);
    case GDSII_TEXTTYPE: return new (std::nothrow) CGDSII_Record_TEXTTYPE(i, p, w, f);
    case GDSII_PRESENTATION: return new (std::nothrow) CGDSII_Record_PRESENTATION(i, p, w, f);
    case GDSII_STRING: return new (std::nothrow) CGDSII_Record_STRING(i, p, w, f);
    case GDSII_STRANS: return new (std::nothrow) CGDSII_Record_STRANS(i, p, w, f);
    case GDSII_MAG: return new (std::nothrow) CGDSII_Record_MAG(i, p, w, f);
    case GDSII_ANGLE: return new (std::nothrow) CGDSII_Record_ANGLE(i, p, w, f);
    case GDSII_PATHTYPE: return new (std::nothrow) CGDSII_Record_PATHTYPE(i, p, w, f);
    case GDSII_BOXTYPE: return new (std::nothrow) CGDSII_Record_BOXTYPE(i, p, w, f);
    case GDSII_BGNEXTN: return new (std::nothrow) CGDSII_Record_BGNEXTN(i, p, w, f);
    case GDSII_ENDEXTN: return new (std::nothrow) CGDSII_Record_ENDEXTN(i, p, w, f);
    default: return nullptr;
  }
}

// The record number an entity is written as; -1 for entities without a record.
int RecordTypeForEntity(SVORN2DBaseEntity* entity) {
  switch (entity->GetBaseEntityType()) {
    case BaseEntityArc: return GDSII_Arc;
    case BaseEntityCircle: return GDSII_Circle;
    case BaseEntityEllipse:
    // Full ellipses and elliptic arcs share one pseudo-record.
    case BaseEntityEllipticArc: return GDSII_Ellipse;
    case BaseEntityPoint: return GDSII_Point;
    case BaseEntityPolygon: {
      // The reported type is checked against the real class before subType is read; an entity that
      // does not match gets no record.
      auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(entity);
      if (polygon == nullptr) return -1;
      return polygon->subType == Polygon2DTypeGDSIIBox ? GDSII_BOX : GDSII_BOUNDARY;
    }
    case BaseEntityPolyline: {
      auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
      if (polyline == nullptr) return -1;
      // A polyline of subtype 2 is written as a BOUNDARY, so that record's WriteData can receive
      // polylines as well as polygons.
      return polyline->subType == 2 ? GDSII_BOUNDARY : GDSII_PATH;
    }
    case BaseEntityObround: return GDSII_Obround;
    case BaseEntityOval: return GDSII_Oval;
    case BaseEntityText: return GDSII_TEXT;
    case BaseEntityAperture: return GDSII_Aperture;
    case BaseEntityLibrary: return GDSII_BGNLIB;
    case BaseEntityStructure:
    // Tools are written in the same form as structures.
    case BaseEntityTool: return GDSII_BGNSTR;
    case BaseEntityArrayReference: return GDSII_AREF;
    case BaseEntityEntityReference: return GDSII_SREF;
    default: return -1;
  }
}

// Makes the record for a number from RecordTypeForEntity. A number added there needs a case here
// too, or the entity is refused as if memory had run out.
CGDSII_Record* NewRecordForEntity(int type, CGDSII_Writer* w, CGDSII_File* f) {
  const SGDSII_RecordInfo i = WritingInfo(type);
  CGDSII_Parser* p = nullptr;
  switch (type) {
    case GDSII_BGNLIB: return new (std::nothrow) CGDSII_Record_BGNLIB(i, p, w, f);
    case GDSII_BGNSTR: return new (std::nothrow) CGDSII_Record_BGNSTR(i, p, w, f);
    case GDSII_BOUNDARY: return new (std::nothrow) CGDSII_Record_BOUNDARY(i, p, w, f);
    case GDSII_PATH: return new (std::nothrow) CGDSII_Record_PATH(i, p, w, f);
    case GDSII_SREF: return new (std::nothrow) CGDSII_Record_SREF(i, p, w, f);
    case GDSII_AREF: return new (std::nothrow) CGDSII_Record_AREF(i, p, w, f);
    case GDSII_TEXT: return new (std::nothrow) CGDSII_Record_TEXT(i, p, w, f);
    case GDSII_BOX: return new (std::nothrow) CGDSII_Record_BOX(i, p, w, f);
    case GDSII_Aperture: return new (std::nothrow) CGDSII_Record_Aperture(i, p, w, f);
    case GDSII_Arc: return new (std::nothrow) CGDSII_Record_Arc(i, p, w, f);
    case GDSII_Circle: return new (std::nothrow) CGDSII_Record_Circle(i, p, w, f);
    case GDSII_Ellipse: return new (std::nothrow) CGDSII_Record_Ellipse(i, p, w, f);
    case GDSII_Obround: return new (std::nothrow) CGDSII_Record_Obround(i, p, w, f);
    case GDSII_Oval: return new (std::nothrow) CGDSII_Record_Oval(i, p, w, f);
    case GDSII_Point: return new (std::nothrow) CGDSII_Record_Point(i, p, w, f);
    default: return nullptr;
  }
}

}  // namespace

CGDSII_RecordCreator::CGDSII_RecordCreator(CGDSII_Parser* p, CGDSII_Writer* w, CGDSII_File* f)
    : parser(p), writer(w), file(f) {}

CGDSII_RecordCreator::~CGDSII_RecordCreator() = default;

bool CGDSII_RecordCreator::CreateRecordAndReadRecordData(CGDSII_Record*& record) {
  record = nullptr;
  if (parser == nullptr) return false;
  SGDSII_RecordInfo info;
  // Taken before the header is read, since the length counts from the header's first byte.
  info.position = parser->GetFilePosition();
  parser->GetRecordHeader(info.length, info.recordType, info.dataType);
  // A length below 4 cannot hold its own header: the stream ends here, as at a length of 0.
  if (info.length < 4 || info.position < 0) return false;
  bool known = false;
  record = NewRecordForReading(info, parser, file, pool, known);
  // A record that could not be made ends the reading, as the end of the data does.
  if (record == nullptr && known) return false;
  // The result is ignored on purpose of the flow: a payload that fails to read does not end the
  // reading, because the next position comes from the header alone.
  if (record != nullptr) record->ReadData();
  // A record at position 100 with length 12 is followed by one at 112, however many bytes ReadData
  // consumed. If this move fails the result is false but record may still hold an object, which
  // the caller has to release.
  const long long next = info.position + info.length;
  return parser->SetFilePosition(next) == next;
}

bool CGDSII_RecordCreator::CreateRecordAndWriteRecordData(eGDSII_RECORDTYPE type,
                                                          SVORN2DBaseEntity* entity,
                                                          SDllSaveOptions* options) {
  if (writer == nullptr) return false;
  // A filtered entity gives false, the same answer as a failed write, so callers cannot tell the
  // two apart.
  if (entity != nullptr && file != nullptr && !file->ApplyFilter(entity)) return false;
  CGDSII_Record* record = NewRecordForWriting(type, writer, file);
  if (record == nullptr) return false;
  // Without an entity the overload for records that stand alone is used; its base version writes
  // nothing and answers false.
  const bool result =
      entity != nullptr ? record->WriteData(entity, options) : record->WriteData(options);
  delete record;
  return result;
}

bool CGDSII_RecordCreator::CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity,
                                                          SDllSaveOptions* options) {
  // Here the entity is required, as the record number is derived from it.
  if (entity == nullptr || writer == nullptr) return false;
  if (file != nullptr && !file->ApplyFilter(entity)) return false;
  const int type = RecordTypeForEntity(entity);
  if (type < 0) return false;
  if ((type == GDSII_BOUNDARY || type == GDSII_PATH) && options != nullptr &&
      options->gdsiiCleanPolylines) {
    auto* polyline = dynamic_cast<SVORN2DBasePolyline*>(entity);
    // With gdsiiCleanPolylines set, a polyline whose length is exactly zero is left out and
    // reported as success, so that dropping it does not make the whole writing fail.
    if (polyline != nullptr && polyline->GetXYLength() == 0.0) return true;
  }
  // The commonest element, made where it is used rather than on the heap.
  if (type == GDSII_BOUNDARY) {
    // No record memory is taken for this object, so it cannot fail for want of it and does not
    // count in FailAllocationForTests. It ends with this block, so nothing may keep a pointer to
    // it.
    CGDSII_Record_BOUNDARY boundary(WritingInfo(type), nullptr, writer, file);
    return boundary.WriteData(entity, options);
  }
  CGDSII_Record* record = NewRecordForEntity(type, writer, file);
  if (record == nullptr) return false;
  const bool result = record->WriteData(entity, options);
  // The record is needed just for the one call; the result is saved first so that it can be
  // released on success and failure alike.
  delete record;
  return result;
}
