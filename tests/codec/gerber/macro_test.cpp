// Aperture macros: expressions, primitives, the moiré and the thermal, and macro definitions
// instanced by aperture definitions (with the Boolean pass for clear primitives).

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "arc.h"
#include "gerber_apertures.h"
#include "gerber_macro_data.h"
#include "gerber_macro_expressions.h"
#include "gerber_macro_primitives.h"
#include "gerber_parameter_records.h"
#include "gerber_test_support.h"
#include "polygon.h"
#include "polyline.h"

namespace {

using namespace gerber_test;
using Variables = std::vector<double>;
using Parameter = CGERBER_AperturePrimitiveParameter_Base;

constexpr double kPi = 3.141592653589793;

// ---- expressions

// The parameter that the text (one block) reads as; null when it is refused.
std::unique_ptr<Parameter> ReadParameter(Block& block) {
  return std::unique_ptr<Parameter>(
      CreateAndReadPrimitiveParameter(&block.parser(), &block.session.file));
}

TEST(GerberMacroExpressions, TokensOfAnExpression) {
  Block block("2.5x$1-0.1*");
  auto p = ReadParameter(block);
  ASSERT_NE(p, nullptr);
  auto* operation = dynamic_cast<CGERBER_AperturePrimitiveParameter_Operation*>(p.get());
  ASSERT_NE(operation, nullptr);
  const std::vector<eGERBER_APERTUREPRIMITIVEPARAMETERTYPE> kinds = {
      GerberPrimitiveParameterValue, GerberPrimitiveOperatorMultiplication,
      GerberPrimitiveParameterVariable, GerberPrimitiveOperatorMinus,
      GerberPrimitiveParameterValue};
  ASSERT_EQ(operation->tokens.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(operation->tokens[i]->GetParameterType(), kinds[i]) << i;
  Variables v = {2.0};
  double out = 0;
  ASSERT_TRUE(p->GetValue(out, v));
  EXPECT_DOUBLE_EQ(out, 4.9);
}

struct ExpressionCase {
  char const* text;
  Variables variables;
  bool reads;                // accepted as a parameter
  bool evaluates;            // GetValue succeeds
  double value;              // when it does (NaN: expect NaN)
  eGERBER_APERTUREPRIMITIVEPARAMETERTYPE kind = GerberPrimitiveParameterNone;
};

TEST(GerberMacroExpressions, ReadingAndEvaluation) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ExpressionCase cases[] = {
      // Precedence: "+" and "-" left to right, a run of "x" and "/" from its right end.
      {"1+2x3*", {}, true, true, 7},
      {"2x3+1*", {}, true, true, 7},
      {"8-4-2*", {}, true, true, 2},
      {"8/4/2*", {}, true, true, 4},
      {"8/2x2*", {}, true, true, 2},
      {"1-2x3-4*", {}, true, true, -9},
      {"2x3-4x5*", {}, true, true, -14},
      {"1 + 2 x 3*", {}, true, true, 7},
      {"$1/2,", {3.0}, true, true, 1.5},
      // Variables.
      {"$1*", {0.5}, true, true, 0.5, GerberPrimitiveParameterVariable},
      {"$3*", {0.5, 1.0}, true, false, 0, GerberPrimitiveParameterVariable},
      {"$0*", {0.5}, true, false, 0, GerberPrimitiveParameterVariable},
      {"$2147483647*", {0.5}, true, false, 0, GerberPrimitiveParameterVariable},
      {"$99999999999*", {0.5}, false, false, 0},  // the integer does not fit
      // Signs and the leading point.
      {"-0.5,", {}, true, true, -0.5, GerberPrimitiveParameterValue},
      {"-0.5+$1*", {1.0}, false, false, 0},
      {"0.5+-$1*", {1.0}, true, false, 0, GerberPrimitiveParameterOperation},
      {".5*", {}, true, true, 0.5, GerberPrimitiveParameterValue},
      {".5+.25*", {}, true, true, 0.75, GerberPrimitiveParameterOperation},
      {"-.5,", {}, true, true, -0.5, GerberPrimitiveParameterValue},
      // "=" and parentheses.
      {"1=2*", {}, true, false, 0, GerberPrimitiveParameterOperation},
      {"(1+2)*", {}, false, false, 0},
      {"+1*", {}, false, false, 0},
      // Division by zero is not caught here.
      {"$1/0*", {2.0}, true, true, inf},
      {"0/0*", {}, true, true, nan},
  };
  for (ExpressionCase const& c : cases) {
    SCOPED_TRACE(c.text);
    Block block(c.text);
    auto p = ReadParameter(block);
    ASSERT_EQ(p != nullptr, c.reads);
    if (p == nullptr) continue;
    if (c.kind != GerberPrimitiveParameterNone) {
      EXPECT_EQ(p->GetParameterType(), c.kind);
    }
    Variables v = c.variables;
    double out = 0;
    ASSERT_EQ(p->GetValue(out, v), c.evaluates);
    if (!c.evaluates) continue;
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(out));
    } else {
      EXPECT_DOUBLE_EQ(out, c.value);
    }
  }
}

