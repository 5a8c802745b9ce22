#include "gerber_record.h"

#include <new>
#include <type_traits>

#include "entity.h"
#include "gerber_arc_records.h"
#include "gerber_draw_records.h"
#include "gerber_file.h"
#include "gerber_mode_records.h"
#include "gerber_parameter_records.h"
#include "gerber_parser.h"
#include "gerber_region_records.h"
#include "gerber_step_repeat.h"
#include "pages.h"
#include "point.h"
#include "sanitizer.h"

// ---- allocation

namespace {

constexpr bool kPooled = !kVORNAddressSanitizer;

// The records of the calling thread: blocks of up to kLargest bytes, by size in steps of 16,
// cut one after the other from chunks (the first from the heap, the later ones of whole large
// pages, each twice the one before up to kVORNLargePage) and kept on a list of their size when
// deleted, for the next record of that size. A read keeps a record per aperture select until
// the file ends, so a big file has hundreds of thousands alive at once: cutting them from
// chunks costs neither a call of the C library nor its bookkeeping per record. A block on a
// list holds the next one in its first bytes; a chunk holds the one made before it.
class CRecordPool {
 public:
  static constexpr size_t kLargest = 512;

  // Trivially destructible, so that the thread-local pool pins nothing: the entry point gives
  // the chunks back before it returns (ReleaseFreeBlocks), when no record of the thread is left.
  void Release() {
    if (live != 0) return;  // a record still in use keeps its chunk (none is, after a call)
    while (chunks != nullptr) {
      SChunk* previous = chunks->previous;
      if (chunks->fromHeap) {
        ::operator delete(chunks);
      } else {
        VORNUnmapPages(chunks, chunks->bytes);
      }
      chunks = previous;
    }
    for (SFree*& list : lists) list = nullptr;
    next = end = nullptr;
    chunkBytes = 0;
  }
  static size_t Slot(size_t size) { return (size + 15) / 16; }
  // A block for a record of size bytes; null when memory runs out.
  void* Take(size_t size) noexcept {
    const size_t slot = Slot(size);
    void* block = lists[slot];
    if (block != nullptr) {
      lists[slot] = lists[slot]->next;
    } else {
      block = Cut(slot * 16);
      if (block == nullptr) return nullptr;
    }
    ++live;
    return block;
  }
  void Keep(void* memory, size_t size) noexcept {
    const size_t slot = Slot(size);
    auto* block = static_cast<SFree*>(memory);
    block->next = lists[slot];
    lists[slot] = block;
    --live;
  }

 private:
  struct SFree {
    SFree* next;
  };
  struct alignas(16) SChunk {
    SChunk* previous;
    size_t bytes;
    bool fromHeap;
  };
  static constexpr size_t kSlots = kLargest / 16 + 1;
  static constexpr size_t kFirstChunk = size_t{1} << 16;

  void* Cut(size_t bytes) noexcept {
    if (static_cast<size_t>(end - next) < bytes) {
      if (chunkBytes == 0) chunkBytes = kFirstChunk;
      const bool first = chunks == nullptr;
      void* memory = first ? ::operator new(chunkBytes, std::nothrow)
                     : chunkBytes % kVORNLargePage == 0 ? VORNMapLargePages(chunkBytes)
                                                        : VORNMapPages(chunkBytes);
      if (memory == nullptr) return nullptr;
      auto* chunk = static_cast<SChunk*>(memory);
      chunk->previous = chunks;
      chunk->bytes = chunkBytes;
      chunk->fromHeap = first;
      chunks = chunk;
      next = static_cast<char*>(memory) + sizeof(SChunk);
      end = static_cast<char*>(memory) + chunkBytes;
      if (chunkBytes < kVORNLargePage) chunkBytes *= 2;
    }
    void* block = next;
    next += bytes;
    return block;
  }

