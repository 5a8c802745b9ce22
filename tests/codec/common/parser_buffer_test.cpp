#include "parser_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "codec_test_files.h"
#include "lowio.h"
#include "parser_source.h"

using codec_test::Bytes;
using codec_test::ParserSource;

namespace {

enum class Source { Plain, GzipByZlib, GzipByProgram, TwoGzipMembers, MemoryStream };

// The bytes as they lie in the file (or stream) for a source kind.
Bytes Stored(Source source, Bytes const& content) {
  switch (source) {
    case Source::GzipByZlib:
      return codec_test::GzipMember(content);
    case Source::GzipByProgram:
      return codec_test::GzipByProgram(content);
    case Source::TwoGzipMembers: {
      const size_t half = content.size() / 2;
      Bytes out = codec_test::GzipMember(Bytes(content.begin(), content.begin() + half));
      const Bytes second = codec_test::GzipMember(Bytes(content.begin() + half, content.end()));
      out.insert(out.end(), second.begin(), second.end());
      return out;
    }
    default:
      return content;
  }
}

std::unique_ptr<ParserSource> Open(Source source, enumParserBufferStreamType type,
                                   Bytes const& content) {
  if (source == Source::MemoryStream) return std::make_unique<ParserSource>(content);
  return std::make_unique<ParserSource>(Stored(source, content), type);
}

// Reads everything with the cycle of counts; at bypassAt (when not 0) one read of bypassCount
// bytes goes past the buffer. A failed read must leave the position alone and may only happen
// when fewer bytes are left than were asked; the rest is then read byte by byte.
Bytes ReadEverything(CDECODER_ParserBuffer& b, size_t total, std::vector<unsigned> const& counts,
                     size_t bypassAt = 0, unsigned bypassCount = 0) {
  Bytes got;
  std::vector<unsigned char> dest(std::max<size_t>(bypassCount + 1, 64));
  size_t k = 0;
  while (true) {
    if (bypassAt != 0 && got.size() >= bypassAt && got.size() < bypassAt + bypassCount) {
      EXPECT_TRUE(b.ReadBytes(bypassCount, bypassCount + 1, dest.data())) << "bypass read";
      got.insert(got.end(), dest.begin(), dest.begin() + bypassCount);
      bypassAt = 0;
      continue;
    }
    const unsigned n = counts[k++ % counts.size()];
    const int64_t before = b.GetStreamPosition();
    if (!b.ReadBytes(n, 64, dest.data())) {
      EXPECT_EQ(b.GetStreamPosition(), before);
      EXPECT_LT(total - got.size(), n) << "a read failed with " << (total - got.size()) << " left";
      break;
    }
    got.insert(got.end(), dest.begin(), dest.begin() + n);
  }
  while (b.ReadBytes(1, 2, dest.data())) got.push_back(dest[0]);
  return got;
}

}  // namespace

// Plain files, their gzip twins and streams read as exactly their content, with reads that
// straddle buffer boundaries and reads of at least the capacity that go past the buffer.
TEST(ParserBuffer, ReadsExactContent) {
  struct Case {
    char const* id;
    Source source;
    enumParserBufferStreamType type;
    size_t bypassAt;
  };
  const Case cases[] = {
      {"plain, automatic type", Source::Plain, ParserBufferStreamAutomatic, 0},
      {"plain, automatic type, bypass", Source::Plain, ParserBufferStreamAutomatic, 30001},
      {"plain, file type, bypass", Source::Plain, ParserBufferStreamFile, 30001},
      {"plain, explicit gzip reader", Source::Plain, ParserBufferStreamGzip, 0},
      {"gzip by zlib", Source::GzipByZlib, ParserBufferStreamAutomatic, 0},
      {"gzip by zlib, bypass", Source::GzipByZlib, ParserBufferStreamAutomatic, 30001},
      {"gzip by the gzip program", Source::GzipByProgram, ParserBufferStreamAutomatic, 0},
      {"two gzip members", Source::TwoGzipMembers, ParserBufferStreamAutomatic, 0},
      {"memory stream", Source::MemoryStream, ParserBufferStreamReadStream, 0},
      {"memory stream, bypass", Source::MemoryStream, ParserBufferStreamReadStream, 30001},
      // A read past the buffer that ends exactly at the end of the data delivers its bytes.
      {"plain, bypass to the end", Source::Plain, ParserBufferStreamFile, 80000},
      {"gzip by zlib, bypass to the end", Source::GzipByZlib, ParserBufferStreamAutomatic, 80000},
      {"memory stream, bypass to the end", Source::MemoryStream, ParserBufferStreamReadStream,
       80000},
  };
  const Bytes content = codec_test::PatternBytes(100000);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    auto src = Open(c.source, c.type, content);
    ASSERT_TRUE(src->Start());
    EXPECT_EQ(src->buffer().GetCapacity(), 16384u);
    EXPECT_EQ(ReadEverything(src->buffer(), content.size(), {3, 22}, c.bypassAt, 20000), content);
    EXPECT_EQ(ReadEverything(src->buffer(), 0, {1}), Bytes()) << "reads after the end";
    EXPECT_EQ(src->buffer().GetStreamPosition(), static_cast<int64_t>(content.size()));
  }
}