TEST(GerberMacroExpressions, ACommaIsConsumedAndAStarIsNot) {
  Block block("0.5,$1*");
  auto first = ReadParameter(block);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(block.parser().GetCurOperBufPosition(), 4u);
  auto second = ReadParameter(block);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(block.parser().At(static_cast<int>(block.parser().GetCurOperBufPosition())), '*');
}

// A diameter of 2,000 operands "1x1x...x1" in one block, read and evaluated on a thread whose
// stack is 256 KiB: neither step recurses.
struct SLongExpression {
  bool read = false, evaluated = false;
  double value = 0;
};

void* ReadLongExpression(void* arg) {
  auto* result = static_cast<SLongExpression*>(arg);
  std::string text = "1";
  for (int i = 1; i < 2000; ++i) text += "x1";
  Block block(text + "*");
  auto p = ReadParameter(block);
  result->read = p != nullptr;
  Variables v;
  if (p != nullptr) result->evaluated = p->GetValue(result->value, v);
  return nullptr;
}

TEST(GerberMacroExpressions, TwoThousandOperandsOnASmallStack) {
  SLongExpression result;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, ReadLongExpression, &result), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(result.read);
  EXPECT_TRUE(result.evaluated);
  EXPECT_EQ(result.value, 1.0);
}

// ---- primitives

// One primitive read from its block with the coordinate format 2.dec, and the entity it makes
// for the variables.
struct Primitive {
  Primitive(std::string const& text, unsigned dec, Variables vars = {})
      : session(text + "\n", &doc), variables(std::move(vars)) {
    session.parser()->ReadLineIntoBuffer();
    session.file.SetCurCoordFormat(2, dec, 2, dec, false);
    primitive = CreateAperturePrimitive(session.parser(), &session.file);
    read = primitive != nullptr && primitive->ReadData();
    if (read) entity = primitive->CreateBaseEntity(variables);
  }
  ~Primitive() {
    SVORNBaseEntity* e = entity;
    if (e != nullptr) doc.DeleteBaseEntity(e);
  }
  template <class T>
  T* As() const {
    return dynamic_cast<T*>(entity);
  }
  int Exposure() { return primitive->GetExposure(variables); }

  CVORN2DApplicationInterface doc;
  Session session;
  Variables variables;
  std::unique_ptr<CGERBER_AperturePrimitive_Base> primitive;
  bool read = false;
  SVORN2DBaseEntity* entity = nullptr;
};

