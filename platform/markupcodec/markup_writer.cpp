// The markup file's writer: every field of each markup entity, numbers in the C locale's
// shortest form that reads back exactly, strings as hex.

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "application_interface.h"
#include "arc.h"
#include "ellipse.h"
#include "markup_format.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "text.h"

namespace markupcodec {
namespace {

// The fixed comment block after the first line. It is the same in every file and makes every
// file longer than 512 bytes, so that no reader of small command files takes one.
constexpr char kHeader[] =
    "# Markup drawn over a layout: one entity a line after the count line.\n"
    "# Numbers are written in the C locale, doubles with 17 significant digits.\n"
    "# Strings are a byte count followed by the bytes in lowercase hex, - when empty.\n"
    "# units: meters per coordinate step, then the step in user units.\n"
    "# polyline subtype attribute red green blue xy-count xy... z-count z... width\n"
    "# polygon subtype attribute red green blue xy-count xy... z-count z... polarity\n"
    "# point subtype attribute red green blue 2 x y z-count z... width polarity\n"
    "# circle subtype attribute red green blue 2 x y z-count z... radius pen filled\n"
    "# arc subtype attribute red green blue 6 centre start end z-count z... radius pen\n"
    "# ellipse subtype red green blue 4 centre axis-end z-count z... major minor filled\n"
    "# text subtype attribute red green blue 2 x y z-count z... size angle vertical\n"
    "#   horizontal string, then font face family style weight underline, or nofont\n"
    "# end repeats the count; nothing follows it.\n";

// Builds lines of tokens with exactly one blank between them, since the reader refuses two blanks
// in a row or one at either end. Word("count"), Integer(3) and EndLine() give "count 3" and a line
// feed.
class CWriter {
 public:
  explicit CWriter(std::string& out) : out(out) {}

  void Word(char const* word) {
    Separate();
    out += word;
  }
  bool Double(double value) {
    // The reader refuses infinities and NaN, so they must not get into a file. The test comes
    // before Separate, so a refused value adds nothing to the line.
    if (!std::isfinite(value)) return false;
    char buffer[32];
    // With 17 significant digits every double reads back to the same value: 0.1 becomes
    // 0.10000000000000001, while 2.5 stays 2.5. The longest result, with sign, point and a
    // three-digit exponent, has 24 characters and fits the buffer.
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    if (error != std::errc()) return false;
    Separate();
    out.append(buffer, end);
    return true;
  }
  void Integer(int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error is ignored.
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    Separate();
    out.append(buffer, end);
  }
  // Writes two tokens, the byte count and the hex digits: "Ab" becomes 2 4162. The limit applies
  // to the bytes, not to the digits, and must be the one the reader uses for the same field.
  bool String(char const* text, size_t limit) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > limit) return false;
    Integer(static_cast<int64_t>(n));
    Separate();
    // A null or empty string still needs a second token, because the reader takes an empty token
    // for a fault; the result is 0 and a hyphen.
    if (n == 0) {
      out += '-';
      return true;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
      // Where char is signed, a byte above 127 would be negative and index in front of kDigits. As
      // unsigned, 0xE9 gives 14 and 9, written e9.
      unsigned char c = static_cast<unsigned char>(text[i]);
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
    return true;
  }
  void EndLine() {
    out += '\n';
    // The next token starts a line and must not get a blank in front of it.
    first = true;
  }

