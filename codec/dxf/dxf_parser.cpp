/*
 * Splits a DXF file into lines and reads numbers, text and record names from the line held last.
 * ReadLineIntoBuffer has to run first: it takes a line from the buffered stream through ReadLine,
 * stores its length and sets the read position to 0. The typed reads then work on that one line
 * and leave the position alone, so a line can be read in several ways until the next one
 * overwrites it. At the end of the input the length becomes 0, which makes each typed read fail.
 */
#include "dxf_parser.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// The "C" locale for the slow path of real numbers, made once.
locale_t CLocale() {
  // A function static is initialised once even when several threads arrive together, and it is
  // kept for the life of the process.
  static locale_t const c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// The bytes that end a line: line feed, carriage return and zero.
constexpr struct SLineEnds {
  // The table is filled at compile time, so the scan costs one lookup per byte. Its 256 entries
  // cover every unsigned char, so no byte from the file can index outside it.
  bool ends[256] = {};
  constexpr SLineEnds() {
    ends[static_cast<unsigned char>('\n')] = true;
    ends[static_cast<unsigned char>('\r')] = true;
    ends[0] = true;
  }
} kLineEnds;

// The first line feed, carriage return or zero byte in [from, to), or to. DXF lines are a few
// bytes long: one pass over them costs less than a library search per byte kind.
unsigned char* LineEnd(unsigned char* from, unsigned char* to) {
  while (from < to && !kLineEnds.ends[*from]) ++from;
  return from;
}

// A fixed set of characters in place of isspace, whose answer depends on the process locale.
bool IsCSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The keys are views of string literals, which live as long as the program, so the map can refer
// to them without copies. Names known but not supported get a type of their own, which keeps them
// apart from names not found at all.
struct SDXF_NameTable {
  std::unordered_map<std::string_view, eDXF_RECORDTYPE> names;
  SDXF_NameTable() {
    static constexpr std::pair<char const*, eDXF_RECORDTYPE> kKnown[] = {
        {"ARC", eDXF_ARC},         {"BLOCK", eDXF_BLOCK},       {"CIRCLE", eDXF_CIRCLE},
        {"ELLIPSE", eDXF_ELLIPSE}, {"ENDBLK", eDXF_ENDBLK},     {"ENDSEC", eDXF_ENDSEC},
        {"ENDTAB", eDXF_ENDTAB},   {"EOF", eDXF_EOF},           {"INSERT", eDXF_INSERT},
        {"LAYER", eDXF_LAYER},     {"LINE", eDXF_LINE},         {"LWPOLYLINE", eDXF_LWPOLYLINE},
        {"POINT", eDXF_POINT},     {"POLYLINE", eDXF_POLYLINE}, {"SECTION", eDXF_SECTION},
        {"SEQEND", eDXF_SEQEND},   {"SOLID", eDXF_SOLID},       {"TABLE", eDXF_TABLE},
        {"TEXT", eDXF_TEXT},       {"VERTEX", eDXF_VERTEX},
    };
    static constexpr char const* kUnsupported[] = {
        "3DFACE",       "3DSOLID",  "ACAD_PROXY_ENTITY",
        "APPID",        "ATTDEF",   "ATTRIB",
        "BLOCK_RECORD", "BODY",     "DIMENSION",
        "DIMSTYLE",     "HATCH",    "IMAGE",
        "LEADER",       "LTYPE",    "MLINE",
        "MTEXT",        "OLEFRAME", "OLE2FRAME",
        "RAY",          "REGION",   "SHAPE",
        "SPLINE",       "STYLE",    "TOLERANCE",
        "TRACE",        "UCS",      "VIEW",
        "VIEWPORT",     "VPORT",    "WIPEOUT",
        "XLINE",
    };
    for (auto const& [name, type] : kKnown) names.emplace(name, type);
    for (char const* name : kUnsupported) names.emplace(name, eDXF_UNSUPPORTED);
  }
};

}  // namespace

