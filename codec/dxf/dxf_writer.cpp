#include "dxf_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

CDXF_Writer::CDXF_Writer(std::string const& name, enumCompression stream, long long guess)
    : fileName(name) {
  SetPath(fileName.c_str());
  SetCompression(stream);
  SetSizeGuess(guess);
  textBuffer[0] = '\0';
  groupBuffer[0] = '\0';
}

CDXF_Writer::~CDXF_Writer() = default;

bool CDXF_Writer::OpenFile() { return OpenForWriting<CDECODER_TextWriterBuffer>(); }

bool CDXF_Writer::WriteString(char const* text, int length) {
  CDECODER_TextWriterBuffer* buffer = Buffer();
  return buffer != nullptr && buffer->WriteString(text, length);
}

bool CDXF_Writer::WriteLine(char const* text) {
  CDECODER_TextWriterBuffer* buffer = Buffer();
  return buffer != nullptr && buffer->WriteLine(text);
}

bool CDXF_Writer::WriteInt(int value) {
  const auto r = std::to_chars(textBuffer, textBuffer + kTextBufferSize - 1, value);
  *r.ptr = '\0';
  return WriteLine(textBuffer);
}

bool CDXF_Writer::WriteDouble(double value, double precision) {
  FormatDouble(value, precision, textBuffer);
  return WriteLine(textBuffer);
}

int CDXF_Writer::StartGroup(int code) {
  groupBuffer[0] = ' ';
  char* p = std::to_chars(groupBuffer + 1, groupBuffer + 16, code).ptr;
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<int>(p - groupBuffer);
}

bool CDXF_Writer::WriteIntGroup(int code, int value) {
  int n = StartGroup(code);
  char* p = std::to_chars(groupBuffer + n, groupBuffer + n + 16, value).ptr;
  *p++ = '\r';
  *p++ = '\n';
  return WriteString(groupBuffer, static_cast<int>(p - groupBuffer));
}

bool CDXF_Writer::WriteDoubleGroup(int code, double value, double precision) {
  static_assert(sizeof groupBuffer >= kTextBufferSize + 16 + 2, "code line, number, line end");
  const int n = StartGroup(code);
  // A save keeps one rounding step (its plain numbers have none), so the decimals of the step
  // are worked out once.
  int decimals = 0;
  if (precision > 0.0 && precision < 1.0) {
    if (precision != decimalsPrecision) {
      decimalsPrecision = precision;
      decimalsOfPrecision = GridDecimals(precision);
    }
    decimals = decimalsOfPrecision;
  }
  char* p = groupBuffer + n + FormatDoubleWith(value, precision, decimals, groupBuffer + n);
  *p++ = '\r';
  *p++ = '\n';
  return WriteString(groupBuffer, static_cast<int>(p - groupBuffer));
}

int CDXF_Writer::GridDecimals(double precision) {
  const double d = std::trunc(0.0001 - std::log10(precision));
  if (!(d > 0.0)) return 0;
  return d > 17.0 ? 17 : static_cast<int>(d);
}

namespace {
using Wide = unsigned __int128;
}  // namespace

namespace {

// Whether value lies within a millionth of a step of a multiple of precision, as the remainder
// of std::fmod tells it. The quotient's distance to the nearest integer tells it as well, off by
// at most |q| * 2^-52 (below 2.5e-7 for |q| < 2^30); near the threshold and for larger
// quotients the exact remainder decides.
bool OnGrid(double value, double precision) {
  const double q = value / precision;
  if (std::fabs(q) < 1073741824.0) {
    const double d = std::fabs(q - std::nearbyint(q));
    if (d < 0.7e-6) return true;
    if (d > 1.3e-6) return false;
  }
  const double r = std::fabs(std::fmod(value, precision) / precision);
  return r < 1e-6 || std::fabs(r - 1.0) < 1e-6;
}

}  // namespace

