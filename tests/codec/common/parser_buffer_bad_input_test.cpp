#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codec_test_files.h"
#include "lowio.h"
#include "parser_buffer.h"
#include "parser_source.h"

using codec_test::Bytes;
using codec_test::ParserSource;

namespace {

// Reads the source with small reads until one fails; what was handed out.
Bytes ReadUntilFailure(CDECODER_ParserBuffer& b) {
  static const unsigned counts[] = {1, 2, 4, 3, 22, 7};
  Bytes got;
  unsigned char dest[32];
  for (size_t k = 0;; ++k) {
    const unsigned n = counts[k % 6];
    if (!b.ReadBytes(n, sizeof dest, dest)) break;
    got.insert(got.end(), dest, dest + n);
  }
  return got;
}

// Reads the stored bytes through the automatic type. Whatever the buffer hands out must be the
// beginning of what zlib itself decodes from the same file: no byte beyond it, none different.
void ExpectCleanRead(Bytes const& stored, std::string const& id) {
  SCOPED_TRACE(id);
  ParserSource src(stored, ParserBufferStreamAutomatic);
  const Bytes decodable = codec_test::GunzipAll(src.path());
  if (!src.Start()) return;  // nothing to read at all is a clean failure too
  const Bytes got = ReadUntilFailure(src.buffer());
  ASSERT_LE(got.size(), decodable.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), decodable.begin()));
  // Once failed, it stays failed at the same position, and moving elsewhere is still safe.
  const int64_t at = src.buffer().GetStreamPosition();
  unsigned char dest[32];
  EXPECT_FALSE(src.buffer().ReadBytes(22, sizeof dest, dest));
  EXPECT_EQ(src.buffer().GetStreamPosition(), at);
  src.buffer().SetStreamPosition(0);
  const Bytes again = ReadUntilFailure(src.buffer());
  ASSERT_LE(again.size(), decodable.size());
  EXPECT_TRUE(std::equal(again.begin(), again.end(), decodable.begin()));
}

}  // namespace

// A gzip file cut anywhere reads cleanly up to the cut.
TEST(ParserBufferBadInput, TruncatedGzip) {
  const Bytes packed = codec_test::GzipMember(codec_test::PatternBytes(60000, 13));
  for (size_t cut = 1; cut < packed.size(); cut += 97) {
    ExpectCleanRead(Bytes(packed.begin(), packed.begin() + cut), "cut at " + std::to_string(cut));
  }
}

// Damaged gzip data fails cleanly.
TEST(ParserBufferBadInput, DamagedGzip) {
  const Bytes content = codec_test::PatternBytes(60000, 17);
  const Bytes packed = codec_test::GzipMember(content);
  struct Case {
    char const* id;
    Bytes stored;
  };
  std::vector<Case> cases;
  {
    Bytes corrupt = packed;
    for (size_t i = 200; i < 260; ++i) corrupt[i] ^= 0x5a;
    cases.push_back({"corrupt deflate data", corrupt});
  }
  {
    Bytes badCrc = packed;
    badCrc[badCrc.size() - 8] ^= 0xff;
    cases.push_back({"bad CRC in the trailer", badCrc});
  }
  {
    Bytes badLength = packed;
    badLength[badLength.size() - 1] ^= 0x01;
    cases.push_back({"bad length in the trailer", badLength});
  }
  cases.push_back({"gzip header only", Bytes(packed.begin(), packed.begin() + 10)});
  {
    Bytes noise = codec_test::NoiseBytes(5000, 3);
    noise[0] = 0x1f;
    noise[1] = 0x8b;
    cases.push_back({"random bytes after the signature", noise});
  }
  {
    Bytes noise = codec_test::NoiseBytes(5000, 4);
    noise[0] = 0x1f;
    noise[1] = 0x8b;
    noise[2] = 8;  // deflate, then random flags and data
    cases.push_back({"random bytes after a deflate header start", noise});
  }
  for (Case const& c : cases) ExpectCleanRead(c.stored, c.id);

  // The damaged trailers decode their data but never the end: the read fails at the end.
  ParserSource src(cases[1].stored, ParserBufferStreamAutomatic);
  ASSERT_TRUE(src.Start());
  EXPECT_LE(ReadUntilFailure(src.buffer()).size(), content.size());
}

// Negative positions and missing descriptors give false or -1.
TEST(ParserBufferBadInput, NegativePositionsAndNoDescriptor) {
  const Bytes content = codec_test::PatternBytes(30000);
  struct Case {
    char const* id;
    enumParserBufferStreamType type;
  };
  const Case cases[] = {{"file type", ParserBufferStreamFile},
                        {"gzip reader", ParserBufferStreamAutomatic}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    ParserSource src(content, c.type);
    ASSERT_TRUE(src.Start());
    unsigned char dest[32];
    ASSERT_TRUE(src.buffer().ReadBytes(8, sizeof dest, dest));
    EXPECT_EQ(src.buffer().SetStreamPosition(-1), -1);
    EXPECT_EQ(src.buffer().SetStreamPosition(-1000000), -1);
    EXPECT_FALSE(src.buffer().FillBuffer(-5));
    EXPECT_EQ(src.buffer().GetStreamPosition(), 8);
    ASSERT_TRUE(src.buffer().ReadBytes(4, sizeof dest, dest));
    EXPECT_TRUE(std::equal(dest, dest + 4, content.begin() + 8));

    CDECODER_ParserBuffer none(-1, c.type);
    EXPECT_EQ(none.GetStreamPosition(), -1);
    EXPECT_EQ(none.GetStreamSize(), -1);
    EXPECT_FALSE(none.StartReadingStream());
    EXPECT_FALSE(none.ReadBytes(1, sizeof dest, dest));
    EXPECT_EQ(none.SetStreamPosition(0), -1);
    EXPECT_FALSE(none.FillBuffer(0));
  }
  CDECODER_ParserBuffer noStream(static_cast<CVORNReadStream*>(nullptr));
  EXPECT_FALSE(noStream.StartReadingStream());
  EXPECT_EQ(noStream.GetStreamSize(), -1);
}

// A position past the end of a plain file cannot be filled; the read position stays.
TEST(ParserBufferBadInput, PositionPastTheEnd) {
  const Bytes content = codec_test::PatternBytes(30000);
  ParserSource src(content, ParserBufferStreamFile);
  ASSERT_TRUE(src.Start());
  EXPECT_EQ(src.buffer().SetStreamPosition(30001), -1);
  EXPECT_EQ(src.buffer().SetStreamPosition(1LL << 40), -1);
  EXPECT_EQ(src.buffer().GetStreamPosition(), 0);
  EXPECT_EQ(src.buffer().SetStreamPosition(30000), 30000);  // the end itself is a position
  unsigned char dest[8];
  EXPECT_FALSE(src.buffer().ReadBytes(1, sizeof dest, dest));
}
