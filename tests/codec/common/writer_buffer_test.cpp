/*
 * Exercises CDECODER_WriterBuffer, which gathers small writes and hands them to a descriptor as
 * plain bytes, as gzip data, or not at all. The order of calls is fixed: construct on an open
 * descriptor, StartWritingFile, then writes or reservations, then EndWritingFile, after which the
 * object cannot be started again. Sink supplies the temporary file, and comparing its size on disk
 * with the buffered position shows how much is still held in memory. Contents are compared with
 * the input only after the end, when the last bytes have been flushed. Failing flushes are
 * provoked with /dev/full, where the buffer sits directly on a descriptor instead of in a Sink.
 */
#include "writer_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "codec_test_files.h"
#include "lowio.h"

using codec_test::Bytes;

namespace {

// A writer buffer on a new temporary file; the descriptor lives as long as the object.
class Sink {
 public:
  // A creation failure is only recorded by EXPECT_GE, and the buffer is still built, on the bad
  // descriptor; the ASSERT on StartWritingFile in the tests then stops the case.
  Sink(enumWriterBufferStreamType type, long long guess = 0) : file_("sink") {
    fd_ = lowio::_creat(file_.c_str());
    EXPECT_GE(fd_, 0);
    buffer_ = std::make_unique<CDECODER_WriterBuffer>(fd_, type, guess);
  }
  // The buffer goes first, while its descriptor is still open; closing first would leave it
  // holding a dead descriptor during its own destruction.
  ~Sink() {
    buffer_.reset();
    if (fd_ >= 0) lowio::_close(fd_);
  }
  CDECODER_WriterBuffer& buffer() { return *buffer_; }
  // Drops the buffer but keeps the descriptor open, so OnDisk still works afterwards. buffer()
  // must not be called again, as it would dereference null.
  void Destroy() { buffer_.reset(); }
  // Asks the descriptor for the size, so bytes still held in the buffer are not included.
  int64_t OnDisk() const { return codec_test::DescriptorSize(fd_); }
  std::string const& path() const { return file_.path(); }

 private:
  codec_test::TempFile file_;
  int fd_ = -1;
  std::unique_ptr<CDECODER_WriterBuffer> buffer_;
};

struct SSinkKind {
  char const* id;
  enumWriterBufferStreamType type;
};
const SSinkKind kEverySink[] = {{"plain", WriterBufferStreamFile},
                                {"gzip", WriterBufferStreamGzip},
                                {"discard", WriterBufferStreamDiscard}};

// Cuts bytes into pieces whose sizes repeat the chunks list, the last piece being shortened to
// what is left. Chunks must not be empty and needs a size above zero, or the loop cannot advance.
// Empty input makes no write and returns true; the first refused write ends the loop with false.
bool WriteAll(CDECODER_WriterBuffer& b, Bytes const& bytes, std::vector<size_t> const& chunks) {
  size_t at = 0;
  for (size_t k = 0; at < bytes.size(); ++k) {
    const size_t n = std::min(chunks[k % chunks.size()], bytes.size() - at);
    if (!b.WriteBytes(static_cast<unsigned>(n), bytes.data() + at)) return false;
    at += n;
  }
  return true;
}

}  // namespace

// The buffer holds capacity - 1 bytes without writing; the next byte flushes them first.
TEST(WriterBuffer, HoldsUpToCapacityLessOne) {
  Sink sink(WriterBufferStreamFile);
  ASSERT_TRUE(sink.buffer().StartWritingFile());
  ASSERT_EQ(sink.buffer().GetCapacity(), 16384u);
  const Bytes bytes = codec_test::PatternBytes(16384);
  // One round of the chunks is 1007 bytes: sixteen rounds make 16112, and the last 271 go as 1, 2,
  // 4 and 264. No piece is near the capacity, so the bytes can only gather in the buffer.
  ASSERT_TRUE(WriteAll(sink.buffer(), Bytes(bytes.begin(), bytes.end() - 1), {1, 2, 4, 1000}));
  EXPECT_EQ(sink.OnDisk(), 0);
  EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), 16383);
  ASSERT_TRUE(sink.buffer().WriteBytes(1, bytes.data() + 16383));
  // Only the 16383 older bytes were flushed; the new one is buffered, which is why the position is
  // one ahead of the disk.
  EXPECT_EQ(sink.OnDisk(), 16383);
  EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), 16384);
  EXPECT_TRUE(sink.buffer().EndWritingFile());
  EXPECT_EQ(codec_test::ReadFile(sink.path()), bytes);
}