TEST(GerberMacroPrimitives, Circle) {
  Primitive full("1,1,0.5,0.1,0.2*", 4);
  auto* circle = full.As<SVORN2DBaseCircle>();
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(Points(circle), (std::vector<long long>{1000, 2000}));
  EXPECT_EQ(circle->radius, 2500.0);
  EXPECT_EQ(full.Exposure(), 1);

  Primitive centred("1,1,0.5*", 4);
  ASSERT_NE(centred.As<SVORN2DBaseCircle>(), nullptr);
  EXPECT_EQ(Points(centred.entity), (std::vector<long long>{0, 0}));

  // The exposure is truncated; a missing variable counts as dark.
  EXPECT_EQ(Primitive("1,0.9,0.5,0,0*", 4).Exposure(), 0);
  EXPECT_EQ(Primitive("1,$5,0.5,0,0*", 4, {1, 2}).Exposure(), 1);
  // The Allegro form: numbers that begin with ".".
  Primitive allegro("1,1,.005,.063,0.0*", 4);
  ASSERT_NE(allegro.As<SVORN2DBaseCircle>(), nullptr);
  EXPECT_EQ(Points(allegro.entity), (std::vector<long long>{630, 0}));
  EXPECT_EQ(allegro.As<SVORN2DBaseCircle>()->radius, 25.0);
}

TEST(GerberMacroPrimitives, Lines) {
  Primitive vector("20,1,0.1,0,0,1,0,90*", 4);
  auto* line = vector.As<SVORN2DBasePolyline>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(Points(line), (std::vector<long long>{5000, 5000, 5000, -5000}));
  EXPECT_EQ(line->width, 1000.0);
  EXPECT_EQ(line->attribute, 1);
  EXPECT_EQ(Points(Primitive("2,1,0.1,0,0,1,0,0*", 4).entity),
            (std::vector<long long>{10000, 0, 0, 0}));

  Primitive center("21,1,1,0.2,0,0,0*", 3);
  ASSERT_NE(center.As<SVORN2DBasePolyline>(), nullptr);
  EXPECT_EQ(Points(center.entity), (std::vector<long long>{500, 0, -500, 0}));
  EXPECT_EQ(center.As<SVORN2DBasePolyline>()->width, 200.0);
  EXPECT_EQ(center.As<SVORN2DBasePolyline>()->attribute, 1);

  Primitive lowerLeft("22,1,1,0.2,0,0,0*", 3);
  ASSERT_NE(lowerLeft.As<SVORN2DBasePolyline>(), nullptr);
  EXPECT_EQ(Points(lowerLeft.entity), (std::vector<long long>{1000, 100, 0, 100}));
  EXPECT_EQ(lowerLeft.As<SVORN2DBasePolyline>()->width, 200.0);
}

TEST(GerberMacroPrimitives, OutlinesCloseIntoPolygons) {
  Primitive closed("4,1,3,0,0,1,0,1,1,0,0,0*", 3);
  ASSERT_NE(closed.As<SVORN2DBasePolygon>(), nullptr);
  EXPECT_EQ(closed.entity->numXYCoords, 8);
  Primitive open("4,1,3,0,0,1,0,1,1,0,1,0*", 3);
  ASSERT_NE(open.As<SVORN2DBasePolyline>(), nullptr);
  EXPECT_EQ(open.entity->numXYCoords, 8);
  // Turned about the macro origin.
  Primitive turned("4,1,3,1,0,2,0,2,1,1,0,90*", 3);
  ASSERT_NE(turned.As<SVORN2DBasePolygon>(), nullptr);
  EXPECT_EQ(Points(turned.entity),
            (std::vector<long long>{0, 1000, 0, 2000, -1000, 2000, 0, 1000}));
}

TEST(GerberMacroPrimitives, RegularPolygonsStartOnTheXAxis) {
  // The first vertex lies at angle 0 from the centre, as the Gerber format and every viewer
  // have it, for odd and even vertex counts alike.
  Primitive square("5,1,4,0,0,2,0*", 3);
  ASSERT_NE(square.As<SVORN2DBasePolygon>(), nullptr);
  auto p = Points(square.entity);
  ASSERT_EQ(p.size(), 10u);
  EXPECT_EQ(p[0], 1000);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 1000);
  Primitive triangle("5,1,3,0,0,2,0*", 3);
  p = Points(triangle.entity);
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p[0], 1000);
  EXPECT_EQ(p[1], 0);
  // The rotation turns the polygon about the macro origin, its centre included.
  Primitive octagon("5,1,8,1,0,1,22.5*", 3);
  p = Points(octagon.entity);
  ASSERT_EQ(p.size(), 18u);
  const double a = 22.5 * kPi / 180;
  EXPECT_NEAR(p[0], 1500 * std::cos(a), 1);
  EXPECT_NEAR(p[1], 1500 * std::sin(a), 1);
}

