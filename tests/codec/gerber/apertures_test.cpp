// Standard apertures read from their AD modifiers into aperture entities.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "arc.h"
#include "ellipse.h"
#include "gerber_apertures.h"
#include "gerber_test_support.h"
#include "obround.h"
#include "oval.h"
#include "polygon.h"

namespace {

using namespace gerber_test;

// The aperture entity that a definition (the letter and the modifiers) gives with the format.
struct Made {
  // Members are destroyed in reverse order, so the document must stay declared first: the session
  // is built with its address, and the aperture with the session's parser and file.
  CVORN2DApplicationInterface doc;
  std::unique_ptr<Session> session;
  std::unique_ptr<CGERBER_Aperture_Base> aperture;
  SVORN2DBaseAperture* entity = nullptr;
  bool read = false;
  // The body runs before any member is destroyed, so the document is still alive to delete the
  // entity, which is held here by a raw pointer.
  ~Made() {
    SVORNBaseEntity* e = entity;
    if (e != nullptr) doc.DeleteBaseEntity(e);
  }
};

std::unique_ptr<Made> Define(char letter, std::string const& modifiers, unsigned xDec,
                             unsigned yDec,
                             enumGerberOvalApertureType oval = GerberOvalApertureObround) {
  // The result lives on the heap because the session is given the address of its document, which
  // must not move when the result is returned.
  auto m = std::make_unique<Made>();
  m->session = std::make_unique<Session>(modifiers + "*", &m->doc);
  CGERBER_File& file = m->session->file;
  CGERBER_Parser* parser = m->session->parser();
  parser->ReadLineIntoBuffer();
  // The decimals set the scale: with 4 of them one unit is 10000 steps, so 0.5 becomes 5000.
  file.SetCurCoordFormat(2, xDec, 2, yDec, false);
  file.SetOvalApertureType(oval);
  switch (letter) {
    case 'C': m->aperture = std::make_unique<CGERBER_Aperture_Circle>(parser, &file); break;
    case 'R': m->aperture = std::make_unique<CGERBER_Aperture_Rectangle>(parser, &file); break;
    case 'O': m->aperture = std::make_unique<CGERBER_Aperture_Oval>(parser, &file); break;
    default: m->aperture = std::make_unique<CGERBER_Aperture_RegularPolygon>(parser, &file); break;
  }
  m->read = m->aperture->ReadData();
  // A null entity alone is ambiguous: either the modifiers did not read or the creation refused
  // their values. The read flag tells the two apart.
  if (m->read) m->entity = m->aperture->CreateBaseEntity(10);
  return m;
}

// Null also when there is not exactly one shape; a dynamic_cast of that null stays null, so the
// callers' ASSERT_NE catches both cases.
SVORN2DBaseEntity* Shape(Made const& m) {
  if (m.entity == nullptr || m.entity->numShapes != 1) return nullptr;
  return m.entity->shapes[0];
}

TEST(GerberApertures, Circles) {
  auto plain = Define('C', "0.5", 4, 4);
  ASSERT_NE(Shape(*plain), nullptr);
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(Shape(*plain));
  ASSERT_NE(circle, nullptr);
  // The modifier is a diameter: 0.5 gives 5000 steps, so the radius is 2500.
  EXPECT_EQ(circle->radius, 2500.0);
  EXPECT_EQ(plain->aperture->GetApertureType(), GerberApertureCircleNoHole);
  EXPECT_EQ(plain->entity->numHoles, 0);
  EXPECT_EQ(plain->entity->subType, Aperture2DTypePhotoplotter);

  auto holed = Define('C', "0.5X0.2", 4, 4);
  EXPECT_EQ(holed->aperture->GetApertureType(), GerberApertureCircleHole);
  ASSERT_EQ(holed->entity->numHoles, 1);
  auto* hole = dynamic_cast<SVORN2DBaseCircle*>(holed->entity->holes[0]);
  ASSERT_NE(hole, nullptr);
  EXPECT_EQ(hole->radius, 1000.0);
  EXPECT_EQ(hole->numXYCoords, 0);

  auto twoHoles = Define('C', "0.5X0.2X0.1", 4, 4);
  EXPECT_EQ(twoHoles->aperture->GetApertureType(), GerberApertureCircleTwoHoles);
  // A third modifier changes the aperture type, but the entity then carries no hole at all, not
  // even the first.
  EXPECT_EQ(twoHoles->entity->numHoles, 0);
}

TEST(GerberApertures, Rectangles) {
  auto rect = Define('R', "0.1X0.05", 4, 4);
  ASSERT_NE(Shape(*rect), nullptr);
  // 0.1 by 0.05 is 1000 by 500 steps around the origin; the first corner is repeated to close the
  // outline.
  EXPECT_EQ(Points(Shape(*rect)),
            (std::vector<long long>{-500, -250, 500, -250, 500, 250, -500, 250, -500, -250}));
  // The Y size uses the X decimals.
  auto mixed = Define('R', "0.1X0.05", 4, 3);
  // 0.05 with 4 decimals is 500 steps, half of it 250; the 3 Y decimals would have given 25.
  EXPECT_EQ(Points(Shape(*mixed))[1], -250);
  auto tiny = Define('R', "0.00008X0.00008", 4, 4);
  // Half of 0.8 steps comes down to 0, so the outline collapses to the origin, yet the entity is
  // still made.
  EXPECT_EQ(Points(Shape(*tiny)), (std::vector<long long>(10, 0)));
}

TEST(GerberApertures, OvalsByTheLoadOptions) {
  auto oval = Define('O', "0.05X0.1", 3, 3, GerberOvalApertureOval);
  auto* o = dynamic_cast<SVORN2DBaseOval*>(Shape(*oval));
  ASSERT_NE(o, nullptr);
  // 0.05 by 0.1 with 3 decimals is 50 by 100 steps. The oval takes the longer side as its major
  // axis, so the second point lies on Y.
  EXPECT_EQ(Points(o), (std::vector<long long>{0, 0, 0, 50}));
  EXPECT_DOUBLE_EQ(o->halfMajorAxis, 50);
  EXPECT_DOUBLE_EQ(o->halfMinorAxis, 25);

  auto ellipse = Define('O', "0.05X0.1", 3, 3, GerberOvalApertureEllipse);
  auto* e = dynamic_cast<SVORN2DBaseEllipse*>(Shape(*ellipse));
  ASSERT_NE(e, nullptr);
  // Unlike the oval, the ellipse keeps its major axis on X even when X is the shorter side, 25
  // against 50.
  EXPECT_EQ(Points(e), (std::vector<long long>{0, 0, 25, 0}));
  EXPECT_DOUBLE_EQ(e->halfMajorAxis, 25);
  EXPECT_DOUBLE_EQ(e->halfMinorAxis, 50);

  auto obround = Define('O', "0.05X0.1", 3, 3);
  auto* b = dynamic_cast<SVORN2DBaseObround*>(Shape(*obround));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Points(b), (std::vector<long long>{0, 0, 25, 0}));
  EXPECT_DOUBLE_EQ(b->halfMajorAxis, 25);
  EXPECT_DOUBLE_EQ(b->halfMinorAxis, 50);