// A piece at least as large as the buffer goes on whole after the buffered bytes.
TEST(WriterBuffer, LargePiecePassesStraightOn) {
  struct Case {
    char const* id;
    size_t piece;
  };
  const Case cases[] = {{"exactly the capacity", 16384}, {"larger than the capacity", 50000}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Sink sink(WriterBufferStreamFile);
    ASSERT_TRUE(sink.buffer().StartWritingFile());
    const Bytes head = codec_test::PatternBytes(10, 1);
    const Bytes piece = codec_test::PatternBytes(c.piece, 2);
    ASSERT_TRUE(sink.buffer().WriteBytes(10, head.data()));
    ASSERT_TRUE(sink.buffer().WriteBytes(static_cast<unsigned>(piece.size()), piece.data()));
    // Nothing stays buffered: the piece was not split.
    EXPECT_EQ(sink.OnDisk(), static_cast<int64_t>(10 + c.piece));
    // Equal values mean an empty buffer: both are 16394 for the first case and 50010 for the
    // second.
    EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), sink.OnDisk());
    EXPECT_TRUE(sink.buffer().EndWritingFile());
    Bytes expected = head;
    expected.insert(expected.end(), piece.begin(), piece.end());
    EXPECT_EQ(codec_test::ReadFile(sink.path()), expected);
  }
}

// The expected capacities are a tenth of the guess, held between 16384 and 1048576. 200000 gives
// 20000; 20000000 would give 2000000 and is cut to the upper limit; 163840 gives exactly the lower
// limit. A zero or negative guess gets the lower limit as well.
TEST(WriterBuffer, CapacityFollowsSizeGuess) {
  struct Case {
    char const* id;
    long long guess;
    uint32_t capacity;
  };
  const Case cases[] = {
      {"no guess", 0, 16384},
      {"negative guess", -5, 16384},
      {"200 000", 200000, 20000},
      {"20 000 000", 20000000, 1048576},
      {"exactly 163 840", 163840, 16384},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Sink sink(WriterBufferStreamFile, c.guess);
    ASSERT_TRUE(sink.buffer().StartWritingFile());
    EXPECT_EQ(sink.buffer().GetCapacity(), c.capacity);
  }
  // A guess may also come after construction, as long as it is set before StartWritingFile, and it
  // then counts just like one given to the constructor.
  Sink late(WriterBufferStreamFile);
  EXPECT_TRUE(late.buffer().SetFileSizeGuess(200000));
  ASSERT_TRUE(late.buffer().StartWritingFile());
  EXPECT_EQ(late.buffer().GetCapacity(), 20000u);
}

// The position counts the bytes still buffered; for gzip it counts uncompressed bytes.
TEST(WriterBuffer, PositionCountsBufferedBytes) {
  struct Case {
    char const* id;
    enumWriterBufferStreamType type;
  };
  const Case cases[] = {{"plain", WriterBufferStreamFile}, {"gzip", WriterBufferStreamGzip}};
  const Bytes bytes = codec_test::PatternBytes(100000);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Sink sink(c.type);
    ASSERT_TRUE(sink.buffer().StartWritingFile());
    EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), 0);
    int64_t written = 0;
    // The sizes mix pieces that fit the default buffer of 16384 with two that exceed it, so the
    // position must stay right on both paths: 1000, 21000, 21007, 51007.
    for (size_t n : {1000u, 20000u, 7u, 30000u}) {
      ASSERT_TRUE(sink.buffer().WriteBytes(static_cast<unsigned>(n), bytes.data() + written));
      written += static_cast<int64_t>(n);
      EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), written);
    }
    EXPECT_TRUE(sink.buffer().EndWritingFile());
    EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), -1);
  }
}

// The discard sink takes any amount, writes nothing and ends well.
TEST(WriterBuffer, DiscardTakesEverything) {
  Sink sink(WriterBufferStreamDiscard);
  ASSERT_TRUE(sink.buffer().StartWritingFile());
  const Bytes bytes = codec_test::PatternBytes(300000);
  // The sizes cover tiny fields, a piece of exactly capacity less one, and one far above the
  // capacity.
  EXPECT_TRUE(WriteAll(sink.buffer(), bytes, {1, 4, 16383, 2, 70000, 3}));
  EXPECT_TRUE(sink.buffer().FlushBuffer());
  EXPECT_TRUE(sink.buffer().EndWritingFile());
  EXPECT_EQ(sink.OnDisk(), 0);
}

