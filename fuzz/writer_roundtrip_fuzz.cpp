// Fuzzes CDECODER_WriterBuffer with a round trip: a content is written in pieces of sizes taken
// from the input, to a plain file, a gzip file or the discard sink, and what the file holds
// afterwards is read back twice, once by zlib (or directly) and once through the parser buffer
// the codecs read with. Both read-backs must equal the content.
//
// Input layout:
//   byte 0      flags
//                 bit 0     gzip output (type 2) instead of a plain file (type 1)
//                 bit 1     the pieces go through CDECODER_TextWriterBuffer::WriteString with
//                           their length instead of WriteBytes
//                 bit 2     the discard sink (type 3): nothing may reach the file
//                 bits 3-4  size guess: 0, the content size, 10 x the content size or
//                           20 000 000 (buffer 16 KiB up to 1 MiB)
//   bytes 1-3   extra length E; byte 4 the number C of piece codes
//   C bytes     piece codes, used in a cycle until the content is written:
//                 0x00-0xBF  a piece of 0..40 bytes (code % 41)
//                 0xC0-0xEF  a piece of 700..33 600 bytes
//                 0xF0-0xFB  a piece at a boundary: 16382..16385, 32767, 32768, 65536, the
//                            capacity - 1, the capacity, the capacity + 1, 1 or 2 bytes
//                 0xFC-0xFF  FlushBuffer, no bytes (the first 1024 of them)
//               no codes: the content in one piece; likewise the rest, once a whole cycle of
//               codes has written nothing or after 2^18 steps
//   the rest    the seed; the content is the seed and E bytes derived from it.
//
// Invariants: every write and flush succeeds; the buffered position counts every byte written
// (uncompressed for gzip); a plain file never lags the bytes written by capacity bytes or more;
// EndWritingFile succeeds, and afterwards writes fail and the position is -1.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "parser_buffer.h"
#include "writer_buffer.h"

namespace {

using fuzz::Bytes;
using fuzz::Cursor;

// The size of the next piece for a code; 0 with flush set for a flush.
size_t PieceSize(uint8_t code, uint32_t capacity, bool* flush) {
  *flush = false;
  if (code < 0xC0) return code % 41;
  if (code < 0xF0) return static_cast<size_t>(code - 0xC0 + 1) * 700;
  if (code < 0xFC) {
    const size_t sizes[12] = {16382,        16383,    16384,        16385, 32767, 32768, 65536,
                              capacity - 1, capacity, capacity + 1, 1,     2};
    return sizes[code - 0xF0];
  }
  *flush = true;
  return 0;
}

// Everything the parser buffer delivers from the file through the gzip reader (type 1, as the
// codecs open files), in reads of 1 to 40 bytes.
Bytes ReadBackThroughParser(int fd, size_t expectedSize) {
  Bytes out;
  FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0, "lseek");
  CDECODER_ParserBuffer parser(fd, ParserBufferStreamAutomatic);
  if (!parser.SetStreamSize() || !parser.StartReadingStream()) return out;
  unsigned char piece[41];
  unsigned count = 1;
  for (;;) {
    // Near the end, single bytes, so that the whole content is taken.
    const unsigned n = out.size() + count <= expectedSize ? count : 1;
    if (!parser.ReadBytes(n, sizeof piece, piece)) break;
    out.insert(out.end(), piece, piece + n);
    count = count % 40 + 1;
  }
  parser.EndReadingStream();
  return out;
}

