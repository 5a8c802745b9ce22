#pragma once

// The record model of the GDSII codec: the record numbers, the header as held in memory, the
// base of every record class, the element base that keeps the children every element may
// have, and the record creator, which makes record objects from the stream on reading and from
// record numbers or entities on writing.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "entity.h"
#include "pages.h"
#include "vorn_export.h"

class CGDSII_File;
class CGDSII_Parser;
class CGDSII_RecordPool;
class CGDSII_Writer;
class CGDSII_Record_LAYER;
class CGDSII_Record_XY;
struct SDllSaveOptions;

// Record memory: free lists by size in steps of 16 bytes, filled from blocks that live as long
// as the pool. Pools belong to one reading: the file's thread uses the one its CGDSII_File::
// ReadFile holds, each worker thread of the parallel reading one that the reader holds, and
// they are all freed before the load returns (no pool lives in a thread or survives the call).
// Every piece handed out starts with a word naming its pool (null for a piece from the heap:
// records made without a pool, those of the writing and of the tests, come from the heap), so
// that a record goes back where it came from without asking which thread is running. A pool is
// used by one thread at a time. In the sanitizer builds every record comes from the heap
// instead, whatever pool is given, so that a record used after its release is found.
class VORN_EXPORT CGDSII_RecordPool {
 public:
  CGDSII_RecordPool() = default;
  CGDSII_RecordPool(CGDSII_RecordPool const&) = delete;
  CGDSII_RecordPool& operator=(CGDSII_RecordPool const&) = delete;

  // Tests: the n-th record allocation from now on, on any thread and whatever the pool, fails
  // as when memory runs out (0: none fails). Only that one fails.
  static void FailAllocationForTests(long long n);
  // Whether this allocation is the one to fail; counts it.
  static bool IsFailureForTests() noexcept;

  static constexpr size_t kStep = 16;
  static constexpr size_t kLargest = 512;
  static constexpr size_t kBlock = 65536;
  static constexpr size_t kHeader = sizeof(void*);

  // The first block comes from the heap (a small reading makes no call to the system, and what
  // a thread's heap keeps of one block is little); the others are whole pages of the system,
  // so that they are given back when the pool goes even when a worker thread filled them (see
  // platform/pages).
  ~CGDSII_RecordPool() {
    for (size_t i = 0; i < blocks.size(); ++i) FreeBlock(blocks[i], i == 0);
  }

  // A record of size bytes: from the pool, or from the heap when it is larger than the
  // largest bin; null when memory runs out.
  void* Take(size_t size) noexcept {
    const size_t total = size + kHeader;
    if (size == 0 || total > kLargest) return FromHeap(size);
    const size_t bin = (total + kStep - 1) / kStep;
    if (Free* f = free[bin]) {
      free[bin] = f->next;
      return Stamp(f, this);
    }
    const size_t rounded = bin * kStep;
    if (rest < rounded) {
      const bool first = blocks.empty();
      void* block = first ? ::operator new(kBlock, std::nothrow) : VORNMapPages(kBlock);
      if (block == nullptr) return nullptr;
      try {
        blocks.push_back(block);
      } catch (...) {
        FreeBlock(block, first);
        return nullptr;
      }
      cursor = static_cast<unsigned char*>(block);
      rest = kBlock;
    }
    void* memory = cursor;
    cursor += rounded;
    rest -= rounded;
    return Stamp(memory, this);
  }

  // A record of size bytes from the heap, with the pool word; null when memory runs out.
  static void* FromHeap(size_t size) noexcept {
    return Stamp(::operator new(size + kHeader, std::nothrow), nullptr);
  }

  // Gives a record of size bytes back to the pool that made it, or to the heap.
  static void Give(void* record, size_t size) noexcept {
    if (record == nullptr) return;
    void* piece = static_cast<unsigned char*>(record) - kHeader;
    CGDSII_RecordPool* owner = *static_cast<CGDSII_RecordPool**>(piece);
    if (owner == nullptr) {
      ::operator delete(piece);
      return;
    }
    auto* f = static_cast<Free*>(piece);
    const size_t bin = (size + kHeader + kStep - 1) / kStep;
    f->next = owner->free[bin];
    owner->free[bin] = f;
  }

