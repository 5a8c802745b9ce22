#pragma once

// Helpers for the tests of the copier, the converter and the polygon Booleans. Boolean results
// are compared by area and by inside tests, never by vertex lists: start vertex, orientation and
// collinear vertices are the engine's own business.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "converter.h"
#include "document_fixtures.h"
#include "vorn_convert_params.h"

namespace convert_test {

using namespace doc_test;

// Signed area of the ring of stored points (a repeated closing point adds nothing).
inline double SignedArea(E const& e) {
  const int n = e.numXYCoords / 2;
  double twice = 0;
  for (int k = 0; k < n; ++k) {
    const int l = (k + 1) % n;
    twice += e.GetXYCoord(2 * k) * e.GetXYCoord(2 * l + 1) -
             e.GetXYCoord(2 * l) * e.GetXYCoord(2 * k + 1);
  }
  return twice / 2;
}

// The 2D entities of a document's main list.
inline std::vector<E*> Main(Doc& doc) {
  std::vector<E*> out;
  for (SVORNBaseEntity* e : ListOf(doc)) out.push_back(dynamic_cast<E*>(e));
  return out;
}

inline std::vector<E*> ChildrenOf(SVORN2DBaseStructure const& s) {
  return std::vector<E*>(s.children, s.children + (s.children ? s.numChildren : 0));
}

inline double TotalArea(std::vector<E*> const& entities) {
  double area = 0;
  for (E* e : entities) {
    if (e && e->GetBaseEntityType() == BaseEntityPolygon) area += SignedArea(*e);
  }
  return area;
}

// Whether some polygon of the list contains the point.
inline bool Covered(std::vector<E*> const& entities, double x, double y) {
  for (E* e : entities) {
    auto* p = dynamic_cast<SVORN2DBasePolygon*>(e);
    if (p && p->IsPointInside(nullptr, x, y)) return true;
  }
  return false;
}

inline SVORN2DBasePolyline* Polyline(Doc& doc, std::initializer_list<double> xy, double width,
                                     unsigned short attribute = 0) {
  auto* p = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
  SetCoords(*p, xy);
  p->SetWidth(width);
  p->SetAttribute(attribute);
  return p;
}

// Hands the entities to the document's main list.
inline void Add(Doc& doc, std::initializer_list<E*> entities) {
  for (E* e : entities) ASSERT_TRUE(doc.AddEntity(e, VORNEntityCategoryMain));
}

// A record with set A = the main list of in, output out, and these flags.
inline SConvertParams Params(Doc* in, Doc* out, unsigned long flags) {
  SConvertParams p;
  p.interfaceA = in;
  p.outputInterface = out;
  p.flags = flags;
  return p;
}

// A placement by scale s (width factor 0) and translation.
inline T Scaling(double s, double tx = 0, double ty = 0) {
  T t;
  t.m00 = s;
  t.m11 = s;
  t.tx = tx;
  t.ty = ty;
  t.translationOnly = false;
  return t;
}

// The one library of a document's main list and its structures' children, by structure name.
struct LibraryView {
  SVORN2DBaseLibrary* library = nullptr;
  std::vector<SVORN2DBaseStructure*> structures;
};

inline LibraryView OnlyLibrary(Doc& doc) {
  LibraryView view;
  auto main = Main(doc);
  EXPECT_EQ(main.size(), 1u);
  if (main.size() != 1) return view;
  view.library = dynamic_cast<SVORN2DBaseLibrary*>(main[0]);
  EXPECT_NE(view.library, nullptr);
  if (!view.library) return view;
  for (int i = 0; i < view.library->numChildren; ++i)
    view.structures.push_back(dynamic_cast<SVORN2DBaseStructure*>(view.library->children[i]));
  return view;
}

inline std::string NameOf(char const* name) { return name ? name : "(null)"; }

}  // namespace convert_test
