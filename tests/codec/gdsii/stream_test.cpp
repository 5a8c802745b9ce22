// The byte level: strings, the zero fill, reads at the end of the stream, refused writes.

#include <gtest/gtest.h>

#include <string>

#include "gdsii_stream.h"
#include "gdsii_test_support.h"

namespace {

using namespace gdsii_test;

// Checks the reader and the writer below the level of elements, each through a temporary file.
// OpenParser stores the given bytes and opens a parser on them; Output opens a writer, and its
// Close returns what reached the file. In both, the path is declared before the object using it,
// so that object is destroyed first. The tests pin down byte order, padding and what a short read
// or a refused write leaves behind.
struct OpenParser {
  TempPath path{"stream.bin"};
  std::unique_ptr<CGDSII_Parser> parser;
  explicit OpenParser(Bytes const& bytes) {
    WriteBytes(path.path(), bytes);
    parser = std::make_unique<CGDSII_Parser>(path.path());
    EXPECT_TRUE(parser->OpenFile());
  }
};

// The length says how many bytes the string occupies, not how long the result is: five bytes with
// two trailing zeros give three characters.
TEST(GdsiiParser, StringsEndAtTheFirstZeroByte) {
  struct Case {
    char const* id;
    Bytes bytes;
    unsigned length;
    std::string text;
  } const cases[] = {
      {"full", {'A', 'B', 'C', 'D', 'E'}, 5, "ABCDE"},
      {"padded", {'A', 'B', 'C', 0, 0}, 5, "ABC"},
      {"empty", {'A'}, 0, ""},
      {"past the end", {'A', 'B'}, 3, ""},
      {"long", Bytes(300, 'x'), 300, std::string(300, 'x')},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    OpenParser p(c.bytes);
    EXPECT_EQ(p.parser->GetString(c.length), c.text);
  }
}

TEST(GdsiiParser, ValuesPastTheEndAreZero) {
  OpenParser p({0x12, 0x34, 0x56});
  EXPECT_EQ(p.parser->GetWORD(), 0x1234);
  // One byte is left, too few for a word. The failed read gives 0 without consuming that byte, so
  // GetBYTE still finds 0x56.
  EXPECT_EQ(p.parser->GetWORD(), 0);
  EXPECT_EQ(p.parser->GetBYTE(), 0x56);
  EXPECT_EQ(p.parser->GetDouble(), 0.0);
  EXPECT_EQ(p.parser->GetInt(), 0);
}

TEST(GdsiiParser, IntArraysReadWhatThereIsAndZeroTheRest) {
  Bytes b;
  for (int i = 0; i < 70; ++i) b.insert(b.end(), {0, 0, 0, static_cast<unsigned char>(i)});
  b.insert(b.end(), {0, 0});  // half of the 71st value
  OpenParser p(b);
  // Filled with -1 so that the zeros expected at the end prove that the parser wrote them.
  std::vector<int> v(72, -1);
  // A short read still returns true: 70 values are complete, the half value and the absent one
  // become 0. Only a count of 0 is refused below.
  ASSERT_TRUE(p.parser->GetIntArray(72, v.data()));
  for (int i = 0; i < 70; ++i) EXPECT_EQ(v[i], i);
  EXPECT_EQ(v[70], 0);
  EXPECT_EQ(v[71], 0);
  EXPECT_FALSE(p.parser->GetIntArray(0, v.data()));
  EXPECT_EQ(p.parser->AllocateIntArray(-1), nullptr);
}

struct Output {
  TempPath path{"writer.bin"};
  std::unique_ptr<CGDSII_Writer> writer;
  explicit Output(enumWriterBufferStreamType type = WriterBufferStreamFile) {
    writer = std::make_unique<CGDSII_Writer>(path.path(), 0, type);
    EXPECT_TRUE(writer->OpenFile());
  }
  Bytes Close() {
    // Closing comes before reading, because bytes still held in the writer's buffer would be
    // missing from the file.
    writer->CloseFile();
    return ReadBytes(path.path());
  }
};

// The length field includes the four-byte header and the pad byte: five characters give 4 + 5 + 1
// = 10, or 00 0A.
TEST(GdsiiWriter, StringRecordsArePaddedToEvenLengths) {
  struct Case {
    char const* id;
    std::string text;
    char const* bytes;
  } const cases[] = {
      {"four", "ABCD", "00 08 06 06 41 42 43 44"},
      {"five", "ABCDE", "00 0A 06 06 41 42 43 44 45 00"},
      {"six", "ABCDEF", "00 0A 06 06 41 42 43 44 45 46"},
      {"empty", "", "00 04 06 06"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Output out;
    SGDSII_RecordInfo info;
    info.recordType = GDSII_STRNAME;
    CGDSII_Record record(info, nullptr, out.writer.get(), nullptr);
    EXPECT_TRUE(record.WriteStringRecord(c.text));
    EXPECT_EQ(out.Close(), Hex(c.bytes));
  }
}

// Fills up to the next multiple of 2048 and adds nothing when already there: 170 bytes need 1878
// zeros, 2049 need 2047.
TEST(GdsiiWriter, FillsToTheNext2048Bytes) {
  struct Case {
    char const* id;
    size_t written;
    size_t total;
  } const cases[] = {
      {"on a boundary", 2048, 2048},
      {"one past", 2049, 4096},
      {"short", 170, 2048},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Output out;
    // A nonzero pattern, so data cannot be mistaken for fill.
    const Bytes data(c.written, 0x5A);
    ASSERT_TRUE(out.writer->WriteBYTEArray(static_cast<int>(data.size()), data.data()));
    EXPECT_TRUE(out.writer->WriteFill2048ByteBlock());
    const Bytes file = out.Close();
    ASSERT_EQ(file.size(), c.total);
    EXPECT_EQ(Bytes(file.begin() + static_cast<long>(c.written), file.end()),
              Bytes(c.total - c.written, 0));
  }
}

TEST(GdsiiWriter, ValuesAreBigEndianAndRefusedRealsWriteZeros) {
  Output out;
  EXPECT_TRUE(out.writer->WriteShort(-2));
  EXPECT_TRUE(out.writer->WriteInt(-20));
  // A refused real returns false, but zero bytes still appear in the file, so false here does not
  // mean that nothing was written.
  EXPECT_FALSE(out.writer->WriteDouble(0.0));
  EXPECT_FALSE(out.writer->WriteFloat(1.0f));
  const int values[2] = {1, 0x01020304};
  EXPECT_TRUE(out.writer->WriteIntArray(2, values));
  EXPECT_EQ(out.Close(), Hex("FF FE FF FF FF EC 00 00 00 00 00 00 00 00 00 00 00 01 01 02 03 04"));
}

// Once OpenFile has failed, later writes report failure by their return value instead of crashing;
// WriteString does so with a count of 0.
TEST(GdsiiWriter, WithoutABufferEveryWriteFails) {
  CGDSII_Writer writer("", 0, WriterBufferStreamFile);
  EXPECT_FALSE(writer.OpenFile());
  EXPECT_FALSE(writer.WriteShort(1));
  EXPECT_FALSE(writer.WriteDouble(1.0));
  EXPECT_FALSE(writer.WriteFill2048ByteBlock());
  EXPECT_EQ(writer.WriteString(3, "abc"), 0u);
}

}  // namespace
