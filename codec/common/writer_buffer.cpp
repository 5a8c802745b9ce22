/*
 * Gathers small pieces of output in one heap buffer and passes them on in blocks to a file
 * descriptor, a gzip stream or nowhere. The constructors only set up the sink; StartWritingFile
 * has to come before the first write because it allocates the buffer, and EndWritingFile makes the
 * last flush and releases what is held. In between, writePointer moves from buffer towards
 * bufferLimit, and a successful flush to a file or gzip sink sets it back. The text variant turns
 * strings and lines into WriteBytes calls.
 */
#include "writer_buffer.h"

#include <climits>
#include <cstring>
#include <new>

#include "gzip_descriptor.h"
#include "lowio.h"
#include "saturate.h"

namespace {

// Pieces of 1, 2 and 4 bytes are record fields: plain byte moves, no library call.
inline void CopyIn(unsigned char* destination, unsigned char const* source, unsigned int count) {
  // A count of 4 falls through all three cases, a count of 2 enters at byte 1. Other counts, 0 and
  // 3 among them, go to memcpy, so source and destination must not overlap.
  switch (count) {
    case 4:
      destination[3] = source[3];
      destination[2] = source[2];
      [[fallthrough]];
    case 2:
      destination[1] = source[1];
      [[fallthrough]];
    case 1:
      destination[0] = source[0];
      break;
    default:
      std::memcpy(destination, source, count);
      break;
  }
}

}  // namespace

CDECODER_WriterBuffer::CDECODER_WriterBuffer() { InitializeVariables(); }

CDECODER_WriterBuffer::CDECODER_WriterBuffer(int descriptor, enumWriterBufferStreamType type,
                                             long long guess) {
  // Has to come first: DeleteVariables closes a gzipStream that is not null, and the plain and
  // discard sinks never assign one.
  InitializeVariables();
  fileDescriptor = descriptor < 0 ? -1 : descriptor;
  sizeGuess = guess;
  switch (type) {
    case WriterBufferStreamGzip:
      streamType = WriterBufferStreamGzip;
      // A null result is not reported here; FlushBuffer and WriteToSink return false when they
      // find no stream.
      gzipStream = VORNOpenGzipOnDuplicate(fileDescriptor, "wb");
      break;
    case WriterBufferStreamDiscard:
      streamType = WriterBufferStreamDiscard;
      break;
    default:
      streamType = WriterBufferStreamFile;
      break;
  }
}

CDECODER_WriterBuffer::~CDECODER_WriterBuffer() { DeleteVariables(); }

void CDECODER_WriterBuffer::InitializeVariables() {
  fileDescriptor = -1;
  gzipStream = nullptr;
  sizeGuess = 0;
  streamType = WriterBufferStreamNone;
  streamPosition = 0;
  capacity = 0;
  buffer = nullptr;
  bufferLimit = nullptr;
  writePointer = nullptr;
  reservedIntoBuffer = false;
}

void CDECODER_WriterBuffer::DeleteVariables() {
  if (buffer != nullptr && capacity != 0) delete[] buffer;
  if (gzipStream != nullptr) gzclose(gzipStream);
  // Clearing the pointers lets the destructor run after EndWritingFile without releasing anything
  // twice. The descriptor becomes -1 as well, so the object cannot be started again.
  InitializeVariables();
}

bool CDECODER_WriterBuffer::SetFileSizeGuess(long long guess) {
  sizeGuess = guess;
  return true;
}

bool CDECODER_WriterBuffer::HasUsableBuffer() const {
  return buffer != nullptr && capacity >= kMinCapacity && capacity <= kMaxCapacity;
}

bool CDECODER_WriterBuffer::StartWritingFile() {
  if (fileDescriptor < 0) return false;
  // A guess of 1000000 gives 100000 bytes, 0 gives the minimum of 16384, and 20000000 is cut to
  // 1048576. The range tests run before the conversion, so the truncated value fits an int32_t.
  const double tenth = static_cast<double>(sizeGuess) * 0.1;
  uint32_t size = kMinCapacity;
  if (tenth >= kMaxCapacity) {
    size = kMaxCapacity;
  } else if (tenth > kMinCapacity) {
    int32_t truncated = 0;
    VORNTruncateToInt32(tenth, truncated);
    size = static_cast<uint32_t>(truncated);
  }
  if (buffer != nullptr) delete[] buffer;
  buffer = new (std::nothrow) unsigned char[size]();
  if (buffer == nullptr) {
    // Drops the sink along with the buffer, so later writes fail on the missing descriptor.
    DeleteVariables();
    return false;
  }
  capacity = size;
  streamPosition = 0;
  writePointer = buffer;
  // One below the end, so a buffer of 16384 bytes takes 16383. WriteBytes matches this with count
  // < capacity: the largest piece it copies just fills an empty buffer.
  bufferLimit = buffer + capacity - 1;
  return true;
}

