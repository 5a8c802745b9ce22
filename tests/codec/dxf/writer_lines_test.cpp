// The writer's line forms: pair writers, number texts, hexadecimal texts, and the line ends and
// code widths of everything it writes.

#include <clocale>

#include "dxf_writer_support.h"

namespace dxf_test {
namespace {

std::string Number(double value, double precision) {
  char text[CDXF_Writer::kTextBufferSize];
  CDXF_Writer::FormatDouble(value, precision, text);
  return text;
}

TEST(DxfWriterLines, PairWriters) {
  Written w = WriteWith(nullptr, [](CDXF_File&, CDXF_RecordCreator& c) {
    bool ok = c.WriteRecordInt(eDXF_GROUP_62, 7);
    ok = c.WriteRecordString(eDXF_LINE, "anything") && ok;
    ok = c.WriteRecordString(eDXF_GROUP_8, "A") && ok;
    ok = c.WriteRecordString(eDXF_GROUP_100, "x") && ok;
    ok = c.WriteRecordDouble(eDXF_GROUP_10, 1.5, 0.0) && ok;
    // Outside the writers' tables: nothing, and true.
    ok = c.WriteRecordInt(eDXF_GROUP_10, 1) && ok;
    ok = c.WriteRecordDouble(eDXF_GROUP_8, 1.0, 0.0) && ok;
    ok = c.WriteRecordString(eDXF_GROUP_70, "x") && ok;
    return ok;
  });
  EXPECT_TRUE(w.result);
  EXPECT_EQ(w.text, " 62\r\n7\r\n  0\r\nLINE\r\n  8\r\nA\r\n100\r\nx\r\n 10\r\n1.5\r\n");
  CDXF_RecordCreator none(nullptr, nullptr, nullptr);
  EXPECT_FALSE(none.WriteRecordInt(eDXF_GROUP_62, 7));
}

TEST(DxfWriterLines, Numbers) {
  struct Case {
    double value, precision;
    char const* text;
  };
  const Case cases[] = {
      {1.25, 0.001, "1.250"},  {-2.5, 0.01, "-2.50"}, {0.9999999999, 0.001, "1.000"},
      {10.0, 0.001, "10.000"}, {1.2345, 0.001, "1.2345"}, {3.0, 0, "3.0"},
      {2.5, 0.5, "2.5"},       {0.1, 0, "0.1"},           {1e-5, 0, "1e-05"},
      {-0.0, 0, "-0.0"},       {0.0, 0.001, "0.000"},     {-1e-12, 0.001, "-0.000"},
      {12.0, 2.0, "12.0"},     {1e300, 0, "1e+300"},      {0.30000000000000004, 0, "0.30000000000000004"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Number(c.value, c.precision), c.text) << c.value << " at " << c.precision;
  EXPECT_EQ(CDXF_Writer::GridDecimals(0.001), 3);
  EXPECT_EQ(CDXF_Writer::GridDecimals(0.0005), 3);
  EXPECT_EQ(CDXF_Writer::GridDecimals(0.01), 2);
  EXPECT_EQ(CDXF_Writer::GridDecimals(0.5), 0);
}

TEST(DxfWriterLines, IntegersAndHex) {
  Written w = WriteWith(nullptr, [](CDXF_File& f, CDXF_RecordCreator&) {
    return f.GetWriter()->WriteInt(-12) && f.GetWriter()->WriteInt(0);
  });
  EXPECT_EQ(w.text, "-12\r\n0\r\n");
  EXPECT_EQ(CDXF_Writer::CreateHexString(0x1A), "1A");
  EXPECT_EQ(CDXF_Writer::CreateHexString(0x12345), "2345");
  EXPECT_EQ(CDXF_Writer::CreateHexString(0x10000), "0000");
  EXPECT_EQ(CDXF_Writer::CreateHexString(0), "0");
}

TEST(DxfWriterLines, NoStreamWritesNothing) {
  CDXF_Writer closed("unused.dxf", CompressionPlain, 0);
  EXPECT_FALSE(closed.WriteLine("x"));
  EXPECT_FALSE(closed.WriteInt(1));
  EXPECT_FALSE(closed.WriteDouble(1.0, 0.0));
}

}  // namespace
}  // namespace dxf_test