int CDXF_ParserBuffer::ReadLine(int maxLength, unsigned char* line) {
  if (line == nullptr || maxLength <= 0) return -1;
  line[0] = '\0';
  if (buffer == nullptr) return -1;
  // One byte stays reserved for the terminating zero, so a line with maxLength 4096 stores at most
  // 4095 bytes.
  const int room = maxLength - 1;
  int stored = 0;
  bool consumed = false;
  bool dropping = false;  // after a carriage return: up to the next line feed
  for (;;) {
    if (readPointer >= dataEnd) {
      // Refill at the logical read position; the end of the input ends the line.
      if (!FillBuffer(bufferStartPosition + (dataEnd - buffer)) || readPointer >= dataEnd) break;
    }
    // The flag outlives a refill, so a carriage return at the very end of one buffer still finds
    // its line feed in the next. For "  0" followed by both characters, three bytes are stored and
    // the pair counts as one line end.
    if (dropping) {
      auto* lf = static_cast<unsigned char*>(
          std::memchr(readPointer, '\n', static_cast<size_t>(dataEnd - readPointer)));
      if (lf == nullptr) {
        readPointer = dataEnd;
        continue;
      }
      readPointer = lf + 1;
      break;
    }
    unsigned char* p = LineEnd(readPointer, dataEnd);
    if (p > readPointer) {
      consumed = true;
      const long run = p - readPointer;
      // When the line is full this gives 0, yet the read pointer still moves past the run. The
      // excess is consumed with its own line and does not turn up as the next one.
      const int take = static_cast<int>(std::min<long>(run, room - stored));
      if (take > 0) {
        std::memcpy(line + stored, readPointer, static_cast<size_t>(take));
        stored += take;
      }
      readPointer = p;
    }
    // The data ended before the line did. The loop refills and appends to what is already stored.
    if (p == dataEnd) continue;
    consumed = true;
    const unsigned char end = *p;
    readPointer = p + 1;
    if (end == '\r') {
      dropping = true;
      continue;
    }
    break;
  }
  line[stored] = '\0';
  // An empty line returns 0 because its line end was consumed; only when nothing was read at all
  // does the caller get -1.
  return consumed ? stored : -1;
}

CDXF_Parser::CDXF_Parser(std::string const& name) : fileName(name) { SetPath(fileName.c_str()); }

CDXF_Parser::~CDXF_Parser() = default;

// The buffer type named here is the one GetBuffer casts to, so the two have to change together.
bool CDXF_Parser::OpenFile() { return OpenForReading<CDXF_ParserBuffer>(); }

long long CDXF_Parser::SetFilePosition(long long position) {
  if (parserBuffer == nullptr) return -1;
  return parserBuffer->SetStreamPosition(position);
}

bool CDXF_Parser::ReadLineIntoBuffer() {
  unsigned char* line = LineBuffer();
  const int n = parserBuffer != nullptr ? GetBuffer()->ReadLine(LineCapacity(), line) : -1;
  if (n < 0) {
    // Wipes the whole line, so that no text of the previous one can be read after the end of the
    // input.
    std::memset(line, 0, static_cast<size_t>(LineCapacity()));
    SetLineLength(0);
    return false;
  }
  // ReadLine stops at a zero byte, so its count is the text's length.
  SetLineLength(n);
  SetCurOperBufPosition(0);
  return true;
}

// An empty line and the end of the input look the same here. ReadLineIntoBuffer tells them apart.
std::string CDXF_Parser::GetLine() {
  if (!ReadLineIntoBuffer()) return std::string();
  return std::string(reinterpret_cast<char const*>(LineBuffer()),
                     static_cast<size_t>(GetCurOperBufferSize()));
}

// Checks only the lower bound; each caller compares the index with the line length itself.
int CDXF_Parser::StartIndex(int position) const {
  if (position == -1) return static_cast<int>(GetCurOperBufPosition());
  if (position < 0) return -1;
  return position;
}

