#pragma once

// The members that every codec's file class, parser and writer share. Each codec derives its
// own classes from these (CGDSII_File, CDXF_Parser, CGERBER_Writer, ...) and adds its opens,
// records and line readers.

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "application_interface.h"
#include "entity.h"
#include "lowio.h"
#include "modelapi_enums.h"
#include "pages.h"
#include "parser_buffer.h"
#include "vorn_export.h"
#include "writer_buffer.h"

struct SDllLoadOptions;

// The reading side of a codec: owns the open file and its parser buffer. The descriptor is none
// when it is negative.
class VORN_EXPORT CDECODER_Parser {
 public:
  CDECODER_Parser();
  // Closes what is open.
  virtual ~CDECODER_Parser();
  CDECODER_Parser(CDECODER_Parser const&) = delete;
  CDECODER_Parser& operator=(CDECODER_Parser const&) = delete;

  // Keeps a copy of the file's path; null or empty clears it. False when the copy could not be
  // allocated (the path is then empty).
  bool SetPath(char const* name);
  char const* GetPath() const { return path; }

  // Closes what is open, opens the path read-only with the sequential hint, makes a Buffer on
  // the descriptor with the automatic stream type, asks its size and starts it. False without a
  // path, when the open gives a negative descriptor (nothing is built then), or when the buffer
  // cannot be made or started. Buffer derives from CDECODER_ParserBuffer and has its
  // (descriptor, type) constructor.
  template <class Buffer = CDECODER_ParserBuffer>
  bool OpenForReading() {
    CloseFile();
    if (path == nullptr || path[0] == '\0') return false;
    const int descriptor =
        lowio::_open(path, lowio::_O_RDONLY | lowio::_O_BINARY | lowio::_O_SEQUENTIAL);
    if (descriptor < 0) return false;
    fileDescriptor = descriptor;
    parserBuffer = new (std::nothrow) Buffer(descriptor, ParserBufferStreamAutomatic);
    if (parserBuffer == nullptr) return false;
    return parserBuffer->SetStreamSize() && parserBuffer->StartReadingStream();
  }

  // Closes what is open and makes a Buffer reading the stream (not owned, kept until the
  // parser closes), asks its size and starts it. False for a null stream, or when the buffer
  // cannot be made or started. Buffer has the stream constructor of CDECODER_ParserBuffer.
  template <class Buffer = CDECODER_ParserBuffer>
  bool OpenForReading(CVORNReadStream* stream) {
    CloseFile();
    if (stream == nullptr) return false;
    parserBuffer = new (std::nothrow) Buffer(stream);
    if (parserBuffer == nullptr) return false;
    return parserBuffer->SetStreamSize() && parserBuffer->StartReadingStream();
  }

  // With a parser buffer its stream size (for gzip data the compressed length); else with a
  // descriptor the file length; else -1.
  int64_t GetFileSize();
  // With a parser buffer its size guess (the same value); else GetFileSize.
  int64_t GetStreamSizeGuess();
  // With a parser buffer its logical read position; else -1.
  int64_t GetFilePosition() {
    return parserBuffer != nullptr ? parserBuffer->GetStreamPosition() : -1;
  }
  // The parser buffer's progress in percent (0..100), -1 without one or without a size. Every
  // codec shows its progress with this.
  int GetReadProgressPercent();
  // Ends and destroys the parser buffer, then closes the descriptor. True when the descriptor
  // closed, or when there was none.
  bool CloseFile();

  CDECODER_ParserBuffer* GetParserBuffer() const { return parserBuffer; }
  int GetFileDescriptor() const { return fileDescriptor; }

 protected:
  void InitializeVariables();
  void DeleteVariables();

  char* path;
  int fileDescriptor;
  CDECODER_ParserBuffer* parserBuffer;
};