  SFree* lists[kSlots];
  SChunk* chunks;
  char* next;
  char* end;
  size_t chunkBytes;
  long long live;
};

// The pool of the calling thread with the records of the thread alive now and the most alive
// at once, pooled or not: one thread-local object, so that a record costs one look-up of it.
// Zero-initialised (chunkBytes 0 meaning the first chunk's size) so that no constructor runs.
struct SThreadRecords {
  CRecordPool pool;
  long long live;
  long long peak;
};
thread_local SThreadRecords threadRecords;

// The calling thread's records, looked up once: the compiler would otherwise look the
// thread-local object up again for each of its fields.
SThreadRecords& ThreadRecords() {
  SThreadRecords* records = &threadRecords;
  asm("" : "+r"(records));
  return *records;
}

}  // namespace

void* CGERBER_Record::operator new(size_t size) {
  SThreadRecords& records = ThreadRecords();
  void* block = nullptr;
  if (kPooled && size <= CRecordPool::kLargest) {
    block = records.pool.Take(size);
    if (block == nullptr) throw std::bad_alloc();
  } else {
    block = ::operator new(size);
  }
  if (++records.live > records.peak) records.peak = records.live;
  return block;
}

void CGERBER_Record::ReleaseFreeBlocks() { threadRecords.pool.Release(); }

long long CGERBER_Record::LiveRecords() { return threadRecords.live; }

long long CGERBER_Record::PeakRecords() { return threadRecords.peak; }

void CGERBER_Record::ResetPeakRecords() { threadRecords.peak = threadRecords.live; }

void CGERBER_Record::operator delete(void* memory, size_t size) {
  if (memory == nullptr) return;
  SThreadRecords& records = ThreadRecords();
  --records.live;
  if (kPooled && size <= CRecordPool::kLargest) {
    records.pool.Keep(memory, size);
    return;
  }
  ::operator delete(memory);
}

// ---- base

CGERBER_Record::CGERBER_Record() = default;

CGERBER_Record::CGERBER_Record(SGERBER_RecordInfo const& info, CGERBER_Parser* p,
                               CGERBER_Writer* w, CGERBER_File* f)
    : filePosition(info.filePosition),
      blockLength(info.blockLength),
      recordType(info.recordType),
      habitatType(info.habitatType),
      layerId(info.layerId),
      parser(p),
      writer(w),
      file(f) {}

CGERBER_Record::~CGERBER_Record() = default;

CGERBER_Record* CGERBER_Record::GetTopParent() {
  CGERBER_Record* top = this;
  while (top->parent != nullptr) top = top->parent;
  return top;
}

SVORN2DBaseEntity* CGERBER_Record::CreateEntityOnLayer(enumBaseEntityType type, int count,
                                                       int* values) {
  if (file == nullptr) return nullptr;
  SVORN2DBaseEntity* e = file->CreateBaseEntity(type);
  if (e == nullptr) return nullptr;
  if (!e->SetXYCoords(count, values)) {
    // A count of its own type's points fails only for want of memory.
    file->NoteOutOfMemory();
    file->DeleteBaseEntity(e);
    return nullptr;
  }
  e->SetLayer(layerId);
  file->InsertEntityIntoLayer(e);
  return e;
}

SVORN2DBaseEntity* CGERBER_Record::CreateFlashPoint(int x, int y, bool dark) {
  int point[2] = {x, y};
  SVORN2DBaseEntity* e = CreateEntityOnLayer(BaseEntityPoint, 2, point);
  if (e != nullptr) static_cast<SVORN2DBasePoint*>(e)->SetAperturePolarity(dark);
  return e;
}

CGERBER_Record_EOF::~CGERBER_Record_EOF() = default;

// ---- creator

CGERBER_RecordCreator::CGERBER_RecordCreator(CGERBER_Parser* p, CGERBER_Writer* w,
                                             CGERBER_File* f)
    : parser(p), writer(w), file(f) {}

CGERBER_RecordCreator::~CGERBER_RecordCreator() = default;