TEST(GerberMacroPrimitives, Assignments) {
  Primitive assignment("$4=$1x0.5*", 3, {1, 2, 3, 4});
  ASSERT_TRUE(assignment.read);
  const std::vector<eGERBER_APERTUREPRIMITIVEPARAMETERTYPE> kinds = {
      GerberPrimitiveParameterVariable, GerberPrimitiveOperatorEquality,
      GerberPrimitiveParameterVariable, GerberPrimitiveOperatorMultiplication,
      GerberPrimitiveParameterValue};
  ASSERT_EQ(assignment.primitive->parameters.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(assignment.primitive->parameters[i]->GetParameterType(), kinds[i]);
  EXPECT_EQ(assignment.entity, nullptr);
  EXPECT_EQ(assignment.variables, (Variables{1, 2, 3, 0.5}));
  // Beyond the modifiers nothing is assigned and the variables do not grow.
  Primitive beyond("$5=2*", 3, {1, 2});
  EXPECT_EQ(beyond.variables, (Variables{1, 2}));
}

TEST(GerberMacroPrimitives, RefusedAndEmpty) {
  struct Case {
    char const* text;
    bool read;
  };
  // No entity and nothing large allocated: counts out of range, values that are not finite.
  const Case cases[] = {
      {"5,1,0,0,0,2,0*", true},
      {"5,1,0/0,0,0,2,0*", true},
      {"5,1,1/0,0,0,2,0*", true},
      {"5,1,2,0,0,2,0*", true},
      {"5,1,1001,0,0,2,0*", true},
      {"4,1,2147483647,0,0,1,1,0*", false},
      {"4,1,2048,0,0,1,1,0*", false},
      {"4,1,1,0,0,0,0,0*", false},
      {"1,1,$1/0,0,0*", true},
      {"1,1,0.5,1/0,0*", true},
      {"20,1,0.1,0,0,1/0,0,0*", true},
      {"21,1,1,0/0,0,0,0*", true},
      {"3*", true},
      {"3", true},
      {"1,1*", false},
      {"20,1,0.1,0,0,1,0*", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    Primitive p(c.text, 3, {1.0});
    EXPECT_EQ(p.read, c.read);
    EXPECT_EQ(p.entity, nullptr);
  }
  // A comment is no primitive.
  Block comment("0 a comment*");
  EXPECT_EQ(CreateAperturePrimitive(&comment.parser(), &comment.session.file), nullptr);
  Block letters("G04 nothing*");
  EXPECT_EQ(CreateAperturePrimitive(&letters.parser(), &letters.session.file), nullptr);
}

// ---- moiré and thermal

SVORN2DBaseAperture* Nested(Primitive const& p) { return p.As<SVORN2DBaseAperture>(); }

TEST(GerberMacroPrimitives, Moire) {
  Primitive moire("6,0,0,1.0,0.1,0.05,2,0.01,1.2,0*", 3);
  SVORN2DBaseAperture* a = Nested(moire);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->numShapes, 6);
  EXPECT_EQ(moire.Exposure(), 1);
  const long long radii[] = {450, 300};
  for (int i = 0; i < 2; ++i) {
    auto* upper = dynamic_cast<SVORN2DBaseArc*>(a->shapes[2 * i]);
    auto* lower = dynamic_cast<SVORN2DBaseArc*>(a->shapes[2 * i + 1]);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    const long long k = radii[i];
    EXPECT_EQ(Points(upper), (std::vector<long long>{0, 0, k, 0, -k, 0}));
    EXPECT_EQ(Points(lower), (std::vector<long long>{0, 0, -k, 0, k, 0}));
    EXPECT_EQ(upper->penWidth, 100.0);
    EXPECT_EQ(upper->attribute, 1);
  }
  auto* h = dynamic_cast<SVORN2DBasePolyline*>(a->shapes[4]);
  auto* v = dynamic_cast<SVORN2DBasePolyline*>(a->shapes[5]);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Points(h), (std::vector<long long>{600, 0, -600, 0}));
  EXPECT_EQ(Points(v), (std::vector<long long>{0, 600, 0, -600}));
  EXPECT_EQ(h->width, 10.0);

  EXPECT_EQ(Nested(Primitive("6,0,0,1.0,0.1,0,2,0.01,1.2,0*", 3)), nullptr);    // no gap
  EXPECT_EQ(Nested(Primitive("6,0,0,1.0,0.1,0.05,0.5,0.01,1.2,0*", 3)), nullptr);  // 0 rings
  EXPECT_EQ(Nested(Primitive("6,0,0,1.0,0.1,0.05,$9,0.01,1.2,0*", 3)), nullptr);
  // The ring count is bounded; rings past the centre are still made.
  Primitive many("6,0,0,1.0,0.1,0.05,1000000000,0.01,1.2,0*", 3);
  ASSERT_NE(Nested(many), nullptr);
  EXPECT_EQ(Nested(many)->numShapes, 2 * kGerberMacroMoireMaxRings + 2);
}

