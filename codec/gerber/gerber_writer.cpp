#include "gerber_writer.h"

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

// The decimal text of value at out, in the form WriteInt describes; the end of the text.
char* FormatInt(char* out, int value, bool padToDigits, int digits) {
  // The magnitude of INT_MIN does not fit an int.
  const int64_t wide = value;
  const uint64_t magnitude = static_cast<uint64_t>(wide < 0 ? -wide : wide);
  char plain[24];
  const auto r = std::to_chars(plain, plain + sizeof plain, magnitude);
  const int count = static_cast<int>(r.ptr - plain);
  if (value < 0) *out++ = '-';
  if (padToDigits && digits > 0 && count < digits) {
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
  bool ok = text != nullptr;
  if (text != nullptr && text[0] != '\0') ok = WriteString(text, -1) && ok;
  if (withStar) ok = Put("*", 1) && ok;
  if (endLine) ok = Put("\r\n", 2) && ok;
  return ok;
}

bool CGERBER_Writer::WriteCoords(int x, int y, eGERBER_RECORDTYPE type, bool padToDigits,
                                 int /*digits: always 6*/, bool withStar, bool endLine) {
  if (type != GerberRecordD01 && type != GerberRecordD02 && type != GerberRecordD03 &&
      type != GerberRecordCoordinates)
    return false;
  if (writerBuffer == nullptr) return false;
  // The whole line is formatted here and handed to the buffer at once.
  char* out = numberText;
  *out++ = 'X';
  out = FormatInt(out, x, padToDigits, 6);
  *out++ = 'Y';
  out = FormatInt(out, y, padToDigits, 6);
  char const* command = GetCommandText(type);
  const size_t length = std::strlen(command);
  std::memcpy(out, command, length);
  out += length;
  if (withStar) *out++ = '*';
  if (endLine) {
    *out++ = '\r';
    *out++ = '\n';
  }
  return Put(numberText, static_cast<int>(out - numberText));
}
