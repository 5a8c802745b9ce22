#pragma once

// Helpers of the DXF writer tests: documents built entity by entity, saves through the codec's
// entry point, single records written through a record creator, and written text split back
// into its group-code/value pairs.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "document.h"
#include "dxf_entry.h"
#include "dxf_file.h"
#include "dxf_record.h"
#include "codec_directory.h"
#include "dxf_test_support.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "reference.h"
#include "structure.h"
#include "text.h"

namespace dxf_test {

using Pair = std::pair<std::string, std::string>;
using Pairs = std::vector<Pair>;

// The pairs of a written text: code lines without their blanks, values as they stand. Lines
// end with CR LF; a text that breaks the form (a line without CR LF, a code line not three
// characters wide) gives a pair "?" holding the offending line.
inline Pairs SplitPairs(std::string const& text) {
  Pairs out;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back("?" + text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string code = lines[i];
    if (code.size() != 3) {
      out.emplace_back("?", code);
      continue;
    }
    code.erase(0, code.find_first_not_of(' '));
    out.emplace_back(code, lines[i + 1]);
  }
  if (lines.size() % 2 != 0) out.emplace_back("?", lines.back());
  return out;
}

// The pairs as one line of text "code value|code value|...", for readable comparisons.
inline std::string Join(Pairs const& pairs) {
  std::string s;
  for (Pair const& p : pairs) {
    if (!s.empty()) s += '|';
    s += p.first + ' ' + p.second;
  }
  return s;
}

inline std::string JoinPairs(std::initializer_list<Pair> pairs) { return Join(Pairs(pairs)); }

// The values of every pair with the code.
inline std::vector<std::string> Values(Pairs const& pairs, std::string const& code) {
  std::vector<std::string> out;
  for (Pair const& p : pairs) {
    if (p.first == code) out.push_back(p.second);
  }
  return out;
}

inline int Count(Pairs const& pairs, std::string const& code, std::string const& value) {
  int n = 0;
  for (Pair const& p : pairs) n += p.first == code && p.second == value ? 1 : 0;
  return n;
}

inline double Num(std::string const& text) { return std::stod(text); }

// A document with its own factory; entities are made by it and handed to the library. What a
// test made and never handed on (single entities it only writes) goes with the Doc.
struct Doc {
  CVORN2DApplicationInterface doc;
  std::vector<SVORN2DBaseEntity*> made;

  Doc() = default;
  Doc(Doc const&) = delete;
  Doc& operator=(Doc const&) = delete;
  ~Doc() {
    std::set<SVORNBaseEntity const*> owned;
    std::vector<SVORNBaseEntity*> pending;
    const int n = doc.GetNumEntities(VORNEntityCategoryMain);
    std::vector<SVORNBaseEntity*> top(n > 0 ? n : 0, nullptr);
    if (n > 0) doc.GetEntities(n, top.data(), VORNEntityCategoryMain);
    pending = top;
    // Everything below an entity: children of libraries, structures and tools, shapes and
    // holes of apertures.
    auto below = [&](SVORNBaseEntity* e) {
      auto add = [&](SVORN2DBaseEntity** list, int count) {
        for (int i = 0; list != nullptr && i < count; ++i) {
          if (list[i] != nullptr && owned.insert(list[i]).second) pending.push_back(list[i]);
        }
      };
      if (auto* l = dynamic_cast<SVORN2DBaseLibrary*>(e)) add(l->children, l->numChildren);
      if (auto* st = dynamic_cast<SVORN2DBaseStructure*>(e)) add(st->children, st->numChildren);
      if (auto* a = dynamic_cast<SVORN2DBaseAperture*>(e)) {
        add(a->shapes, a->numShapes);
        add(a->holes, a->numHoles);
      }
    };
    for (SVORNBaseEntity* e : top) owned.insert(e);
    for (SVORN2DBaseEntity* e : made) {
      if (owned.count(e) == 0) {
        pending.push_back(e);
        while (!pending.empty()) {
          SVORNBaseEntity* next = pending.back();
          pending.pop_back();
          below(next);
        }
      }
    }
    while (!pending.empty()) {
      SVORNBaseEntity* next = pending.back();
      pending.pop_back();
      below(next);
    }
    // The loose ones that nothing owns; deleting them deletes what they own.
    for (SVORN2DBaseEntity* e : made) {
      if (owned.count(e) != 0) continue;
      SVORNBaseEntity* base = e;
      doc.DeleteBaseEntity(base);
    }
  }