// After the end, or before the start, writes fail; the position is -1 after the end.
TEST(WriterBuffer, NothingWorksOutsideWritingPhase) {
  const unsigned char byte = 'x';
  for (SSinkKind const& c : kEverySink) {
    SCOPED_TRACE(c.id);
    Sink sink(c.type);
    EXPECT_FALSE(sink.buffer().WriteBytes(1, &byte)) << "before the start";
    ASSERT_TRUE(sink.buffer().StartWritingFile());
    // A null source is refused without spoiling the stream: the end that follows still succeeds.
    EXPECT_FALSE(sink.buffer().WriteBytes(1, nullptr));
    EXPECT_TRUE(sink.buffer().EndWritingFile());
    EXPECT_FALSE(sink.buffer().WriteBytes(1, &byte));
    EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), -1);
    // A buffer serves one stream only. Ending it releases the stream, so a second start fails and
    // the type reads as none.
    EXPECT_FALSE(sink.buffer().StartWritingFile());
    EXPECT_EQ(sink.buffer().GetStreamType(), WriterBufferStreamNone);
  }
  // With a descriptor of -1 the start itself fails, and the position is -1 though nothing was ever
  // ended.
  CDECODER_WriterBuffer none(-1, WriterBufferStreamFile, 0);
  EXPECT_FALSE(none.StartWritingFile());
  EXPECT_FALSE(none.WriteBytes(1, &byte));
  EXPECT_EQ(none.GetCurrentBufferedFilePosition(), -1);
}

// Destroying a buffer without ending it writes nothing of what it held.
TEST(WriterBuffer, DestroyedWithoutEndWritesNothing) {
  struct Case {
    char const* id;
    enumWriterBufferStreamType type;
  };
  const Case cases[] = {{"plain", WriterBufferStreamFile}, {"gzip", WriterBufferStreamGzip}};
  const Bytes bytes = codec_test::PatternBytes(5000);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    Sink sink(c.type);
    ASSERT_TRUE(sink.buffer().StartWritingFile());
    // 5000 bytes stay below the default capacity, so no flush can have happened before the buffer
    // is destroyed.
    ASSERT_TRUE(WriteAll(sink.buffer(), bytes, {100}));
    sink.Destroy();
    // The size is checked for the plain sink only; for gzip the requirement is that nothing
    // decompresses out of the file.
    if (c.type == WriterBufferStreamFile) {
      EXPECT_EQ(sink.OnDisk(), 0);
    }
    EXPECT_TRUE(codec_test::GunzipAll(sink.path()).empty());
  }
}

// gzip output decompresses to the input, for zlib and for the gzip program.
TEST(WriterBuffer, GzipOutputRoundTrips) {
  struct Case {
    char const* id;
    size_t size;
    std::vector<size_t> chunks;
  };
  const std::vector<Case> cases = {
      {"empty", 0, {1}},
      {"small fields", 70000, {1, 2, 4, 2, 13}},
      {"mixed with large pieces", 400000, {4, 16383, 1, 50000, 22}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    const Bytes bytes = codec_test::PatternBytes(c.size, 21);
    Sink sink(WriterBufferStreamGzip);
    ASSERT_TRUE(sink.buffer().StartWritingFile());
    // The empty case makes no write at all, yet the end must still leave a complete gzip stream.
    ASSERT_TRUE(WriteAll(sink.buffer(), bytes, c.chunks));
    ASSERT_TRUE(sink.buffer().EndWritingFile());
    EXPECT_EQ(codec_test::GunzipAll(sink.path()), bytes);
    EXPECT_TRUE(codec_test::GzipTestAccepts(sink.path()));
    const Bytes stored = codec_test::ReadFile(sink.path());
    // Must be an ASSERT, since the next two lines index the gzip magic bytes.
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], 0x1f);
    EXPECT_EQ(stored[1], 0x8b);
  }
}

// A failed last flush or gzip trailer is a failed end. /dev/full takes the open and
// refuses every byte.
TEST(WriterBuffer, FullDiskFailsTheEnd) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is missing";
  struct Case {
    char const* id;
    enumWriterBufferStreamType type;
  };
  const Case cases[] = {{"plain", WriterBufferStreamFile}, {"gzip", WriterBufferStreamGzip}};
  const Bytes bytes = codec_test::PatternBytes(100);
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    const int fd = lowio::_open("/dev/full", lowio::_O_WRONLY);
    ASSERT_GE(fd, 0);
    {
      CDECODER_WriterBuffer b(fd, c.type, 0);
      ASSERT_TRUE(b.StartWritingFile());
      ASSERT_TRUE(WriteAll(b, bytes, {10}));  // held in the buffer
      // The 100 bytes first meet the descriptor here, so this is the earliest call that can report
      // the failure.
      EXPECT_FALSE(b.EndWritingFile());
      EXPECT_EQ(b.GetCurrentBufferedFilePosition(), -1) << "released either way";
    }
    lowio::_close(fd);
  }
}