// The angle of a point about the origin in degrees, 0 ... 360.
double Degrees(double x, double y) {
  double a = std::atan2(y, x) * 180 / kPi;
  return a < 0 ? a + 360 : a;
}

TEST(GerberMacroPrimitives, Thermal) {
  Primitive thermal("7,0,0,1.0,0.8,0.1,0*", 3);
  SVORN2DBaseAperture* a = Nested(thermal);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->numShapes, 4);
  for (int q = 0; q < 4; ++q) {
    auto* sector = dynamic_cast<SVORN2DBasePolygon*>(a->shapes[q]);
    ASSERT_NE(sector, nullptr);
    ASSERT_EQ(sector->numXYCoords, 34) << q;
  }
  auto p = Points(a->shapes[0]);
  EXPECT_NEAR(std::hypot(p[0], p[1]), 500, 1);
  EXPECT_NEAR(Degrees(p[0], p[1]), 5.74, 0.1);
  EXPECT_NEAR(Degrees(p[14], p[15]), 84.26, 0.1);
  EXPECT_NEAR(std::hypot(p[16], p[17]), 400, 1);
  EXPECT_NEAR(Degrees(p[16], p[17]), 82.82, 0.1);  // the inner end comes first
  EXPECT_NEAR(Degrees(p[30], p[31]), 7.18, 0.1);
  EXPECT_EQ(p[32], p[0]);
  EXPECT_EQ(p[33], p[1]);

  // Turned by 45 degrees the gaps lie at 45, 135, 225 and 315 degrees: each sector spans the
  // axis between two of them.
  Primitive turned("7,0,0,1.0,0.8,0.1,45*", 3);
  ASSERT_NE(Nested(turned), nullptr);
  for (int q = 0; q < 4; ++q) {
    auto* sector = dynamic_cast<SVORN2DBasePolygon*>(Nested(turned)->shapes[q]);
    ASSERT_NE(sector, nullptr);
    const double axis = (q + 1) * kPi / 2;
    EXPECT_TRUE(sector->IsPointInside(nullptr, 450 * std::cos(axis), 450 * std::sin(axis)));
    const double gap = 45 * kPi / 180 + q * kPi / 2;
    EXPECT_FALSE(sector->IsPointInside(nullptr, 450 * std::cos(gap), 450 * std::sin(gap)));
  }

  // No outer circle, a gap wider than the circles, or no inner circle: no entity.
  for (char const* refused : {"7,0,0,0,0.8,0.1,0*", "7,0,0,1.0,0.8,2.0,0*", "7,0,0,1.0,0,0.1,0*",
                              "7,0,0,1.0,0.8,1/0,0*"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(Nested(Primitive(refused, 3)), nullptr);
  }
}