// The buffer is a tenth of the stored size, at least 16 KiB and at most 8 MiB; for a gzip file
// the stored size is the compressed length. An empty file cannot be started.
TEST(ParserBuffer, CapacityFollowsStoredSize) {
  struct Case {
    char const* id;
    int64_t plainSize;    // a sparse plain file of this size, or
    size_t zeroesZipped;  // a gzip file of this many zero bytes
    bool starts;
    uint32_t capacity;
  };
  const Case cases[] = {
      {"empty file", 0, 0, false, 0},
      {"100 000 bytes", 100000, 0, true, 16384},
      {"1 000 000 bytes", 1000000, 0, true, 100000},
      {"200 000 000 bytes", 200000000, 0, true, 8388608},
      {"gzip of 2 000 000 zero bytes", -1, 2000000, true, 16384},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    codec_test::TempFile file("capacity");
    int64_t stored = c.plainSize;
    if (c.plainSize >= 0) {
      codec_test::WriteFile(file.path(), {});
      ASSERT_EQ(::truncate(file.c_str(), c.plainSize), 0);
    } else {
      const Bytes packed = codec_test::GzipMember(Bytes(c.zeroesZipped, 0));
      codec_test::WriteFile(file.path(), packed);
      stored = static_cast<int64_t>(packed.size());
      ASSERT_LT(stored, 20000);
    }
    const int fd = lowio::_open(file.c_str(), lowio::_O_RDONLY);
    ASSERT_GE(fd, 0);
    {
      CDECODER_ParserBuffer b(fd, ParserBufferStreamAutomatic);
      EXPECT_EQ(b.GetStreamSize(), stored == 0 ? 0 : stored);
      EXPECT_EQ(b.StartReadingStream(), c.starts);
      EXPECT_EQ(b.GetCapacity(), c.capacity);
    }
    lowio::_close(fd);
  }
}

// A read that asks for more than is left fails and leaves the position alone; what is left can
// still be read.
TEST(ParserBuffer, ShortReadAtEndFailsInPlace) {
  struct Case {
    char const* id;
    Source source;
    enumParserBufferStreamType type;
  };
  const Case cases[] = {
      {"plain, file type", Source::Plain, ParserBufferStreamFile},
      {"plain, automatic type", Source::Plain, ParserBufferStreamAutomatic},
      {"gzip", Source::GzipByZlib, ParserBufferStreamAutomatic},
      {"memory stream", Source::MemoryStream, ParserBufferStreamReadStream},
  };
  const Bytes content = codec_test::PatternBytes(40000, 3);
  const int64_t twoLeft = static_cast<int64_t>(content.size()) - 2;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    auto src = Open(c.source, c.type, content);
    ASSERT_TRUE(src->Start());
    CDECODER_ParserBuffer& b = src->buffer();
    ASSERT_EQ(b.SetStreamPosition(twoLeft), twoLeft);
    unsigned char dest[32] = {};
    EXPECT_FALSE(b.ReadBytes(4, sizeof dest, dest));
    EXPECT_EQ(b.GetStreamPosition(), twoLeft);
    ASSERT_TRUE(b.ReadBytes(2, sizeof dest, dest));
    EXPECT_EQ(dest[0], content[content.size() - 2]);
    EXPECT_EQ(dest[1], content[content.size() - 1]);
    EXPECT_FALSE(b.ReadBytes(1, sizeof dest, dest));
  }
}