bool CDXF_Parser::ReadInt(int& value, int position) {
  int i = StartIndex(position);
  const int n = GetCurOperBufferSize();
  if (i < 0 || i >= n) return false;
  unsigned char const* line = LineBuffer();
  while (i < n && line[i] == ' ') ++i;
  if (i >= n) return false;
  bool negative = false;
  if (line[i] == '-' || line[i] == '+') {
    negative = line[i] == '-';
    ++i;
  }
  if (i >= n || line[i] < '0' || line[i] > '9') return false;
  // Accumulated in 64 bits; a number outside the 32-bit range is no number.
  int64_t number = 0;
  for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i) {
    number = number * 10 + (line[i] - '0');
    // Stops as soon as the value passes 2147483648, so long digit strings cannot overflow the
    // 64-bit sum. That one value above the 32-bit maximum is let through because it is valid with
    // a minus sign; without one, the test after the loop rejects it.
    if (number > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) number = -number;
  if (number > INT32_MAX || number < INT32_MIN) return false;
  value = static_cast<int>(number);
  return true;
}

bool CDXF_Parser::ReadDouble(double& value, int position) {
  int i = StartIndex(position);
  const int n = GetCurOperBufferSize();
  if (i < 0 || i >= n) return false;
  char const* line = reinterpret_cast<char const*>(LineBuffer());
  while (i < n && line[i] == ' ') ++i;
  if (i >= n) return false;
  // As the C library's conversion in the "C" locale: white space, one sign, the number.
  int k = i;
  while (k < n && IsCSpace(static_cast<unsigned char>(line[k]))) ++k;
  bool negative = false;
  // from_chars does not accept a plus sign, so the sign is taken off by hand and applied to the
  // result.
  if (k < n && (line[k] == '-' || line[k] == '+')) {
    negative = line[k] == '-';
    ++k;
  }
  double number = 0.0;
  // Parses the longest number at the start and ignores what follows: "1.5abc" gives 1.5. The
  // result is independent of the locale and needs no terminating zero.
  const auto r = std::from_chars(line + k, line + n, number, std::chars_format::general);
  if (r.ec == std::errc() && r.ptr != line + k) {
    value = negative ? -number : number;
    return true;
  }
  // Out of range, hexadecimal or no number at all: the slow path gives what atof gives.
  value = strtod_l(line + i, nullptr, CLocale());
  return true;
}

bool CDXF_Parser::ReadString(std::string& text, int position) {
  const int i = StartIndex(position);
  const int n = GetCurOperBufferSize();
  if (i < 0 || i >= n) return false;
  char const* line = reinterpret_cast<char const*>(LineBuffer());
  int end = i;
  while (end < n && line[end] != '\r' && line[end] != '\n' && line[end] != '\0') ++end;
  // Appends, so a caller that wants only this line has to clear the text first, as the string
  // record does through ResetVariables.
  text.append(line + i, static_cast<size_t>(end - i));
  return true;
}

bool CDXF_Parser::ReadEntityType(eDXF_RECORDTYPE& type, int position) {
  static SDXF_NameTable const table;
  int i = StartIndex(position);
  const int n = GetCurOperBufferSize();
  if (i < 0 || i >= n) return false;
  char const* line = reinterpret_cast<char const*>(LineBuffer());
  while (i < n && line[i] == ' ') ++i;
  if (i >= n) return false;
  // The whole rest of the line is the key. A blank behind the name is part of it, so "LINE " is
  // not found and gives eDXF_UNKNOWN.
  const auto it = table.names.find(std::string_view(line + i, static_cast<size_t>(n - i)));
  type = it != table.names.end() ? it->second : eDXF_UNKNOWN;
  return true;
}

// Reads from the stream and not from the current line, which stays as it was.
bool CDXF_Parser::GetBytes(unsigned count, unsigned size, unsigned char* out) {
  if (parserBuffer == nullptr || out == nullptr) return false;
  return parserBuffer->ReadBytes(count, size, out);
}

// Examples: "  0", an empty line and "abc" count as zero, while "05" does not, because the 5
// follows the leading zero. ReadInt differs here, as it fails when there is no digit.
bool CDXF_Parser::IsZeroByAtoi() const {
  unsigned char const* line = LineBuffer();
  const int n = GetCurOperBufferSize();
  int i = 0;
  while (i < n && IsCSpace(line[i])) ++i;
  if (i < n && (line[i] == '-' || line[i] == '+')) ++i;
  for (; i < n && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (line[i] != '0') return false;
  }
  return true;
}