// ---- definitions and instances

// The records of a text read as the library reads them: AM and AD register at once.
struct Definitions {
  explicit Definitions(std::string const& text, int booleanPasses = -1, int primitives = -1)
      : session(text, &doc) {
    if (booleanPasses >= 0) session.file.GetMacroBudget().booleanPassLimit = booleanPasses;
    if (primitives >= 0) session.file.GetMacroBudget().booleanPrimitiveLimit = primitives;
    for (;;) {
      auto record = session.NextRecord();
      if (record == nullptr) continue;
      if (record->GetRecordType() == GerberRecordEOF) break;
      if (record->GetRecordType() == GerberRecordAM ||
          record->GetRecordType() == GerberRecordAD)
        record->CreateBaseEntity();
    }
  }
  SVORN2DBaseAperture* Aperture(int code) { return session.file.GetBaseAperture(code); }
  CGERBER_ApertureMacroData* Macro(std::string const& name) {
    return session.file.GetApertureMacroData(name);
  }

  CVORN2DApplicationInterface doc;
  Session session;
};

std::string Head() { return "%FSLAX24Y24*%\n%MOIN*%\n"; }

// Shapes of an aperture by type; the area of its polygons; whether a point lies in one.
std::vector<int> Types(SVORN2DBaseAperture* a) {
  std::vector<int> out;
  for (int i = 0; a != nullptr && i < a->numShapes; ++i)
    out.push_back(a->shapes[i]->GetBaseEntityType());
  return out;
}

double PolygonArea(SVORN2DBaseAperture* a) {
  double total = 0;
  for (int i = 0; a != nullptr && i < a->numShapes; ++i) {
    SVORN2DBaseEntity* e = a->shapes[i];
    if (e->GetBaseEntityType() != BaseEntityPolygon) continue;
    double twice = 0;
    const int n = e->numXYCoords / 2;
    for (int k = 0; k < n; ++k) {
      const int j = (k + 1) % n;
      twice += e->GetXYCoord(2 * k) * e->GetXYCoord(2 * j + 1) -
               e->GetXYCoord(2 * j) * e->GetXYCoord(2 * k + 1);
    }
    total += std::abs(twice) / 2;
  }
  return total;
}

bool Inside(SVORN2DBaseAperture* a, double x, double y) {
  for (int i = 0; a != nullptr && i < a->numShapes; ++i) {
    auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(a->shapes[i]);
    if (polygon != nullptr && polygon->IsPointInside(nullptr, x, y)) return true;
  }
  return false;
}

TEST(GerberMacroInstances, AClearCircleCutsARing) {
  Definitions d(Head() + "%AMRING*1,1,1.0,0,0*1,0,0.5,0,0*%\n%ADD10RING*%\nM02*\n");
  SVORN2DBaseAperture* a = d.Aperture(10);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "ADD10_RING");
  ASSERT_GE(a->numShapes, 1);
  for (int type : Types(a)) EXPECT_EQ(type, BaseEntityPolygon);
  const double expected = kPi * (5000.0 * 5000.0 - 2500.0 * 2500.0);
  EXPECT_NEAR(PolygonArea(a), expected, expected * 0.01);
  EXPECT_FALSE(Inside(a, 0, 0));
  EXPECT_TRUE(Inside(a, 3750, 0));
  EXPECT_TRUE(Inside(a, 0, -3750));
  EXPECT_FALSE(Inside(a, 5100, 0));
}

