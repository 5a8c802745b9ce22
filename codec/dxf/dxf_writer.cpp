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
  // A save keeps one rounding step, so its decimals are worked out once.
  if (precision != decimalsPrecision) {
    decimalsPrecision = precision;
    decimalsOfPrecision = precision > 0.0 && precision < 1.0 ? GridDecimals(precision) : 0;
  }
  char* p = groupBuffer + n + FormatDoubleWith(value, precision, decimalsOfPrecision, groupBuffer + n);
  *p++ = '\r';
  *p++ = '\n';
  return WriteString(groupBuffer, static_cast<int>(p - groupBuffer));
}

int CDXF_Writer::GridDecimals(double precision) {
  const double d = std::trunc(0.0001 - std::log10(precision));
  if (!(d > 0.0)) return 0;
  return d > 17.0 ? 17 : static_cast<int>(d);
}

int CDXF_Writer::FormatDouble(double value, double precision, char* out) {
  return FormatDoubleWith(value, precision, -1, out);
}

int CDXF_Writer::FormatDoubleWith(double value, double precision, int gridDecimals, char* out) {
  char* const end = out + kTextBufferSize - 1;
  if (precision > 0.0 && precision < 1.0) {
    const double r = std::fabs(std::fmod(value, precision) / precision);
    if (r < 1e-6 || std::fabs(r - 1.0) < 1e-6) {
      const int decimals = gridDecimals >= 0 ? gridDecimals : GridDecimals(precision);
      if (decimals > 0) {
        const double moved = value >= 0.0 ? value + precision * 1e-6 : value - precision * 1e-6;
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
