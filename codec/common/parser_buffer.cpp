#include "parser_buffer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "gzip_descriptor.h"
#include "lowio.h"
#include "saturate.h"

namespace {

// Counts 1, 2 and 4 are the parsers' usual fields: plain byte moves, no library call.
inline void CopyOut(unsigned char* destination, unsigned char const* source, unsigned int count) {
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

CDECODER_ParserBuffer::CDECODER_ParserBuffer() { InitializeVariables(); }

CDECODER_ParserBuffer::CDECODER_ParserBuffer(int descriptor, enumParserBufferStreamType type) {
  InitializeVariables();
  fileDescriptor = descriptor < 0 ? -1 : descriptor;
  int kind = type;
  if (kind == ParserBufferStreamAutomatic) kind = FindStreamType();
  switch (kind) {
    case ParserBufferStreamGzip:
      streamType = ParserBufferStreamGzip;
      // A failed open leaves the handle null; starting and reading then fail.
      if (gzFile handle = VORNOpenGzipOnDuplicate(fileDescriptor, "rb")) {
        gzipStream = new (std::nothrow) CVORNGzipReader(handle);
        if (gzipStream == nullptr) gzclose(handle);
      }
      break;
    case ParserBufferStreamFile:
    case ParserBufferStreamInert:
      streamType = static_cast<enumParserBufferStreamType>(kind);
      break;
    default:
      streamType = ParserBufferStreamFile;
      break;
  }
}

CDECODER_ParserBuffer::CDECODER_ParserBuffer(CVORNReadStream* source) {
  InitializeVariables();
  streamType = ParserBufferStreamReadStream;
  stream = source;
}

CDECODER_ParserBuffer::~CDECODER_ParserBuffer() { DeleteVariables(); }

int CDECODER_ParserBuffer::FindStreamType() { return ParserBufferStreamGzip; }

void CDECODER_ParserBuffer::InitializeVariables() {
  streamType = ParserBufferStreamNone;
  fileDescriptor = -1;
  gzipStream = nullptr;
  stream = nullptr;
  streamSize = 0;
  streamPosition = 0;
  capacity = 0;
  buffer = nullptr;
  dataEnd = nullptr;
  bufferStartPosition = 0;
  readPointer = nullptr;
}

void CDECODER_ParserBuffer::DeleteVariables() {
  if (buffer != nullptr && capacity != 0) delete[] buffer;
  delete gzipStream;
  InitializeVariables();
}

bool CDECODER_ParserBuffer::HasUsableBuffer() const {
  return buffer != nullptr && capacity >= kMinCapacity && capacity <= kMaxCapacity;
}

bool CDECODER_ParserBuffer::StartReadingStream() {
  if (!HasSource()) return false;
  if (streamSize == 0) SetStreamSize();
  if (streamSize == 0) return false;

  const double tenth = static_cast<double>(streamSize) * 0.1;
  uint32_t size = kMinCapacity;
  if (tenth >= kMaxCapacity) {
    size = kMaxCapacity;
  } else if (tenth > kMinCapacity) {
    int32_t truncated = 0;
    VORNTruncateToInt32(tenth, truncated);
    size = static_cast<uint32_t>(truncated);
  }
  // A large compressed file is inflated a buffer ahead on a second thread. Plain data gains
  // nothing worth the second buffer: reading it is a copy.
  const bool readAhead = streamType == ParserBufferStreamGzip && gzipStream != nullptr &&
                         streamSize >= kReadAheadMinimum && gzipStream->IsCompressed();
  // Reading ahead keeps the size a tenth gives: the thread works best on pieces of a whole
  // fill, and a fill longer than a piece waits for the pieces behind it.
  if (startLimit != 0 && !readAhead) size = std::min(size, std::max(startLimit, kMinCapacity));
  if (buffer != nullptr) delete[] buffer;
  buffer = new (std::nothrow) unsigned char[size]();
  if (buffer == nullptr) {
    DeleteVariables();
    return false;
  }
  capacity = size;
  startCapacity = startLimit != 0 ? size : 0;
  bufferStartPosition = 0;
  streamPosition = 0;
  dataEnd = readPointer = buffer;

  switch (streamType) {
    case ParserBufferStreamFile:
      return lowio::_lseeki64(fileDescriptor, 0, SEEK_SET) == 0;
    case ParserBufferStreamGzip:
      if (gzipStream == nullptr || gzipStream->Seek(0) != 0) return false;
      if (readAhead) gzipStream->StartReadAhead(capacity);
      return true;
    case ParserBufferStreamReadStream:
      return stream != nullptr && stream->Seek(0);
    default:
      return false;
  }
}

bool CDECODER_ParserBuffer::EndReadingStream() {
  DeleteVariables();
  return true;
}

bool CDECODER_ParserBuffer::SetStreamSize() {
  switch (streamType) {
    case ParserBufferStreamFile:
      if (fileDescriptor < 0) return false;
      streamSize = lowio::_filelengthi64(fileDescriptor);
      return true;
    case ParserBufferStreamGzip:
      // The length on disk: the compressed length of a gzip file.
      streamSize = lowio::_filelengthi64(fileDescriptor);
      return true;
    case ParserBufferStreamReadStream: {
      int64_t size = 0;
      if (stream == nullptr || !stream->Stat(&size)) return false;
      streamSize = size;
      return true;
    }
    default:
      return false;
  }
}

int64_t CDECODER_ParserBuffer::GetStreamSize() {
  if (streamSize > 0) return streamSize;
  return SetStreamSize() ? streamSize : -1;
}

int64_t CDECODER_ParserBuffer::GetStreamSizeGuess() { return GetStreamSize(); }

int64_t CDECODER_ParserBuffer::MoveOutsideBuffer(long long position) {
  if (!HasSource() || position < 0 || !HasUsableBuffer()) return -1;
  return FillBuffer(position) ? position : -1;
}

bool CDECODER_ParserBuffer::FillBuffer(long long position) {
  if (!HasUsableBuffer() || position < 0) return false;
  switch (streamType) {
    case ParserBufferStreamFile:
      streamPosition = position;
      return FillFromFile(position);
    case ParserBufferStreamGzip:
      streamPosition = position;
      return FillFromGzip(position);
    case ParserBufferStreamReadStream:
      streamPosition = position;
      return FillFromStream(position);
    default:
      return false;
  }
}

int64_t CDECODER_ParserBuffer::SizedFillCount(int64_t position) const {
  const int64_t room = static_cast<int64_t>(capacity) - 1;
  const int64_t left = streamSize - position;
  return left < room ? left : room;
}

void CDECODER_ParserBuffer::EmptyAt(int64_t logicalPosition) {
  bufferStartPosition = logicalPosition;
  dataEnd = readPointer = buffer;
}

bool CDECODER_ParserBuffer::FillFromFile(int64_t position) {
  if (lowio::_lseeki64(fileDescriptor, position, SEEK_SET) != position) return false;
  const int64_t n = SizedFillCount(position);
  if (n < 0) return false;  // beyond the end
  const int64_t logical = LogicalPosition();
  if (lowio::_read(fileDescriptor, buffer, static_cast<unsigned int>(n)) != n) {
    EmptyAt(logical);
    return false;
  }
  dataEnd = buffer + n;
  bufferStartPosition = position;
  streamPosition = lowio::_telli64(fileDescriptor);
  readPointer = buffer;
  return true;
}

bool CDECODER_ParserBuffer::FillFromGzip(int64_t position) {
  if (gzipStream == nullptr) return false;
  const int64_t n = static_cast<int64_t>(capacity) - 1;
  const int64_t logical = LogicalPosition();
  int64_t kept = 0;
  int got = 0;
  if (position == logical && BufferedEnd() == gzipStream->Tell()) {
    // Sequential reading: the unread bytes move to the front and the reader goes on behind
    // them, so the compressed stream is never sought. The buffer stays valid at the same
    // logical position whatever the read gives.
    kept = dataEnd - readPointer;
    std::memmove(buffer, readPointer, static_cast<size_t>(kept));
    bufferStartPosition = logical;
    readPointer = buffer;
    dataEnd = buffer + kept;
    got = gzipStream->Read(buffer + kept, static_cast<unsigned>(n - kept));
    if (got < 0) return false;
  } else {
    if (gzipStream->Seek(position) != position) return false;
    got = gzipStream->Read(buffer, static_cast<unsigned>(n));
    // A failed read may have overwritten the buffer in part; a read of nothing wrote nothing,
    // and the old data stays valid for its own positions.
    if (got < 0) {
      EmptyAt(logical);
      return false;
    }
  }
  const int64_t total = kept + got;
  if (total <= 0 || total > n) return false;
  dataEnd = buffer + total;
  bufferStartPosition = position;
  streamPosition = gzipStream->Tell();
  readPointer = buffer;
  return true;
}

bool CDECODER_ParserBuffer::FillFromStream(int64_t position) {
  if (stream == nullptr) return false;
  if (!stream->Seek(position)) return false;
  const int64_t n = SizedFillCount(position);
  if (n < 0) return false;
  const int64_t logical = LogicalPosition();
  uint32_t got = 0;
  if (!stream->Read(buffer, static_cast<uint32_t>(n), &got) || got != n) {
    EmptyAt(logical);
    return false;
  }
  dataEnd = buffer + n;
  bufferStartPosition = position;
  streamPosition = position + n;
  readPointer = buffer;
  return true;
}

bool CDECODER_ParserBuffer::ReadPastBuffer(unsigned int count, unsigned char* destination) {
  // The system's reads return int: a count beyond that range cannot be delivered.
  if (count > static_cast<unsigned int>(INT_MAX)) return false;
  const int64_t p = LogicalPosition();
  switch (streamType) {
    case ParserBufferStreamFile:
      if (lowio::_lseeki64(fileDescriptor, p, SEEK_SET) != p) return false;
      if (lowio::_read(fileDescriptor, destination, count) != static_cast<int>(count)) return false;
      streamPosition = lowio::_telli64(fileDescriptor);
      break;
    case ParserBufferStreamGzip:
      if (gzipStream == nullptr) return false;
      if (gzipStream->Seek(p) != p) return false;
      if (gzipStream->Read(destination, count) != static_cast<int>(count)) return false;
      streamPosition = gzipStream->Tell();
      break;
    case ParserBufferStreamReadStream: {
      uint32_t got = 0;
      if (stream == nullptr || !stream->Seek(p)) return false;
      if (!stream->Read(destination, count, &got) || got != count) return false;
      streamPosition = p + count;
      break;
    }
    default:
      return false;
  }
  // The bytes are delivered. When the refill behind them finds nothing (a gzip stream read to
  // its very end), the buffer is left empty at the new position rather than calling the whole
  // read a failure; the next read then fails as at any end of data.
  if (!FillBuffer(streamPosition)) EmptyAt(streamPosition);
  return true;
}

bool CDECODER_ParserBuffer::IsUncompressedFile() {
  if (fileDescriptor < 0) return false;
  if (streamType == ParserBufferStreamFile) return true;
  return streamType == ParserBufferStreamGzip && gzipStream != nullptr &&
         !gzipStream->IsCompressed();
}

bool CDECODER_ParserBuffer::ReadBytes(unsigned int count, unsigned int destinationSize,
                                      unsigned char* destination) {
  if (!HasSource() || destination == nullptr || count >= destinationSize) return false;
  if (!HasUsableBuffer()) return false;
  if (count >= capacity) return ReadPastBuffer(count, destination);

  if (static_cast<size_t>(dataEnd - readPointer) < count) {
    ShrinkBeforeFill(count);
    switch (streamType) {
      case ParserBufferStreamFile:
      case ParserBufferStreamReadStream:
        if (BufferedEnd() >= streamSize) return false;
        if (!FillBuffer(LogicalPosition())) return false;
        break;
      case ParserBufferStreamGzip:
        // Keeps the unread bytes and reads on behind them.
        if (!FillBuffer(LogicalPosition())) return false;
        break;
      default:
        return false;
    }
    if (static_cast<size_t>(dataEnd - readPointer) < count) return false;
  }
  CopyOut(destination, readPointer, count);
  readPointer += count;
  return true;
}

bool CDECODER_ParserBuffer::OnlyBlanksAhead(unsigned int limit) {
  const int64_t start = GetStreamPosition();
  if (start < 0) return false;
  unsigned char chunk[4096];
  unsigned int seen = 0;
  bool blank = true;
  while (blank && seen < limit) {
    const unsigned int count = std::min<unsigned int>(sizeof chunk - 1, limit - seen);
    if (!ReadBytes(count, sizeof chunk, chunk)) {
      blank = false;
      break;
    }
    for (unsigned int i = 0; i < count && blank; ++i) {
      const unsigned char c = chunk[i];
      blank = c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }
    seen += count;
  }
  return SetStreamPosition(start) == start && blank;
}

bool CDECODER_ParserBuffer::Resize(uint32_t newCapacity) {
  const size_t kept = static_cast<size_t>(dataEnd - readPointer);
  if (newCapacity < kMinCapacity || newCapacity > kMaxCapacity || kept > newCapacity - 1)
    return false;
  // Not zeroed: no byte beyond the data is ever read.
  auto* resized = new (std::nothrow) unsigned char[newCapacity];
  if (resized == nullptr) return false;
  const int64_t logical = LogicalPosition();
  std::memcpy(resized, readPointer, kept);
  delete[] buffer;
  buffer = readPointer = resized;
  dataEnd = resized + kept;
  bufferStartPosition = logical;
  capacity = newCapacity;
  return true;
}

void CDECODER_ParserBuffer::ShrinkBeforeFill(size_t want) {
  if (startCapacity != 0 && capacity > startCapacity && want <= startCapacity - 1)
    Resize(startCapacity);
}

bool CDECODER_ParserBuffer::PeekAfterFill(size_t want) {
  if (want == 0 || !HasSource() || !HasUsableBuffer()) return false;
  if (want > capacity - 1 && (startCapacity == 0 || want > kMaxCapacity - 1)) return false;
  switch (streamType) {
    case ParserBufferStreamFile:
    case ParserBufferStreamReadStream:
      if (LogicalPosition() + static_cast<int64_t>(want) > streamSize) return false;
      break;
    case ParserBufferStreamGzip:
      break;
    default:
      return false;
  }
  // Grown by doubling, so that a long look ahead costs few copies; a grown buffer stays while
  // the looks go on (the next one is most often as long), until a read's fill.
  if (want > capacity - 1) {
    const size_t doubled = std::max<size_t>(want + 1, static_cast<size_t>(capacity) * 2);
    if (!Resize(static_cast<uint32_t>(std::min<size_t>(doubled, kMaxCapacity)))) return false;
  }
  if (!FillBuffer(LogicalPosition())) return false;
  return static_cast<size_t>(dataEnd - readPointer) >= want;
}

int CDECODER_ParserBuffer::GetReadProgressPercent() {
  const int64_t size = GetStreamSize();
  if (size <= 0) return -1;
  int64_t consumed = 0;
  switch (streamType) {
    case ParserBufferStreamGzip:
      consumed = gzipStream != nullptr ? gzipStream->Offset() : 0;
      break;
    case ParserBufferStreamFile:
    case ParserBufferStreamReadStream:
      consumed = LogicalPosition();
      break;
    default:
      return -1;
  }
  if (consumed <= 0) return 0;
  if (consumed >= size) return 100;
  return static_cast<int>(consumed * 100 / size);
}