TEST(GerberMacroInstances, DarkPrimitivesNeedNoBoolean) {
  Definitions d(Head() + "%AMTWO*1,1,1.0,0,0*1,1,0.5,0,0*%\n%ADD10TWO*%\nM02*\n");
  SVORN2DBaseAperture* a = d.Aperture(10);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(Types(a), (std::vector<int>{BaseEntityCircle, BaseEntityCircle}));
  EXPECT_EQ(static_cast<SVORN2DBaseCircle*>(a->shapes[0])->radius, 5000.0);
  EXPECT_EQ(static_cast<SVORN2DBaseCircle*>(a->shapes[1])->radius, 2500.0);
}

TEST(GerberMacroInstances, AClearShapeCutsOnlyWhatCameBefore) {
  Definitions d(Head() + "%AMFIRST*1,0,0.5,0,0*1,1,1.0,0,0*%\n%ADD10FIRST*%\nM02*\n");
  SVORN2DBaseAperture* a = d.Aperture(10);
  ASSERT_NE(a, nullptr);
  const double expected = kPi * 5000.0 * 5000.0;
  EXPECT_NEAR(PolygonArea(a), expected, expected * 0.01);
  EXPECT_TRUE(Inside(a, 0, 0));
}

TEST(GerberMacroInstances, MoireAndThermalShapes) {
  // The plain pass keeps the nested aperture as one shape; the Boolean pass flattens it.
  Definitions plain(Head() + "%AMT*7,0,0,1.0,0.8,0.1,0*%\n%ADD10T*%\nM02*\n");
  EXPECT_EQ(Types(plain.Aperture(10)), (std::vector<int>{BaseEntityAperture}));
  // A clear circle in the middle of the first sector cuts a hole into it.
  Definitions cut(Head() + "%AMT*7,0,0,1.0,0.8,0.1,0*1,0,0.05,0.3182,0.3182*%\n%ADD10T*%\nM02*\n");
  SVORN2DBaseAperture* a = cut.Aperture(10);
  ASSERT_NE(a, nullptr);
  ASSERT_GE(a->numShapes, 4);
  for (int type : Types(a)) EXPECT_EQ(type, BaseEntityPolygon);
  EXPECT_FALSE(Inside(a, 4500, 0));  // a gap
  EXPECT_FALSE(Inside(a, 3182, 3182));  // the hole
  EXPECT_TRUE(Inside(a, 4500 * std::cos(0.3), 4500 * std::sin(0.3)));
  EXPECT_TRUE(Inside(a, 4500 * std::cos(2.0), 4500 * std::sin(2.0)));
}

TEST(GerberMacroInstances, BodiesAndNames) {
  // Comments only: no aperture. Other blocks in the body are passed over.
  Definitions comments(Head() + "%AMC*0 nothing here*%\n%ADD10C*%\nM02*\n");
  EXPECT_NE(comments.Macro("C"), nullptr);
  EXPECT_EQ(comments.Aperture(10), nullptr);
  Definitions withG04(Head() + "%AMDONUT*\n1,1,1.0,0,0*\nG04 a comment*\n1,0,0.5,0,0*\n%\n"
                               "%ADD11DONUT*%\nM02*\n");
  ASSERT_NE(withG04.Macro("DONUT"), nullptr);
  EXPECT_EQ(withG04.Macro("DONUT")->GetPrimitives().size(), 2u);
  ASSERT_NE(withG04.Aperture(11), nullptr);
  EXPECT_STREQ(withG04.Aperture(11)->name, "ADD11_DONUT");
  // A definition naming an unknown macro, or with modifiers for variables.
  Definitions vars(Head() + "%AMVA*$2=5*1,1,$2,0,0*%\n%ADD10VA,1X2*%\n%ADD11VA,1*%\nM02*\n");
  ASSERT_NE(vars.Aperture(10), nullptr);
  EXPECT_EQ(static_cast<SVORN2DBaseCircle*>(vars.Aperture(10)->shapes[0])->radius, 25000.0);
  ASSERT_NE(vars.Aperture(11), nullptr);
  EXPECT_EQ(static_cast<SVORN2DBaseCircle*>(vars.Aperture(11)->shapes[0])->radius, 0.0);
}

