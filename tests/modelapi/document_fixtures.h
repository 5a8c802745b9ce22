#pragma once

// Builders for document tests. Entities come from the document's own factory, as a codec
// makes them; child arrays from its CreateArrayOf2DEntityPointers. Nothing is added to a list
// unless the test does it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "document.h"
#include "entity_classes.h"

namespace doc_test {

using Doc = CVORN2DApplicationInterface;
using E = SVORN2DBaseEntity;
using T = SVORN2DBaseTransformation;

template <typename Class>
Class* Make(Doc& doc, enumBaseEntityType type) {
  auto* e = dynamic_cast<Class*>(doc.Create2DEntity(type));
  EXPECT_NE(e, nullptr) << "the factory gave no entity for type " << type;
  return e;
}

inline E** ChildArray(Doc& doc, std::initializer_list<E*> children) {
  E** array = doc.CreateArrayOf2DEntityPointers(static_cast<int>(children.size()), BaseEntityNone);
  int i = 0;
  for (E* c : children) array[i++] = c;
  return array;
}

inline void SetCoords(E& e, std::initializer_list<double> values) {
  std::vector<double> v(values);
  e.SetXYCoords(static_cast<int>(v.size()), v.data());
}

inline SVORN2DBasePolygon* Polygon(Doc& doc, std::initializer_list<double> values) {
  auto* p = Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon);
  SetCoords(*p, values);
  return p;
}

// A closed rectangle ring (the first vertex repeated at the end).
inline SVORN2DBasePolygon* Rect(Doc& doc, double x0, double y0, double x1, double y1) {
  return Polygon(doc, {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0});
}

inline SVORN2DBaseStructure* Structure(Doc& doc, std::initializer_list<E*> children,
                                       char const* name = nullptr) {
  auto* s = Make<SVORN2DBaseStructure>(doc, BaseEntityStructure);
  if (children.size()) {
    s->children = ChildArray(doc, children);
    s->numChildren = static_cast<int32_t>(children.size());
  }
  if (name) s->CopyString(s->name, name);
  return s;
}

inline SVORN2DBaseLibrary* Library(Doc& doc, std::initializer_list<E*> children,
                                   double userUnit = 1.0, double metersPerUnit = 1.0) {
  auto* l = Make<SVORN2DBaseLibrary>(doc, BaseEntityLibrary);
  if (children.size()) {
    l->children = ChildArray(doc, children);
    l->numChildren = static_cast<int32_t>(children.size());
  }
  l->userUnit = userUnit;
  l->metersPerUnit = metersPerUnit;
  return l;
}

// A placement of target at (x, y); a structure placed so is marked referenced, as readers do.
inline SVORN2DBaseEntityReference* Ref(Doc& doc, E* target, double x, double y) {
  auto* r = Make<SVORN2DBaseEntityReference>(doc, BaseEntityEntityReference);
  SetCoords(*r, {x, y});
  r->referencedEntity = target;
  if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(target)) s->referenced = true;
  return r;
}

inline SVORN2DBaseArrayReference* Array(Doc& doc, E* target, int cols, int rows,
                                        std::initializer_list<double> p012) {
  auto* a = Make<SVORN2DBaseArrayReference>(doc, BaseEntityArrayReference);
  SetCoords(*a, p012);
  a->SetNumCols(cols);
  a->SetNumRows(rows);
  a->referencedEntity = target;
  if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(target)) s->referenced = true;
  return a;
}

inline SVORN2DBaseAperture* Aperture(Doc& doc, std::initializer_list<E*> shapes) {
  auto* a = Make<SVORN2DBaseAperture>(doc, BaseEntityAperture);
  if (shapes.size()) {
    a->shapes = ChildArray(doc, shapes);
    a->numShapes = static_cast<int32_t>(shapes.size());
  }
  return a;
}

inline SVORN2DBasePoint* Point(Doc& doc, double x, double y) {
  auto* p = Make<SVORN2DBasePoint>(doc, BaseEntityPoint);
  SetCoords(*p, {x, y});
  return p;
}

inline SVORN2DBaseCircle* Circle(Doc& doc, double cx, double cy, double r) {
  auto* c = Make<SVORN2DBaseCircle>(doc, BaseEntityCircle);
  SetCoords(*c, {cx, cy});
  c->SetRadius(r);
  return c;
}

// A tool owning its aperture, drawing the given children with it.
inline SVORN2DBaseTool* Tool(Doc& doc, SVORN2DBaseAperture* aperture,
                             std::initializer_list<E*> children) {
  auto* t = Make<SVORN2DBaseTool>(doc, BaseEntityTool);
  t->aperture = aperture;
  t->ownsAperture = true;
  if (children.size()) {
    t->children = ChildArray(doc, children);
    t->numChildren = static_cast<int32_t>(children.size());
  }
  return t;
}

inline T Translation(double tx, double ty) {
  T t;
  t.tx = tx;
  t.ty = ty;
  return t;
}

// The entities of a list, in list order.
inline std::vector<SVORNBaseEntity*> ListOf(Doc& doc,
                                            eVORNUEntityCategoryType cat = VORNEntityCategoryMain) {
  std::vector<SVORNBaseEntity*> list(doc.GetNumEntities(cat));
  if (!list.empty()) {
    EXPECT_TRUE(doc.GetEntities(static_cast<int>(list.size()), list.data(), cat));
  }
  return list;
}

// A document with one file read into it: the entities are added to the main list, then the
// file is ended, so the cached box, apertures and layers are settled.
inline void ReadFile(Doc& doc, std::initializer_list<E*> topLevel) {
  doc.StartReadingFile("test");
  for (E* e : topLevel) doc.AddEntity(e, VORNEntityCategoryMain);
  doc.EndReadingFile(false);
}

}  // namespace doc_test
