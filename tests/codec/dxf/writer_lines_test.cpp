// The writer's line forms: pair writers, number texts, hexadecimal texts, and the line ends and
// code widths of everything it writes.

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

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

// The writer's own fixed notation against the standard conversion: ties of the binary value
// (x.5 at the last decimal), negative zero and values that round to it, carries into a new
// digit, the largest values it takes and those it hands back; then values spread over the
// magnitudes a layout has, at every decimal count of a rounding step.
TEST(DxfWriterLines, FixedTextIsTheStandardFixedNotation) {
  auto expectSame = [](double value, int decimals) {
    char ours[64];
    char theirs[128];
    const int n = CDXF_Writer::FixedText(value, decimals, ours);
    if (n < 0) return false;
    const auto r = std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::fixed,
                                 decimals);
    *r.ptr = '\0';
    EXPECT_STREQ(ours, theirs) << value << " with " << decimals;
    EXPECT_EQ(n, static_cast<int>(std::strlen(theirs)));
    return true;
  };
  const double fixed[] = {0.0,    -0.0,   0.125,   0.375,   2.5,      3.5,   -2.5,
                          0.0005, -0.0004, 9.9995, 999.9996, 1e-300,  5e-324, 0.1,
                          1e15,   -1e15,  9007199254740991.0, 9007199254740992.0, 1e300,
                          std::nan(""), INFINITY};
  for (double v : fixed) {
    for (int d = 0; d <= 17; ++d) expectSame(v, d);
  }
  EXPECT_EQ(CDXF_Writer::FixedText(1e300, 3, nullptr), -1);
  EXPECT_EQ(CDXF_Writer::FixedText(INFINITY, 3, nullptr), -1);
  EXPECT_EQ(CDXF_Writer::FixedText(1.0, 18, nullptr), -1);

  std::mt19937_64 random(47);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  // Within 10^18 at the last decimal: the digits fit 64 bits, the writer's own road.
  std::uniform_int_distribution<int> power(-8, 9), decimals(1, 9);
  int compared = 0;
  for (int i = 0; i < 200000; ++i) {
    const double v = mantissa(random) * std::pow(10.0, power(random));
    if (expectSame(v, decimals(random))) ++compared;
  }
  EXPECT_EQ(compared, 200000);
}

// The grid form through the remainder of std::fmod and std::to_chars, written out plainly: the
// writer's faster test and digits must give the same text for values on, near and off a grid.
std::string PlainGridForm(double value, double precision) {
  const double r = std::fabs(std::fmod(value, precision) / precision);
  if (!(r < 1e-6 || std::fabs(r - 1.0) < 1e-6)) return Number(value, 0.0);
  const int decimals = CDXF_Writer::GridDecimals(precision);
  if (decimals <= 0) return Number(value, 0.0);
  const double moved = value >= 0.0 ? value + precision * 1e-6 : value - precision * 1e-6;
  char text[128];
  *std::to_chars(text, text + sizeof text, moved, std::chars_format::fixed, decimals).ptr = '\0';
  return text;
}

TEST(DxfWriterLines, GridFormAsTheRemainderTellsIt) {
  std::mt19937_64 random(11);
  std::uniform_int_distribution<long long> steps(-2000000000LL, 2000000000LL);
  std::uniform_int_distribution<int> nudge(-3, 3);
  const double precisions[] = {0.001, 0.0001, 0.005, 0.01, 0.5, 1e-6};
  for (double p : precisions) {
    for (int i = 0; i < 50000; ++i) {
      // A multiple of the step, then moved by none or a few ulps, by about the threshold of a
      // millionth of a step, or by a random fraction of it.
      double v = static_cast<double>(steps(random)) * p;
      switch (i % 4) {
        case 1: v = std::nextafter(v, nudge(random) > 0 ? INFINITY : -INFINITY); break;
        case 2: v += p * 1e-6 * (1.0 + 0.05 * nudge(random)); break;
        case 3: v += p * static_cast<double>(nudge(random)) / 7.0; break;
        default: break;
      }
      ASSERT_EQ(Number(v, p), PlainGridForm(v, p)) << v << " on " << p;
    }
  }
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