  template <class E>
  E* Make(enumBaseEntityType type) {
    SVORN2DBaseEntity* e = doc.Create2DEntity(type);
    if (e != nullptr) made.push_back(e);
    return dynamic_cast<E*>(e);
  }
  template <class E>
  E* OnLayer(E* e, short layer) {
    if (layer >= 0) doc.InsertEntityIntoLayer(layer, e, -1, 0);
    return e;
  }
  SVORN2DBasePolyline* Polyline(std::vector<double> xy, short layer = -1, double width = 0.0) {
    auto* p = Make<SVORN2DBasePolyline>(BaseEntityPolyline);
    p->SetXYCoords(static_cast<int>(xy.size()), xy.data());
    p->SetWidth(width);
    return OnLayer(p, layer);
  }
  SVORN2DBasePolygon* Polygon(std::vector<double> xy, short layer = -1) {
    auto* p = Make<SVORN2DBasePolygon>(BaseEntityPolygon);
    p->SetXYCoords(static_cast<int>(xy.size()), xy.data());
    return OnLayer(p, layer);
  }
  SVORN2DBaseCircle* Circle(double x, double y, double r, short layer = -1, double pen = 0.0) {
    auto* c = Make<SVORN2DBaseCircle>(BaseEntityCircle);
    double xy[2] = {x, y};
    c->SetXYCoords(2, xy);
    c->SetRadius(r);
    c->SetPenWidth(pen);
    return OnLayer(c, layer);
  }
  // An arc from angle a0 to a1 (radians) around (x, y).
  SVORN2DBaseArc* Arc(double x, double y, double r, double a0, double a1, short layer = -1) {
    auto* a = Make<SVORN2DBaseArc>(BaseEntityArc);
    double xy[6] = {x, y, x + r * std::cos(a0), y + r * std::sin(a0), x + r * std::cos(a1),
                    y + r * std::sin(a1)};
    a->SetXYCoords(6, xy);
    a->SetRadius(r);
    return OnLayer(a, layer);
  }
  SVORN2DBaseText* Text(char const* s, double x, double y, double height, short layer = -1) {
    auto* t = Make<SVORN2DBaseText>(BaseEntityText);
    double xy[2] = {x, y};
    t->SetXYCoords(2, xy);
    t->CopyString(t->text, s);
    t->size = height;
    t->horizontalJustification = 1;
    t->verticalJustification = 4;
    return OnLayer(t, layer);
  }
  SVORN2DBaseEntityReference* Ref(SVORN2DBaseStructure* target, double x, double y,
                                  double angle = 0.0) {
    auto* r = Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
    double xy[2] = {x, y};
    r->SetXYCoords(2, xy);
    r->angle = angle;
    r->referencedEntity = target;
    if (target != nullptr && target->name != nullptr)
      r->CopyString(r->referenceName, target->name);
    return r;
  }
  // An array of cols x rows at (x, y) with the column run (cx, cy) and the row run (rx, ry).
  SVORN2DBaseArrayReference* Array(SVORN2DBaseStructure* target, int cols, int rows, double x,
                                   double y, double cx, double cy, double rx, double ry) {
    auto* r = Make<SVORN2DBaseArrayReference>(BaseEntityArrayReference);
    double xy[6] = {x, y, x + cx, y + cy, x + rx, y + ry};
    r->SetXYCoords(6, xy);
    r->SetNumCols(cols);
    r->SetNumRows(rows);
    r->referencedEntity = target;
    if (target != nullptr && target->name != nullptr)
      r->CopyString(r->referenceName, target->name);
    return r;
  }
  SVORN2DBaseStructure* Structure(char const* name, std::vector<SVORN2DBaseEntity*> children,
                                  bool referenced, enumBaseEntityType type = BaseEntityStructure) {
    auto* s = Make<SVORN2DBaseStructure>(type);
    if (name != nullptr) s->CopyString(s->name, name);
    s->referenced = referenced;
    Adopt(*s, children);
    return s;
  }
  // Replaces the structure's children array (the entities of an earlier one stay alive).
  void Adopt(SVORN2DBaseStructure& s, std::vector<SVORN2DBaseEntity*> const& children) {
    delete[] s.children;
    s.children = nullptr;
    s.numChildren = 0;
    if (children.empty()) return;
    s.numChildren = static_cast<int32_t>(children.size());
    s.children = doc.CreateArrayOf2DEntityPointers(s.numChildren, BaseEntityNone);
    for (size_t i = 0; i < children.size(); ++i) s.children[i] = children[i];
  }
  SVORN2DBaseLibrary* Library(std::vector<SVORN2DBaseStructure*> structures) {
    auto* l = Make<SVORN2DBaseLibrary>(BaseEntityLibrary);
    l->CopyString(l->name, "LIB");
    l->numChildren = static_cast<int32_t>(structures.size());
    l->children = doc.CreateArrayOf2DEntityPointers(l->numChildren, BaseEntityStructure);
    for (size_t i = 0; i < structures.size(); ++i) l->children[i] = structures[i];
    doc.AddEntity(l, VORNEntityCategoryMain);
    return l;
  }
};

// While it lives, the document library's loader takes the codec libraries from build/bin.
struct CodecDirectory : test_support::CodecDirectory {
  CodecDirectory() : test_support::CodecDirectory(std::string(QUILLON_BINARY_DIR) + "/bin") {}
};

// Save options with the layer list given by ids, visibility flags and names.
struct SaveSetup {
  SDllSaveOptions options;
  std::vector<int16_t> ids;
  std::vector<char> flags;  // bools, kept addressable
  std::vector<std::string> nameTexts;
  std::vector<char*> names;
  bool flagBuffer[64] = {};

