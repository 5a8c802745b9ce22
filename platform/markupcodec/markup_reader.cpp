// The markup file's reader: line by line over bytes already in memory, each rule checked before
// a value is used, so a file that breaks any of them is refused as a whole.

#include <charconv>
#include <cmath>
#include <cstring>

#include "markup_format.h"
#include "vorn_types.h"

namespace markupcodec {
namespace {

// The blank-separated tokens of one line.
class CTokens {
 public:
  explicit CTokens(std::string_view line) : rest(line) {}

  // The next token; false at the end of the line or on an empty token (two blanks in a row, a
  // blank at either end).
  bool Next(std::string_view& token) {
    if (done) return false;
    size_t blank = rest.find(' ');
    token = rest.substr(0, blank);
    if (blank == std::string_view::npos) {
      done = true;
    } else {
      rest.remove_prefix(blank + 1);
      if (rest.empty()) return false;  // a blank at the end
    }
    return !token.empty();
  }
  bool AtEnd() const { return done; }
  // Bytes not yet taken: a bound on how many more tokens the line can hold.
  size_t Remaining() const { return done ? 0 : rest.size(); }

  bool Keyword(std::string_view expected) {
    std::string_view token;
    return Next(token) && token == expected;
  }

  bool Double(double& value) {
    std::string_view token;
    if (!Next(token)) return false;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value,
                                        std::chars_format::general);
    return error == std::errc() && end == token.data() + token.size() && std::isfinite(value);
  }

  bool Integer(int64_t low, int64_t high, int64_t& value) {
    std::string_view token;
    if (!Next(token)) return false;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size() && value >= low &&
           value <= high;
  }

  template <class I>
  bool IntegerAs(int64_t low, int64_t high, I& out) {
    int64_t value = 0;
    if (!Integer(low, high, value)) return false;
    out = static_cast<I>(value);
    return true;
  }

  bool Flag(bool& out) {
    int64_t value = 0;
    if (!Integer(0, 1, value)) return false;
    out = value == 1;
    return true;
  }

  // A count of values followed by those values; the count is checked against the limit and
  // against what the rest of the line can hold before anything is reserved.
  bool Values(std::vector<double>& values) {
    int64_t count = 0;
    if (!Integer(0, static_cast<int64_t>(kMaxValues), count)) return false;
    if (static_cast<uint64_t>(count) > Remaining() / 2 + 1) return false;
    values.clear();
    values.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      double v = 0.0;
      if (!Double(v)) return false;
      values.push_back(v);
    }
    return true;
  }

  // A byte count and the bytes in lowercase hex ("-" when empty). Zero bytes are refused: the
  // entities keep their strings zero-terminated.
  bool String(size_t limit, std::string& out) {
    int64_t count = 0;
    std::string_view hex;
    if (!Integer(0, static_cast<int64_t>(limit), count) || !Next(hex)) return false;
    out.clear();
    if (count == 0) return hex == "-";
    if (hex.size() != static_cast<size_t>(count) * 2) return false;
    out.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) {
      int high = Nibble(hex[2 * i]);
      int low = Nibble(hex[2 * i + 1]);
      if (high < 0 || low < 0) return false;
      out[i] = static_cast<char>(high * 16 + low);
      if (out[i] == '\0') return false;
    }
    return true;
  }

 private:
  static int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  std::string_view rest;
  bool done = false;
};

// The lines of the file; each must end in LF, a CR before it is dropped.
class CLines {
 public:
  explicit CLines(std::string_view bytes) : bytes(bytes) {}
  bool Next(std::string_view& line) {
    size_t end = bytes.find('\n', position);
    if (end == std::string_view::npos) return false;
    line = bytes.substr(position, end - position);
    position = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  bool AtEnd() const { return position == bytes.size(); }

 private:
  std::string_view bytes;
  size_t position = 0;
};

struct SKind {
  std::string_view keyword;
  int32_t code;
  bool hasAttribute;
  int64_t minXY;  // at least this many XY values
  int64_t exactXY;  // exactly this many, when not 0
};

constexpr SKind kKinds[] = {
    {"polyline", BaseEntityPolyline, true, 4, 0}, {"polygon", BaseEntityPolygon, true, 6, 0},
    {"point", BaseEntityPoint, true, 2, 2},       {"circle", BaseEntityCircle, true, 2, 2},
    {"arc", BaseEntityArc, true, 6, 6},           {"ellipse", BaseEntityEllipse, false, 4, 4},
    {"text", BaseEntityText, true, 2, 2},
};

}  // namespace

