// Loading and saving markup files for the document library's loader.

#include "markup_entry.h"

#include <cmath>
#include <vector>

#include "application_interface.h"
#include "arc.h"
#include "ellipse.h"
#include "file_contents.h"
#include "lowio.h"
#include "markup_format.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "text.h"

namespace markupcodec {
namespace {

// Validates without making anything.
class CCheckSink : public CVORNMarkupSink {
 public:
  // Both answers accept whatever comes, so the outcome of a check rests on ReadMarkup's own rules
  // alone.
  bool Units(double, double) override { return true; }
  bool Entity(SMarkupRecord const&) override { return true; }
};

// Makes the entities of a file in the document's factory and keeps them until the whole file
// has been read; whatever is left when it goes is deleted again.
class CCreateSink : public CVORNMarkupSink {
 public:
  explicit CCreateSink(CVORNBaseApplicationInterface& document) : document(document) {
    // A unit that is not finite or not positive is kept as 0, which means unknown: Units then
    // leaves scale at 1 and the file's coordinates are taken as they are.
    double unit = document.GetUnit(VORNUnitMetersPerUnit);
    documentMetersPerUnit = std::isfinite(unit) && unit > 0.0 ? unit : 0.0;
  }
  ~CCreateSink() override {
    // After a Commit that succeeded made is empty and nothing is deleted; on every earlier way out
    // this takes back what the factory made.
    for (SVORNBaseEntity* e : made) document.DeleteBaseEntity(e);
  }

  bool Units(double metersPerUnit, double) override {
    // Converts file steps to document steps. With 0.001 in the file and 0.0001 in the document
    // scale is 10, so a coordinate of 2.5 becomes 25. Equal units skip the division and keep scale
    // at exactly 1.
    if (documentMetersPerUnit > 0.0 && metersPerUnit != documentMetersPerUnit)
      scale = metersPerUnit / documentMetersPerUnit;
    // The quotient of two valid units can still overflow to infinity or underflow to 0, which
    // would lose the geometry, so the read stops here.
    return std::isfinite(scale) && scale > 0.0;
  }

  bool Entity(SMarkupRecord const& r) override {
    SVORN2DBaseEntity* e = document.Create2DEntity(static_cast<enumBaseEntityType>(r.kind));
    if (e == nullptr) return false;
    // Recorded before Fill runs, so an entity that Fill refuses halfway is still deleted by the
    // destructor.
    made.push_back(e);
    return Fill(*e, r);
  }

  // Hands every entity to the markup list, in file order.
  bool Commit() {
    // The entities up to i are in the document's list by then, so a failure drops them from made;
    // otherwise the destructor would delete entities the list still holds. The refused one and
    // those after it stay in made and are deleted.
    for (size_t i = 0; i < made.size(); ++i) {
      if (!document.AddEntity(made[i], VORNEntityCategoryMarkup)) {
        made.erase(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(i));
        return false;
      }
    }
    made.clear();
    return true;
  }

 private:
  // A length of the geometry, or a pixel size kept as it is.
  double Length(double v) const { return v * scale; }
  // Bit 0x200 of the attribute marks a size in pixels, which a change of units must not touch:
  // with scale 10 a width of 3 stays 3 when the bit is set and becomes 30 when it is not.
  double Size(double v, uint16_t attribute) const {
    return (attribute & 0x200) != 0 ? v : v * scale;
  }
  bool Scaled(double v) const { return std::isfinite(v * scale); }

