#pragma once

#include <zlib.h>

#include <cstdint>

#include "gzip_reader.h"
#include "read_stream.h"
#include "vorn_export.h"

// The kind of source a parser buffer reads.
enum enumParserBufferStreamType : int32_t {
  ParserBufferStreamNone = 0,
  // Resolved at construction by FindStreamType, which always answers the gzip reader.
  ParserBufferStreamAutomatic = 1,
  // A plain file read through the descriptor.
  ParserBufferStreamFile = 2,
  // A file read through zlib's gzip reader. Data without the gzip signature passes through
  // unchanged, so plain and compressed files read alike.
  ParserBufferStreamGzip = 3,
  // Accepted and kept, but served by no operation: everything on such a buffer fails.
  ParserBufferStreamInert = 4,
  // A CVORNReadStream (not owned).
  ParserBufferStreamReadStream = 5,
};

// The buffered byte reader under every codec's parser. It hands out small runs of bytes from one
// heap buffer of a tenth of the source's size (at least 16 KiB, at most 8 MiB; a fill places at
// most capacity - 1 bytes), so a parser that asks for every field separately makes one library
// call per fill.
//
// A codec whose records are small may start its buffer smaller (StartSmallAndGrowForPeeks): it
// then grows only while PeekAhead is asked for more than it holds, and goes back to its starting
// size at the next fill of ReadBytes that needs no more.
//
// A second buffer: on a gzip-compressed file from kReadAheadMinimum on, the gzip reader
// inflates ahead on a thread of its own (see gzip_reader.h) into a second heap buffer of the
// same capacity, so at most 8 MiB more (CVORNGzipReader::kMaxReadAhead bounds it too). That
// thread is started by StartReadingStream and joined when the buffer ends (DeleteVariables);
// it touches only the zlib handle and its own buffer.
//
// Sizes: for the gzip reader, GetStreamSize and GetStreamSizeGuess answer the length of the file
// on disk, that is the compressed length of a gzip file, while positions are offsets in the
// uncompressed data. A codec therefore detects the end of its data by a read that fails, never by
// comparing a position with the size (on a gzip file that would stop early), and shows progress
// with GetReadProgressPercent.
//
// The descriptor is none when it is negative; the buffer never closes the descriptor it was
// given, its owner does. The gzip reader works on a duplicate that the buffer owns.
//
// Failures are results (false, or -1 for the 64-bit ones). A failed read or fill leaves the
// logical read position where it was and never hands out a byte that was not read from the
// source at that position.
class VORN_EXPORT CDECODER_ParserBuffer {
 public:
  static constexpr uint32_t kMinCapacity = 16384;
  static constexpr uint32_t kMaxCapacity = 8388608;
  // Files from this size on (on disk) are read a buffer ahead on a second thread.
  static constexpr int64_t kReadAheadMinimum = 1 << 20;

  // Empty: no source, type 0.
  CDECODER_ParserBuffer();
  // Reads the descriptor. Type 1 becomes the gzip reader (3), which is opened on a duplicate of
  // the descriptor; types 2 and 4 stay; any other value becomes 2. Nothing is allocated or read.
  CDECODER_ParserBuffer(int descriptor, enumParserBufferStreamType type);
  // Reads the stream (type 5); the stream is not owned and must outlive the buffer's reading.
  explicit CDECODER_ParserBuffer(CVORNReadStream* stream);
  virtual ~CDECODER_ParserBuffer();
  CDECODER_ParserBuffer(CDECODER_ParserBuffer const&) = delete;
  CDECODER_ParserBuffer& operator=(CDECODER_ParserBuffer const&) = delete;

  // Copies the next count bytes into destination, whose size is destinationSize bytes and must
  // be larger than count. A count of at least the buffer's capacity is read straight into the
  // destination. On false the logical read position is unchanged.
  virtual bool ReadBytes(unsigned int count, unsigned int destinationSize,
                         unsigned char* destination);

  // The run of blank bytes (zero, space, tab, CR, LF, form feed, vertical tab) before the
  // first record after which a format probe gives up on a text format.
  static constexpr unsigned int kProbeBlankLimit = 64 * 1024;
  // Whether the limit bytes from the read position are all blank: false when another byte
  // comes first, when the data ends first or when the source fails. The read position is put
  // back where it was.
  bool OnlyBlanksAhead(unsigned int limit);

  // Before StartReadingStream: the buffer starts at no more than most bytes (kMinCapacity at
  // least; the tenth of the size otherwise, as above, and always on a compressed file that is
  // read ahead, whose thread works best on pieces of a whole fill), PeekAhead may enlarge it up
  // to kMaxCapacity to hold what it is asked for (the unread bytes kept), and a fill of
  // ReadBytes that needs no more than the starting size puts it back to that size. Reads give
  // the same bytes as with any capacity.
  void StartSmallAndGrowForPeeks(uint32_t most) { startLimit = most; }

  // Always the gzip reader (3): it reads plain data unchanged, so nothing needs to be looked at.
  static int FindStreamType();

  // Every field to its empty value; nothing is freed.
  void InitializeVariables();
  // Frees the buffer, closes the gzip reader (and with it the duplicate descriptor), then
  // InitializeVariables. The given descriptor is not closed and the stream is not released.
  void DeleteVariables();

  // Asks the size if not yet known, allocates the buffer and puts the source back to its start.
  // False without a source, for an empty source, or when the rewind fails.
  bool StartReadingStream();
  // Releases everything (DeleteVariables); always true. Afterwards every read fails.
  bool EndReadingStream();