// The destination must be strictly larger than the request and must exist.
TEST(ParserBuffer, RefusesDestinationsTooSmallOrNull) {
  struct Case {
    char const* id;
    unsigned count;
    unsigned destinationSize;
    bool null;
    bool ok;
  };
  const Case cases[] = {
      {"4 into 5", 4, 5, false, true},
      {"4 into 4", 4, 4, false, false},
      {"4 into 3", 4, 3, false, false},
      {"null destination", 4, 32, true, false},
  };
  const Bytes content = codec_test::PatternBytes(1000);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    ParserSource src(content, ParserBufferStreamAutomatic);
    ASSERT_TRUE(src.Start());
    unsigned char dest[32] = {};
    EXPECT_EQ(src.buffer().ReadBytes(c.count, c.destinationSize, c.null ? nullptr : dest), c.ok);
    EXPECT_EQ(src.buffer().GetStreamPosition(), c.ok ? 4 : 0);
    if (c.ok) {
      EXPECT_EQ(0, std::memcmp(dest, content.data(), 4));
    }
  }
}

// Moving inside the buffered data (its end included) does not go back to the source; moving
// before the buffer refills from it. The memory stream counts the seeks.
TEST(ParserBuffer, SetStreamPositionRefillsOnlyOutsideBuffer) {
  const Bytes content = codec_test::PatternBytes(100000, 5);
  ParserSource src(content);
  ASSERT_TRUE(src.Start());
  CDECODER_ParserBuffer& b = src.buffer();
  CVORNMemoryReadStream& stream = *src.stream();
  unsigned char dest[32];
  ASSERT_EQ(b.SetStreamPosition(50000), 50000);  // outside: a fill at 50000
  const int seeks = stream.SeekCount();
  const int64_t bufferedEnd = 50000 + 16383;

  struct Step {
    char const* id;
    int64_t position;
    int addedSeeks;
  };
  const Step steps[] = {
      {"end of the buffered data", bufferedEnd, 0}, {"start of the buffered data", 50000, 0},
      {"inside the buffered data", 60000, 0},       {"before the buffer", 100, 1},
      {"again inside the new buffer", 200, 0},
  };
  int expectedSeeks = seeks;
  for (Step const& s : steps) {
    SCOPED_TRACE(s.id);
    EXPECT_EQ(b.SetStreamPosition(s.position), s.position);
    expectedSeeks += s.addedSeeks;
    EXPECT_EQ(stream.SeekCount(), expectedSeeks);
    EXPECT_EQ(b.GetStreamPosition(), s.position);
  }
  ASSERT_TRUE(b.ReadBytes(4, sizeof dest, dest));
  EXPECT_EQ(0, std::memcmp(dest, content.data() + 200, 4));
}

// The size guess is the size for every type; the inert type answers -1 and cannot start.
TEST(ParserBuffer, SizeGuessEqualsSize) {
  struct Case {
    char const* id;
    enumParserBufferStreamType type;
    bool stream;
    int64_t size;
    bool starts;
  };
  const Bytes content = codec_test::PatternBytes(30000);
  const int64_t n = static_cast<int64_t>(content.size());
  const Case cases[] = {
      {"file type", ParserBufferStreamFile, false, n, true},
      {"gzip reader", ParserBufferStreamGzip, false, n, true},
      {"memory stream", ParserBufferStreamReadStream, true, n, true},
      {"inert type", ParserBufferStreamInert, false, -1, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    auto src = c.stream ? std::make_unique<ParserSource>(content)
                        : std::make_unique<ParserSource>(content, c.type);
    EXPECT_EQ(src->buffer().GetStreamType(), c.type);
    EXPECT_EQ(src->buffer().GetStreamSize(), c.size);
    EXPECT_EQ(src->buffer().GetStreamSizeGuess(), c.size);
    EXPECT_EQ(src->buffer().StartReadingStream(), c.starts);
  }
}

// Unknown stream types read the plain file; the automatic type is the gzip reader.
TEST(ParserBuffer, ResolvesStreamTypes) {
  struct Case {
    char const* id;
    int given;
    enumParserBufferStreamType kept;
  };
  const Case cases[] = {
      {"automatic", 1, ParserBufferStreamGzip},
      {"file", 2, ParserBufferStreamFile},
      {"gzip", 3, ParserBufferStreamGzip},
      {"inert", 4, ParserBufferStreamInert},
      {"stream without one", 5, ParserBufferStreamFile},
      {"zero", 0, ParserBufferStreamFile},
      {"negative", -3, ParserBufferStreamFile},
      {"above five", 9, ParserBufferStreamFile},
  };
  EXPECT_EQ(CDECODER_ParserBuffer::FindStreamType(), 3);
  const Bytes content = codec_test::PatternBytes(100);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    ParserSource src(content, static_cast<enumParserBufferStreamType>(c.given));
    EXPECT_EQ(src.buffer().GetStreamType(), c.kept);
  }
}

