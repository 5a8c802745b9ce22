/*
 * Writes a document's geometry as lines of text, so that documents can be compared as text.
 * PrintDump fetches the main list, passes libraries to a Dumper as it meets them and holds loose
 * entities back until the libraries are done. The Dumper reads the layer names once, when it is
 * built; after that Entity and Children call each other down the tree of stored children, while
 * references are printed and not followed. The small functions ahead of it format numbers,
 * coordinates and strings.
 */
#pragma once

// The geometry part of layout-probe --dump (test tooling): for every library of the document's
// main list and each child structure in order "structure <name> top|ref <children>", then a
// line per child, indented two blanks (the children of nested structures and tools four),
// numbers as the shortest text that reads back exactly, layers by name (else
// <layer>/<datatype>, "-" for none):
//   polygon|polyline <layer> sub= w= n= x,y ... [z=...] [b=...] [ends=<a> [ext=<b>,<e>]]
//     (ends: a polyline's end-type bits 0x1 to 0x8 when any is set; ext with 0x8)
//   arc <layer> cx,cy sx,sy ex,ey r= pen= attr=
//   circle <layer> cx,cy r= pen= filled=0|1
//   ellipse|elliptic_arc <layer> cx,cy mx,my a= b= [t=start,end]
//   point <layer> x,y
//   text <layer> x,y h= rot= align=<h>,<v> mirror= [unit=] "<string>"   bytes < 0x20, >= 0x7f
//     as \xNN; unit: the height's divisor when it is not 1
//   sref|aref <layer> <name> x,y [x1,y1 x2,y2 cols= rows=] scale= angle= flags=
// Top entities of the main list that are no library follow under "orphans <n>". The probe
// prints it; the codec tests call it on documents of their own.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "application_interface.h"
#include "arc.h"
#include "ellipse.h"
#include "layer_info.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "structure.h"
#include "text.h"

namespace probe {

// Without a precision, std::to_chars gives the fewest digits that read back to the same double,
// with a decimal point in any locale: 0.1 gives 0.1, not 0.10000000000000001. It writes no
// terminating null, so the string ends at result.ptr.
inline std::string Shortest(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
  return std::string(text, result.ptr);
}

// first and count are in single numbers, not points: count 6 asks for three points. The loop also
// stops at the entity's own end, so with 4 stored numbers the same call gives two points, and a
// last x without its y is left out.
inline std::string Coords(SVORN2DBaseEntity const& e, int first, int count) {
  std::string out;
  for (int i = first; i + 1 < first + count && i + 1 < e.numXYCoords; i += 2) {
    if (!out.empty()) out += ' ';
    out += Shortest(e.GetXYCoord(i)) + "," + Shortest(e.GetXYCoord(i + 1));
  }
  return out;
}

inline std::string List(int n, double const* values) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    out += Shortest(values[i]);
  }
  return out;
}

inline std::string ZList(SVORN2DBaseEntity const& e) {
  if (e.numZCoords <= 0) return "";
  std::vector<double> z;
  for (int i = 0; i < e.numZCoords; ++i) z.push_back(e.GetZCoord(i));
  return " z=" + List(static_cast<int>(z.size()), z.data());
}