// The parser of a text codec: also holds the current line, at most kLineCapacity - 1 bytes and
// always zero-terminated. A line reader reads into LineBuffer() with at most LineCapacity()
// bytes and then records what it got with SetLineLength.
class VORN_EXPORT CDECODER_TextParser : public CDECODER_Parser {
 public:
  static constexpr int kLineCapacity = 4096;

  CDECODER_TextParser();
  ~CDECODER_TextParser() override;

  unsigned char* LineBuffer() { return line; }
  unsigned char const* LineBuffer() const { return line; }
  int LineCapacity() const { return kLineCapacity; }
  // The line's length, clamped to 0..kLineCapacity - 1; the zero goes at line[length]. The
  // position within the line is clamped to the new length.
  void SetLineLength(int n);
  // The length in bytes of the current line.
  int GetCurOperBufferSize() const { return lineLength; }
  // The read position within the line, at most the line's length.
  void SetCurOperBufPosition(unsigned int position);
  unsigned int GetCurOperBufPosition() const { return linePosition; }

 private:
  unsigned char line[kLineCapacity];
  int32_t lineLength;
  uint32_t linePosition;
};

// The writing side of a codec: owns the output file and its writer buffer.
class VORN_EXPORT CDECODER_Writer {
 public:
  CDECODER_Writer();
  // Closes what is open.
  virtual ~CDECODER_Writer();
  CDECODER_Writer(CDECODER_Writer const&) = delete;
  CDECODER_Writer& operator=(CDECODER_Writer const&) = delete;

  // As CDECODER_Parser::SetPath.
  bool SetPath(char const* name);
  char const* GetPath() const { return path; }
  // The save options' compression, handed to the writer buffer as its stream type.
  void SetCompression(enumCompression kind) { compression = kind; }
  enumCompression GetCompression() const { return compression; }
  // The expected size as the codec's open gives it; stored, not passed on.
  void SetSizeGuess(long long guess) { sizeGuess = guess; }
  // An open descriptor of the output (not owned): the writer then writes through a duplicate
  // of it and never opens the path. -1, the default, opens the path.
  void SetOutputDescriptor(int descriptor) { outputDescriptor = descriptor; }

  // Closes what is open, creates (empties) the file at the path and closes it again, opens it
  // write-only with the sequential hint, makes a Buffer on the descriptor with the compression
  // and a size guess of 0 (a 16384-byte buffer) and starts it. With an output descriptor the
  // writer takes a duplicate of it instead of opening anything. False without a path, when an
  // open gives a negative descriptor, or when the buffer cannot be made or started. Buffer
  // derives from CDECODER_WriterBuffer and has its (descriptor, type, guess) constructor.
  template <class Buffer = CDECODER_WriterBuffer>
  bool OpenForWriting() {
    CloseFile();
    if (path == nullptr || path[0] == '\0') return false;
    int descriptor = -1;
    if (outputDescriptor >= 0) {
      descriptor = lowio::_dup(outputDescriptor);
    } else {
      const int created = lowio::_creat(path, lowio::_S_IWRITE);
      if (created < 0) return false;
      lowio::_close(created);
      descriptor = lowio::_open(
          path, lowio::_O_WRONLY | lowio::_O_CREAT | lowio::_O_BINARY | lowio::_O_SEQUENTIAL,
          lowio::_S_IWRITE);
    }
    if (descriptor < 0) return false;
    fileDescriptor = descriptor;
    writerBuffer = new (std::nothrow)
        Buffer(descriptor, static_cast<enumWriterBufferStreamType>(compression), 0);
    if (writerBuffer == nullptr) return false;
    return writerBuffer->StartWritingFile();
  }

  // Ends the writer buffer (last flush, gzip trailer), destroys it, then closes the descriptor.
  // False when ending the buffer or closing the descriptor fails; true when nothing was open.
  bool CloseFile();

  CDECODER_WriterBuffer* GetWriterBuffer() const { return writerBuffer; }
  int GetFileDescriptor() const { return fileDescriptor; }