  bool Fill(SVORN2DBaseEntity& e, SMarkupRecord const& r) {
    // The record is const and belongs to the reader, so the values are scaled in copies.
    std::vector<double> xy(r.xy), z(r.z);
    for (double& v : xy) v = Length(v);
    for (double& v : z) v = Length(v);
    // The reader lets only finite numbers through, but scaling can overflow them: 1e308 times 10
    // is infinite.
    for (double v : xy)
      if (!std::isfinite(v)) return false;
    for (double v : z)
      if (!std::isfinite(v)) return false;
    if (!e.SetXYCoords(static_cast<int>(xy.size()), xy.data())) return false;
    if (!z.empty() && !e.SetZCoords(static_cast<int>(z.size()), z.data())) return false;
    unsigned char rgb[3] = {r.rgb[0], r.rgb[1], r.rgb[2]};
    e.SetRGBColor(rgb);
    // Tested once ahead of the switch, so the cases can scale a and b without a test of their own.
    // Kinds that do not use them have 0 there, which passes.
    if (!Scaled(r.a) || !Scaled(r.b)) return false;

    switch (r.kind) {
      case BaseEntityPolyline: {
        // The document's factory chose the class, so each case checks that it matches the kind
        // before using setters of that class.
        auto* p = dynamic_cast<SVORN2DBasePolyline*>(&e);
        if (p == nullptr) return false;
        p->SetSubType(static_cast<enum2DBasePolylineType>(r.subType));
        p->SetAttribute(r.attribute);
        p->SetWidth(Size(r.a, r.attribute));
        return true;
      }
      case BaseEntityPolygon: {
        auto* p = dynamic_cast<SVORN2DBasePolygon*>(&e);
        if (p == nullptr) return false;
        p->SetSubType(static_cast<enum2DBasePolygonType>(r.subType));
        p->SetAttribute(r.attribute);
        p->SetPolarity(r.flag);
        return true;
      }
      case BaseEntityPoint: {
        auto* p = dynamic_cast<SVORN2DBasePoint*>(&e);
        if (p == nullptr) return false;
        p->SetSubType(static_cast<enum2DBasePointType>(r.subType));
        p->SetAttribute(r.attribute);
        p->SetWidth(Size(r.a, r.attribute));
        p->SetAperturePolarity(r.flag);
        return true;
      }
      case BaseEntityCircle: {
        auto* c = dynamic_cast<SVORN2DBaseCircle*>(&e);
        if (c == nullptr) return false;
        c->SetSubType(static_cast<enum2DBaseCircleType>(r.subType));
        c->SetAttribute(r.attribute);
        // A radius is geometry and is scaled whatever the attribute says; only the pen width can
        // be a pixel size.
        c->SetRadius(Length(r.a));
        c->SetPenWidth(Size(r.b, r.attribute));
        c->SetFilled(r.flag);
        return true;
      }
      case BaseEntityArc: {
        auto* a = dynamic_cast<SVORN2DBaseArc*>(&e);
        if (a == nullptr) return false;
        a->SetSubType(static_cast<enum2DBaseArcType>(r.subType));
        a->SetAttribute(r.attribute);
        a->SetRadius(Length(r.a));
        a->SetPenWidth(Size(r.b, r.attribute));
        return true;
      }
      case BaseEntityEllipse: {
        auto* el = dynamic_cast<SVORN2DBaseEllipse*>(&e);
        if (el == nullptr) return false;
        el->SetSubType(static_cast<enum2DBaseEllipseType>(r.subType));
        // An ellipse line carries no attribute, so both half axes are plain lengths.
        el->SetHalfMajorAxis(Length(r.a));
        el->SetHalfMinorAxis(Length(r.b));
        el->SetFilled(r.flag);
        return true;
      }
      case BaseEntityText: {
        auto* t = dynamic_cast<SVORN2DBaseText*>(&e);
        if (t == nullptr) return false;
        t->SetSubType(static_cast<enum2DBaseTextType>(r.subType));
        t->attribute = r.attribute;
        t->size = Size(r.a, r.attribute);
        // An angle does not depend on the unit and is stored unscaled.
        t->angle = r.b;
        t->verticalJustification = r.verticalJustification;
        t->horizontalJustification = r.horizontalJustification;
        // An empty string leaves the text as the factory made it. The writer puts null and empty
        // strings down alike, so a later save does not tell them apart.
        if (!r.text.empty() && !t->CopyString(t->text, r.text.c_str())) return false;
        if (!r.hasFont) return true;
        auto* font = dynamic_cast<SVORN2DBaseFont*>(document.Create2DEntity(BaseEntityFont));
        if (font == nullptr) return false;
        t->font = font;  // the text owns its font from here on
        if (!r.faceName.empty() && !font->CopyString(font->name, r.faceName.c_str()))
          return false;
        // The order is the one ReadEntity fills and WriteEntity writes: family, style, weight,
        // underline. All three must change together.
        font->family = r.fontCodes[0];
        font->style = r.fontCodes[1];
        font->weight = r.fontCodes[2];
        font->underlined = r.fontCodes[3];
        return true;
      }
    }
    return false;
  }

  // Used by the destructor too, so the document must outlive the sink.
  CVORNBaseApplicationInterface& document;
  double documentMetersPerUnit = 0.0;
  // Set in Units, which the reader calls once before the first Entity.
  double scale = 1.0;
  // Made but not yet handed over; the sink is responsible for deleting these.
  std::vector<SVORN2DBaseEntity*> made;
};

bool ReadWhole(char const* name, std::string& bytes) {
  return lowio::ReadRegularFile(name, static_cast<size_t>(kMaxFileSize), bytes);
}

}  // namespace

int MarkupLoadFile(SDllLoadOptions* o, int checkOnly) {
  if (o == nullptr || o->fileName == nullptr) return 0;
  if (checkOnly == 0 && o->applicationInterface == nullptr) return 0;
  std::string bytes;
  if (!ReadWhole(o->fileName, bytes)) return 0;
  if (checkOnly != 0) {
    CCheckSink check;
    if (!ReadMarkup(bytes, check)) return 0;
    // Set only on success, so a failed call leaves the record's type as it was.
    o->fileType = FileLoaderTypeMarkup;
    return 1;
  }
  CCreateSink create(*o->applicationInterface);
  // The reader calls the sink before it has seen the end line, so Commit must wait for its final
  // answer. Until then no entity has been added to the markup list.
  if (!ReadMarkup(bytes, create) || !create.Commit()) return 0;
  o->fileType = FileLoaderTypeMarkup;
  return 1;
}

int MarkupSaveFile(SDllSaveOptions* o) {
  if (o == nullptr || o->fileName == nullptr || o->sourceInterface == nullptr) return 0;
  std::string text;
  // The whole text is built in memory first, so an entity the form cannot hold fails the save
  // before the target file is touched.
  if (!WriteMarkup(*o->sourceInterface, o->metersPerUnit, o->userUnit, text)) return 0;
  const int fd = lowio::_creat(o->fileName);
  if (fd < 0) return 0;
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    // At most 1 GiB a call keeps the count within the int that _write returns; a text of 2.5 GiB
    // takes three calls.
    const size_t chunk = std::min<size_t>(text.size() - done, size_t{1} << 30);
    const int written = lowio::_write(fd, text.data() + done, static_cast<unsigned int>(chunk));
    // A short write counts as a failure and is not continued.
    ok = written == static_cast<int>(chunk);
    done += chunk;
  }
  // Closed after a failed write as well, to release the descriptor. An error reported only at the
  // close fails the save too.
  if (lowio::_close(fd) != 0) ok = false;
  return ok ? 1 : 0;
}

}  // namespace markupcodec