  SaveSetup(std::vector<int16_t> layerIds = {}, std::vector<bool> visible = {},
            std::vector<std::string> layerNames = {})
      : ids(std::move(layerIds)), nameTexts(std::move(layerNames)) {
    options.outputFileType = FileLoaderTypeDXFAscii;
    options.compression = CompressionPlain;
    for (size_t i = 0; i < visible.size() && i < 64; ++i) flagBuffer[i] = visible[i];
    for (std::string& n : nameTexts) names.push_back(n.data());
    options.layerNameCount = static_cast<int16_t>(ids.size());
    options.layerIds = ids.empty() ? nullptr : ids.data();
    options.layerFlags = ids.empty() ? nullptr : flagBuffer;
    options.layerNames = names.empty() ? nullptr : names.data();
  }
};

struct Saved {
  int result = 0;
  bool exists = false;
  std::string text;
  Pairs pairs;
};

// Saves the document through the codec's entry point into a temporary file.
inline Saved SaveWith(CVORNBaseApplicationInterface& doc, SDllSaveOptions options,
                      std::string const& tag = "save.dxf") {
  TempPath path(tag);
  options.fileName = const_cast<char*>(path.c_str());
  options.sourceInterface = &doc;
  Saved saved;
  saved.result = DXFSaveFile(&options);
  saved.exists = FileExists(path.path());
  if (saved.exists) saved.text = ReadText(path.path());
  saved.pairs = SplitPairs(saved.text);
  return saved;
}

struct Written {
  bool result = false;
  std::string text;
  Pairs pairs;
};

// Writes through a record creator on a plain writer over a temporary file; the callback gets
// the file object and the creator (for layer names, plans or a record of its own).
template <class Write>
Written WriteWith(CVORNBaseApplicationInterface* doc, Write&& write) {
  TempPath path("entity.dxf");
  Written w;
  {
    CDXF_File file(path.path(), doc);
    if (!file.OpenWriter(CompressionPlain, 0)) return w;
    CDXF_RecordCreator creator(nullptr, file.GetWriter(), &file);
    w.result = write(file, creator);
    file.CloseWriter();
  }
  w.text = ReadText(path.path());
  w.pairs = SplitPairs(w.text);
  return w;
}

// One entity through the creator's dispatch.
inline Written WriteEntity(CVORNBaseApplicationInterface* doc, SVORN2DBaseEntity* entity,
                           SDllSaveOptions options = SDllSaveOptions()) {
  return WriteWith(doc, [&](CDXF_File&, CDXF_RecordCreator& creator) {
    return creator.CreateRecordAndWriteRecordData(entity, &options);
  });
}

// The writer's fixture document and its save setup (layer ids 1 and 2, the second hidden).
// A library (units 1, 1): the block CELL holding a unit square on layer 1, and the top TOP with
// a line on layer 2, a reference to CELL at (20, 0) turned by 90 degrees, a circle on layer 1
// and a text on layer 2.
inline void BuildFixture(Doc& d) {
  SVORN2DBasePolygon* square = d.Polygon({0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 1);
  SVORN2DBaseStructure* cell = d.Structure("CELL", {square}, true);
  SVORN2DBasePolyline* line = d.Polyline({0, 0, 10, 5}, 2);
  line->SetSubType(Polyline2DTypeDXFLine);
  SVORN2DBaseEntityReference* ref = d.Ref(cell, 20, 0, 3.141592653589793 / 2);
  SVORN2DBaseCircle* circle = d.Circle(5, 5, 2, 1);
  SVORN2DBaseText* text = d.Text("Hi", 1, 2, 2.5, 2);
  SVORN2DBaseStructure* top = d.Structure("TOP", {line, ref, circle, text}, false);
  d.Library({cell, top});
}

inline SaveSetup FixtureSetup() { return SaveSetup({1, 2}, {true, false}, {"metal 1", "B"}); }

}  // namespace dxf_test
