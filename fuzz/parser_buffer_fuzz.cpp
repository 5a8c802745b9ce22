// Fuzzes CDECODER_ParserBuffer: a file (or stream) content and a script of reads, seeks and
// fills, all taken from the input. A model of the logical read position is kept beside the
// buffer, and every byte the buffer hands out is compared with the data at that position.
//
// Input layout:
//   byte 0      flags
//                 bits 0-1  the source: 0 a plain file through the descriptor (type 2),
//                           1 an in-memory stream (type 5), 2 the content as it stands through
//                           the gzip reader (type 1; plain data passes through unchanged),
//                           3 the content gzipped by zlib, through the gzip reader (type 1)
//                 bit 2     source 3: two gzip members, split inside the content
//                 bits 3-4  source 3: zlib level: default, 1, 9 or 0 (stored blocks)
//                 bit 5     source 2: the content is preceded by the gzip signature and method
//                           (1f 8b 08), so arbitrary bytes are decoded as gzip data
//                 bit 6     source 3: the compressed bytes are damaged (cut and one byte changed)
//                 bit 7     source 1: the stream delivers short reads
//   bytes 1-2   seed length S; bytes 3-5 extra length E (the content is the S seed bytes and E
//               bytes derived from them); bytes 6-8 parameters of the split and the damage
//   S bytes     the seed
//   the rest    the script, one operation after another:
//                 op % 3 == 0  ReadBytes, count 1..40, repeated 1, 8, 64 or 512 times, into a
//                              destination that is larger than the count, exactly the count, one
//                              byte smaller, or null
//                 op % 3 == 1  SetStreamPosition
//                 op % 3 == 2  FillBuffer
//               with a position from 3 bytes: anywhere from -1 to the end + 1, near the current
//               position, near a multiple of the buffer's fill size, or far out (huge or
//               negative).
//
// Invariants, for every source:
//   - a read that succeeds hands out exactly the data at the logical position, writes nothing
//     past the count, and advances the position by the count;
//   - no byte is handed out beyond what the source holds (for gzip data: beyond what inflate
//     can decode of it);
//   - any operation that fails leaves the logical position unchanged;
//   - a seek or fill that succeeds lands on the position asked;
//   - progress stays within 0..100.
// When the data is whole (plain data, undamaged gzip data, a stream without short reads), also:
// every read inside the data succeeds, and seeks and fills inside the data succeed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "parser_buffer.h"
#include "read_stream.h"