// After the end the buffer is empty again: no position, and every read, move and fill fails.
TEST(ParserBuffer, NothingWorksAfterEnd) {
  struct Case {
    char const* id;
    Source source;
    enumParserBufferStreamType type;
  };
  const Case cases[] = {
      {"file type", Source::Plain, ParserBufferStreamFile},
      {"gzip reader", Source::GzipByZlib, ParserBufferStreamAutomatic},
      {"memory stream", Source::MemoryStream, ParserBufferStreamReadStream},
  };
  const Bytes content = codec_test::PatternBytes(30000);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    auto src = Open(c.source, c.type, content);
    ASSERT_TRUE(src->Start());
    unsigned char dest[32];
    ASSERT_TRUE(src->buffer().ReadBytes(10, sizeof dest, dest));
    EXPECT_TRUE(src->buffer().EndReadingStream());
    EXPECT_EQ(src->buffer().GetStreamPosition(), -1);
    EXPECT_FALSE(src->buffer().ReadBytes(1, sizeof dest, dest));
    EXPECT_EQ(src->buffer().SetStreamPosition(0), -1);
    EXPECT_FALSE(src->buffer().FillBuffer(0));
    EXPECT_FALSE(src->buffer().StartReadingStream());
    EXPECT_EQ(src->buffer().GetStreamType(), ParserBufferStreamNone);
  }
}

// A stream that delivers fewer bytes than asked fails the fill and the read.
TEST(ParserBuffer, ShortStreamReadFails) {
  const Bytes content = codec_test::PatternBytes(30000);
  ParserSource src(content);
  ASSERT_TRUE(src.Start());
  src.stream()->SetMaxReadSize(100);
  unsigned char dest[32];
  EXPECT_FALSE(src.buffer().ReadBytes(4, sizeof dest, dest));
  EXPECT_EQ(src.buffer().GetStreamPosition(), 0);
  EXPECT_FALSE(src.buffer().FillBuffer(0));
}

// Descriptor 0 is a real descriptor. With stdin closed, the next open gets 0, and the
// buffer reads through it.
TEST(ParserBuffer, ReadsThroughDescriptorZero) {
  const Bytes content = codec_test::PatternBytes(50000, 9);
  const Bytes packed = codec_test::GzipMember(content);
  struct Case {
    char const* id;
    Bytes const* stored;
    enumParserBufferStreamType type;
  };
  const Case cases[] = {
      {"plain, file type", &content, ParserBufferStreamFile},
      {"plain, automatic type", &content, ParserBufferStreamAutomatic},
      {"gzip, automatic type", &packed, ParserBufferStreamAutomatic},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    codec_test::TempFile file("fd0");
    codec_test::WriteFile(file.path(), *c.stored);
    const int savedStdin = ::dup(0);
    ::close(0);
    const int fd = lowio::_open(file.c_str(), lowio::_O_RDONLY);
    Bytes got;
    {
      CDECODER_ParserBuffer b(fd, c.type);
      if (fd == 0 && b.SetStreamSize() && b.StartReadingStream()) {
        got = ReadEverything(b, content.size(), {4, 2, 2});
      }
    }
    if (fd >= 0) lowio::_close(fd);
    if (savedStdin >= 0) {
      ::dup2(savedStdin, 0);
      ::close(savedStdin);
    }
    EXPECT_EQ(fd, 0);
    EXPECT_EQ(got, content);
  }
}