 protected:
  void InitializeVariables();
  void DeleteVariables();

  char* path;
  int64_t sizeGuess;
  int fileDescriptor;
  enumCompression compression;
  CDECODER_WriterBuffer* writerBuffer;
  int outputDescriptor;
};

// The document changes that a codec's reading makes on a worker thread, kept in the order they
// were asked for, so that the document's own thread can make them afterwards exactly as a
// reading on that thread would have made them. While a CDECODER_StagingScope is open on a
// thread, the file object's layer insertions and deletions made on that thread land here and
// answer true (a deletion also nulls the caller's pointer; a change that cannot be kept for want
// of memory sets failed, answers false for an insertion and deletes at once an entity to be
// deleted, which on a staging thread is one the document never held); the entities it creates and the
// units it reads still come from the document, whose Create2DEntity and GetUnit are then called
// from several threads at once, which the document promises to allow while a file is read
// (document.h). No other document operation is called on a staging thread.
// Memory of whole pages of the system for each block (platform/pages): a block goes back to the
// system the moment it is freed instead of staying resident as a hole in a heap of the C
// library. For large blocks that come and go while a large file is read.
template <class T>
struct CDECODER_PagesAllocator {
  using value_type = T;
  CDECODER_PagesAllocator() = default;
  template <class U>
  CDECODER_PagesAllocator(CDECODER_PagesAllocator<U> const&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    void* memory = VORNMapPages(n * sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t n) noexcept { VORNUnmapPages(memory, n * sizeof(T)); }
  template <class U>
  bool operator==(CDECODER_PagesAllocator<U> const&) const noexcept {
    return true;
  }
};

class VORN_EXPORT CDECODER_StagedChanges {
 public:
  enum enumKind : int8_t {
    // The document's InsertEntityIntoLayer(layer, entity, fileId -1, datatype).
    StagedLayer = 0,
    // The document's InsertEntityIntoLayer(layer, visible, no name, entity, fileId -1,
    // datatype).
    StagedLayerWithVisibility = 1,
    // The document's DeleteBaseEntity.
    StagedDelete = 2,
  };
  // 16 bytes: a chunk of a large file stages one for nearly every element.
  struct SChange {
    SVORN2DBaseEntity* entity;
    short layer;
    short datatype;
    enumKind kind;
    bool visible;
  };

  // Makes every change on the document, in order, then forgets them. refused, when given, is
  // called with each entity whose layer insertion the document refused; it then decides the
  // entity's fate (the single-threaded reading deletes such an entity).
  template <class Refused>
  void Apply(CVORNBaseApplicationInterface* document, Refused&& refused);
  // Deletes, through the document, the entities of the staged deletions (those of the staged
  // insertions belong to whoever holds them), then forgets every change.
  void DiscardInsertions(CVORNBaseApplicationInterface* document);

  // Adds a change; false when it could not be kept, after which failed stays set.
  bool Stage(SChange const& change) noexcept;

  // In pages of their own: a chunk's changes are freed while the file is still read.
  std::vector<SChange, CDECODER_PagesAllocator<SChange>> changes;
  bool failed = false;
};

// Routes the current thread's document changes to staged (null: straight to the document)
// until the scope closes.
class VORN_EXPORT CDECODER_StagingScope {
 public:
  explicit CDECODER_StagingScope(CDECODER_StagedChanges* staged);
  ~CDECODER_StagingScope();
  CDECODER_StagingScope(CDECODER_StagingScope const&) = delete;
  CDECODER_StagingScope& operator=(CDECODER_StagingScope const&) = delete;

  // The current thread's staged changes, or null.
  static CDECODER_StagedChanges* Current();

