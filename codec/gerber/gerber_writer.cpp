#include "gerber_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

CGERBER_WriterBuffer::~CGERBER_WriterBuffer() = default;

CGERBER_Writer::CGERBER_Writer(char const* name, enumCompression kind) {
  SetPath(name);
  SetCompression(kind == CompressionGzip || kind == CompressionDiscard ? kind : CompressionPlain);
}

CGERBER_Writer::~CGERBER_Writer() = default;

bool CGERBER_Writer::OpenFile() { return OpenForWriting<CGERBER_WriterBuffer>(); }

bool CGERBER_Writer::Put(char const* text, int length) {
  if (writerBuffer == nullptr) return false;
  if (length <= 0) return length == 0 || text != nullptr;
  if (writerBuffer->WriteBytes(static_cast<unsigned>(length),
                               reinterpret_cast<unsigned char const*>(text)))
    return true;
  failed = true;
  return false;
}

bool CGERBER_Writer::WriteString(char const* text, int length) {
  if (writerBuffer == nullptr || text == nullptr) return false;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  return Put(text, length);
}

bool CGERBER_Writer::WriteLine(char const* text) {
  if (writerBuffer == nullptr) return false;
  const bool body = WriteString(text, -1);
  const bool end = Put("\r\n", 2);
  return body && end;
}

namespace {

// Two decimal digits for each value 0..99.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint32_t kPowersOfTen[10] = {1,         10,         100,      1000,      10000,
                                       100000,    1000000,    10000000, 100000000, 1000000000};

int DecimalDigitCount(uint32_t value) {
  if (value < 10) return 1;
  // floor(log10) from the bit length, one too high at most: 1233 / 4096 is just above log10(2).
  const int estimate = ((32 - std::countl_zero(value)) * 1233) >> 12;
  return estimate + 1 - (value < kPowersOfTen[estimate] ? 1 : 0);
}

// The decimal digits of magnitude at out, without leading zeros; the end of the text. All ten
// digit places are formatted, two at a time, and the significant ones copied in one
// fixed-size move: out must have room for ten bytes, whatever the value's length.
inline char* FormatMagnitude(char* out, uint32_t magnitude) {
  const int count = DecimalDigitCount(magnitude);
  const uint32_t high = magnitude / 100000000, low = magnitude % 100000000;
  const uint32_t upper = low / 10000, lower = low % 10000;
  char places[20] = {};
  std::memcpy(places, kDigitPairs + 2 * high, 2);
  std::memcpy(places + 2, kDigitPairs + 2 * (upper / 100), 2);
  std::memcpy(places + 4, kDigitPairs + 2 * (upper % 100), 2);
  std::memcpy(places + 6, kDigitPairs + 2 * (lower / 100), 2);
  std::memcpy(places + 8, kDigitPairs + 2 * (lower % 100), 2);
  std::memcpy(out, places + 10 - count, 10);
  return out + count;
}

uint32_t Magnitude(int value) {
  // The magnitude of INT_MIN does not fit an int, but does fit its unsigned counterpart.
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// The plain decimal text of value at out (room for eleven bytes); the end of the text.
inline char* FormatPlainInt(char* out, int value) {
  if (value < 0) *out++ = '-';
  return FormatMagnitude(out, Magnitude(value));
}

// The decimal text of value at out, in the form WriteInt describes; the end of the text.
char* FormatInt(char* out, int value, bool padToDigits, int digits) {
  if (!padToDigits || digits <= 0) {
    char plain[24];
    const size_t length = static_cast<size_t>(FormatPlainInt(plain, value) - plain);
    std::memcpy(out, plain, length);
    return out + length;
  }
  char plain[16];
  const int count = static_cast<int>(FormatMagnitude(plain, Magnitude(value)) - plain);
  if (value < 0) *out++ = '-';
  if (count < digits) {
    // Leading zeros up to the digit count, then the trailing zeros off (never the last digit).
    const int zeros = digits - count;
    std::memset(out, '0', static_cast<size_t>(zeros));
    std::memcpy(out + zeros, plain, static_cast<size_t>(count));
    int length = digits;
    while (length > 1 && out[length - 1] == '0') --length;
    return out + length;
  }
  std::memcpy(out, plain, static_cast<size_t>(count));
  return out + count;
}

// The longest coordinate line: "X", sign and ten digits, "Y", the same, a three-letter
// command, "*" and CR LF.
constexpr unsigned kMaxCoordsLine = 1 + 11 + 1 + 11 + 3 + 1 + 2;

// "X<x>Y<y><command>" with the star and line end asked for, at out (room for kMaxCoordsLine
// bytes); the end of the line.
inline char* FormatCoordsLine(char* out, int x, int y, char const* command, size_t commandLength,
                              bool padToDigits, bool withStar, bool endLine) {
  *out++ = 'X';
  out = padToDigits ? FormatInt(out, x, true, 6) : FormatPlainInt(out, x);
  *out++ = 'Y';
  out = padToDigits ? FormatInt(out, y, true, 6) : FormatPlainInt(out, y);
  std::memcpy(out, command, commandLength);
  out += commandLength;
  if (withStar) *out++ = '*';
  if (endLine) {
    *out++ = '\r';
    *out++ = '\n';
  }
  return out;
}

}  // namespace