// Progress is the share of the file consumed, clamped to 0..100. On gzip data it never
// decreases and ends at (nearly) 100; on a plain file read as a file it is exact.
TEST(ParserBuffer, ReadProgressStaysInRange) {
  struct Case {
    char const* id;
    bool gzip;
    enumParserBufferStreamType type;
    bool exact;
  };
  const Case cases[] = {
      {"gzip, automatic type", true, ParserBufferStreamAutomatic, false},
      {"plain, file type", false, ParserBufferStreamFile, true},
      {"plain, automatic type", false, ParserBufferStreamAutomatic, false},
  };
  const Bytes content = codec_test::PatternBytes(600000, 11);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    ParserSource src(c.gzip ? codec_test::GzipMember(content) : content, c.type);
    CDECODER_ParserBuffer& b = src.buffer();
    EXPECT_EQ(b.GetReadProgressPercent(), 0);
    ASSERT_TRUE(src.Start());
    const int64_t size = b.GetStreamSize();
    unsigned char dest[32];
    int last = 0;
    bool inRange = true, monotonic = true, exact = true;
    while (b.ReadBytes(20, sizeof dest, dest)) {
      const int p = b.GetReadProgressPercent();
      inRange = inRange && p >= 0 && p <= 100;
      monotonic = monotonic && p >= last;
      exact = exact && p == static_cast<int>(b.GetStreamPosition() * 100 / size);
      last = p;
    }
    EXPECT_TRUE(inRange);
    EXPECT_TRUE(monotonic);
    EXPECT_GE(last, 99);
    if (c.exact) {
      EXPECT_TRUE(exact);
    }
  }
  CDECODER_ParserBuffer empty;
  EXPECT_EQ(empty.GetReadProgressPercent(), -1);
}

// A buffer started small grows while a look ahead needs more than it holds, hands out the
// source's own bytes, and goes back to its starting size at the next fill that needs less;
// without the setting the look ahead is bounded by the capacity and the size never changes.
TEST(ParserBuffer, GrowsForLongPeeksOnlyWhenStartedSmall) {
  struct Case {
    char const* id;
    Source source;
    enumParserBufferStreamType type;
    bool startSmall;
  };
  const Case cases[] = {
      {"plain", Source::Plain, ParserBufferStreamFile, true},
      {"plain through the gzip reader", Source::Plain, ParserBufferStreamAutomatic, true},
      {"gzip", Source::GzipByZlib, ParserBufferStreamAutomatic, true},
      {"memory stream", Source::MemoryStream, ParserBufferStreamReadStream, true},
      {"plain, size fixed", Source::Plain, ParserBufferStreamFile, false},
      {"gzip, size fixed", Source::GzipByZlib, ParserBufferStreamAutomatic, false},
  };
  // A tenth of it (plain) is 60,000 bytes: a small start cuts it to the smallest capacity.
  const Bytes content = codec_test::PatternBytes(600000, 13);
  const unsigned kLong = 200000;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    auto src = Open(c.source, c.type, content);
    CDECODER_ParserBuffer& b = src->buffer();
    if (c.startSmall) b.StartSmallAndGrowForPeeks(CDECODER_ParserBuffer::kMinCapacity);
    ASSERT_TRUE(src->Start());
    const uint32_t start = b.GetCapacity();
    if (c.startSmall) {
      EXPECT_EQ(start, CDECODER_ParserBuffer::kMinCapacity);
    }

    unsigned char dest[64] = {};
    ASSERT_TRUE(b.ReadBytes(10, sizeof dest, dest));
    // Small looks at several offsets first, as a scan does, then one at the far end.
    for (unsigned offset : {0u, 30000u, 90000u, kLong - 4}) {
      SCOPED_TRACE(offset);
      unsigned char const* seen = b.PeekAhead(offset, 4);
      if (!c.startSmall && offset + 4 > start - 1) {
        EXPECT_EQ(seen, nullptr);
        continue;
      }
      ASSERT_NE(seen, nullptr);
      EXPECT_TRUE(std::equal(seen, seen + 4, content.begin() + 10 + offset));
    }
    unsigned char const* whole = b.PeekAhead(0, kLong);
    if (c.startSmall) {
      ASSERT_NE(whole, nullptr);
      EXPECT_TRUE(std::equal(whole, whole + kLong, content.begin() + 10));
      EXPECT_GT(b.GetCapacity(), kLong);
    } else {
      EXPECT_EQ(whole, nullptr);
      EXPECT_EQ(b.GetCapacity(), start);
    }
    EXPECT_EQ(b.GetStreamPosition(), 10) << "a look ahead moves nothing";
    EXPECT_EQ(b.PeekAhead(0, CDECODER_ParserBuffer::kMaxCapacity), nullptr);

    // Past the looked-at bytes the reading goes on exactly, and a fill puts the size back.
    ASSERT_EQ(b.SetStreamPosition(10 + kLong), 10 + kLong);
    Bytes rest = ReadEverything(b, content.size() - 10 - kLong, {3, 22});
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), content.begin() + 10 + kLong));
    EXPECT_EQ(rest.size(), content.size() - 10 - kLong);
    EXPECT_EQ(b.GetCapacity(), start);
  }
}
