#pragma once

#include <zlib.h>

#include <cstdint>

#include "vorn_export.h"

// The kind of sink a writer buffer writes to; the values are those of the save options'
// enumCompression, which the writers pass straight through.
enum enumWriterBufferStreamType : int32_t {
  WriterBufferStreamNone = 0,
  WriterBufferStreamFile = 1,
  WriterBufferStreamGzip = 2,
  // Every write succeeds and nothing is stored.
  WriterBufferStreamDiscard = 3,
};

// The buffered byte writer under every codec's writer. It collects small pieces in one heap
// buffer of a tenth of the size guess (at least 16 KiB, at most 1 MiB) that holds at most
// capacity - 1 bytes, and passes them on in large blocks. A piece at least as large as the
// buffer goes on in one call after the buffer is flushed. Every writer of the system gives a
// size guess of 0, so its buffer is 16384 bytes.
//
// The descriptor is none when it is negative; the buffer never closes the descriptor it was
// given, its owner does. The gzip writer works on a duplicate that the buffer owns.
//
// Failures are results. A short write fails the operation and leaves the buffered bytes in
// place, so a later flush tries them again.
class VORN_EXPORT CDECODER_WriterBuffer {
 public:
  static constexpr uint32_t kMinCapacity = 16384;
  static constexpr uint32_t kMaxCapacity = 1048576;

  // Empty: no sink, type 0.
  CDECODER_WriterBuffer();
  // Writes to the descriptor. Type 2 opens the gzip writer on a duplicate of it (zlib's default
  // level and strategy), 3 discards, any other value writes plainly (1). Nothing is allocated.
  CDECODER_WriterBuffer(int descriptor, enumWriterBufferStreamType type, long long sizeGuess);
  // Releases without flushing: buffered bytes are lost.
  virtual ~CDECODER_WriterBuffer();
  CDECODER_WriterBuffer(CDECODER_WriterBuffer const&) = delete;
  CDECODER_WriterBuffer& operator=(CDECODER_WriterBuffer const&) = delete;

  // Appends count bytes of source. False without a descriptor, for a null source, before the
  // start or when a flush fails.
  virtual bool WriteBytes(unsigned int count, unsigned char const* source);

  // The most a reservation may ask for.
  static constexpr unsigned int kMaxReservation = 256;
  // Room for count bytes (1 to kMaxReservation) at the write position, flushing first when the
  // buffer has less: the caller places its bytes there, then calls CommitBytes with how many
  // it placed (at most count). Null, nothing changed, where WriteBytes of that many bytes would
  // fail. The bytes count as WriteBytes of them would: a discard sink whose buffer is full
  // takes them without keeping them.
  unsigned char* ReserveBytes(unsigned int count) {
    if (writePointer != nullptr && count - 1u < kMaxReservation &&
        count <= static_cast<size_t>(bufferLimit - writePointer)) {
      reservedIntoBuffer = true;
      return writePointer;
    }
    return ReserveAfterFlush(count);
  }
  void CommitBytes(unsigned int count) {
    if (reservedIntoBuffer) writePointer += count;
  }

  // Every field to its empty value; nothing is freed.
  void InitializeVariables();
  // Frees the buffer, closes the gzip writer (which finishes the gzip data and closes the
  // duplicate), then InitializeVariables. Unflushed bytes are lost.
  void DeleteVariables();

  // Stores the guess; always true. Only matters before StartWritingFile.
  bool SetFileSizeGuess(long long guess);
  // Allocates the buffer; the file is neither sought nor truncated. False without a descriptor.
  bool StartWritingFile();
  // Passes the buffered bytes to the sink (the discard sink keeps them and succeeds).
  bool FlushBuffer();
  // The position the next byte written will have: bytes passed to the sink (uncompressed bytes
  // for gzip) plus bytes still buffered. -1 without a descriptor.
  int64_t GetCurrentBufferedFilePosition();
  // The last flush, then the release; for gzip the release writes the end of the gzip data.
  // False when the flush fails or, for gzip, when closing the gzip writer does not succeed (a
  // full disk on the trailer). Everything is released either way.
  bool EndWritingFile();

  enumWriterBufferStreamType GetStreamType() const { return streamType; }
  uint32_t GetCapacity() const { return capacity; }

 private:
  int fileDescriptor;
  gzFile gzipStream;
  int64_t sizeGuess;
  enumWriterBufferStreamType streamType;
  int64_t streamPosition;
  uint32_t capacity;
  unsigned char* buffer;
  unsigned char* bufferLimit;
  unsigned char* writePointer;
  // Whether the last reservation lies in the buffer (not in the discard sink's spare room).
  bool reservedIntoBuffer;
  unsigned char spareRoom[kMaxReservation];

  bool HasUsableBuffer() const;
  // ReserveBytes when the buffer lacks the room.
  unsigned char* ReserveAfterFlush(unsigned int count);
  // Passes count bytes straight to the sink and records the sink's position.
  bool WriteToSink(unsigned int count, unsigned char const* source);
};

// The writer buffer of the text codecs: adds string and line output.
class VORN_EXPORT CDECODER_TextWriterBuffer : public CDECODER_WriterBuffer {
 public:
  CDECODER_TextWriterBuffer();
  CDECODER_TextWriterBuffer(int descriptor, enumWriterBufferStreamType type, long long sizeGuess);
  ~CDECODER_TextWriterBuffer() override;

  // length bytes of text when length is 0 or more; with a negative length the text up to its
  // terminating zero, without the zero. False for a null text.
  bool WriteString(char const* text, int length);
  // The text (without its zero), then CR LF. Both parts are always attempted; true only when
  // both succeed.
  bool WriteLine(char const* text);
};