fuzz::ScratchFile& Scratch() {
  static fuzz::ScratchFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  Cursor in(data, size);
  const uint8_t flags = in.Byte();
  const uint32_t extra = in.Uint(3);
  const Bytes codes = in.Take(in.Byte());
  const Bytes content = fuzz::StretchedContent(in.Take(in.Left()), extra);

  const bool gzip = flags & 0x01;
  const bool asText = flags & 0x02;
  const bool discard = flags & 0x04;
  const long long guesses[4] = {0, static_cast<long long>(content.size()),
                                10 * static_cast<long long>(content.size()), 20000000};
  const long long guess = guesses[(flags >> 3) & 3];
  const enumWriterBufferStreamType type =
      discard ? WriterBufferStreamDiscard : gzip ? WriterBufferStreamGzip : WriterBufferStreamFile;

  Scratch().Clear();
  auto writer = std::make_unique<CDECODER_TextWriterBuffer>(Scratch().fd(), type, guess);
  FUZZ_CHECK(writer->StartWritingFile(), "StartWritingFile");
  const uint32_t capacity = writer->GetCapacity();
  FUZZ_CHECK(capacity >= CDECODER_WriterBuffer::kMinCapacity &&
                 capacity <= CDECODER_WriterBuffer::kMaxCapacity,
             "capacity");

  // Bounds on the work of one input: codes that mostly flush or write single bytes would
  // otherwise make millions of calls.
  constexpr size_t kMaxSteps = size_t{1} << 18;
  constexpr size_t kMaxFlushes = 1024;
  size_t written = 0;
  size_t next = 0;
  size_t idle = 0;  // steps in a row that wrote nothing
  size_t steps = 0;
  size_t flushes = 0;
  size_t writes = 0;
  while (written < content.size()) {
    bool flush = false;
    size_t n = content.size() - written;
    // Codes that never write (empty pieces and flushes only) give way to the rest in one piece.
    if (!codes.empty() && idle <= codes.size() && steps < kMaxSteps) {
      n = PieceSize(codes[next], capacity, &flush);
      next = (next + 1) % codes.size();
      if (n > content.size() - written) n = content.size() - written;
    }
    ++steps;
    idle = n > 0 ? 0 : idle + 1;
    if (flush) {
      if (flushes++ < kMaxFlushes) {
        const int64_t before = writer->GetCurrentBufferedFilePosition();
        FUZZ_CHECK(writer->FlushBuffer(), "FlushBuffer");
        FUZZ_CHECK(writer->GetCurrentBufferedFilePosition() == before,
                   "a flush moved the position");
      }
      continue;
    }
    unsigned char const* piece = content.data() + written;
    const bool ok = asText ? writer->WriteString(reinterpret_cast<char const*>(piece),
                                                 static_cast<int>(n))
                           : writer->WriteBytes(static_cast<unsigned>(n), piece);
    FUZZ_CHECK(ok, "a write failed");
    written += n;
    const int64_t position = writer->GetCurrentBufferedFilePosition();
    if (discard) {
      // The discard sink keeps what fits in its buffer and drops the rest.
      FUZZ_CHECK(position >= 0 && position <= static_cast<int64_t>(written), "discard position");
    } else {
      FUZZ_CHECK(position == static_cast<int64_t>(written), "position after a write");
    }
    ++writes;
    if (type == WriterBufferStreamFile && (n >= 1024 || writes % 64 == 0)) {
      // The buffer holds at most capacity - 1 bytes, and never passes on more than it was given.
      // Checked after large pieces and every 64th write: asking the file's size costs a call.
      const int64_t onDisk = Scratch().Size();
      FUZZ_CHECK(onDisk <= static_cast<int64_t>(written), "the file holds more than written");
      FUZZ_CHECK(static_cast<int64_t>(written) - onDisk < static_cast<int64_t>(capacity),
                 "more than capacity - 1 bytes held back");
    }
  }

  FUZZ_CHECK(writer->EndWritingFile(), "EndWritingFile");
  unsigned char const one = 0;
  FUZZ_CHECK(!writer->WriteBytes(1, &one), "a write after the end succeeded");
  FUZZ_CHECK(writer->GetCurrentBufferedFilePosition() == -1, "position after the end");
  writer.reset();

  const Bytes file = Scratch().Contents();
  if (discard) {
    FUZZ_CHECK(file.empty(), "the discard sink wrote to the file");
    return 0;
  }
  if (gzip) {
    bool complete = false;
    const Bytes unpacked = fuzz::ReferenceGzipRead(file, &complete);
    FUZZ_CHECK(fuzz::HasGzipSignature(file), "gzip output without the gzip signature");
    FUZZ_CHECK(complete, "the gzip output is not one whole member");
    FUZZ_CHECK(unpacked == content, "the gzip output does not decompress to the content");
  } else {
    FUZZ_CHECK(file == content, "the file does not hold the content");
  }
  // A plain file beginning with the gzip signature is not plain to the gzip reader.
  if (gzip || !fuzz::HasGzipSignature(content)) {
    FUZZ_CHECK(ReadBackThroughParser(Scratch().fd(), content.size()) == content,
               "the parser buffer reads back other bytes");
  }
  return 0;
}
