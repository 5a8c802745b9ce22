#pragma once

// Documents with markup for the markup library's tests: one entity of every kind the file
// holds, made by the document's factory as the markup tools make them, and the save and load
// as the program asks for them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document.h"
#include "entity_classes.h"
#include "file_loader.h"

namespace markup_test {

using Doc = CVORN2DApplicationInterface;

template <typename Class>
Class* Make(Doc& doc, enumBaseEntityType type) {
  return dynamic_cast<Class*>(doc.Create2DEntity(type));
}

inline void Coords(SVORN2DBaseEntity& e, std::vector<double> xy, std::vector<double> z = {}) {
  e.SetXYCoords(static_cast<int>(xy.size()), xy.data());
  if (!z.empty()) e.SetZCoords(static_cast<int>(z.size()), z.data());
}

inline void Colour(SVORNBaseEntity& e, unsigned char r, unsigned char g, unsigned char b) {
  e.SetRGBColor(r, g, b);
}

// A text of every byte the form must carry: line feeds, "*", "%", capitals and Latin-1.
inline std::string AwkwardText() { return "Line one\nLINE *two* 50%\n\xe9t\xe9 \xff\x01~"; }

// One entity of every kind and subtype the tools make, added to the markup list in order.
inline void AddEveryKind(Doc& doc) {
  auto add = [&](SVORN2DBaseEntity* e) { ASSERT_TRUE(doc.AddEntity(e, VORNEntityCategoryMarkup)); };
  for (bool withZ : {false, true}) {
    for (int s : {6, 7, 8}) {
      auto* p = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
      p->SetSubType(static_cast<enum2DBasePolylineType>(s));
      p->SetAttribute(static_cast<unsigned short>(0x200 | s));
      p->SetWidth(withZ ? 2.5 : 0.1 * s);
      Colour(*p, 255, static_cast<unsigned char>(s), 0);
      if (withZ)
        Coords(*p, {0.1, -2, 1e-3, 1e12, -7.25, 3}, {1, -2.5, 1.0 / 3});
      else
        Coords(*p, {1.0 / 3, 2.0 / 3, 10, -20});
      add(p);
    }
  }
  for (int s : {5, 6}) {
    auto* g = Make<SVORN2DBasePolygon>(doc, BaseEntityPolygon);
    g->SetSubType(static_cast<enum2DBasePolygonType>(s));
    g->SetAttribute(0x200);
    g->SetPolarity(s == 5);
    Colour(*g, 0, 0, 255);
    Coords(*g, {0, 0, 4, 0, 4, 3, 0, 3, 0, 0});
    add(g);
  }
  auto* dot = Make<SVORN2DBasePoint>(doc, BaseEntityPoint);
  dot->SetSubType(static_cast<enum2DBasePointType>(1));
  dot->SetAttribute(0x200);
  dot->SetWidth(5);
  dot->SetAperturePolarity(false);
  Colour(*dot, 1, 2, 3);
  Coords(*dot, {-5.5, 6.25});
  add(dot);
  for (bool filled : {true, false}) {
    auto* c = Make<SVORN2DBaseCircle>(doc, BaseEntityCircle);
    c->SetSubType(static_cast<enum2DBaseCircleType>(1));
    c->SetAttribute(0x200);
    c->SetRadius(filled ? 12.5 : 0.001);
    c->SetPenWidth(3);
    c->SetFilled(filled);
    Colour(*c, 10, 20, 30);
    Coords(*c, {100, 200});
    add(c);
  }
  auto* a = Make<SVORN2DBaseArc>(doc, BaseEntityArc);
  a->SetSubType(static_cast<enum2DBaseArcType>(1));
  a->SetAttribute(0x201);
  a->SetPenWidth(8);
  Coords(*a, {0, 0, 10, 0, 0, 10});
  a->SetRadius(9.75);
  Colour(*a, 200, 100, 50);
  add(a);
  auto* el = Make<SVORN2DBaseEllipse>(doc, BaseEntityEllipse);
  el->SetSubType(static_cast<enum2DBaseEllipseType>(1));
  el->SetHalfMajorAxis(7.5);
  el->SetHalfMinorAxis(2.25);
  el->SetFilled(false);
  Colour(*el, 0, 255, 0);
  Coords(*el, {1, 1, 8.5, 1});
  add(el);
  auto* t = Make<SVORN2DBaseText>(doc, BaseEntityText);
  t->SetSubType(static_cast<enum2DBaseTextType>(1));
  t->attribute = 0x200;
  t->size = 10;
  t->angle = 0.5;
  t->verticalJustification = 4;
  t->horizontalJustification = 2;
  std::string text = AwkwardText();
  t->CopyString(t->text, text.c_str());
  t->font = Make<SVORN2DBaseFont>(doc, BaseEntityFont);
  std::string face(1023, 'F');
  face[0] = 'D';
  face[1022] = '\xe4';
  t->font->CopyString(t->font->name, face.c_str());
  t->font->family = 4;
  t->font->style = 2;
  t->font->weight = 1;
  t->font->underlined = 1;
  Colour(*t, 255, 0, 0);
  Coords(*t, {3, 4});
  add(t);
  auto* plain = Make<SVORN2DBaseText>(doc, BaseEntityText);
  plain->CopyString(plain->text, "x");
  Coords(*plain, {0, 0}, {2});
  add(plain);
}

inline std::vector<SVORNBaseEntity*> Markup(Doc& doc) {
  std::vector<SVORNBaseEntity*> list(static_cast<size_t>(doc.GetNumEntities(VORNEntityCategoryMarkup)));
  if (!list.empty()) doc.GetEntities(static_cast<int>(list.size()), list.data(), VORNEntityCategoryMarkup);
  return list;
}

// The save record of the program's markup save, through the document's own save.
inline bool SaveMarkup(Doc& doc, std::string const& path) {
  SDllSaveOptions o;
  std::string name = path;
  o.fileName = name.data();
  o.sourceInterface = &doc;
  o.sourceFileType = FileLoaderTypeMarkup;
  o.outputFileType = FileLoaderTypeMarkup;
  o.unitsGiven = false;
  o.userUnit = doc.GetUnit(VORNUnitUser);
  o.metersPerUnit = doc.GetUnit(VORNUnitMetersPerUnit);
  return doc.SaveIntoFile(&o);
}

// A load into an existing document through every probe in order, as the program's
// LoadFileInto asks for it. The loaded type goes to type.
inline bool LoadInto(Doc& doc, std::string const& path, int& type,
                     CVORNBaseApplicationCallback* callback = nullptr) {
  SDllLoadOptions o;
  std::string name = path;
  o.fileName = name.data();
  o.applicationInterface = &doc;
  o.callback = callback;
  CVORNFileLoader loader;
  int result = loader.LoadFile(&o, 0);
  type = o.fileType;
  return result != 0;
}

}  // namespace markup_test
