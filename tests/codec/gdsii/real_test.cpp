// The eight-byte real of GDSII: exact writing, truncating reading, and the range refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "gdsii_real.h"
#include "gdsii_test_support.h"

namespace {

using gdsii_test::Bytes;
using gdsii_test::Hex;

// Hands back all eight bytes whatever the converter answers, so the converter has to fill the
// buffer on a refusal too; nothing is set here beforehand.
Bytes Written(double v, bool* ok = nullptr) {
  unsigned char b[8];
  const bool converted = GDSIIRealFromDouble(v, b);
  if (ok) *ok = converted;
  return Bytes(b, b + 8);
}

// The first byte holds the sign bit and a power of 16 raised by 64, the other seven a fraction.
// For -2.5, C1 is the sign with 65 - 64 = 1, and 28 is 40/256, so 16 * 40/256 = 2.5. The row below
// 2^252 has 53 one bits in a 56-bit fraction, hence the final F8.
TEST(GdsiiReal, WritesExactBytes) {
  struct Case {
    char const* id;
    double value;
    char const* bytes;
  } const cases[] = {
      {"one", 1.0, "41 10 00 00 00 00 00 00"},
      {"milli", 0.001, "3E 41 89 37 4B C6 A7 F0"},
      {"nano", 1e-9, "39 44 B8 2F A0 9B 5A 54"},
      {"minus 2.5", -2.5, "C1 28 00 00 00 00 00 00"},
      {"2^-260", std::ldexp(1.0, -260), "00 10 00 00 00 00 00 00"},
      {"half", 0.5, "40 80 00 00 00 00 00 00"},
      {"micro", 1e-6, "3C 10 C6 F7 A0 B5 ED 8D"},
      {"below 2^252", std::nextafter(std::ldexp(1.0, 252), 0.0), "7F FF FF FF FF FF FF F8"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    bool ok = false;
    EXPECT_EQ(Written(c.value, &ok), Hex(c.bytes));
    EXPECT_TRUE(ok);
  }
}

// Accepted magnitudes run from 2^-260 up to, but not including, 2^252. Zero counts as a refusal
// although its bytes are the same eight zeros, so callers must look at the result and not at the
// bytes.
TEST(GdsiiReal, RefusesWhatTheFormatCannotHold) {
  struct Case {
    char const* id;
    double value;
  } const cases[] = {
      {"zero", 0.0},
      {"tiny", 1e-80},
      {"huge", 1e80},
      {"2^252", std::ldexp(1.0, 252)},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"nan", std::nan("")},
      {"subnormal", std::numeric_limits<double>::denorm_min()},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    bool ok = true;
    EXPECT_EQ(Written(c.value, &ok), Bytes(8, 0));
    EXPECT_FALSE(ok);
  }
}

// The first row tells truncation from rounding: its fraction has 55 significant bits, a double
// keeps 53, so EF is cut to EC, one step below 0.001, where rounding would reach F0. A fraction
// whose first hex digit is 0 is expected to read as zero.
TEST(GdsiiReal, ReadsWithTruncation) {
  struct Case {
    char const* id;
    char const* bytes;
    double value;
  } const cases[] = {
      {"truncated milli", "3E 41 89 37 4B C6 A7 EF", 0.0009999999999999998},
      {"leading zero digit", "41 08 00 00 00 00 00 00", 0.0},
      {"minus one", "C1 10 00 00 00 00 00 00", -1.0},
      {"all zero", "00 00 00 00 00 00 00 00", 0.0},
      {"two shifts", "41 20 00 00 00 00 00 00", 2.0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    const Bytes b = Hex(c.bytes);
    const double v = GDSIIRealToDouble(b.data());
    EXPECT_EQ(v, c.value);
    // Needed beside the comparison above, because -0.0 == 0.0 would let a negative zero pass.
    EXPECT_FALSE(std::signbit(v) && v == 0.0);
  }
}

// The 56-bit fraction starts with at most three zero bits, so 53 are left for a double and the
// comparison can be exact. The exponents keep values inside the accepted range, and the fixed seed
// repeats the same sequence.
TEST(GdsiiReal, EveryInRangeDoubleReadsBackUnchanged) {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-259, 251);
  for (int i = 0; i < 100000; ++i) {
    double v = std::ldexp(mantissa(random), exponent(random));
    if (i % 2) v = -v;
    unsigned char b[8];
    ASSERT_TRUE(GDSIIRealFromDouble(v, b)) << v;
    ASSERT_EQ(GDSIIRealToDouble(b), v);
  }
}

}  // namespace