  // Asks the source for its size: the file length for types 2 and 3 (a length the system
  // reports as -1 is stored as it is), the stream's Stat for type 5. False for other types, for
  // type 2 without a descriptor and type 5 without a stream.
  bool SetStreamSize();
  // The stored size when above 0; otherwise asks (0 for an empty source, -1 for an unknown
  // length) and -1 when asking fails.
  int64_t GetStreamSize();
  // Exactly GetStreamSize, for every type.
  int64_t GetStreamSizeGuess();
  // The logical read position; -1 without a source.
  int64_t GetStreamPosition() { return HasSource() ? LogicalPosition() : -1; }
  // Moves the logical read position. Inside the buffered data (its end included) nothing is
  // read; elsewhere the buffer is refilled there. The position, or -1 (also for a negative
  // position, without a source or before the start).
  int64_t SetStreamPosition(long long position) {
    // A buffer exists only while a source and a usable capacity do.
    if (buffer != nullptr && bufferStartPosition <= position && position <= BufferedEnd()) {
      readPointer = buffer + (position - bufferStartPosition);
      return position;
    }
    return MoveOutsideBuffer(position);
  }
  // The next count bytes (count above 0) when the buffer already holds them, the read
  // position moved past them; null when they are not all buffered, and nothing moves. These
  // are the bytes ReadBytes would copy out: the parsers' fast path for small fields.
  unsigned char const* TakeBuffered(unsigned int count) {
    if (static_cast<size_t>(dataEnd - readPointer) < count || count == 0) return nullptr;
    unsigned char const* bytes = readPointer;
    readPointer += count;
    return bytes;
  }
  // The count bytes (count above 0) that begin offset bytes after the logical read position,
  // which stays where it is: from the buffer, after a fill at the logical read position when
  // they are not all held (the unread bytes are kept; on the gzip reader the compressed stream
  // is read on, never sought). Null when offset + count exceeds capacity - 1 (kMaxCapacity - 1
  // on a buffer that grows for peeks), when the data ends first or the source fails. The pointer
  // is valid until the next operation.
  unsigned char const* PeekAhead(unsigned int offset, unsigned int count) {
    const size_t want = static_cast<size_t>(offset) + count;
    if (count > 0 && static_cast<size_t>(dataEnd - readPointer) >= want) return readPointer + offset;
    return PeekAfterFill(want) ? readPointer + offset : nullptr;
  }
  // Refills the buffer so that it begins at the given source position. On the gzip reader, a
  // fill at the current read position keeps the unread bytes and reads on without seeking the
  // compressed stream. False for a negative position, before the start, or when the source
  // fails; for the gzip reader also when nothing more could be read. Public: the text codecs'
  // line readers call it.
  bool FillBuffer(long long position);

  // Share of the file consumed so far, in percent: bytes of the file consumed x 100 / the stream
  // size, truncated and clamped to 0..100. For the gzip reader the bytes consumed are zlib's
  // offset in the file (compressed bytes of gzip data; it may run up to one zlib buffer ahead
  // of the bytes handed out), for the other types the logical read position. -1 when the size
  // is not positive.
  int GetReadProgressPercent();

  // Whether the source is a plain file read as stored (a file without gzip data, also through
  // the gzip reader): positions are then offsets in the file, and the size is its length.
  bool IsUncompressedFile();

  enumParserBufferStreamType GetStreamType() const { return streamType; }
  uint32_t GetCapacity() const { return capacity; }

 private:
  enumParserBufferStreamType streamType;
  int fileDescriptor;
  CVORNGzipReader* gzipStream;
  CVORNReadStream* stream;
  int64_t streamSize;
  int64_t streamPosition;
  uint32_t capacity;
  // The capacity StartReadingStream chose, and the most it may choose; 0: no limit, and the
  // buffer never changes size. Kept by InitializeVariables: they belong to the codec's buffer.
  uint32_t startCapacity = 0;
  uint32_t startLimit = 0;

 protected:
  // The fields the text codecs' line readers work on. The logical read position is
  // bufferStartPosition + (readPointer - buffer); buffer <= readPointer <= dataEnd.
  unsigned char* buffer;
  unsigned char* dataEnd;
  int64_t bufferStartPosition;
  unsigned char* readPointer;

 private:
  bool HasSource() const { return fileDescriptor >= 0 || stream != nullptr; }
  bool HasUsableBuffer() const;
  int64_t LogicalPosition() const { return bufferStartPosition + (readPointer - buffer); }
  int64_t BufferedEnd() const { return bufferStartPosition + (dataEnd - buffer); }
  // n = min(capacity - 1, streamSize - position) for the plain file and the stream.
  int64_t SizedFillCount(int64_t position) const;
  bool FillFromFile(int64_t position);
  bool FillFromGzip(int64_t position);
  bool FillFromStream(int64_t position);
  // After a fill that failed once the buffer had been overwritten: an empty buffer at the
  // unchanged logical read position.
  void EmptyAt(int64_t logicalPosition);
  // SetStreamPosition for a position outside the buffered data.
  int64_t MoveOutsideBuffer(long long position);
  bool ReadPastBuffer(unsigned int count, unsigned char* destination);
  // PeekAhead's fill: whether want bytes from the logical read position are held afterwards.
  bool PeekAfterFill(size_t want);
  // A buffer of newCapacity bytes that holds the unread bytes at its start, at the same logical
  // position; false (nothing changed) when they do not fit or memory runs out.
  bool Resize(uint32_t newCapacity);
  // Before ReadBytes' fill for want bytes from the logical read position: back to the starting
  // capacity when a grown buffer holds more than that fill needs.
  void ShrinkBeforeFill(size_t want);
};