inline std::string Quoted(char const* text) {
  std::string out = "\"";
  for (char const* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    // As a signed char, byte 0xE9 would be negative and print as FFFFFFE9; unsigned, it gives
    // \xE9. Escaping a newline as \x0A keeps the text on one line.
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

class Dumper {
 public:
  Dumper(CVORNBaseApplicationInterface& doc, FILE* sink) : out(sink) {
    const short n = static_cast<short>(doc.GetNumLayers(0));
    std::vector<CVORNLayerInfo> records(n > 0 ? n : 0);
    std::vector<CVORNLayerInfo*> pointers;
    for (CVORNLayerInfo& r : records) pointers.push_back(&r);
    // If the call fails, names stays empty and LayerOf gives "-" for every entity.
    if (n > 0 && doc.GetLayerInfos(n, pointers.data(), true, 0)) {
      for (CVORNLayerInfo const& r : records) {
        // The key is the index that entities carry in qlnLayerId. A nameless layer 5 with datatype
        // 2 becomes 5/2.
        names[r.index] = r.name != nullptr && r.name[0] != '\0'
                             ? std::string(r.name)
                             : std::to_string(r.layer) + "/" + std::to_string(r.datatype);
      }
    }
  }

  void Library(SVORN2DBaseLibrary& library) {
    if (library.children == nullptr) return;
    for (int i = 0; i < library.numChildren; ++i) {
      // The cast gives null for a null child as well as for one that is no structure, so both are
      // skipped.
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(library.children[i]);
      if (s == nullptr) continue;
      std::fprintf(out, "structure %s %s %d\n", s->name != nullptr ? s->name : "",
                   s->referenced ? "ref" : "top", s->numChildren);
      Children(*s, 2);
    }
  }

  // The type code picks the case, and each static_cast relies on the object being of the class
  // cast to, so a new case must pair the two correctly. Null entities are skipped without a line,
  // so the child count in a structure's heading, taken from numChildren, can exceed the lines
  // below it.
  void Entity(SVORN2DBaseEntity* e, int indent) {
    if (e == nullptr) return;
    const std::string pad(static_cast<size_t>(indent), ' ');
    const std::string layer = LayerOf(*e);
    char const* p = pad.c_str();
    char const* l = layer.c_str();
    switch (e->GetBaseEntityType()) {
      case BaseEntityPolygon:
      case BaseEntityPolyline: {
        const bool polyline = e->GetBaseEntityType() == BaseEntityPolyline;
        // Null for a polygon, whose line therefore shows w=0 and no bulges or ends.
        auto* line = polyline ? static_cast<SVORN2DBasePolyline*>(e) : nullptr;
        const int sub = polyline ? static_cast<int>(line->subType)
                                 : static_cast<int>(static_cast<SVORN2DBasePolygon*>(e)->subType);
        std::string bulges;
        if (line != nullptr && line->numBulges > 0 && line->bulges != nullptr)
          bulges = " b=" + List(line->numBulges, line->bulges);
        // Only the low four bits count: an attribute of 0x19 gives ends=9 and, as 0x8 is among
        // them, the extensions too, while 0x10 adds nothing.
        if (line != nullptr && (line->attribute & 0xF) != 0) {
          bulges += " ends=" + std::to_string(line->attribute & 0xF);
          if ((line->attribute & 0x8) != 0)
            bulges += " ext=" + std::to_string(line->beginExtension) + "," +
                      std::to_string(line->endExtension);
        }
        // n counts points, so 8 stored numbers give n=4. The c_str pointers come from temporaries
        // that last until the end of this statement.
        std::fprintf(out, "%s%s %s sub=%d w=%s n=%d %s%s%s\n", p, polyline ? "polyline" : "polygon",
                     l, sub, Shortest(line != nullptr ? line->width : 0.0).c_str(),
                     e->numXYCoords / 2, Coords(*e, 0, e->numXYCoords).c_str(), ZList(*e).c_str(),
                     bulges.c_str());
        break;
      }
      case BaseEntityArc: {
        auto* arc = static_cast<SVORN2DBaseArc*>(e);
        std::fprintf(out, "%sarc %s %s r=%s pen=%s attr=%u\n", p, l, Coords(*e, 0, 6).c_str(),
                     Shortest(arc->GetRadius()).c_str(), Shortest(arc->penWidth).c_str(),
                     static_cast<unsigned>(arc->attribute));
        break;
      }
      case BaseEntityCircle: {
        auto* c = static_cast<SVORN2DBaseCircle*>(e);
        std::fprintf(out, "%scircle %s %s r=%s pen=%s filled=%d\n", p, l, Coords(*e, 0, 2).c_str(),
                     Shortest(c->radius).c_str(), Shortest(c->penWidth).c_str(), c->filled ? 1 : 0);
        break;
      }
      case BaseEntityEllipse:
      case BaseEntityEllipticArc: {
        auto* el = static_cast<SVORN2DBaseEllipse*>(e);
        const bool arc = e->GetBaseEntityType() == BaseEntityEllipticArc;
        std::string range;
        if (arc)
          range = " t=" + Shortest(el->GetStartParameter()) + "," + Shortest(el->GetEndParameter());
        std::fprintf(out, "%s%s %s %s a=%s b=%s%s\n", p, arc ? "elliptic_arc" : "ellipse", l,
                     Coords(*e, 0, 4).c_str(), Shortest(el->halfMajorAxis).c_str(),
                     Shortest(el->halfMinorAxis).c_str(), range.c_str());
        break;
      }
      case BaseEntityPoint:
        std::fprintf(out, "%spoint %s %s\n", p, l, Coords(*e, 0, 2).c_str());
        break;
      case BaseEntityText: {
        auto* t = static_cast<SVORN2DBaseText*>(e);
        const std::string unit = t->sizeUnit != 1.0 ? " unit=" + Shortest(t->sizeUnit) : "";
        std::fprintf(out, "%stext %s %s h=%s rot=%s align=%u,%u mirror=%u%s %s\n", p, l,
                     Coords(*e, 0, 2).c_str(), Shortest(t->size).c_str(),
                     Shortest(t->angle).c_str(), static_cast<unsigned>(t->horizontalJustification),
                     static_cast<unsigned>(t->verticalJustification),
                     static_cast<unsigned>(t->attribute), unit.c_str(), Quoted(t->text).c_str());
        break;
      }
      case BaseEntityArrayReference:
      case BaseEntityEntityReference: {
        auto* r = static_cast<SVORN2DBaseReference*>(e);
        const bool array = e->GetBaseEntityType() == BaseEntityArrayReference;
        // An array reference takes three points, a single one just its position. The structure it
        // refers to appears by name only and is not entered from here.
        std::string placement = Coords(*e, 0, array ? 6 : 2);
        if (array) {
          auto* a = static_cast<SVORN2DBaseArrayReference*>(e);
          placement +=
              " cols=" + std::to_string(a->numCols) + " rows=" + std::to_string(a->numRows);
        }
        std::fprintf(out, "%s%s %s %s %s scale=%s angle=%s flags=%u\n", p, array ? "aref" : "sref",
                     l, r->referenceName != nullptr ? r->referenceName : "", placement.c_str(),
                     Shortest(r->scale).c_str(), Shortest(r->angle).c_str(),
                     static_cast<unsigned>(r->reflectionFlags));
        break;
      }
      case BaseEntityStructure:
      case BaseEntityTool: {
        // Unlike the heading that Library writes, this one has no top or ref word. The children go
        // two blanks deeper: indent 2 becomes 4, then 6.
        auto* s = static_cast<SVORN2DBaseStructure*>(e);
        std::fprintf(out, "%sstructure %s %d\n", p, s->name != nullptr ? s->name : "",
                     s->numChildren);
        Children(*s, indent + 2);
        break;
      }
      default:
        // Kinds without a case above, such as obround and oval, still leave a line with their type
        // code and layer instead of vanishing from the dump.
        std::fprintf(out, "%sentity %d %s\n", p, static_cast<int>(e->GetBaseEntityType()), l);
        break;
    }
  }

 private:
  // No record is kept of what was visited, so a container stored in two places is printed in both.
  void Children(SVORN2DBaseStructure& s, int indent) {
    if (s.children == nullptr) return;
    for (int k = 0; k < s.numChildren; ++k) Entity(s.children[k], indent);
  }

  // The sign of layer is tested first, so an entity with a negative layer prints "-" even if its
  // qlnLayerId is in names.
  std::string LayerOf(SVORNBaseEntity const& e) const {
    if (e.layer < 0) return "-";
    const auto it = names.find(e.qlnLayerId);
    return it != names.end() ? it->second : std::string("-");
  }

  FILE* out;
  std::map<int, std::string> names;
};

inline void PrintDump(CVORNBaseApplicationInterface& doc, FILE* out) {
  const int n = doc.GetNumEntities(VORNEntityCategoryMain);
  std::vector<SVORNBaseEntity*> top(n > 0 ? n : 0, nullptr);
  // After a failed fetch the list is emptied, so nothing is printed, just as for an empty
  // document.
  if (n > 0 && !doc.GetEntities(n, top.data(), VORNEntityCategoryMain)) top.clear();
  Dumper dumper(doc, out);
  std::vector<SVORN2DBaseEntity*> orphans;
  for (SVORNBaseEntity* e : top) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library != nullptr) {
      dumper.Library(*library);
    } else if (auto* entity = dynamic_cast<SVORN2DBaseEntity*>(e)) {
      // Held back because their count is printed ahead of them; they follow the libraries even
      // when they stand first in the main list.
      orphans.push_back(entity);
    }
  }
  if (orphans.empty()) return;
  std::fprintf(out, "orphans %zu\n", orphans.size());
  for (SVORN2DBaseEntity* e : orphans) dumper.Entity(e, 2);
}

// The dump as text, for the tests that compare documents.
inline std::string DumpText(CVORNBaseApplicationInterface& doc) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = ::open_memstream(&text, &size);
  if (out == nullptr) return std::string();
  PrintDump(doc, out);
  // text and size are only sure to be current after a flush or close, so the stream is closed
  // before they are read. The buffer outlives the stream and has to be freed here.
  std::fclose(out);
  std::string dump(text, size);
  std::free(text);
  return dump;
}

}  // namespace probe