bool CDECODER_WriterBuffer::FlushBuffer() {
  if (!HasUsableBuffer()) return false;
  const unsigned int n = static_cast<unsigned int>(writePointer - buffer);
  switch (streamType) {
    case WriterBufferStreamFile:
      if (n > 0 && lowio::_write(fileDescriptor, buffer, n) != static_cast<int>(n)) return false;
      // Counted rather than asked of the descriptor: one system call less per flush.
      streamPosition += n;
      writePointer = buffer;
      return true;
    case WriterBufferStreamGzip:
      if (gzipStream == nullptr) return false;
      if (n > 0 && gzwrite(gzipStream, buffer, n) != static_cast<int>(n)) return false;
      streamPosition = gztell(gzipStream);
      writePointer = buffer;
      return true;
    case WriterBufferStreamDiscard:
      // Nothing is written and the buffer is not emptied.
      return true;
    default:
      return false;
  }
}

// Goes round the buffer, so the caller flushes first; otherwise these bytes would land ahead of
// those still buffered.
bool CDECODER_WriterBuffer::WriteToSink(unsigned int count, unsigned char const* source) {
  // The system's writes return int: a piece beyond that range cannot be confirmed.
  if (count > static_cast<unsigned int>(INT_MAX)) return false;
  switch (streamType) {
    case WriterBufferStreamFile:
      if (lowio::_write(fileDescriptor, source, count) != static_cast<int>(count)) return false;
      streamPosition += count;
      return true;
    case WriterBufferStreamGzip:
      if (gzipStream == nullptr) return false;
      if (gzwrite(gzipStream, source, count) != static_cast<int>(count)) return false;
      streamPosition = gztell(gzipStream);
      return true;
    default:
      return false;
  }
}

bool CDECODER_WriterBuffer::WriteBytes(unsigned int count, unsigned char const* source) {
  if (fileDescriptor < 0 || source == nullptr) return false;
  // Before StartWritingFile capacity is 0, so even a count of 0 skips this block and fails in
  // FlushBuffer.
  if (count < capacity) {
    // With 10000 of 16384 bytes used the room is 6383: a piece of 7000 forces a flush and then
    // goes to the start of the buffer.
    if (static_cast<size_t>(bufferLimit - writePointer) < count && !FlushBuffer()) return false;
    if (static_cast<size_t>(bufferLimit - writePointer) >= count) {
      CopyIn(writePointer, source, count);
      writePointer += count;
      return true;
    }
  }
  // A piece at least as large as the buffer, or still no room (only the discard sink, whose
  // buffer is never emptied): flush, then pass the piece on whole.
  if (!FlushBuffer()) return false;
  if (streamType == WriterBufferStreamDiscard) return true;
  if (!WriteToSink(count, source)) return false;
  writePointer = buffer;
  return true;
}

// The inline ReserveBytes also sends a count of 0 here, because count - 1u wraps round to a huge
// value. The refusals stand before the flush, so they change nothing.
unsigned char* CDECODER_WriterBuffer::ReserveAfterFlush(unsigned int count) {
  if (fileDescriptor < 0 || count == 0 || count > kMaxReservation || count >= capacity)
    return nullptr;
  if (!FlushBuffer()) return nullptr;
  if (static_cast<size_t>(bufferLimit - writePointer) >= count) {
    reservedIntoBuffer = true;
    return writePointer;
  }
  // Only the discard sink, whose buffer is never emptied, is still without room.
  if (streamType != WriterBufferStreamDiscard) return nullptr;
  reservedIntoBuffer = false;
  return spareRoom;
}

int64_t CDECODER_WriterBuffer::GetCurrentBufferedFilePosition() {
  if (fileDescriptor < 0) return -1;
  return streamPosition + (writePointer - buffer);
}

bool CDECODER_WriterBuffer::EndWritingFile() {
  // The result is kept rather than returned at once, so that a failed flush still reaches the gzip
  // close and the release.
  bool ok = FlushBuffer();
  if (gzipStream != nullptr) {
    // Closing the gzip writer writes its last block and the trailer.
    const int closed = gzclose(gzipStream);
    // Keeps DeleteVariables from closing the same stream a second time.
    gzipStream = nullptr;
    if (closed != Z_OK) ok = false;
  }
  DeleteVariables();
  return ok;
}

CDECODER_TextWriterBuffer::CDECODER_TextWriterBuffer() = default;

CDECODER_TextWriterBuffer::CDECODER_TextWriterBuffer(int descriptor,
                                                     enumWriterBufferStreamType type,
                                                     long long sizeGuess)
    : CDECODER_WriterBuffer(descriptor, type, sizeGuess) {}

CDECODER_TextWriterBuffer::~CDECODER_TextWriterBuffer() = default;

bool CDECODER_TextWriterBuffer::WriteString(char const* text, int length) {
  if (text == nullptr) return false;
  const size_t n = length >= 0 ? static_cast<size_t>(length) : std::strlen(text);
  // A size_t can hold more than the unsigned int WriteBytes takes; such a length is refused, not
  // cut.
  if (n > UINT_MAX) return false;
  return WriteBytes(static_cast<unsigned int>(n), reinterpret_cast<unsigned char const*>(text));
}

bool CDECODER_TextWriterBuffer::WriteLine(char const* text) {
  static constexpr unsigned char kLineEnd[2] = {13, 10};
  const bool textWritten = WriteString(text, -1);
  const bool endWritten = WriteBytes(2, kLineEnd);
  return textWritten && endWritten;
}
