// Whole Gerber outputs of small documents built through the document interface and saved
// through the codec's save entry.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gerber_step_repeat.h"
#include "gerber_file.h"
#include "writer_test_support.h"

namespace {

using gerber_writer_test::Body;
using gerber_writer_test::Count;
using gerber_writer_test::CountSuffix;
using gerber_writer_test::Fixture;
using gerber_writer_test::Lines;
using gerber_writer_test::WriteAlone;
using Strings = std::vector<std::string>;

// Ends the last line with "\r\n" too, so the result can be compared with a whole saved file, whose
// M02* line also carries its line end.
std::string Join(Strings const& lines) {
  std::string out;
  for (std::string const& l : lines) out += l + "\r\n";
  return out;
}

// ---- the head

struct SHeadCase {
  char const* name;
  // Passed to Fixture::Options in this order. Their quotient, metersPerUnit / userUnit, is the
  // size of the file unit in metres: 2.54e-6 / 1e-4 is 0.0254, an inch.
  double userUnit, metersPerUnit;
  int integers, decimals;  // options' digits, 0 for none
  // When this is false the size beside it plays no part, and D10 gets a size that follows from the
  // decimals.
  bool defaultAperture;
  double apertureSize;
  // The first five lines of the file: format, unit, the definition of D10, its selection and the
  // linear mode. What follows them depends on the shapes.
  Strings head;
};

TEST(GerberWriterHead, FormatUnitAndApertureFollowTheUnits) {
  // In the rows where the file unit is 0.001 m the head says MOMM; the other rows get MOIN, even
  // the GDSII one, whose unit is a micrometre. Without given digits the decimals come from the
  // user unit (0.001 gives 3) and the integer digits fill up to nine in total but stop at six: 3
  // decimals give 63, 4 give 54, 6 give 36 and none give 60. An unset or zero aperture becomes
  // 10^-max(decimals, 4), so 0.0001 for 3 decimals and 0.000001 for 6.
  const SHeadCase cases[] = {
      {"digits 2.4, inch, aperture 0.01", 1e-4, 2.54e-6, 2, 4, true, 0.01,
       {"%FSLAX24Y24*%", "%MOIN*%", "%ADD10C,0.0100*%", "G54D10*", "G01*"}},
      {"default aperture of size 0", 1e-4, 2.54e-6, 2, 4, true, 0.0,
       {"%FSLAX24Y24*%", "%MOIN*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
      {"user unit 0.001 with um steps", 0.001, 1e-6, 0, 0, false, 0,
       {"%FSLAX63Y63*%", "%MOMM*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
      {"no units", 1.0, 1.0, 0, 0, false, 0,
       {"%FSLAX60Y60*%", "%MOIN*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
      {"mm user unit", 1.0, 0.001, 0, 0, false, 0,
       {"%FSLAX60Y60*%", "%MOMM*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
      {"inch user unit", 1.0, 0.0254, 0, 0, false, 0,
       {"%FSLAX60Y60*%", "%MOIN*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
      {"2.4 inch steps", 1e-4, 2.54e-6, 0, 0, false, 0,
       {"%FSLAX54Y54*%", "%MOIN*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
      {"4.6 mm steps", 1e-6, 1e-9, 0, 0, false, 0,
       {"%FSLAX36Y36*%", "%MOMM*%", "%ADD10C,0.000001*%", "G54D10*", "G01*"}},
      {"4.6 mm steps written 2.4", 1e-6, 1e-9, 2, 4, false, 0,
       {"%FSLAX24Y24*%", "%MOMM*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
      {"GDSII units", 0.001, 1e-9, 0, 0, false, 0,
       {"%FSLAX36Y36*%", "%MOIN*%", "%ADD10C,0.000001*%", "G54D10*", "G01*"}},
      {"a unit that is no number", NAN, 1e-9, 0, 0, false, 0,
       {"%FSLAX60Y60*%", "%MOIN*%", "%ADD10C,0.0001*%", "G54D10*", "G01*"}},
  };
  for (SHeadCase const& c : cases) {
    Fixture f;
    f.Add(f.Polyline({0, 0, 10, 0}));
    SDllSaveOptions o = f.Options(c.userUnit, c.metersPerUnit);
    o.gerberIntegerDigits = c.integers;
    o.gerberDecimalDigits = c.decimals;
    o.writeDefaultAperture = c.defaultAperture;
    o.defaultApertureSize = c.apertureSize;
    int result = 0;
    const Strings lines = Lines(f.Save(o, &result));
    EXPECT_EQ(result, 1) << c.name;
    // Five head lines and the end line are the least a save can give. This has to stop the test
    // before the iterator range below, which would run past the end of a shorter vector.
    ASSERT_GE(lines.size(), 6u) << c.name;
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + 5), c.head) << c.name;
    EXPECT_EQ(lines.back(), "M02*") << c.name;
  }
}

// Compares the text byte for byte, line ends included, where the other tests look at the body or
// at single lines. With 2.4 digits the fixture's default units leave the numbers as they are:
// 10000 steps become X10000, which reads as 1.0000 inch.
TEST(GerberWriterHead, OneLibraryGivesTheWholeFile) {
  Fixture f;
  f.Add(f.Polyline({0, 0, 10000, 0, 10000, 5000}));
  SDllSaveOptions o = f.Options();
  o.gerberIntegerDigits = 2;
  o.gerberDecimalDigits = 4;
  o.writeDefaultAperture = true;
  o.defaultApertureSize = 0.01;
  EXPECT_EQ(f.Save(o), Join({"%FSLAX24Y24*%", "%MOIN*%", "%ADD10C,0.0100*%", "G54D10*", "G01*",
                              "X0Y0D02*", "X10000Y0D01*", "X10000Y5000D01*", "M02*"}));
}

// ---- units and numbers

TEST(GerberWriterUnits, DocumentStepsAreRoundedAndScaled) {
  {
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Rounding to even would give 2
    // for the first, and adding a half and taking the floor would give -2 for the second.
    Fixture f;
    f.Add(f.Polyline({0, 0, 1.4, 0, 1.6, 2.5}));
    f.Add(f.Point(-1.5, -2.5));
    EXPECT_EQ(Body(f.Save()), (Strings{"X0Y0D02*", "X1Y0D01*", "X2Y3D01*", "X-2Y-3D03*"}));
  }
  {
    Fixture f;
    f.Add(f.Polyline({1.2346, 0, 2, 0}));
    SDllSaveOptions o = f.Options(0.001, 1e-6);
    // With this flag the coordinates count as user units and are divided by the user unit first:
    // 1.2346 / 0.001 is 1234.6, written as 1235. Taken as steps, 1.2346 would be written as 1.
    o.unitsGiven = true;
    EXPECT_EQ(Body(f.Save(o))[0], "X1235Y0D02*");
  }
  {
    // A millimetre square in nanometres, written in inches with six decimals.
    Fixture f;
    // 1e6 nm is 1 mm or 0.0393701 inch, and with six decimals that is 39370.1 output steps,
    // rounded to 39370. The far corner is passed once, hence the count of 1 below.
    f.Add(f.Polygon({0, 0, 1e6, 0, 1e6, 1e6, 0, 1e6, 0, 0}));
    const std::string text = f.Save(f.Options(0.001, 1e-9));
    EXPECT_EQ(Lines(text)[0], "%FSLAX36Y36*%");
    EXPECT_EQ(Count(Body(text), "X39370Y39370D01*"), 1);
  }
  {
    Fixture f;
    f.Add(f.Polyline({0, 0, 10000, 0}));
    // A document step is 1e-6 file units, but four decimals make the output step 1e-4. The writer
    // has to divide by 100, so 10000 becomes 100.
    SDllSaveOptions o = f.Options(1e-6, 1e-9);
    o.gerberIntegerDigits = 2;
    o.gerberDecimalDigits = 4;
    EXPECT_EQ(Body(f.Save(o)), (Strings{"X0Y0D02*", "X100Y0D01*"}));
  }
}

TEST(GerberWriterUnits, AnElementWithAPointOutOfRangeWritesNothing) {
  Fixture f;
  // 3e9 does not fit a signed 32-bit integer. The other two points of this polygon are fine, yet
  // the element is dropped as a whole, since a region without one of its corners would be another
  // shape.
  f.Add(f.Polygon({0, 0, 3e9, 0, 0, 10}));
  f.Add(f.Polyline({0, 0, NAN, 1}));
  f.Add(f.Point(INFINITY, 0));
  f.Add(f.Polygon({0, 0, 10, 0, 0, 10}));
  // The children stand in the order of the Add calls, so 0 to 2 are the elements with a bad point
  // and 3 is the good one. Alone, a bad element answers false; the save below still returns 1 and
  // writes the rest.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(WriteAlone(f, f.children[i], f.Options())) << i;
  EXPECT_TRUE(WriteAlone(f, f.children[3], f.Options()));
  int result = 0;
  const Strings body = Body(f.Save(f.Options(), &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(body, (Strings{"G36*", "X0Y0D02*", "X10Y0D01*", "X0Y10D01*", "X0Y0D01*", "G37*"}));
}

// ---- regions and polarity

TEST(GerberWriterRegions, ARegionIsClosedAndClearOnesGetTheirPolarity) {
  Fixture f;
  // This one is clear and leaves out its closing point; the next is dark and repeats its first
  // point. Both must give the same six lines, so the closing draw is added when it is missing and
  // not doubled when it is there.
  f.Add(f.Polygon({0, 0, 10, 0, 0, 10}, false));
  f.Add(f.Polygon({0, 0, 10, 0, 0, 10, 0, 0}, true));
  const Strings region{"G36*", "X0Y0D02*", "X10Y0D01*", "X0Y10D01*", "X0Y0D01*", "G37*"};
  // A file starts out dark, so a change is written before the clear region and another on the way
  // back to dark. With the dark polygon first there would be no %LPD*% in front of it.
  Strings expected{"%LPC*%"};
  expected.insert(expected.end(), region.begin(), region.end());
  expected.push_back("%LPD*%");
  expected.insert(expected.end(), region.begin(), region.end());
  EXPECT_EQ(Body(f.Save()), expected);
}

// ---- curves

struct SCountCase {
  char const* name;
  // Makes the shape but must not add it to the fixture: the loop of the test does that, and a
  // shape added in both places would stand in the document twice.
  std::function<SVORN2DBaseEntity*(Fixture&)> make;
  int regions;
  int d02, d01;
};

TEST(GerberWriterCurves, CurvesBecomeDrawRunsOrRegions) {
  // A full turn is 32 chords and part of one takes its share: for elliptic arcs 1 + floor(share *
  // 31), so a quarter gives 1 + floor(7.75) = 8. A huge end angle is first reduced to one turn,
  // and an infinite one gives the full 32. Filled shapes become one region, unfilled ones one run
  // of draws.
  const SCountCase cases[] = {
      {"quarter arc", [](Fixture& f) {
         auto* a = f.Make<SVORN2DBaseArc>(BaseEntityArc);
         // Centre, start point and end point, as x and y pairs: a quarter turn of radius 100 from
         // (100, 0) to (0, 100).
         double xy[6] = {0, 0, 100, 0, 0, 100};
         a->SetXYCoords(6, xy);
         return a;
       }, 0, 1, 8},
      {"full arc", [](Fixture& f) {
         auto* a = f.Make<SVORN2DBaseArc>(BaseEntityArc);
         // Start and end are the same point. That means the whole circle, not an arc of length
         // zero.
         double xy[6] = {0, 0, 100, 0, 100, 0};
         a->SetXYCoords(6, xy);
         return a;
       }, 0, 1, 32},
      {"filled circle", [](Fixture& f) { return f.Circle(0, 0, 100); }, 1, 1, 32},
      {"unfilled circle", [](Fixture& f) { return f.Circle(0, 0, 100, false); }, 0, 1, 32},
      {"unfilled ellipse", [](Fixture& f) {
         return f.AxisShape<SVORN2DBaseEllipse>(BaseEntityEllipse, 10, 5, false);
       }, 0, 1, 32},
      {"filled ellipse", [](Fixture& f) {
         return f.AxisShape<SVORN2DBaseEllipse>(BaseEntityEllipse, 10, 5);
       }, 1, 1, 32},
      {"90 degree elliptic arc", [](Fixture& f) { return f.EllipticArc(M_PI / 2); }, 0, 1, 8},
      {"elliptic arc to 1e300", [](Fixture& f) { return f.EllipticArc(1e300); }, 0, 1,
       1 + static_cast<int>(std::floor(std::fmod(1e300, 2 * M_PI) / (2 * M_PI) * 31))},
      {"elliptic arc to infinity", [](Fixture& f) { return f.EllipticArc(INFINITY); }, 0, 1, 32},
      {"filled oval", [](Fixture& f) {
         // The oval is the exception among the closed shapes here: it is approximated with 128
         // chords instead of 32.
         return f.AxisShape<SVORN2DBaseOval>(BaseEntityOval, 100, 50);
       }, 1, 1, 128},
      {"unfilled obround", [](Fixture& f) {
         return f.AxisShape<SVORN2DBaseObround>(BaseEntityObround, 100, 50, false);
       }, 0, 1, 32},
  };
  for (SCountCase const& c : cases) {
    Fixture f;
    f.Add(c.make(f));
    int result = 0;
    const Strings body = Body(f.Save(f.Options(1.0, 1.0), &result));
    EXPECT_EQ(result, 1) << c.name;
    EXPECT_EQ(Count(body, "G36*"), c.regions) << c.name;
    EXPECT_EQ(Count(body, "G37*"), c.regions) << c.name;
    EXPECT_EQ(CountSuffix(body, "D02*"), c.d02) << c.name;
    if (c.d01 >= 0) {
      EXPECT_EQ(CountSuffix(body, "D01*"), c.d01) << c.name;
    }
  }
}

TEST(GerberWriterCurves, WithoutNativeShapesOnlyPolygonsAreWritten) {
  Fixture f;
  f.Add(f.Polyline({0, 0, 10, 0}));
  f.Add(f.Circle(0, 0, 5));
  f.Add(f.Point(1, 1));
  auto* text = f.Add(f.Make<SVORN2DBaseText>(BaseEntityText));
  text->CopyString(text->text, "hello");
  f.Add(f.Polygon({0, 0, 10, 0, 0, 10}));
  SDllSaveOptions o = f.Options();
  o.writeNativeShapes = false;
  EXPECT_EQ(Body(f.Save(o)),
            (Strings{"G36*", "X0Y0D02*", "X10Y0D01*", "X0Y10D01*", "X0Y0D01*", "G37*"}));

  // Text is passed over with true, while the polyline, the circle and the point answer false. So
  // the result of a single element does not tell whether anything was written: the text gives no
  // output either.
  EXPECT_TRUE(WriteAlone(f, text, o));
  EXPECT_FALSE(WriteAlone(f, f.children[0], o));
  EXPECT_FALSE(WriteAlone(f, f.children[1], o));
  EXPECT_FALSE(WriteAlone(f, f.children[2], o));
}

// ---- flashes

TEST(GerberWriterFlashes, APointWritesItsApertureOrAFlash) {
  {
    Fixture f;
    // The aperture holds a circle of radius 5 around its own origin. The flash moves it to (100,
    // 200) and the save's transformation on to (110, 210), so its rightmost point is X115Y210.
    auto* aperture = f.Aperture({f.Circle(0, 0, 5)});
    f.Add(f.Point(100, 200, aperture));
    SVORN2DBaseTransformation shift;
    shift.tx = 10;
    shift.ty = 10;
    SDllSaveOptions o = f.Options(1.0, 1.0);
    o.useTransformation = true;
    o.transformation = &shift;
    const Strings body = Body(f.Save(o));
    // G36, the start point, 32 chords and G37 make 35 lines. Index 1 is the start at 0 degrees,
    // and 16 chords of 11.25 degrees later index 17 is at 180. The size must be asserted first
    // because fixed indices are read below.
    ASSERT_EQ(body.size(), 35u);
    EXPECT_EQ(body.front(), "G36*");
    EXPECT_EQ(body[1], "X115Y210D02*");  // the circle's first point, at 0 degrees
    EXPECT_EQ(body[17], "X105Y210D01*");  // and at 180 degrees
  }
  {
    Fixture f;
    // A point without an aperture has no shape to draw and becomes a bare D03 flash at its rounded
    // place.
    f.Add(f.Point(1.4, -2.5));
    EXPECT_EQ(Body(f.Save()), (Strings{"X1Y-3D03*"}));
  }
  {
    // A stale transformation without its flag moves nothing.
    Fixture f;
    auto* aperture = f.Aperture({f.Circle(0, 0, 5)});
    f.Add(f.Point(100, 200, aperture));
    SVORN2DBaseTransformation shift;
    shift.tx = 1000;
    SDllSaveOptions o = f.Options(1.0, 1.0);
    // The pointer is set but useTransformation is not, so the shift of 1000 must be ignored: the
    // first point stays at 100 + 5 = 105.
    o.transformation = &shift;
    const Strings body = Body(f.Save(o));
    ASSERT_GT(body.size(), 2u);
    EXPECT_EQ(body[1], "X105Y200D02*");
  }
}

TEST(GerberWriterFlashes, AClearFlashIsWrittenClear) {
  Fixture f;
  auto* aperture = f.Aperture({f.Polygon({-1, -1, 1, -1, 1, 1, -1, 1})});
  auto* point = f.Add(f.Point(10, 10, aperture));
  // The polarity is set on the point, while the polygon inside the aperture stays dark. The region
  // must come out clear all the same, and the plain flash after it must be dark again.
  point->SetAperturePolarity(false);
  f.Add(f.Point(20, 20));
  const Strings body = Body(f.Save(f.Options(1.0, 1.0)));
  ASSERT_GE(body.size(), 2u);
  EXPECT_EQ(body.front(), "%LPC*%");
  EXPECT_EQ(Count(body, "%LPD*%"), 1);
  EXPECT_EQ(body.back(), "X20Y20D03*");
}

TEST(GerberWriterFlashes, ARoundHoleIsCutIntoTheRegion) {
  Fixture f;
  auto* hole = f.Make<SVORN2DBaseCircle>(BaseEntityCircle);
  hole->SetRadius(1000);
  // The second list holds the aperture's holes. The hole is not a clear region of its own, which
  // would also erase what lies beneath it; the contour runs into it and back, so one G36 block
  // holds both.
  auto* aperture = f.Aperture({f.Circle(0, 0, 2500)}, {hole});
  f.Add(f.Point(0, 0, aperture));
  const Strings body = Body(f.Save());
  EXPECT_EQ(Count(body, "G36*"), 1);
  EXPECT_EQ(Count(body, "G37*"), 1);
  // The contour (33), the hole (33) and the way back.
  EXPECT_EQ(body.size(), 2u + 33 + 33 + 1);
  // The contour starts at X2500Y0 with a D02 and closes there with a D01. The path then draws to
  // X1000Y0, goes round the hole back to X1000Y0 and returns to X2500Y0. That makes two draws on
  // each of the two points.
  EXPECT_EQ(Count(body, "X1000Y0D01*"), 2);
  EXPECT_EQ(Count(body, "X2500Y0D01*"), 2);
}

// The flashes of one aperture share its approximated shapes; each flash must write what the
// aperture's shapes give when written on their own under the flash's placement.
namespace flashes {

// Shapes on two layers, a clear polygon, a wide line and a nested aperture, so that layer,
// polarity and nesting all take part.
SVORN2DBaseAperture* ApertureOfEverything(Fixture& f) {
  // The order of the shapes matters to the expected text: the three on layer 3 come first and the
  // nested ring on layer 4 last, so one flash changes the layer exactly twice.
  auto* disc = f.Circle(0, 0, 50);
  disc->SetLayer(3);
  auto* cut = f.Polygon({-10, -10, 10, -10, 10, 10, -10, 10}, false);
  cut->SetLayer(3);
  auto* line = f.Polyline({-40, 0, 40, 0}, 6);
  line->SetLayer(3);
  auto* ring = f.Circle(0, 0, 70, false);
  ring->SetLayer(4);
  auto* inner = f.Make<SVORN2DBaseAperture>(BaseEntityAperture);
  // The count and the array are set by hand and have to agree. The ring belongs to this inner
  // aperture and is therefore not listed again in the outer one.
  inner->numShapes = 1;
  inner->shapes = f.doc->CreateArrayOf2DEntityPointers(1, BaseEntityStructure);
  inner->shapes[0] = ring;
  return f.Aperture({disc, cut, line, inner});
}

// An aperture whose content flashes the first one: its own flashes are written shape by shape.
SVORN2DBaseAperture* ApertureWithAFlash(Fixture& f) {
  return f.Aperture({f.Circle(0, 0, 20), f.Point(100, 0, ApertureOfEverything(f))});
}

using Builder = SVORN2DBaseAperture* (*)(Fixture&);

// The aperture itself written in place under a shift, without a flash.
Strings InPlace(Builder build, double x, double y) {
  Fixture f;
  // A builder has to leave the holder of the aperture it returns as the last of f.structures,
  // because back() is emptied below. ApertureWithAFlash keeps to this: its inner aperture is built
  // as an argument, before the outer one.
  SVORN2DBaseAperture* aperture = build(f);
  // The top structure owns it now, not its holder.
  static_cast<SVORN2DBaseStructure*>(f.structures.back())->numChildren = 0;
  f.Add(aperture);
  SVORN2DBaseTransformation shift;
  shift.tx = x;
  shift.ty = y;
  SDllSaveOptions o = f.Options(1.0, 1.0);
  o.useTransformation = true;
  o.transformation = &shift;
  return Body(f.Save(o));
}

// All places go into one fixture and flash the same aperture object, so the later flashes can use
// what the first one approximated. InPlace builds a new document for each call and gives the text
// to compare with.
Strings Flashed(Builder build, std::vector<std::pair<double, double>> const& places) {
  Fixture f;
  SVORN2DBaseAperture* aperture = build(f);
  for (auto const& [x, y] : places) f.Add(f.Point(x, y, aperture));
  return Body(f.Save(f.Options(1.0, 1.0)));
}

}  // namespace flashes

TEST(GerberWriterFlashes, EveryFlashOfAnApertureWritesItsShapesInPlace) {
  using namespace flashes;
  // The place out of range stands before the last one on purpose of order: the flash at (-7, 3)
  // must still come out whole after one that could write no shape.
  const std::vector<std::pair<double, double>> places = {{0, 0}, {1000, -500}, {3e9, 0}, {-7, 3}};
  for (Builder build : {ApertureOfEverything, ApertureWithAFlash}) {
    Strings expected;
    for (auto const& [x, y] : places) {
      const Strings one = InPlace(build, x, y);
      EXPECT_EQ(Flashed(build, {{x, y}}), one);
      expected.insert(expected.end(), one.begin(), one.end());
    }
    // The first flash starts on layer 3 and ends dark on layer 4, so every later flash begins
    // as a save of its own does.
    EXPECT_EQ(Flashed(build, places), expected);
  }
  // What one flash of the first aperture writes: LN3, the disc, the clear cut, the wide line's
  // outline, LN4 and the ring.
  const Strings one = InPlace(ApertureOfEverything, 0, 0);
  // The disc, the clear cut and the outline of the wide line are regions. The ring is unfilled and
  // has no width, so it is a run of draws and adds no G36.
  EXPECT_EQ(Count(one, "G36*"), 3);
  EXPECT_EQ(Count(one, "%LPC*%"), 1);
  EXPECT_EQ(Count(one, "%LN3*%"), 1);
  EXPECT_EQ(Count(one, "%LN4*%"), 1);
  // The place out of range writes the layer changes only.
  EXPECT_EQ(InPlace(ApertureOfEverything, 3e9, 0), (Strings{"%LN3*%", "%LN4*%"}));
}

// Readers fill a region by the even-odd rule: a closed wide line with round ends, written as one
// outline, would pass twice over the disc at its first vertex and show a hole there.
TEST(GerberWriterPolylines, AClosedRoundLoopIsWrittenAsTwoOpenHalves) {
  // Returns the number of regions a single shape is written as, and makes sure on the way that
  // each G36 has its G37.
  auto regions = [](auto build) {
    Fixture f;
    build(f);
    const Strings body = Body(f.Save(f.Options(1.0, 1.0)));
    EXPECT_EQ(Count(body, "G36*"), Count(body, "G37*"));
    return Count(body, "G36*");
  };
  // The last point repeats the first, which is what makes the line a closed loop. The width and
  // the end style, added below, decide whether it is split.
  const std::vector<double> square = {0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0};
  // A loop of round ends, and a ring (a filled circle with a pen width).
  EXPECT_EQ(regions([&](Fixture& f) { f.Add(f.Polyline(square, 50))->SetAttribute(2); }), 2);
  EXPECT_EQ(regions([](Fixture& f) { f.Add(f.Circle(0, 0, 500, true, 40)); }), 2);
  // Square ends, or an open line, keep their one outline.
  EXPECT_EQ(regions([&](Fixture& f) { f.Add(f.Polyline(square, 50))->SetAttribute(4); }), 1);
  EXPECT_EQ(regions([](Fixture& f) {
              f.Add(f.Polyline({0, 0, 1000, 0, 1000, 1000}, 50))->SetAttribute(2);
            }),
            1);
  // Both halves or nothing.
  EXPECT_EQ(regions([](Fixture& f) {
              // Two corners lie at 3e9, out of range. Writing the half that fits would leave an
              // open piece of the loop, so neither half may appear.
              f.Add(f.Polyline({0, 0, 3e9, 0, 3e9, 1000, 0, 1000, 0, 0}, 50))->SetAttribute(2);
            }),
            0);
}

// ---- layers

TEST(GerberWriterLayers, ALayerChangeIsWrittenOnceAndNamesAreMadeSafe) {
  Fixture f;
  // Two shapes in a row on layer 3 share one %LN3*%. Layer -1 writes no layer line at all, and
  // layer 7 is written with its name from the options.
  for (int i = 0; i < 2; ++i) f.Add(f.Polyline({0, 0, 1, 0}))->SetLayer(3);
  f.Add(f.Polyline({0, 0, 2, 0}))->SetLayer(-1);
  f.Add(f.Polyline({0, 0, 3, 0}))->SetLayer(7);
  SDllSaveOptions o = f.Options();
  // Ids and names are parallel arrays of layerNameCount entries. Layer 3 is not among them and is
  // written by its number.
  short ids[] = {7};
  // An asterisk or a percent sign would end the Gerber command early, and a line break would split
  // it, so each of the three becomes an underscore.
  char name[] = "a*b%c\n";
  char* names[] = {name};
  o.layerNameCount = 1;
  o.layerIds = ids;
  o.layerNames = names;
  const Strings body = Body(f.Save(o));
  EXPECT_EQ(Count(body, "%LN3*%"), 1);
  EXPECT_EQ(Count(body, "%LNa_b_c_*%"), 1);
  // Two layer lines, and a D02 and a D01 for each of the four polylines.
  EXPECT_EQ(body.size(), 2u + 8);
}

// ---- polylines

TEST(GerberWriterPolylines, WidthsAndBulgesDecideBetweenRunsAndRegions) {
  {
    Fixture f;
    auto* wide = f.Add(f.Polyline({0, 0, 0, 0}, 10));
    wide->SetAttribute(1);  // square ends at the points: a zero-length line has no outline
    EXPECT_FALSE(WriteAlone(f, wide, f.Options()));
    EXPECT_TRUE(Body(f.Save()).empty());
  }
  {
    Fixture f;
    auto* closed = f.Add(f.Polyline({0, 0, 100, 0, 0, 0}));
    // One bulge per vertex. Without them the path would run to (100, 0) and straight back,
    // enclosing nothing; with them it encloses an area and is written as a region although its
    // width is zero.
    double bulges[3] = {1, 1, 0};
    closed->SetBulges(3, bulges);
    const Strings body = Body(f.Save(f.Options(1.0, 1.0)));
    EXPECT_EQ(Count(body, "G36*"), 1);
    EXPECT_EQ(Count(body, "G37*"), 1);
  }
  {
    Fixture f;
    // The same loop with a width. It stays a single region: the split into two halves belongs to
    // round ends, which are not set here.
    auto* closed = f.Add(f.Polyline({0, 0, 100, 0, 0, 0}, 4));
    double bulges[3] = {1, 1, 0};
    closed->SetBulges(3, bulges);
    const Strings body = Body(f.Save(f.Options(1.0, 1.0)));
    EXPECT_EQ(Count(body, "G36*"), 1);
  }
  {
    // Without bulges a closed zero-width polyline is a stroked contour.
    Fixture f;
    f.Add(f.Polyline({0, 0, 100, 0, 100, 100, 0, 0}));
    const Strings body = Body(f.Save(f.Options(1.0, 1.0)));
    EXPECT_EQ(Count(body, "G36*"), 0);
    EXPECT_EQ(body.size(), 4u);
  }
}

// ---- references

TEST(GerberWriterReferences, AnArrayBecomesOneStepAndRepeatBlock) {
  Fixture f;
  auto* cell = f.Referenced("CELL", {f.Polyline({0, 0, 100, 0})});
  // The points are the origin, the origin plus all columns and the origin plus all rows, so the
  // steps are quotients: 30000 / 3 = 10000 steps or 1.0000 inch, and 10000 / 2 = 5000 or 0.5000.
  // The cell itself is written once, at the first element.
  f.Add(f.Array(cell, 3, 2, {0, 0, 30000, 0, 0, 10000}));
  SDllSaveOptions o = f.Options();
  o.gerberIntegerDigits = 2;
  o.gerberDecimalDigits = 4;
  o.gerberStepRepeatOption = true;
  EXPECT_EQ(Body(f.Save(o)), (Strings{"%SRX3Y2I1.0000J0.5000*%", "X0Y0D02*", "X100Y0D01*", "%SR*%"}));
}

TEST(GerberWriterReferences, OtherArraysAreWrittenElementByElement) {
  struct SCase {
    char const* name;
    int cols, rows;
    std::vector<double> points;
    double angle;
    int expectedRuns;
  };
  const SCase cases[] = {
      {"2 x 3 flattened", 2, 3, {0, 0, 2000, 0, 0, 3000}, 0, 6},
      {"1 x 1", 1, 1, {0, 0, 1000, 0, 0, 1000}, 0, 1},
      {"rotated", 2, 1, {0, 0, 2000, 0, 0, 1000}, 0.5, 2},
      {"leftward columns", 2, 1, {0, 0, -200, 0, 0, 1000}, 0, 2},
      {"skewed rows", 2, 2, {0, 0, 2000, 0, 500, 2000}, 0, 4},
  };
  for (SCase const& c : cases) {
    for (bool stepRepeat : {false, true}) {
      Fixture f;
      auto* cell = f.Referenced("CELL", {f.Polyline({0, 0, 100, 0})});
      auto* array = f.Add(f.Array(cell, c.cols, c.rows, c.points));
      array->angle = c.angle;
      SDllSaveOptions o = f.Options();
      // The 2 x 3 case is a regular grid and would become a block, so the option stays off for it.
      // The other cases must come out flat even with the option on.
      o.gerberStepRepeatOption = stepRepeat && c.cols * c.rows != 6;
      const Strings body = Body(f.Save(o));
      EXPECT_EQ(CountSuffix(body, "D02*"), c.expectedRuns) << c.name;
      // Step and repeat commands end in "*%", so a count of zero shows that no block was opened or
      // closed.
      EXPECT_EQ(CountSuffix(body, "*%"), 0) << c.name;
    }
  }
  // Column by column: the first two runs are the first column.
  Fixture f;
  auto* cell = f.Referenced("CELL", {f.Polyline({0, 0, 100, 0})});
  // Both steps are 1000: 2000 / 2 across and 3000 / 3 up. With two lines per run, index 2 is the
  // second row of the first column, and index 6, after three rows, starts the second column.
  f.Add(f.Array(cell, 2, 3, {0, 0, 2000, 0, 0, 3000}));
  const Strings body = Body(f.Save());
  ASSERT_EQ(body.size(), 12u);
  EXPECT_EQ(body[0], "X0Y0D02*");
  EXPECT_EQ(body[2], "X0Y1000D02*");
  EXPECT_EQ(body[6], "X1000Y0D02*");
}

TEST(GerberWriterReferences, NestedArraysGiveOneBlockOnlyAndNoReferencesWithoutTheOption) {
  Fixture f;
  auto* leaf = f.Referenced("LEAF", {f.Polyline({0, 0, 10, 0})});
  auto* mid = f.Referenced("MID", {f.Array(leaf, 2, 2, {0, 0, 200, 0, 0, 200})});
  f.Add(f.Array(mid, 2, 1, {0, 0, 2000, 0, 0, 1000}));
  SDllSaveOptions o = f.Options();
  o.gerberStepRepeatOption = true;
  const Strings body = Body(f.Save(o));
  // The outer array takes the block, and the inner one is written out inside it, giving 2 x 2 = 4
  // runs. Flattened, both arrays together would give 8.
  EXPECT_EQ(Count(body, "%SR*%"), 1);
  EXPECT_EQ(CountSuffix(body, "D02*"), 4);

  Fixture g;
  auto* cell = g.Referenced("CELL", {g.Polyline({0, 0, 100, 0})});
  g.Add(g.Array(cell, 2, 2, {0, 0, 200, 0, 0, 200}));
  SDllSaveOptions none = g.Options();
  // Without the reference mode an array is left out altogether; it is not flattened into the file.
  none.referenceMode = false;
  EXPECT_TRUE(Body(g.Save(none)).empty());
}

TEST(GerberWriterReferences, CoordinateStringsHaveTheFormatsDecimals) {
  CGERBER_File file("x", nullptr, nullptr);
  CGERBER_Record_StepAndRepeat record(CGERBER_RecordCreator::WriteInfo(GerberRecordSR), nullptr,
                                      nullptr, &file);
  // The record takes its decimals from the format its file currently has, so this call must come
  // before the strings are made. With four decimals 12345 steps are 1.2345, and 5 steps keep their
  // leading zeros.
  file.SetCurCoordFormat(2, 4, 2, 4, false);
  EXPECT_EQ(record.CreateCoordinateString(12345), "1.2345");
  EXPECT_EQ(record.CreateCoordinateString(5), "0.0005");
  EXPECT_EQ(record.CreateCoordinateString(-10000), "-1.0000");
  file.SetCurCoordFormat(3, 3, 3, 3, false);
  EXPECT_EQ(record.CreateCoordinateString(5), "0.005");
  EXPECT_EQ(record.CreateCoordinateString(2500), "2.500");
  // No decimals means no decimal point either: 2500 stays as it is.
  file.SetCurCoordFormat(6, 0, 6, 0, false);
  EXPECT_EQ(record.CreateCoordinateString(2500), "2500");
  // A value out of range or not a number gives an empty string, not a wrong number that would
  // still look valid.
  EXPECT_EQ(record.CreateCoordinateString(3e9), "");
  EXPECT_EQ(record.CreateCoordinateString(NAN), "");
}

}  // namespace
