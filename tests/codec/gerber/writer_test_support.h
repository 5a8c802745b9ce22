#pragma once

// Helpers of the Gerber writer tests: a document built through the document interface (one
// library, one top structure whose children the test adds), saved through the codec's save
// entry, and the output cut into lines.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "document.h"
#include "ellipse.h"
#include "gerber_entry.h"
#include "gerber_file.h"
#include "gerber_record.h"
#include "gerber_test_support.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "recording_callback.h"
#include "reference.h"
#include "structure.h"
#include "text.h"

namespace gerber_writer_test {

inline std::string ReadAll(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a text whose lines end with CR LF (a last line without its end is kept too).
inline std::vector<std::string> Lines(std::string const& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

inline int Count(std::vector<std::string> const& lines, std::string const& line) {
  int n = 0;
  for (std::string const& l : lines) n += l == line;
  return n;
}

// Lines ending in the suffix.
inline int CountSuffix(std::vector<std::string> const& lines, std::string const& suffix) {
  int n = 0;
  for (std::string const& l : lines)
    n += l.size() >= suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
  return n;
}

struct Fixture {
  std::unique_ptr<CVORN2DApplicationInterface> doc = std::make_unique<CVORN2DApplicationInterface>();
  std::vector<SVORN2DBaseEntity*> children;
  std::vector<SVORN2DBaseEntity*> structures;  // further library children
  SVORN2DBaseLibrary* library = nullptr;
  SVORN2DBaseStructure* top = nullptr;
  CVORNRecordingCallback callback;
  int reportContext = 0;

  template <class E>
  E* Make(enumBaseEntityType type) {
    return dynamic_cast<E*>(doc->Create2DEntity(type));
  }

  template <class E>
  E* Add(E* e) {
    children.push_back(e);
    return e;
  }

  SVORN2DBasePolyline* Polyline(std::vector<double> xy, double width = 0.0) {
    auto* p = Make<SVORN2DBasePolyline>(BaseEntityPolyline);
    p->SetXYCoords(static_cast<int>(xy.size()), xy.data());
    p->SetWidth(width);
    return p;
  }
  SVORN2DBasePolygon* Polygon(std::vector<double> xy, bool dark = true) {
    auto* p = Make<SVORN2DBasePolygon>(BaseEntityPolygon);
    p->SetXYCoords(static_cast<int>(xy.size()), xy.data());
    p->SetPolarity(dark);
    return p;
  }
  SVORN2DBasePoint* Point(double x, double y, SVORN2DBaseAperture* aperture = nullptr) {
    auto* p = Make<SVORN2DBasePoint>(BaseEntityPoint);
    double xy[2] = {x, y};
    p->SetXYCoords(2, xy);
    p->flashAperture = aperture;
    return p;
  }
  SVORN2DBaseCircle* Circle(double x, double y, double r, bool filled = true, double pen = 0.0) {
    auto* c = Make<SVORN2DBaseCircle>(BaseEntityCircle);
    double xy[2] = {x, y};
    c->SetXYCoords(2, xy);
    c->SetRadius(r);
    c->SetFilled(filled);
    c->SetPenWidth(pen);
    return c;
  }
  // A shape of a centre, a major axis along +x and two half axes (ellipse, elliptic arc,
  // obround, oval).
  template <class E>
  E* AxisShape(enumBaseEntityType type, double a, double b, bool filled = true) {
    auto* e = Make<E>(type);
    double xy[4] = {0, 0, a, 0};
    e->SetXYCoords(4, xy);
    e->SetHalfMajorAxis(a);
    e->SetHalfMinorAxis(b);
    e->filled = filled;
    return e;
  }
  SVORN2DBaseEllipticArc* EllipticArc(double end) {
    auto* e = AxisShape<SVORN2DBaseEllipticArc>(BaseEntityEllipticArc, 100, 50);
    e->SetEndParameter(end);
    return e;
  }
  // An aperture owning the shapes (and holes); registered as a static structure of the library.
  SVORN2DBaseAperture* Aperture(std::vector<SVORN2DBaseEntity*> shapes,
                                std::vector<SVORN2DBaseEntity*> holes = {}) {
    auto* a = Make<SVORN2DBaseAperture>(BaseEntityAperture);
    a->numShapes = static_cast<int32_t>(shapes.size());
    a->shapes = doc->CreateArrayOf2DEntityPointers(a->numShapes, BaseEntityStructure);
    for (size_t i = 0; i < shapes.size(); ++i) a->shapes[i] = shapes[i];
    if (!holes.empty()) {
      a->numHoles = static_cast<int32_t>(holes.size());
      a->holes = doc->CreateArrayOf2DEntityPointers(a->numHoles, BaseEntityStructure);
      for (size_t i = 0; i < holes.size(); ++i) a->holes[i] = holes[i];
    }
    auto* holder = Structure("aperture", {a});
    holder->referenced = true;
    structures.push_back(holder);
    return a;
  }
  SVORN2DBaseStructure* Structure(char const* name, std::vector<SVORN2DBaseEntity*> content,
                                  enumBaseEntityType type = BaseEntityStructure) {
    auto* s = Make<SVORN2DBaseStructure>(type);
    s->CopyString(s->name, name);
    s->numChildren = static_cast<int32_t>(content.size());
    if (!content.empty()) {
      s->children = doc->CreateArrayOf2DEntityPointers(s->numChildren, BaseEntityStructure);
      for (size_t i = 0; i < content.size(); ++i) s->children[i] = content[i];
    }
    return s;
  }
  // A static structure of the library, for references.
  SVORN2DBaseStructure* Referenced(char const* name, std::vector<SVORN2DBaseEntity*> content) {
    auto* s = Structure(name, std::move(content));
    s->referenced = true;
    structures.push_back(s);
    return s;
  }
  SVORN2DBaseArrayReference* Array(SVORN2DBaseStructure* target, int cols, int rows,
                                   std::vector<double> points) {
    auto* a = Make<SVORN2DBaseArrayReference>(BaseEntityArrayReference);
    a->referencedEntity = target;
    a->CopyString(a->referenceName, target->name);
    a->SetNumCols(cols);
    a->SetNumRows(rows);
    a->SetXYCoords(6, points.data());
    return a;
  }

  // The library with the top structure of the children (and the further structures), handed to
  // the main list.
  void Finish() {
    if (library != nullptr) return;
    top = Structure("TOP", children);
    std::vector<SVORN2DBaseEntity*> all{top};
    all.insert(all.end(), structures.begin(), structures.end());
    library = Make<SVORN2DBaseLibrary>(BaseEntityLibrary);
    library->CopyString(library->name, "LIB");
    library->numChildren = static_cast<int32_t>(all.size());
    library->children = doc->CreateArrayOf2DEntityPointers(library->numChildren, BaseEntityStructure);
    for (size_t i = 0; i < all.size(); ++i) library->children[i] = all[i];
    doc->AddEntity(library, VORNEntityCategoryMain);
  }

  // Inch steps of 1e-4 (format 5.4), native shapes and references on.
  SDllSaveOptions Options(double userUnit = 1e-4, double metersPerUnit = 2.54e-6) {
    SDllSaveOptions o;
    o.sourceInterface = doc.get();
    o.outputFileType = FileLoaderTypeGerber;
    o.compression = CompressionPlain;
    o.userUnit = userUnit;
    o.metersPerUnit = metersPerUnit;
    o.writeNativeShapes = true;
    o.referenceMode = true;
    o.callback = &callback;
    o.reportContext = &reportContext;
    return o;
  }

  // Saves through the codec's entry; the file's text, result into *result.
  std::string Save(SDllSaveOptions o, int* result = nullptr) {
    Finish();
    gerber_test::TempPath path("out.gbr");
    o.fileName = path.c_str();
    const int r = GerberSaveFile(&o);
    if (result != nullptr) *result = r;
    return ReadAll(path.str());
  }
  std::string Save() { return Save(Options()); }
};

// The result of writing one entity alone, through a creator on a discarding writer.
inline bool WriteAlone(Fixture& f, SVORN2DBaseEntity* entity, SDllSaveOptions o) {
  gerber_test::TempPath path("one.gbr");
  CGERBER_File file(path.c_str(), f.doc.get(), nullptr);
  if (!file.OpenWriter(CompressionDiscard, 0)) return false;
  CGERBER_RecordCreator creator(nullptr, file.GetWriter(), &file);
  return creator.CreateRecordAndWriteRecordData(entity, &o);
}

// The lines between the head (FS, MO, aperture, G54D10*, G01*) and the last line.
inline std::vector<std::string> Body(std::string const& text) {
  std::vector<std::string> lines = Lines(text);
  if (lines.size() < 6) return {};
  return std::vector<std::string>(lines.begin() + 5, lines.end() - 1);
}

}  // namespace gerber_writer_test