namespace {

using fuzz::Bytes;
using fuzz::Cursor;

enum Source { kPlainFile = 0, kMemoryStream = 1, kAsItStands = 2, kGzipped = 3 };

constexpr unsigned char kCanary = 0xA5;

struct Run {
  CDECODER_ParserBuffer* buffer;
  Bytes const* data;       // what the buffer should deliver, position by position
  bool whole;              // the source can deliver all of data
  bool gzipReader;         // type 3: a fill at the very end of the data fails by definition
  int64_t position = 0;    // the model's logical read position
};

int64_t Size(Run const& run) { return static_cast<int64_t>(run.data->size()); }

void CheckPosition(Run& run, char const* after) {
  FUZZ_CHECK(run.buffer->GetStreamPosition() == run.position, after);
}

void CheckProgress(Run& run) {
  const int progress = run.buffer->GetReadProgressPercent();
  FUZZ_CHECK(progress >= 0 && progress <= 100, "progress outside 0..100");
}

// One ReadBytes operation: repeats reads of count bytes into a destination of the kind the
// input chose. The destination is exactly destinationSize bytes on the heap, so that
// AddressSanitizer sees any overrun, and bytes past the count must keep the canary.
void Read(Run& run, unsigned count, unsigned char destinationKind, int repeats) {
  unsigned destinationSize = 0;
  bool pointless = false;  // a request that must fail whatever the data
  switch (destinationKind % 4) {
    case 0:
      destinationSize = count + 1 + (destinationKind >> 2) % 32;
      break;
    case 1:
      destinationSize = count;
      pointless = true;
      break;
    case 2:
      destinationSize = count - 1;
      pointless = true;
      break;
    default:
      destinationSize = count + 1;
      pointless = true;  // null destination
      break;
  }
  std::unique_ptr<unsigned char[]> destination;
  if (destinationKind % 4 != 3) {
    destination.reset(new unsigned char[destinationSize == 0 ? 1 : destinationSize]);
  }
  for (int i = 0; i < repeats; ++i) {
    if (destination) std::memset(destination.get(), kCanary, destinationSize);
    const bool ok = run.buffer->ReadBytes(count, destinationSize, destination.get());
    if (pointless) {
      FUZZ_CHECK(!ok, "a read into a destination not larger than the count succeeded");
      CheckPosition(run, "a refused read moved the position");
      continue;
    }
    const int64_t p = run.position;
    if (!ok) {
      FUZZ_CHECK(!run.whole || p + count > Size(run), "a read inside whole data failed");
      CheckPosition(run, "a failed read moved the position");
      continue;
    }
    FUZZ_CHECK(p + count <= Size(run), "a read handed out bytes beyond the data");
    FUZZ_CHECK(std::memcmp(destination.get(), run.data->data() + p, count) == 0,
               "the bytes handed out differ from the data at the logical position");
    for (unsigned k = count; k < destinationSize; ++k) {
      FUZZ_CHECK(destination[k] == kCanary, "a read wrote past its count");
    }
    run.position = p + count;
    CheckPosition(run, "a read did not advance the position by its count");
  }
}

// A position for a seek or a fill, chosen by the operation byte from 3 input bytes.
long long PickPosition(Run const& run, uint8_t op, uint32_t v) {
  const int64_t size = Size(run);
  const int64_t step = static_cast<int64_t>(run.buffer->GetCapacity()) - 1;
  switch ((op >> 2) % 4) {
    case 0:
      return static_cast<long long>(v % static_cast<uint64_t>(size + 3)) - 1;
    case 1:
      return run.position + static_cast<int64_t>(v % 97) - 48;
    case 2: {
      const int64_t laps = step > 0 ? size / step + 2 : 1;
      return static_cast<int64_t>(v >> 4) % laps * step + static_cast<int64_t>(v % 16) - 8;
    }
    default:
      return (v & 1) ? -(static_cast<long long>(v >> 1) << 20) - 1
                     : static_cast<long long>(v) << 36;
  }
}

void Seek(Run& run, long long position) {
  const int64_t result = run.buffer->SetStreamPosition(position);
  const int64_t size = Size(run);
  if (result != -1) {
    FUZZ_CHECK(result == position, "a seek returned another position than asked");
    FUZZ_CHECK(position >= 0 && position <= size, "a seek outside the data succeeded");
    run.position = position;
    CheckPosition(run, "after a seek the position is not the one asked");
    return;
  }
  CheckPosition(run, "a failed seek moved the position");
  // At the very end of the data, the gzip reader succeeds only when the end is buffered.
  const bool mayFail = position < 0 || position > size || (run.gzipReader && position == size);
  FUZZ_CHECK(!run.whole || mayFail, "a seek inside whole data failed");
}

void Fill(Run& run, long long position) {
  const bool ok = run.buffer->FillBuffer(position);
  const int64_t size = Size(run);
  // The gzip reader reports a fill that reads nothing as a failure: the end is not fillable.
  const int64_t last = run.gzipReader ? size - 1 : size;
  if (ok) {
    FUZZ_CHECK(position >= 0 && position <= last, "a fill outside the data succeeded");
    run.position = position;
    CheckPosition(run, "after a fill the position is not the one asked");
    return;
  }
  CheckPosition(run, "a failed fill moved the position");
  FUZZ_CHECK(!run.whole || position < 0 || position > last, "a fill inside whole data failed");
}

void RunScript(Run& run, Cursor& in) {
  while (!in.AtEnd()) {
    const uint8_t op = in.Byte();
    switch (op % 3) {
      case 0: {
        static constexpr int kRepeats[4] = {1, 8, 64, 512};
        const unsigned count = 1 + in.Byte() % 40;
        const unsigned char destinationKind = in.Byte();
        Read(run, count, destinationKind, kRepeats[(op >> 2) % 4]);
        break;
      }
      case 1:
        Seek(run, PickPosition(run, op, in.Uint(3)));
        break;
      default:
        Fill(run, PickPosition(run, op, in.Uint(3)));
        break;
    }
    CheckProgress(run);
  }
}

fuzz::ScratchFile& Scratch() {
  static fuzz::ScratchFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  Cursor in(data, size);
  const uint8_t flags = in.Byte();
  const uint32_t seedLength = in.Uint(2);
  const uint32_t extra = in.Uint(3);
  const uint32_t parameters = in.Uint(3);
  const Source source = static_cast<Source>(flags & 3);
  Bytes content = fuzz::StretchedContent(in.Take(seedLength), extra);

  // The bytes of the file (or stream) and the data the buffer must deliver from them.
  Bytes file;
  Bytes expected;
  bool whole = true;
  switch (source) {
    case kPlainFile:
    case kMemoryStream:
      file = content;
      expected = content;
      whole = !(source == kMemoryStream && (flags & 0x80));
      break;
    case kAsItStands:
      if (flags & 0x20) content.insert(content.begin(), {0x1f, 0x8b, 0x08});
      file = content;
      expected = fuzz::ReferenceGzipRead(file, &whole);
      break;
    case kGzipped: {
      static constexpr int kLevels[4] = {Z_DEFAULT_COMPRESSION, 1, 9, 0};
      const int level = kLevels[(flags >> 3) & 3];
      const size_t split = (flags & 0x04) ? (parameters >> 8) % (content.size() + 1) : 0;
      if (split > 0) file = fuzz::GzipMember(content.data(), split, level);
      const Bytes rest = fuzz::GzipMember(content.data() + split, content.size() - split, level);
      file.insert(file.end(), rest.begin(), rest.end());
      if (flags & 0x40) {
        file.resize((parameters & 0x7fff) % (file.size() + 1));
        if (!file.empty()) file[(parameters >> 15) % file.size()] ^= 1u << (parameters % 8);
        expected = fuzz::ReferenceGzipRead(file, &whole);
      } else {
        expected = content;
      }
      break;
    }
  }

  std::unique_ptr<CVORNMemoryReadStream> stream;
  std::unique_ptr<CDECODER_ParserBuffer> buffer;
  if (source == kMemoryStream) {
    stream = std::make_unique<CVORNMemoryReadStream>(file);
    if (flags & 0x80) stream->SetMaxReadSize(1 + (parameters & 0xffff));
    buffer = std::make_unique<CDECODER_ParserBuffer>(stream.get());
  } else {
    Scratch().Replace(file);
    buffer = std::make_unique<CDECODER_ParserBuffer>(
        Scratch().fd(),
        source == kPlainFile ? ParserBufferStreamFile : ParserBufferStreamAutomatic);
  }

  const int64_t fileSize = static_cast<int64_t>(file.size());
  const bool started = buffer->SetStreamSize() && buffer->StartReadingStream();
  FUZZ_CHECK(started == (fileSize > 0), "only a non-empty source starts");
  if (!started) return 0;
  // For the gzip reader too the size is the length on disk.
  FUZZ_CHECK(buffer->GetStreamSize() == fileSize, "stream size");
  FUZZ_CHECK(buffer->GetStreamSizeGuess() == fileSize, "stream size guess");

  Run run{buffer.get(), &expected, whole, buffer->GetStreamType() == ParserBufferStreamGzip};
  CheckPosition(run, "after the start");
  CheckProgress(run);
  RunScript(run, in);

  FUZZ_CHECK(buffer->EndReadingStream(), "EndReadingStream is always true");
  unsigned char after[8];
  FUZZ_CHECK(buffer->GetStreamPosition() == -1, "position after the end");
  FUZZ_CHECK(!buffer->ReadBytes(1, sizeof after, after), "a read after the end succeeded");
  return 0;
}