 private:
  struct Free {
    Free* next;
  };

  static void FreeBlock(void* block, bool first) noexcept {
    if (first) {
      ::operator delete(block);
    } else {
      VORNUnmapPages(block, kBlock);
    }
  }

  static void* Stamp(void* piece, CGDSII_RecordPool* owner) noexcept {
    if (piece == nullptr) return nullptr;
    *static_cast<CGDSII_RecordPool**>(piece) = owner;
    return static_cast<unsigned char*>(piece) + kHeader;
  }

  Free* free[kLargest / kStep + 1] = {};
  std::vector<void*> blocks;
  unsigned char* cursor = nullptr;
  size_t rest = 0;
};

// Record numbers. 0 to 56 are those of the format; 128 to 134 are the codec's own pseudo-records
// for shapes without a GDSII element, which never appear in a file.
enum eGDSII_RECORDTYPE : int32_t {
  GDSII_HEADER = 0,
  GDSII_BGNLIB = 1,
  GDSII_LIBNAME = 2,
  GDSII_UNITS = 3,
  GDSII_ENDLIB = 4,
  GDSII_BGNSTR = 5,
  GDSII_STRNAME = 6,
  GDSII_ENDSTR = 7,
  GDSII_BOUNDARY = 8,
  GDSII_PATH = 9,
  GDSII_SREF = 10,
  GDSII_AREF = 11,
  GDSII_TEXT = 12,
  GDSII_LAYER = 13,
  GDSII_DATATYPE = 14,
  GDSII_WIDTH = 15,
  GDSII_XY = 16,
  GDSII_ENDEL = 17,
  GDSII_SNAME = 18,
  GDSII_COLROW = 19,
  GDSII_TEXTNODE = 20,
  GDSII_NODE = 21,
  GDSII_TEXTTYPE = 22,
  GDSII_PRESENTATION = 23,
  GDSII_SPACING = 24,
  GDSII_STRING = 25,
  GDSII_STRANS = 26,
  GDSII_MAG = 27,
  GDSII_ANGLE = 28,
  GDSII_UINTEGER = 29,
  GDSII_USTRING = 30,
  GDSII_REFLIBS = 31,
  GDSII_FONTS = 32,
  GDSII_PATHTYPE = 33,
  GDSII_GENERATIONS = 34,
  GDSII_ATTRTABLE = 35,
  GDSII_STYPTABLE = 36,
  GDSII_STRTYPE = 37,
  GDSII_ELFLAGS = 38,
  GDSII_ELKEY = 39,
  GDSII_LINKTYPE = 40,
  GDSII_LINKKEYS = 41,
  GDSII_NODETYPE = 42,
  GDSII_PROPATTR = 43,
  GDSII_PROPVALUE = 44,
  GDSII_BOX = 45,
  GDSII_BOXTYPE = 46,
  GDSII_PLEX = 47,
  GDSII_BGNEXTN = 48,
  GDSII_ENDEXTN = 49,
  GDSII_TAPENUM = 50,
  GDSII_TAPECODE = 51,
  GDSII_STRCLASS = 52,
  GDSII_RESERVED = 53,
  GDSII_FORMAT = 54,
  GDSII_MASK = 55,
  GDSII_ENDMASKS = 56,
  GDSII_Aperture = 0x80,
  GDSII_Arc = 0x81,
  GDSII_Circle = 0x82,
  GDSII_Ellipse = 0x83,
  GDSII_Obround = 0x84,
  GDSII_Oval = 0x85,
  GDSII_Point = 0x86,
};

// A record header as held in memory. A record made for writing has position -1, length 0 and
// data type 0.
struct VORN_EXPORT SGDSII_RecordInfo {
  long long position = -1;
  unsigned short length = 0;
  unsigned char recordType = 0;
  unsigned char dataType = 0;
};