  // The oval's Y size uses the Y decimals.
  auto mixed = Define('O', "0.1X0.1", 4, 3, GerberOvalApertureEllipse);
  auto* m = dynamic_cast<SVORN2DBaseEllipse*>(Shape(*mixed));
  ASSERT_NE(m, nullptr);
  EXPECT_DOUBLE_EQ(m->halfMajorAxis, 500);
  EXPECT_DOUBLE_EQ(m->halfMinorAxis, 50);
}

TEST(GerberApertures, RegularPolygons) {
  auto square = Define('P', "1.0X4X45", 4, 4);
  ASSERT_NE(Shape(*square), nullptr);
  auto points = Points(Shape(*square));
  ASSERT_EQ(points.size(), 10u);
  // The radius is 5000 steps and 5000 times cos 45° is 3535.53, so the fraction is cut off, not
  // rounded up.
  EXPECT_EQ(points[0], 3535);
  EXPECT_EQ(points[1], 3535);
  EXPECT_EQ(points[8], points[0]);
  EXPECT_EQ(square->aperture->GetApertureType(), GerberAperturePolygonNoHole);
  // The hole is the fourth modifier, so the rotation has to be written even when it is 0.
  auto holed = Define('P', "1.0X6X0X0.2", 4, 4);
  EXPECT_EQ(holed->aperture->GetApertureType(), GerberAperturePolygonHole);
  EXPECT_EQ(holed->entity->numHoles, 1);
}

TEST(GerberApertures, DefinitionsThatGiveNoEntity) {
  struct Case {
    char letter;
    std::string modifiers;
    bool read;
  };
  const std::string huge = "1" + std::string(400, '0');  // reads as infinity
  // Rows with true read well but hold values that creation refuses, such as two corners or a size
  // of zero; rows with false lack a needed modifier.
  const Case cases[] = {
      {'P', "1.0X2", true},
      {'P', "1.0X1001", true},
      {'P', "1.0X2147483647", true},
      {'C', huge, true},
      {'R', "0.1X" + huge, true},
      {'O', huge + "X0.1", true},
      {'C', "0", true},
      {'C', "-0.1", true},
      {'R', "0.1", false},
      {'P', "1.0", false},
      {'C', "X", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + c.modifiers.substr(0, 20));
    auto m = Define(c.letter, c.modifiers, 4, 4);
    EXPECT_EQ(m->read, c.read);
    EXPECT_EQ(m->entity, nullptr);
  }
  // Without a format no entity either.
  auto noFormat = Define('C', "0.5", 0, 0);
  CGERBER_File& file = noFormat->session->file;
  // Define always sets two integer digits, so the format is cleared afterwards; creation looks at
  // the file's format when called, not at the one in force during reading.
  file.SetCurCoordFormat(0, 0, 0, 0, false);
  EXPECT_EQ(noFormat->aperture->CreateBaseEntity(10), nullptr);
}

TEST(GerberApertures, MacroApertures) {
  CVORN2DApplicationInterface doc;
  Session session("OC8,0.05X1.5*", &doc);
  session.parser()->ReadLineIntoBuffer();
  session.parser()->SetCurOperBufPosition(2);
  CGERBER_Aperture_Macro macro(session.parser(), &session.file);
  ASSERT_TRUE(macro.ReadData());
  EXPECT_EQ(macro.macroName, "OC8");
  // A comma ends the name and X separates the parameters, which stay as written and are not scaled
  // to steps.
  EXPECT_EQ(macro.parameters, (std::vector<double>{0.05, 1.5}));
  // No macro of that name was defined.
  EXPECT_EQ(macro.CreateBaseEntity(11), nullptr);
}

}  // namespace