bool CGERBER_RecordCreator::CreateRecordAndReadRecordData(CGERBER_Record*& record, bool& readOk) {
  record = nullptr;
  if (parser == nullptr || file == nullptr) return false;
  SGERBER_RecordInfo info;
  info.filePosition = parser->GetNextBlockPosition();
  if (!parser->ReadLineIntoBuffer()) {
    info.recordType = GerberRecordEOF;
    info.habitatType = 3;
    record = new CGERBER_Record_EOF(info, parser, writer, file);
    return true;
  }
  if (parser->GetCurOperBufferSize() <= 0) return false;
  info.blockLength = static_cast<short>(parser->GetCurOperBufferSize());
  info.recordType = parser->GetRecordType(-1, false);
  info.habitatType = parser->GetHabitatType(info.recordType);
  switch (info.recordType) {
    case GerberRecordD01: file->SetExposure(GerberExposureOn); return true;
    case GerberRecordD02:
      file->SetExposure(GerberExposureOff);
      file->CountBareMove();
      return true;
    default: break;
  }
  record = MakeReadRecord(info);
  if (record != nullptr) {
    readOk = record->ReadData();
    record->layerId = file->GetCurLayerID();
  }
  return true;
}

bool CGERBER_RecordCreator::CreateRecordOfPlainBlock(SGERBER_PlainBlock const& block,
                                                     CGERBER_Record*& record) {
  record = nullptr;
  if (parser == nullptr || file == nullptr || block.count <= 0) return false;
  SGERBER_CoordWord const& first = block.words[0];
  SGERBER_RecordInfo info;
  info.filePosition = parser->GetNextBlockPosition();
  info.blockLength = static_cast<short>(block.length);
  if (first.letter == 'G') {
    // The mode and region codes whose records read nothing after their code: the line they
    // would have read is left empty, so that they read the same.
    switch (first.value) {
      case 1: info.recordType = GerberRecordG01; break;
      case 36: info.recordType = GerberRecordG36; break;
      case 37: info.recordType = GerberRecordG37; break;
      default: return false;
    }
    parser->SkipPlainBlock(block);
    record = MakeReadRecord(info);
    if (record == nullptr) return true;
    record->ReadData();
    record->layerId = file->GetCurLayerID();
    return true;
  }
  if (first.letter != 'D') {
    info.recordType = first.letter == 'X' ? GerberRecordX : GerberRecordY;
    auto* coordinates = new CGERBER_Record_XYCoord(info, parser, writer, file);
    if (!coordinates->ReadPlainBlock_GERBER(block)) {
      delete coordinates;
      return false;
    }
    record = coordinates;
    return true;
  }
  const int code = first.value;
  if (code > 3 && code < 10) return false;
  parser->SkipPlainBlock(block);
  switch (code) {
    case 1: file->SetExposure(GerberExposureOn); return true;
    case 2:
      file->SetExposure(GerberExposureOff);
      file->CountBareMove();
      return true;
    case 3: {
      info.recordType = GerberRecordD03;
      auto* flash = new CGERBER_Record_D03_FlashAperture(info, parser, writer, file);
      flash->coordFormat = GerberCurrentCoordFormat(*file);
      file->GetCurCoord(flash->pointX, flash->pointY, true);
      flash->layerPolarity = file->GetCurLayerPolarity();
      record = flash;
      break;
    }
    default: {
      info.recordType = GerberRecordDnn;
      auto* select = new CGERBER_Record_Dnn_ApertureDefinedByAD(info, parser, writer, file);
      select->apertureCode = code;
      file->SetCurApertureCodeNumber(code);
      record = select;
      break;
    }
  }
  record->layerId = file->GetCurLayerID();
  return true;
}