// Whether the record number begins an element: BOUNDARY, PATH, SREF, AREF, TEXT, NODE or BOX.
VORN_EXPORT bool GDSIIIsElementType(unsigned type);

// Base of every record class. A record read from a stream has a parser, one made for writing a
// writer; both reach the document through the file object. The base operations do nothing and
// answer false or null.
class VORN_EXPORT CGDSII_Record {
 public:
  CGDSII_Record(SGDSII_RecordInfo const& info, CGDSII_Parser* parser, CGDSII_Writer* writer,
                CGDSII_File* file);
  virtual ~CGDSII_Record();
  CGDSII_Record(CGDSII_Record const&) = delete;
  CGDSII_Record& operator=(CGDSII_Record const&) = delete;

  // Records are made and released by the million while a file is read: they come from free
  // lists kept by size (the given pool's, that of the reading thread), which also keeps the
  // heap that holds the document's entities free of their churn; without a pool from the heap.
  // A record is released on the thread whose pool made it, before its pool is freed.
  static void* operator new(size_t size);
  static void* operator new(size_t size, std::nothrow_t const&) noexcept;
  static void* operator new(size_t size, CGDSII_RecordPool* pool) noexcept;
  static void operator delete(void* memory, size_t size) noexcept;

  // Reads the payload through the parser.
  virtual bool ReadData();
  // Writes the record, and the records it contains, for a model entity.
  virtual bool WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options);
  // Writes a record that needs no entity.
  virtual bool WriteData(SDllSaveOptions* options);
  // Whether the records that follow become this record's children.
  virtual bool IsParentType();
  // Accepts a record as a child and becomes its owner; false when it is not a child kind.
  virtual bool AddChild(CGDSII_Record* child);
  // Forgets a kept child, deleting it when asked; false when it is not the kept one.
  virtual bool RemoveChild(CGDSII_Record* child, bool deleteIt);
  // Whether the record closes this one.
  virtual bool IsLastChild(CGDSII_Record* child);
  // The entity the record and its children describe, owned by the caller; null when none.
  virtual SVORN2DBaseEntity* CreateBaseEntity();

  unsigned char GetRecordType() const { return info.recordType; }
  // The 4-byte header: length, this record's number, the data type.
  bool WriteHeader(unsigned short length, unsigned char dataType);
  // A string record of this record's number (data type 6): the text, and one zero byte more
  // when its length is odd. False when the bytes were not all written.
  bool WriteStringRecord(std::string const& text);

  SGDSII_RecordInfo info;
  CGDSII_Parser* parser;
  CGDSII_Writer* writer;
  CGDSII_File* file;
  CGDSII_Record* parent = nullptr;
};

// Second base of the element records: keeps the children every element may have (ELFLAGS,
// PLEX, LAYER, XY), each owned, null when absent, a later one of a kind replacing the earlier;
// XY records that follow each other directly hold one point list together.
class VORN_EXPORT CGDSII_Element {
 public:
  CGDSII_Element();
  virtual ~CGDSII_Element();
  CGDSII_Element(CGDSII_Element const&) = delete;
  CGDSII_Element& operator=(CGDSII_Element const&) = delete;

  // Takes LAYER, XY, ELFLAGS and PLEX into their slots; false for other records and null.
  virtual bool AddChild(CGDSII_Record* child);
  virtual bool RemoveChild(CGDSII_Record* child, bool deleteIt);
  // True exactly for ENDEL.
  virtual bool IsLastChild(CGDSII_Record* child);

  // The values of the XY child (still owned by it); false without one.
  bool GetXYCoords(int& count, int*& values);
  // The LAYER child's value into the entity's layer number, then the XY values into its
  // coordinates; false for null, without coordinates, or when they cannot be stored.
  bool TransferData(SVORN2DBaseEntity* entity);