bool CountsFitKind(int32_t kind, int64_t xyCount, int64_t zCount) {
  const int64_t limit = static_cast<int64_t>(kMaxValues);
  if (xyCount < 0 || xyCount > limit || xyCount % 2 != 0 || zCount < 0 || zCount > limit)
    return false;
  if (zCount != 0 && zCount != xyCount / 2) return false;
  for (SKind const& k : kKinds) {
    if (k.code == kind)
      return xyCount >= k.minXY && (k.exactXY == 0 || xyCount == k.exactXY);
  }
  return false;
}

namespace {

bool ReadEntity(std::string_view line, SMarkupRecord& r) {
  CTokens t(line);
  std::string_view keyword;
  if (!t.Next(keyword)) return false;
  SKind const* kind = nullptr;
  for (SKind const& k : kKinds)
    if (k.keyword == keyword) kind = &k;
  if (kind == nullptr) return false;
  r.kind = kind->code;
  r.attribute = 0;
  if (!t.IntegerAs(INT32_MIN, INT32_MAX, r.subType)) return false;
  if (kind->hasAttribute && !t.IntegerAs(0, 65535, r.attribute)) return false;
  for (unsigned char& c : r.rgb)
    if (!t.IntegerAs(0, 255, c)) return false;
  if (!t.Values(r.xy) || !t.Values(r.z)) return false;
  if (!CountsFitKind(kind->code, static_cast<int64_t>(r.xy.size()),
                     static_cast<int64_t>(r.z.size())))
    return false;

  r.a = r.b = 0.0;
  r.flag = false;
  r.hasFont = false;
  r.text.clear();
  r.faceName.clear();
  bool ok = false;
  switch (r.kind) {
    case BaseEntityPolyline:
      ok = t.Double(r.a);
      break;
    case BaseEntityPolygon:
      ok = t.Flag(r.flag);
      break;
    case BaseEntityPoint:
      ok = t.Double(r.a) && t.Flag(r.flag);
      break;
    case BaseEntityCircle:
      ok = t.Double(r.a) && t.Double(r.b) && t.Flag(r.flag);
      break;
    case BaseEntityArc:
      ok = t.Double(r.a) && t.Double(r.b);
      break;
    case BaseEntityEllipse:
      ok = t.Double(r.a) && t.Double(r.b) && t.Flag(r.flag);
      break;
    case BaseEntityText: {
      ok = t.Double(r.a) && t.Double(r.b) && t.IntegerAs(0, 255, r.verticalJustification) &&
           t.IntegerAs(0, 255, r.horizontalJustification) && t.String(kMaxText, r.text);
      std::string_view font;
      ok = ok && t.Next(font);
      if (ok && font == "font") {
        r.hasFont = true;
        ok = t.String(kMaxFaceName, r.faceName);
        for (int32_t& code : r.fontCodes) ok = ok && t.IntegerAs(INT32_MIN, INT32_MAX, code);
      } else {
        ok = ok && font == "nofont";
      }
      break;
    }
  }
  return ok && t.AtEnd();
}

}  // namespace

bool ReadMarkup(std::string_view bytes, CVORNMarkupSink& sink) {
  if (bytes.size() > kMaxFileSize) return false;
  // Nothing a Gerber file needs may appear anywhere in a markup file.
  if (bytes.find_first_of("*%") != std::string_view::npos) return false;
  CLines lines(bytes);
  std::string_view line;
  if (!lines.Next(line) || line != kFirstLine) return false;
  // The comment block of the header.
  while (lines.Next(line) && !line.empty() && line.front() == '#') {
  }
  {
    CTokens t(line);
    double metersPerUnit = 0.0, userUnit = 0.0;
    if (!t.Keyword("units") || !t.Double(metersPerUnit) || !t.Double(userUnit) || !t.AtEnd())
      return false;
    if (!(metersPerUnit > 0.0) || !(userUnit > 0.0)) return false;
    if (!sink.Units(metersPerUnit, userUnit)) return false;
  }
  int64_t count = 0;
  {
    if (!lines.Next(line)) return false;
    CTokens t(line);
    if (!t.Keyword("count") || !t.Integer(0, static_cast<int64_t>(bytes.size() / 16), count) ||
        !t.AtEnd())
      return false;
  }
  SMarkupRecord record;
  for (int64_t i = 0; i < count; ++i) {
    if (!lines.Next(line) || !ReadEntity(line, record) || !sink.Entity(record)) return false;
  }
  if (!lines.Next(line)) return false;
  CTokens t(line);
  int64_t endCount = -1;
  if (!t.Keyword("end") || !t.Integer(0, INT64_MAX, endCount) || !t.AtEnd() || endCount != count)
    return false;
  return lines.AtEnd();
}

}  // namespace markupcodec