// The value is m * 2^e exactly (m an integer of at most 53 bits), so value * 10^d is
// m * 10^d / 2^-e: one wide product and a shift, rounded half to even on the exact remainder,
// which is how the fixed notation of the standard conversion rounds.
int CDXF_Writer::FixedText(double value, int decimals, char* out) {
  if (!std::isfinite(value) || decimals < 0 || decimals > 17) return -1;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  // |value| < 2^53 keeps the product within 53 + 57 bits; tiny values take the slow road.
  if (exponent > 53 || exponent < -60) return -1;
  const auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;  // value = m / 2^shift, 0 <= shift <= 113
  static constexpr uint64_t kPowers[18] = {1ULL,
                                           10ULL,
                                           100ULL,
                                           1000ULL,
                                           10000ULL,
                                           100000ULL,
                                           1000000ULL,
                                           10000000ULL,
                                           100000000ULL,
                                           1000000000ULL,
                                           10000000000ULL,
                                           100000000000ULL,
                                           1000000000000ULL,
                                           10000000000000ULL,
                                           100000000000000ULL,
                                           1000000000000000ULL,
                                           10000000000000000ULL,
                                           100000000000000000ULL};
  const Wide scaled = static_cast<Wide>(m) * kPowers[decimals];
  Wide wide = scaled;
  if (shift > 0) {
    const Wide one = static_cast<Wide>(1) << shift;
    const Wide rest = scaled & (one - 1);
    wide = scaled >> shift;
    const Wide half = one >> 1;
    if (rest > half || (rest == half && (wide & 1) != 0)) ++wide;
  }
  // Beyond 64 bits the digits are left to the standard conversion.
  if (wide > static_cast<Wide>(UINT64_MAX)) return -1;
  auto digits = static_cast<uint64_t>(wide);
  // The digits from the last, at least decimals + 1 of them.
  char text[64];
  int length = 0;
  do {
    text[length++] = static_cast<char>('0' + static_cast<int>(digits % 10));
    digits /= 10;
  } while (digits != 0);
  while (length < decimals + 1) text[length++] = '0';
  char* p = out;
  if (std::signbit(value)) *p++ = '-';
  for (int i = length - 1; i >= decimals; --i) *p++ = text[i];
  if (decimals > 0) {
    *p++ = '.';
    for (int i = decimals - 1; i >= 0; --i) *p++ = text[i];
  }
  *p = '\0';
  return static_cast<int>(p - out);
}

int CDXF_Writer::FormatDouble(double value, double precision, char* out) {
  return FormatDoubleWith(value, precision, -1, out);
}

int CDXF_Writer::FormatDoubleWith(double value, double precision, int gridDecimals, char* out) {
  char* const end = out + kTextBufferSize - 1;
  if (precision > 0.0 && precision < 1.0) {
    if (OnGrid(value, precision)) {
      const int decimals = gridDecimals >= 0 ? gridDecimals : GridDecimals(precision);
      if (decimals > 0) {
        const double moved = value >= 0.0 ? value + precision * 1e-6 : value - precision * 1e-6;
        const int n = FixedText(moved, decimals, out);
        if (n >= 0) return n;
        const auto f = std::to_chars(out, end, moved, std::chars_format::fixed, decimals);
        if (f.ec == std::errc()) {
          *f.ptr = '\0';
          return static_cast<int>(f.ptr - out);
        }
      }
    }
  }
  const auto s = std::to_chars(out, end - 2, value);
  char* p = s.ec == std::errc() ? s.ptr : out;
  *p = '\0';
  // Only digits and a sign: neither ".", "e", "inf" nor "nan" (the letters of the last two are
  // not digits either).
  bool integral = true;
  for (char const* c = out; c < p && integral; ++c) integral = (*c >= '0' && *c <= '9') || *c == '-';
  if (integral) {
    *p++ = '.';
    *p++ = '0';
    *p = '\0';
  }
  return static_cast<int>(p - out);
}

std::string CDXF_Writer::CreateHexString(unsigned long number) {
  if (number == 0) return "0";
  const bool wide = number >= 0x10000UL;
  char text[24];
  const auto r = std::to_chars(text, text + sizeof text, wide ? number & 0xFFFFUL : number, 16);
  std::string hex(text, r.ptr);
  for (char& c : hex) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  if (wide && hex.size() < 4) hex.insert(0, 4 - hex.size(), '0');
  return hex;
}