TEST(GerberMacroInstances, PrimitivesOverSeveralLines) {
  // A 5-line outline (as Allegro writes them) and Allegro's numbers.
  Definitions d(Head() +
                "%AMOUT*\n4,1,4,\n0.0,0.0,\n0.1,0.0,\n0.1,0.1,\n0.0,0.1,\n0.0,0.0,0.0*\n"
                "1,1,.005,.063,0.0*\n%\n%ADD10OUT*%\nM02*\n");
  SVORN2DBaseAperture* a = d.Aperture(10);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(Types(a), (std::vector<int>{BaseEntityPolygon, BaseEntityCircle}));
  EXPECT_EQ(Points(a->shapes[0]),
            (std::vector<long long>{0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0}));
  EXPECT_EQ(Points(a->shapes[1]), (std::vector<long long>{630, 0}));
  // An unfinished primitive before the closing "%" reads what it has; the body still ends.
  Definitions cut(Head() + "%AMU*\n1,1,0.5,\n%\n%ADD10U*%\nM02*\n");
  ASSERT_NE(cut.Aperture(10), nullptr);
  // Past 4095 characters the joined primitive is dropped, and its lines with it.
  std::string longOutline = "%AML*\n4,1,400,\n";
  for (int i = 0; i < 400; ++i) longOutline += "0.123456,0.654321,\n";
  longOutline += "0,0,0*\n1,1,1,0,0*\n%\n%ADD10L*%\nM02*\n";
  Definitions tooLong(Head() + longOutline);
  ASSERT_NE(tooLong.Aperture(10), nullptr);
  EXPECT_EQ(Types(tooLong.Aperture(10)), (std::vector<int>{BaseEntityCircle}));
}

TEST(GerberMacroInstances, OneLineBodyThroughTheWholeReader) {
  auto loaded = LoadText(Head() + "%AMX*1,1,0.5,0,0*%%ADD10X*%\nD10*\nX0Y0D03*\nM02*\n");
  ASSERT_EQ(loaded->load, 1);
  auto tools = Tools(*loaded);
  ASSERT_EQ(tools.size(), 1u);
  ASSERT_NE(tools[0]->aperture, nullptr);
  EXPECT_STREQ(tools[0]->aperture->name, "ADD10_X");
  EXPECT_EQ(Types(tools[0]->aperture), (std::vector<int>{BaseEntityCircle}));
}

TEST(GerberMacroInstances, TheBooleanBudget) {
  // A macro of one clear circle: the Boolean pass leaves nothing (no aperture), the plain pass
  // draws the circle. With two passes allowed the third instance takes the plain pass; with a
  // two-primitive macro the second does.
  const std::string ads = "%ADD10C*%\n%ADD11C*%\n%ADD12C*%\nM02*\n";
  Definitions one(Head() + "%AMC*1,0,0.5,0,0*%\n" + ads, 2);
  EXPECT_EQ(one.Aperture(10), nullptr);
  EXPECT_EQ(one.Aperture(11), nullptr);
  EXPECT_EQ(Types(one.Aperture(12)), (std::vector<int>{BaseEntityCircle}));
  Definitions two(Head() + "%AMC*1,1,1,0,0*1,0,0.5,0,0*%\n" + ads, 2);
  EXPECT_EQ(Types(two.Aperture(10)), (std::vector<int>{BaseEntityPolygon}));
  EXPECT_EQ(Types(two.Aperture(11)), (std::vector<int>{BaseEntityCircle, BaseEntityCircle}));
  // A macro larger than the primitive limit always takes the plain pass.
  Definitions large(Head() + "%AMC*1,1,1,0,0*1,0,0.5,0,0*%\n%ADD10C*%\nM02*\n", -1, 1);
  EXPECT_EQ(Types(large.Aperture(10)), (std::vector<int>{BaseEntityCircle, BaseEntityCircle}));
}

}  // namespace