namespace {

// Writes the bytes through reservations of reserve bytes each, placing used of them.
bool ReserveAll(CDECODER_WriterBuffer& b, Bytes const& bytes, unsigned reserve, unsigned used) {
  // Each round reserves, copies, then commits only what it copied. Used must be above zero and no
  // larger than reserve, or the loop would not advance or the copy would run past the room.
  for (size_t at = 0; at < bytes.size(); at += used) {
    const unsigned n = static_cast<unsigned>(std::min<size_t>(used, bytes.size() - at));
    unsigned char* room = b.ReserveBytes(reserve);
    if (room == nullptr) return false;
    std::copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n),
              room);
    b.CommitBytes(n);
  }
  return true;
}

}  // namespace

// Bytes placed in reserved room reach every sink as written bytes do, across flushes and mixed
// with WriteBytes; the discard sink takes them when its buffer is full.
TEST(WriterBuffer, ReservedRoomWritesLikeWriteBytes) {
  const Bytes first = codec_test::PatternBytes(70000, 3), second = codec_test::PatternBytes(9000, 4);
  for (SSinkKind const& c : kEverySink) {
    SCOPED_TRACE(c.id);
    Sink sink(c.type);
    ASSERT_TRUE(sink.buffer().StartWritingFile());
    // Each round leaves 7 of 30 reserved bytes unused. They must not appear in the output: 3043
    // rounds of 23 bytes and a last one of 11 make exactly 70000.
    ASSERT_TRUE(ReserveAll(sink.buffer(), first, 30, 23));
    // The pieces come out as 5 and 8995, the second being cut to what is left.
    ASSERT_TRUE(WriteAll(sink.buffer(), second, {5, 17000}));
    ASSERT_TRUE(ReserveAll(sink.buffer(), first, CDECODER_WriterBuffer::kMaxReservation, 256));
    // 70000 + 9000 + 70000 = 149000, counting committed bytes and not reserved ones.
    if (c.type != WriterBufferStreamDiscard)
      EXPECT_EQ(sink.buffer().GetCurrentBufferedFilePosition(), 149000);
    ASSERT_TRUE(sink.buffer().EndWritingFile());
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), first.begin(), first.end());
    switch (c.type) {
      case WriterBufferStreamFile: EXPECT_EQ(codec_test::ReadFile(sink.path()), expected); break;
      case WriterBufferStreamGzip: EXPECT_EQ(codec_test::GunzipAll(sink.path()), expected); break;
      default: EXPECT_EQ(sink.OnDisk(), 0);
    }
  }
}

// No room is given before the start, after the end, beyond the largest reservation, or when
// the flush that would make room fails.
TEST(WriterBuffer, ReservationsFailWhereWritesFail) {
  Sink sink(WriterBufferStreamFile);
  EXPECT_EQ(sink.buffer().ReserveBytes(1), nullptr) << "before the start";
  ASSERT_TRUE(sink.buffer().StartWritingFile());
  EXPECT_EQ(sink.buffer().ReserveBytes(0), nullptr);
  EXPECT_EQ(sink.buffer().ReserveBytes(CDECODER_WriterBuffer::kMaxReservation + 1), nullptr);
  EXPECT_NE(sink.buffer().ReserveBytes(CDECODER_WriterBuffer::kMaxReservation), nullptr);
  // Committing zero bytes gives the whole reservation back, so the stream ends empty.
  sink.buffer().CommitBytes(0);
  EXPECT_TRUE(sink.buffer().EndWritingFile());
  EXPECT_EQ(sink.buffer().ReserveBytes(1), nullptr) << "after the end";

  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is missing";
  const int fd = lowio::_open("/dev/full", lowio::_O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    CDECODER_WriterBuffer b(fd, WriterBufferStreamFile, 0);
    ASSERT_TRUE(b.StartWritingFile());
    // 16383 bytes is the most the buffer holds without writing, so the next reservation has to
    // flush first.
    const Bytes bytes = codec_test::PatternBytes(16383);
    ASSERT_TRUE(WriteAll(b, bytes, {16383}));
    EXPECT_EQ(b.ReserveBytes(10), nullptr) << "the flush fails";
    // A failed flush must not drop or count away what was buffered.
    EXPECT_EQ(b.GetCurrentBufferedFilePosition(), 16383) << "the buffered bytes stay";
  }
  lowio::_close(fd);
}
