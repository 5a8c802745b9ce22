#pragma once

// The markup file: a plain text file of the document's markup entities (see README.md in this
// folder for the form and its limits). The reader validates a whole file before anything is
// made from it; the writer writes every field of the entities it knows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CVORNBaseApplicationInterface;

namespace markupcodec {

// Files above this size are refused before they are read.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;
// A face name holds at most this many bytes (the markup defaults keep no longer one).
constexpr size_t kMaxFaceName = 1023;
// A text holds at most this many bytes.
constexpr size_t kMaxText = size_t{1} << 20;
// No entity holds more coordinate values than this.
constexpr uint64_t kMaxValues = uint64_t{1} << 24;

// The first line of every markup file, without its line end.
constexpr std::string_view kFirstLine = "quillon-markup 1";

// One entity line as read, before an entity is made of it. The meaning of a, b and the flags
// depends on the kind (an enumBaseEntityType code):
//   polyline  a width
//   polygon   flag polarity
//   point     a width, flag polarity
//   circle    a radius, b pen width, flag filled
//   arc       a radius as stored, b pen width
//   ellipse   a half major axis, b half minor axis, flag filled
//   text      a size, b angle, vertical and horizontal justification, text, font
struct SMarkupRecord {
  int32_t kind = 0;
  int32_t subType = 0;
  uint16_t attribute = 0;
  unsigned char rgb[3] = {0, 0, 0};
  std::vector<double> xy;
  std::vector<double> z;
  double a = 0.0;
  double b = 0.0;
  bool flag = false;
  uint8_t verticalJustification = 0;
  uint8_t horizontalJustification = 0;
  std::string text;
  bool hasFont = false;
  std::string faceName;
  int32_t fontCodes[4] = {0, 0, 0, 0};  // family, style, weight, underline
};

// What the reader hands to its caller, line by line; answering false stops the read, which
// then fails. The record and its arrays are valid for the call only (the reader reuses it).
class CVORNMarkupSink {
 public:
  virtual ~CVORNMarkupSink() = default;
  virtual bool Units(double metersPerUnit, double userUnit) = 0;
  virtual bool Entity(SMarkupRecord const& record) = 0;
};

// Whether an entity of the kind (an enumBaseEntityType code) with these many XY and Z values has
// a line in the form: XY values in pairs, as many as the kind takes (arc 6, circle 2, ellipse 4,
// point and text 2, polyline at least 4, polygon at least 6), no more than kMaxValues, and no Z
// value or one per point. The reader refuses every other line and the writer every other entity.
bool CountsFitKind(int32_t kind, int64_t xyCount, int64_t zCount);

// Reads a whole markup file held in bytes. True only when every rule of the form held to the
// last byte; the sink may have been called before a later fault was found.
bool ReadMarkup(std::string_view bytes, CVORNMarkupSink& sink);

// Writes the markup list of the document (category 2) into out. False, with out unspecified,
// when the list holds an entity of a kind or with a value the form cannot hold (a polyline
// with bulges, an elliptic arc, a value that is not finite, a string out of the limits, counts
// of values CountsFitKind refuses).
bool WriteMarkup(CVORNBaseApplicationInterface& document, double metersPerUnit, double userUnit,
                 std::string& out);

}  // namespace markupcodec
