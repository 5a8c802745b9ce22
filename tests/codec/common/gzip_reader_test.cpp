// The gzip reader with read-ahead on a second thread answers every read, seek and tell exactly
// as the direct reader does, for gzip and plain data, whole and cut short.

#include "gzip_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codec_test_files.h"
#include "gzip_descriptor.h"

using codec_test::Bytes;
using codec_test::TempFile;

namespace {

std::unique_ptr<CVORNGzipReader> OpenReader(std::string const& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  gzFile handle = VORNOpenGzipOnDuplicate(fd, "rb");
  ::close(fd);  // the handle owns a duplicate
  if (handle == nullptr) return nullptr;
  return std::make_unique<CVORNGzipReader>(handle);
}

// One step of a script: a read of count bytes, or a seek to position (count 0).
struct Step {
  unsigned count;
  int64_t position;
};

// Runs the script on a direct reader and on one reading ahead in pieces of `piece` bytes, and
// expects the same results, bytes and positions throughout.
void ExpectSameAsDirect(std::string const& path, unsigned piece, std::vector<Step> const& script) {
  auto direct = OpenReader(path);
  auto ahead = OpenReader(path);
  ASSERT_TRUE(direct && ahead);
  ASSERT_TRUE(ahead->StartReadAhead(piece));
  EXPECT_FALSE(ahead->StartReadAhead(piece)) << "a second start";
  for (size_t i = 0; i < script.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    Step const& s = script[i];
    if (s.count == 0) {
      EXPECT_EQ(ahead->Seek(s.position), direct->Seek(s.position));
    } else {
      Bytes a(s.count, 0xAA), d(s.count, 0xAA);
      const int got = direct->Read(d.data(), s.count);
      ASSERT_EQ(ahead->Read(a.data(), s.count), got);
      if (got > 0) {
        EXPECT_TRUE(std::equal(d.begin(), d.begin() + got, a.begin()));
      }
    }
    EXPECT_EQ(ahead->Tell(), direct->Tell());
  }
}

const std::vector<Step> kScript = {
    {1, 0},      {3, 0},       {4096, 0},     {10000, 0},  {0, 20000},  // forward in the piece
    {100000, 0}, {0, 5},       {700, 0},                               // back to the start
    {0, 900000}, {65536, 0},   {0, 900100},   {1, 0},                  // far forward, then near
    {500000, 0}, {2000000, 0}, {5, 0},        {0, 10},     {2000000, 0},
};

TEST(GzipReader, ReadAheadAnswersAsTheDirectReader) {
  const Bytes content = codec_test::PatternBytes(1500000, 3);
  struct Case {
    const char* id;
    Bytes stored;
    unsigned piece;
  };
  const Case cases[] = {
      {"gzip, small pieces", codec_test::GzipMember(content), 4093},
      {"gzip, large pieces", codec_test::GzipMember(content), 1 << 20},
      {"plain data passes through", content, 65536},
      {"gzip cut short", [&] {
         Bytes b = codec_test::GzipMember(content);
         b.resize(b.size() * 2 / 3);
         return b;
       }(), 30011},
      {"not compressible", codec_test::GzipMember(codec_test::NoiseBytes(800000)), 7919},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    TempFile file("gzip_reader");
    codec_test::WriteFile(file.path(), c.stored);
    ExpectSameAsDirect(file.path(), c.piece, kScript);
  }
}

TEST(GzipReader, SequentialReadsDeliverTheWholeContent) {
  const Bytes content = codec_test::PatternBytes(3000000, 9);
  TempFile file("gzip_reader_whole");
  codec_test::WriteFile(file.path(), codec_test::GzipMember(content));
  auto reader = OpenReader(file.path());
  ASSERT_TRUE(reader && reader->StartReadAhead(100003));
  Bytes out;
  unsigned char piece[77777];
  int got = 0;
  while ((got = reader->Read(piece, sizeof piece)) > 0) out.insert(out.end(), piece, piece + got);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(out, content);
  EXPECT_EQ(reader->Tell(), static_cast<int64_t>(content.size()));
  EXPECT_GT(reader->Offset(), 0);
}

TEST(GzipReader, TellsCompressedFromPlainData) {
  const Bytes content = codec_test::PatternBytes(5000);
  for (bool compressed : {true, false}) {
    TempFile file("gzip_reader_kind");
    codec_test::WriteFile(file.path(), compressed ? codec_test::GzipMember(content) : content);
    auto reader = OpenReader(file.path());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->IsCompressed(), compressed);
    // Asking reads nothing away.
    Bytes out(content.size());
    EXPECT_EQ(reader->Read(out.data(), static_cast<unsigned>(out.size())),
              static_cast<int>(content.size()));
    EXPECT_EQ(out, content);
  }
}

TEST(GzipReader, WithoutAHandleEverythingFails) {
  CVORNGzipReader reader(nullptr);
  unsigned char b[4];
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_FALSE(reader.IsCompressed());
  EXPECT_FALSE(reader.StartReadAhead(1024));
  EXPECT_EQ(reader.Read(b, 4), -1);
  EXPECT_EQ(reader.Seek(0), -1);
  EXPECT_EQ(reader.Tell(), -1);
  EXPECT_EQ(reader.Offset(), -1);
}

}  // namespace