  CGDSII_Record* elflagsRecord = nullptr;
  CGDSII_Record* plexRecord = nullptr;
  CGDSII_Record_LAYER* layerRecord = nullptr;
  CGDSII_Record_XY* xyRecord = nullptr;

 protected:
  // Replaces the record kept in slot by child (deleting the earlier one).
  template <class R>
  static void Keep(R*& slot, R* child) {
    if (slot != nullptr && slot != child) delete slot;
    slot = child;
  }
  template <class R>
  static bool Forget(R*& slot, CGDSII_Record* child, bool deleteIt) {
    if (child == nullptr || static_cast<CGDSII_Record*>(slot) != child) return false;
    slot = nullptr;
    if (deleteIt) delete child;
    return true;
  }
};

// Makes record objects. A creator for reading has a parser and no writer, one for writing a
// writer and no parser; both carry the file object.
class VORN_EXPORT CGDSII_RecordCreator {
 public:
  CGDSII_RecordCreator(CGDSII_Parser* parser = nullptr, CGDSII_Writer* writer = nullptr,
                       CGDSII_File* file = nullptr);
  virtual ~CGDSII_RecordCreator();

  void SetParser(CGDSII_Parser* value) { parser = value; }
  void SetWriter(CGDSII_Writer* value) { writer = value; }
  void SetGDSIICodec(CGDSII_File* value) { file = value; }

  // Reads one record: record then holds the new record object, or null for a number that is
  // skipped. False when no further record can be read: no parser, a header length below 4
  // (0 is also what a read past the end gives), or a failed move to the next record.
  bool CreateRecordAndReadRecordData(CGDSII_Record*& record);
  // Makes a record of the number and writes it for the entity, or without one when it is
  // null; false for numbers without a class for writing, without a writer, and for an entity
  // that the file's filter rejects.
  bool CreateRecordAndWriteRecordData(eGDSII_RECORDTYPE type, SVORN2DBaseEntity* entity,
                                      SDllSaveOptions* options);
  // Chooses the record from the entity's type and writes it.
  bool CreateRecordAndWriteRecordData(SVORN2DBaseEntity* entity, SDllSaveOptions* options);

  CGDSII_Parser* parser;
  CGDSII_Writer* writer;
  CGDSII_File* file;
  // The pool of the reading, which the records read come from; null: the heap.
  CGDSII_RecordPool* pool = nullptr;
};

// Files a record just read below the open records, as every reading does: the innermost open
// record may claim it; each open record it closes leaves open, a parentless one going to
// closedRoot, which takes it over (one with a parent belongs to that parent); a closed record's
// parent may claim it in turn; a parent record is then opened. The record ends up owned by its
// parent or by open, or deleted. False when it could not be opened for want of memory (it is
// then deleted unless claimed).
template <class ClosedRoot>
bool GDSIIFileRecord(std::vector<CGDSII_Record*>& open, CGDSII_Record* record,
                     ClosedRoot&& closedRoot) {
  bool claimed = !open.empty() && open.back()->AddChild(record);
  while (!open.empty() && open.back()->IsLastChild(record)) {
    CGDSII_Record* closed = open.back();
    open.pop_back();
    if (closed->parent == nullptr) closedRoot(closed);
    if (!claimed && !open.empty()) claimed = open.back()->AddChild(record);
  }
  if (record->IsParentType()) {
    try {
      open.push_back(record);
    } catch (...) {
      if (!claimed) delete record;
      return false;
    }
  } else if (!claimed) {
    delete record;
  }
  return true;
}

// Deletes the records still open after a reading ended early: they make no entities. Those with
// a parent belong to a record further down, which deletes them, so only the parentless are
// deleted, from the innermost out (a record holds none of the open records below it).
inline void GDSIIDeleteOpenRecords(std::vector<CGDSII_Record*>& open) {
  for (size_t i = open.size(); i-- > 0;) {
    if (open[i]->parent == nullptr) delete open[i];
  }
  open.clear();
}