CGERBER_Record* CGERBER_RecordCreator::MakeReadRecord(SGERBER_RecordInfo const& info) {
  auto make = [&](auto* tag) -> CGERBER_Record* {
    using Record = std::remove_pointer_t<decltype(tag)>;
    return new Record(info, parser, writer, file);
  };
#define GERBER_READ(type, Class) \
  case type: return make(static_cast<Class*>(nullptr));
  switch (info.recordType) {
    GERBER_READ(GerberRecordAD, CGERBER_Record_ApertureDefinition)
    GERBER_READ(GerberRecordAM, CGERBER_Record_ApertureMacro)
    GERBER_READ(GerberRecordAS, CGERBER_Record_AxisSelect)
    GERBER_READ(GerberRecordFS, CGERBER_Record_FormatStatement)
    GERBER_READ(GerberRecordIF, CGERBER_Record_IncludeFile)
    GERBER_READ(GerberRecordIJ, CGERBER_Record_ImageJustify)
    GERBER_READ(GerberRecordIN, CGERBER_Record_ImageName)
    GERBER_READ(GerberRecordIO, CGERBER_Record_ImageOffset)
    GERBER_READ(GerberRecordIP, CGERBER_Record_ImagePolarity)
    GERBER_READ(GerberRecordIR, CGERBER_Record_ImageRotation)
    GERBER_READ(GerberRecordKO, CGERBER_Record_Knockout)
    GERBER_READ(GerberRecordLN, CGERBER_Record_LayerName)
    GERBER_READ(GerberRecordLP, CGERBER_Record_LayerPolarity)
    GERBER_READ(GerberRecordMI, CGERBER_Record_MirrorImage)
    GERBER_READ(GerberRecordMO, CGERBER_Record_Mode)
    GERBER_READ(GerberRecordOF, CGERBER_Record_Offset)
    GERBER_READ(GerberRecordPF, CGERBER_Record_PlotFilm)
    GERBER_READ(GerberRecordSF, CGERBER_Record_ScaleFactor)
    GERBER_READ(GerberRecordSR, CGERBER_Record_StepAndRepeat)
    GERBER_READ(GerberRecordD03, CGERBER_Record_D03_FlashAperture)
    GERBER_READ(GerberRecordDnn, CGERBER_Record_Dnn_ApertureDefinedByAD)
    GERBER_READ(GerberRecordG00, CGERBER_Record_G00_Move)
    GERBER_READ(GerberRecordG01, CGERBER_Record_G01_LinearInterpolation1X)
    GERBER_READ(GerberRecordG02, CGERBER_Record_G02_ClockwiseCircularInterpolation)
    GERBER_READ(GerberRecordG03, CGERBER_Record_G03_CounterclockwiseCircularInterpolation)
    GERBER_READ(GerberRecordG04, CGERBER_Record_G04_IgnoreDataBlock)
    GERBER_READ(GerberRecordG10, CGERBER_Record_G10_LinearInterpolation10X)
    GERBER_READ(GerberRecordG11, CGERBER_Record_G11_LinearInterpolation01X)
    GERBER_READ(GerberRecordG12, CGERBER_Record_G12_LinearInterpolation001X)
    GERBER_READ(GerberRecordG36, CGERBER_Record_G36_TurnOnPolygonAreaFill)
    GERBER_READ(GerberRecordG37, CGERBER_Record_G37_TurnOffPolygonAreaFill)
    GERBER_READ(GerberRecordG54, CGERBER_Record_G54_ToolPrepare)
    GERBER_READ(GerberRecordG70, CGERBER_Record_G70_SpecifyInches)
    GERBER_READ(GerberRecordG71, CGERBER_Record_G71_SpecifyMillimeters)
    GERBER_READ(GerberRecordG74, CGERBER_Record_G74_Disable360CircularInterpolation)
    GERBER_READ(GerberRecordG75, CGERBER_Record_G75_Enable360CircularInterpolation)
    GERBER_READ(GerberRecordG90, CGERBER_Record_G90_SpecifyAbsoluteFormat)
    GERBER_READ(GerberRecordG91, CGERBER_Record_G91_SpecifyIncrementalFormat)
    GERBER_READ(GerberRecordM00, CGERBER_Record_M00_ProgramStop)
    GERBER_READ(GerberRecordM01, CGERBER_Record_M01_OptionalStop)
    GERBER_READ(GerberRecordM02, CGERBER_Record_M02_EndOfProgram)
    GERBER_READ(GerberRecordX, CGERBER_Record_XYCoord)
    GERBER_READ(GerberRecordY, CGERBER_Record_XYCoord)
    default: return nullptr;
  }
#undef GERBER_READ
}