 private:
  CDECODER_StagedChanges* previous;
};

template <class Refused>
void CDECODER_StagedChanges::Apply(CVORNBaseApplicationInterface* document, Refused&& refused) {
  for (SChange const& c : changes) {
    if (c.entity == nullptr || document == nullptr) continue;
    if (c.kind == StagedDelete) {
      SVORNBaseEntity* base = c.entity;
      document->DeleteBaseEntity(base);
      continue;
    }
    const bool inserted =
        c.kind == StagedLayer
            ? document->InsertEntityIntoLayer(c.layer, c.entity, -1, c.datatype)
            : document->InsertEntityIntoLayer(c.layer, c.visible, nullptr, c.entity, -1,
                                              c.datatype);
    if (!inserted) refused(c.entity);
  }
  changes.clear();
}

// The codec's link to the document for one load or save. Forwarding members do nothing and
// answer false or null while there is no document. The entry point sets the fields; the parser
// and the writer are owned, the document and the file name are not.
class VORN_EXPORT CDECODER_File {
 public:
  CDECODER_File();
  // Closes the parser and the writer.
  virtual ~CDECODER_File();
  CDECODER_File(CDECODER_File const&) = delete;
  CDECODER_File& operator=(CDECODER_File const&) = delete;

  // The document's SetUnit with force false.
  bool SetUnit(eVORNUnitType kind, double value);
  // The document's Create2DEntity. Each entity made on a thread without staged changes (the
  // file's own) is counted; a null answer from a document is its memory running out and marks
  // the file object (see OutOfMemory), on any thread.
  SVORN2DBaseEntity* CreateBaseEntity(enumBaseEntityType type);
  // The document's CreateArrayOf2DEntityPointers; a null answer for n above 0 marks the file
  // object as CreateBaseEntity's does.
  SVORN2DBaseEntity** CreateArrayOfEntityPointers(int n, enumBaseEntityType type);
  // Marks an allocation of the codec's own (a record, an entity's points) that failed.
  void NoteOutOfMemory() { outOfMemory.store(true, std::memory_order_relaxed); }
  // Whether an allocation of this load failed: the document then holds less than the file, and
  // the load fails.
  bool OutOfMemory() const { return outOfMemory.load(std::memory_order_relaxed); }
  // The entities the document made for this file object on the file's own thread.
  int64_t GetEntitiesMade() const { return entitiesMade; }
  // The message of a load that ran out of memory: "out of memory after N entities".
  void SetOutOfMemoryMessage(SDllLoadOptions* options) const;
  // The document's DeleteBaseEntity; entity becomes null when the document nulled it.
  bool DeleteBaseEntity(SVORN2DBaseEntity*& entity);
  // The entity onto its own layer in the current file (file id -1) with datatype 0. False for a
  // null entity, without calling anything.
  bool InsertEntityIntoLayer(SVORN2DBaseEntity* entity);
  // The entity onto the layer with the visibility flag, no layer name, file id -1, datatype 0.
  bool InsertEntityIntoLayer(short layer, bool flag, SVORN2DBaseEntity* entity);
  // The entity onto the layer (layer, datatype) of the current file with the visibility flag
  // and no layer name, the layer made when missing.
  bool InsertEntityIntoLayer(short layer, short datatype, bool visible, SVORN2DBaseEntity* entity);
  // Closes and destroys the parser; always true.
  bool CloseParser();
  // Closes and destroys the writer: the writer's CloseFile, so false when the last flush, the
  // gzip trailer or the close failed; true without a writer.
  bool CloseWriter();

  char const* fileName = nullptr;
  // The save's open output descriptor (SDllSaveOptions::outputDescriptor), handed to the
  // writer the file object opens; -1 opens fileName.
  int outputDescriptor = -1;
  CDECODER_Parser* parser = nullptr;
  CDECODER_Writer* writer = nullptr;
  CVORNBaseApplicationInterface* applicationInterface = nullptr;

 private:
  // Set from any reading thread.
  std::atomic<bool> outOfMemory{false};
  int64_t entitiesMade = 0;
};