 private:
  void Separate() {
    if (!first) out += ' ';
    first = false;
  }
  std::string& out;
  bool first = true;
};

bool Coordinates(CWriter& w, SVORN2DBaseEntity& e) {
  // The reader applies the same test, so counts it would refuse fail the save instead of making a
  // file that cannot be loaded. It also bounds both loops below.
  if (!CountsFitKind(e.GetBaseEntityType(), e.numXYCoords, e.numZCoords)) return false;
  w.Integer(e.numXYCoords);
  for (int i = 0; i < e.numXYCoords; ++i)
    if (!w.Double(e.GetXYCoord(i))) return false;
  // The Z count is written even when it is 0, because the reader expects it on each line. An arc
  // with heights has 6 XY values and 3 Z values, one per point.
  w.Integer(e.numZCoords);
  for (int i = 0; i < e.numZCoords; ++i)
    if (!w.Double(e.GetZCoord(i))) return false;
  return true;
}

// Writes the tokens every entity line begins with, in the order ReadEntity takes them. A negative
// attribute means that the kind has none and leaves the token out, as the ellipse needs; its entry
// in the reader's table has hasAttribute false.
void Head(CWriter& w, char const* keyword, int32_t subType, int attribute, SVORNBaseEntity& e) {
  w.Word(keyword);
  w.Integer(subType);
  if (attribute >= 0) w.Integer(attribute);
  w.Integer(e.red);
  w.Integer(e.green);
  w.Integer(e.blue);
}

// Writes one entity without its line end. On false part of the line may already be in the output,
// so the caller has to give up the whole text.
bool WriteEntity(CWriter& w, SVORNBaseEntity* base) {
  auto* e = dynamic_cast<SVORN2DBaseEntity*>(base);
  // A null entry in the list ends here as well, since the cast of a null pointer gives null.
  if (e == nullptr) return false;
  switch (e->GetBaseEntityType()) {
    case BaseEntityPolyline: {
      auto* p = dynamic_cast<SVORN2DBasePolyline*>(e);
      // The line has no place for bulges; writing the polyline without them would change its shape
      // without notice.
      if (p == nullptr || p->numBulges != 0) return false;
      Head(w, "polyline", p->subType, p->attribute, *p);
      return Coordinates(w, *p) && w.Double(p->width);
    }
    case BaseEntityPolygon: {
      auto* p = dynamic_cast<SVORN2DBasePolygon*>(e);
      if (p == nullptr) return false;
      Head(w, "polygon", p->subType, p->attribute, *p);
      if (!Coordinates(w, *p)) return false;
      // Flags are written as 0 or 1, the only values the reader's Flag accepts.
      w.Integer(p->polarity ? 1 : 0);
      return true;
    }
    case BaseEntityPoint: {
      auto* p = dynamic_cast<SVORN2DBasePoint*>(e);
      if (p == nullptr || p->flashAperture != nullptr) return false;  // flashes stay in layouts
      Head(w, "point", p->subType, p->attribute, *p);
      if (!Coordinates(w, *p) || !w.Double(p->width)) return false;
      w.Integer(p->aperturePolarity ? 1 : 0);
      return true;
    }
    case BaseEntityCircle: {
      auto* c = dynamic_cast<SVORN2DBaseCircle*>(e);
      if (c == nullptr) return false;
      Head(w, "circle", c->subType, c->attribute, *c);
      if (!Coordinates(w, *c) || !w.Double(c->radius) || !w.Double(c->penWidth)) return false;
      w.Integer(c->filled ? 1 : 0);
      return true;
    }
    case BaseEntityArc: {
      auto* a = dynamic_cast<SVORN2DBaseArc*>(e);
      if (a == nullptr) return false;
      Head(w, "arc", a->subType, a->attribute, *a);
      return Coordinates(w, *a) && w.Double(a->GetRadius()) && w.Double(a->penWidth);
    }
    case BaseEntityEllipse: {
      auto* el = dynamic_cast<SVORN2DBaseEllipse*>(e);
      if (el == nullptr) return false;
      Head(w, "ellipse", el->subType, -1, *el);
      if (!Coordinates(w, *el) || !w.Double(el->halfMajorAxis) || !w.Double(el->halfMinorAxis))
        return false;
      w.Integer(el->filled ? 1 : 0);
      return true;
    }
    case BaseEntityText: {
      auto* t = dynamic_cast<SVORN2DBaseText*>(e);
      if (t == nullptr) return false;
      Head(w, "text", t->subType, t->attribute, *t);
      if (!Coordinates(w, *t) || !w.Double(t->size) || !w.Double(t->angle)) return false;
      w.Integer(t->verticalJustification);
      w.Integer(t->horizontalJustification);
      if (!w.String(t->text, kMaxText)) return false;
      // One of the two words is needed on every text line, as the reader expects font or nofont
      // after the string.
      if (t->font == nullptr) {
        w.Word("nofont");
        return true;
      }
      w.Word("font");
      if (!w.String(t->font->name, kMaxFaceName)) return false;
      w.Integer(t->font->family);
      w.Integer(t->font->style);
      w.Integer(t->font->weight);
      w.Integer(t->font->underlined);
      return true;
    }
    default:
      return false;  // elliptic arcs and every other kind have no line of their own
  }
}

}  // namespace

bool WriteMarkup(CVORNBaseApplicationInterface& document, double metersPerUnit, double userUnit,
                 std::string& out) {
  const int n = document.GetNumEntities(VORNEntityCategoryMarkup);
  if (n < 0) return false;
  // Holds only pointers: releasing the array does not delete the entities. One slot is allocated
  // even for an empty list, and nothrow turns a lack of memory into a null that is tested next.
  std::unique_ptr<SVORNBaseEntity*[]> entities(new (std::nothrow) SVORNBaseEntity*[n > 0 ? n : 1]);
  if (!entities) return false;
  // Not called for an empty list, which is still a valid save: the file then has count 0 followed
  // directly by end 0.
  if (n > 0 && !document.GetEntities(n, entities.get(), VORNEntityCategoryMarkup)) return false;

  out.clear();
  out.append(kFirstLine);
  out += '\n';
  out += kHeader;
  // The header was appended directly and ends in a line feed, so the writer starts at the
  // beginning of a line, as its first flag assumes.
  CWriter w(out);
  w.Word("units");
  // The reader accepts only units above 0, so a file with any other could not be loaded again.
  if (!w.Double(metersPerUnit) || !w.Double(userUnit) || !(metersPerUnit > 0.0) ||
      !(userUnit > 0.0))
    return false;
  w.EndLine();
  w.Word("count");
  // The reader takes exactly this many entity lines and then expects the end line, so each pass of
  // the loop must write one line or fail.
  w.Integer(n);
  w.EndLine();
  for (int i = 0; i < n; ++i) {
    if (!WriteEntity(w, entities[i])) return false;
    w.EndLine();
  }
  w.Word("end");
  // Must equal the number on the count line; the reader compares the two, so a file cut short or
  // with lines missing is refused.
  w.Integer(n);
  w.EndLine();
  return true;
}

}  // namespace markupcodec