bool CGERBER_Writer::WriteInt(int value, bool padToDigits, int digits) {
  if (writerBuffer == nullptr) return false;
  char* const end = FormatInt(numberText, value, padToDigits, digits);
  return Put(numberText, static_cast<int>(end - numberText));
}

bool CGERBER_Writer::WriteDouble(double value, bool fixedFormat, unsigned width,
                                 unsigned decimals) {
  if (writerBuffer == nullptr) return false;
  if (!std::isfinite(value)) value = 0.0;
  char* const end = numberText + sizeof numberText;
  if (fixedFormat && width >= 1 && width <= 6 && decimals >= 1 && decimals <= 6) {
    char digits[400];
    const auto r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                                 static_cast<int>(decimals));
    if (r.ec != std::errc()) return false;
    const int count = static_cast<int>(r.ptr - digits);
    const int pad = static_cast<int>(width) > count ? static_cast<int>(width) - count : 0;
    std::memset(numberText, ' ', static_cast<size_t>(pad));
    std::memcpy(numberText + pad, digits, static_cast<size_t>(count));
    return Put(numberText, pad + count);
  }
  const auto r = std::to_chars(numberText, end, value, std::chars_format::fixed);
  if (r.ec != std::errc()) return false;
  return Put(numberText, static_cast<int>(r.ptr - numberText));
}

char const* CGERBER_Writer::GetCommandText(eGERBER_RECORDTYPE type) {
  switch (type) {
    case GerberRecordAD: return "AD";
    case GerberRecordFS: return "FS";
    case GerberRecordSR: return "SR";
    case GerberRecordD01: return "D01";
    case GerberRecordD02: return "D02";
    case GerberRecordD03: return "D03";
    case GerberRecordG36: return "G36";
    case GerberRecordG37: return "G37";
    case GerberRecordM02: return "M02";
    case ExcellonRecordM00M30: return "M30";
    case ExcellonRecordM48: return "M48";
    case ExcellonRecordM95: return "%";
    case ExcellonRecordM71: return "M71";
    case ExcellonRecordM72: return "M72";
    case GerberRecordCoordinates: return "";
    default: return nullptr;
  }
}

bool CGERBER_Writer::WriteCommand(eGERBER_RECORDTYPE type, bool withStar, bool endLine) {
  if (writerBuffer == nullptr) return false;
  char const* text = GetCommandText(type);
  // The command, its star and its line end go to the buffer as one piece.
  char line[8];
  size_t length = 0;
  if (text != nullptr) {
    length = std::strlen(text);
    std::memcpy(line, text, length);
  }
  if (withStar) line[length++] = '*';
  if (endLine) {
    line[length++] = '\r';
    line[length++] = '\n';
  }
  return Put(line, static_cast<int>(length)) && text != nullptr;
}

bool CGERBER_Writer::WriteCoords(int x, int y, eGERBER_RECORDTYPE type, bool padToDigits,
                                 int /*digits: always 6*/, bool withStar, bool endLine) {
  if (type != GerberRecordD01 && type != GerberRecordD02 && type != GerberRecordD03 &&
      type != GerberRecordCoordinates)
    return false;
  if (writerBuffer == nullptr) return false;
  char const* command = GetCommandText(type);
  return PutCoordsLine(x, y, command, std::strlen(command), padToDigits, withStar, endLine);
}

bool CGERBER_Writer::WriteDrawRun(int const* xy, size_t numPoints) {
  if (writerBuffer == nullptr) return false;
  bool ok = true;
  for (size_t i = 0; i < numPoints; ++i) {
    unsigned char* room = writerBuffer->ReserveBytes(kMaxCoordsLine);
    if (room == nullptr) {
      failed = true;
      ok = false;
      continue;
    }
    char* const line = reinterpret_cast<char*>(room);
    char* const end = FormatCoordsLine(line, xy[2 * i], xy[2 * i + 1], i == 0 ? "D02" : "D01", 3,
                                       false, true, true);
    writerBuffer->CommitBytes(static_cast<unsigned>(end - line));
  }
  return ok;
}

bool CGERBER_Writer::PutCoordsLine(int x, int y, char const* command, size_t commandLength,
                                   bool padToDigits, bool withStar, bool endLine) {
  // The whole line is formatted straight into the buffer.
  unsigned char* room = writerBuffer->ReserveBytes(kMaxCoordsLine);
  if (room == nullptr) {
    failed = true;
    return false;
  }
  char* const line = reinterpret_cast<char*>(room);
  char* const end =
      FormatCoordsLine(line, x, y, command, commandLength, padToDigits, withStar, endLine);
  writerBuffer->CommitBytes(static_cast<unsigned>(end - line));
  return true;
}
