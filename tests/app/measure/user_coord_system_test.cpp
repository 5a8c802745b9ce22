/*
 * Exercises a coordinate system laid over the drawing by a centre and an axis angle: its
 * transformation, its definition by pointer events, its clears, its stored settings and the figure
 * of its axes. Pointer events change the centre and the angle only as far as their snapped flags
 * allow, and validity flags record which of the two is settled. A recording display and a document
 * with a chosen unit stand in for the window and the real model, so the requests made and the
 * scaling can be compared directly.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "document.h"
#include "user_coord_system.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Records what the system asks of its window.
class CRecordingDisplay : public CVORNUserCoordSystemDisplay {
 public:
  void ShowCentre() override { calls.push_back("centre"); }
  void EmptyCentre() override { calls.push_back("empty"); }
  void ShowAngleValue() override { calls.push_back("angle"); }
  void RepaintView() override { calls.push_back("repaint"); }
  // Kept in order of arrival, so a test compares the sequence and the number of requests, not just
  // which ones came.
  std::vector<std::string> calls;
};

// A model document whose user unit is any value, also one the document itself would refuse.
class CUnitDocument : public CVORN2DApplicationInterface {
 public:
  explicit CUnitDocument(double unit) : unit(unit) {}
  // Replaces the user unit alone; other unit types still get the base class's answer.
  double GetUnit(eVORNUnitType type) override {
    return type == VORNUnitUser ? unit : CVORN2DApplicationInterface::GetUnit(type);
  }

 private:
  double unit;
};

// The inverse subtracts the centre, then turns by minus the angle. With centre (10, 0) and a
// quarter turn, (10, 7) becomes the offset (0, 7) and then the user point (7, 0).
TEST(UserCoordSystem, InverseTransformationGivesUserCoordinates) {
  struct {
    double angle, cx, cy, x, y, u, v;
  } const cases[] = {
      {0, 2, 3, 7, 3, 5, 0},
      {kPi / 2, 10, 0, 10, 7, 7, 0},
      {kPi / 2, 10, 0, 3, 0, 0, 7},
  };
  for (auto const& c : cases) {
    CVORNUserCoordSystem system;
    system.angle = c.angle;
    system.centreX = c.cx;
    system.centreY = c.cy;
    double x = c.x, y = c.y;
    system.GetTransformation(true).ApplyTransformationToPoint(x, y);
    EXPECT_NEAR(x, c.u, 1e-12);
    EXPECT_NEAR(y, c.v, 1e-12);
    // The forward map takes the user point back.
    system.GetTransformation(false).ApplyTransformationToPoint(x, y);
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
  }
  CVORNUserCoordSystem level;
  level.centreX = 2;
  // The flag depends on direction as well as angle: at angle 0 the forward map carries it and the
  // inverse does not, although the inverse shift is simply -2.
  EXPECT_TRUE(level.GetTransformation(false).translationOnly);
  EXPECT_FALSE(level.GetTransformation(true).translationOnly);
  EXPECT_EQ(level.GetTransformation(true).tx, -2);
}

// Unit 0 is degrees, 1 radians and 2 grads, with 200 grads to a half turn: 200 / pi is 63.66. The
// comparisons are exact, so even a change in the order of rounding inside the factors can show
// here.
TEST(UserCoordSystem, AngleUnitFactors) {
  EXPECT_EQ(VORNRadiansToAngleUnitFactor(0), 57.29577951308232);
  EXPECT_EQ(VORNRadiansToAngleUnitFactor(1), 1.0);
  EXPECT_EQ(VORNRadiansToAngleUnitFactor(2), 63.66197723675813);
  EXPECT_EQ(VORNAngleUnitToRadiansFactor(0), 0.017453292519943295);
  EXPECT_EQ(VORNAngleUnitToRadiansFactor(1), 1.0);
  EXPECT_EQ(VORNAngleUnitToRadiansFactor(2), 0.015707963267948967);
  EXPECT_EQ(45 * VORNAngleUnitToRadiansFactor(0), 0.7853981633974483);
}

// One step of a pointer script: 'd' press, 'm' drag, 'u' release.
struct SStep {
  char kind;
  double x, y;
};

// A script need not end with a release; the restart case stops after a press to look at the state
// in between.
void RunScript(CVORNUserCoordSystem& system, std::vector<SStep> const& steps) {
  for (SStep const& s : steps) {
    if (s.kind == 'd') system.OnPointDown(s.x, s.y, 0);
    if (s.kind == 'm') system.OnPointDrag(s.x, s.y, 0);
    if (s.kind == 'u') system.OnPointUp(s.x, s.y, 0);
  }
}

// One pointer script with the state it starts from and, after the steps, the state it must leave.
struct SDefinitionCase {
  char const* name;
  bool centreSnapped, axisSnapped, vertexSnap;
  double startCx, startCy;  // a centre already entered (valid) when not NaN
  std::vector<SStep> steps;
  double cx, cy;
  bool centreValid;
  double angle;
  bool angleFixed;
};

// The angle is the direction from the centre to the last pointer position, kept from 0 up to a
// full turn: from (0, 0) a release at (0, -2) gives 3 pi / 2, about 4.712, not -pi / 2. In the
// axis-only case the press at (10, 5) lies a quarter turn from the centre (10, 0), but the release
// at (0, 0) decides, giving pi.
TEST(UserCoordSystem, DefinitionByPointing) {
  const double none = std::nan("");
  const SDefinitionCase cases[] = {
      {"click sets the centre, angle loose", true, true, false, none, none,
       {{'d', 4, 5}, {'u', 4, 5}}, 4, 5, true, 0, false},
      {"second click turns and fixes the axis", true, true, false, none, none,
       {{'d', 4, 5}, {'u', 4, 5}, {'d', 4, 9}, {'u', 4, 9}}, 4, 5, true, kPi / 2, true},
      {"press, drag, release", true, true, false, none, none,
       {{'d', 0, 0}, {'m', 3, 3}, {'u', 0, -2}}, 0, 0, true, 4.71238898038469, true},
      {"press on a complete system starts again", true, true, false, none, none,
       {{'d', 0, 0}, {'u', 1, 0}, {'d', 7, 8}}, 7, 8, true, 0, false},
      {"centre only follows the pointer", true, false, false, none, none,
       {{'d', 1, 1}, {'m', 2, 2}, {'u', 3, 4}}, 3, 4, true, 0, false},
      {"axis only turns around the entered centre", false, true, false, 10, 0,
       {{'d', 10, 5}, {'u', 0, 0}}, 10, 0, true, kPi, true},
      {"neither snapped changes nothing", false, false, false, none, none,
       {{'d', 1, 1}, {'u', 3, 4}}, 0, 0, false, 0, false},
      {"vertex snapping moves the centre", true, true, true, none, none,
       {{'d', 0.2, 0.1}, {'u', 0.2, 0.1}}, 0, 0, true, 0, true},
  };
  for (SDefinitionCase const& c : cases) {
    SCOPED_TRACE(c.name);
    CVORNUserCoordSystem system;
    system.centreSnapped = c.centreSnapped;
    system.axisSnapped = c.axisSnapped;
    // NaN marks "no centre entered" because every finite number, 0 included, could be a real
    // centre. It needs isnan, as NaN compares unequal even to itself.
    if (!std::isnan(c.startCx)) {
      system.centreX = c.startCx;
      system.centreY = c.startCy;
      system.centreValid = true;
    }
    // The fake snaps every point to the origin.
    if (c.vertexSnap)
      system.snap = [](double& x, double& y, double, double) {
        x = 0;
        y = 0;
        return true;
      };
    RunScript(system, c.steps);
    EXPECT_EQ(system.centreX, c.cx);
    EXPECT_EQ(system.centreY, c.cy);
    EXPECT_EQ(system.centreValid, c.centreValid);
    EXPECT_NEAR(system.angle, c.angle, 1e-12);
    // The tolerance above would let a tiny negative angle pass for 0, so the lower bound is
    // checked on its own.
    EXPECT_GE(system.angle, 0.0);
    EXPECT_EQ(system.angleFixed, c.angleFixed);
  }
}

TEST(UserCoordSystem, ClearsAndWhatTheyAskOfTheWindow) {
  CRecordingDisplay display;
  CVORNUserCoordSystem system;
  system.display = &display;
  system.centreSnapped = true;
  system.axisSnapped = true;
  system.OnPointDown(1, 2, 0);
  // A press settles the centre and resets the angle, so both are shown anew before a single
  // repaint.
  EXPECT_EQ(display.calls, (std::vector<std::string>{"centre", "angle", "repaint"}));
  system.OnPointUp(3, 2, 0);
  ASSERT_TRUE(system.angleFixed);

  // Drops the calls of the press and release, so that the next comparison sees those of ClearAll
  // alone.
  display.calls.clear();
  system.ClearAll();
  EXPECT_FALSE(system.centreValid);
  EXPECT_EQ(system.centreX, 0);
  EXPECT_EQ(system.angle, 0);
  EXPECT_FALSE(system.angleFixed);  // loose while the axis is snapped
  EXPECT_EQ(display.calls, (std::vector<std::string>{"empty", "angle", "repaint"}));

  system.axisSnapped = false;
  system.angle = 1;
  system.ClearAxis();
  EXPECT_EQ(system.angle, 0);
  EXPECT_TRUE(system.angleFixed);  // fixed while the axis is manual

  system.centreX = 5;
  system.centreValid = true;
  system.angle = 2;
  // Clearing the centre leaves the angle at 2, just as the axis has its own clear; ClearAll resets
  // both.
  system.ClearCentre();
  EXPECT_FALSE(system.centreValid);
  EXPECT_EQ(system.centreX, 0);
  EXPECT_EQ(system.angle, 2);
}

// Storing multiplies the centre by the user unit, 5000 x 0.001 = 5, and loading divides by the
// unit of the receiving document: 5 / 0.001 is 5000, but 5 / 0.01 is 500. The angle passes through
// unscaled.
TEST(UserCoordSystem, SettingsHoldTheCentreInShownUnits) {
  CUnitDocument milli(0.001), centi(0.01), zero(0.0), negative(-1.0),
      infinite(std::numeric_limits<double>::infinity());
  CVORNUserCoordSystem system;
  system.defined = true;
  system.centreX = 5000;
  system.angle = 0.5;
  SVORNUserCoordSystem record;
  ASSERT_TRUE(system.StoreToSettings(&record, &milli));
  EXPECT_EQ(record, (SVORNUserCoordSystem{true, 5, 0, 0.5}));

  struct {
    CUnitDocument* document;
    double cx;
  } const loads[] = {{&milli, 5000}, {&centi, 500}};
  for (auto const& load : loads) {
    CVORNUserCoordSystem loaded;
    EXPECT_TRUE(loaded.LoadFromSettings(&record, load.document));
    EXPECT_NEAR(loaded.centreX, load.cx, 1e-9);
    EXPECT_EQ(loaded.centreY, 0);
    // The test never set centreValid on the stored system; loading a record marks the centre valid
    // and the angle fixed by itself.
    EXPECT_TRUE(loaded.centreValid);
    EXPECT_TRUE(loaded.defined);
    EXPECT_TRUE(loaded.angleFixed);
    EXPECT_EQ(loaded.angle, 0.5);
  }

  // A unit that is no positive finite number stores and loads nothing.
  for (CUnitDocument* bad : {&zero, &negative, &infinite}) {
    SVORNUserCoordSystem kept{false, 1, 2, 3};
    EXPECT_FALSE(system.StoreToSettings(&kept, bad));
    EXPECT_EQ(kept, (SVORNUserCoordSystem{false, 1, 2, 3}));
    CVORNUserCoordSystem untouched;
    // Unlike storing, loading returns true for a bad unit, so a caller cannot take true as proof
    // that values were read; the flags below tell.
    EXPECT_TRUE(untouched.LoadFromSettings(&record, bad));
    EXPECT_FALSE(untouched.centreValid);
    EXPECT_FALSE(untouched.defined);
  }

  // Without a main frame (no record) or without a document: true, nothing read or written.
  SVORNUserCoordSystem kept{false, 1, 2, 3};
  EXPECT_TRUE(system.StoreToSettings(nullptr, &milli));
  EXPECT_TRUE(system.StoreToSettings(&kept, nullptr));
  EXPECT_EQ(kept, (SVORNUserCoordSystem{false, 1, 2, 3}));
  CVORNUserCoordSystem untouched;
  EXPECT_TRUE(untouched.LoadFromSettings(&record, nullptr));
  EXPECT_TRUE(untouched.LoadFromSettings(nullptr, &milli));
  EXPECT_FALSE(untouched.centreValid);
}

// The argument is the drawing length of one pixel: 100 pixels x 0.5 is 50, so the axes run from
// (10, 20) to (60, 20) and (10, 70).
TEST(UserCoordSystem, AxesAreHundredPixelsWithHeadsAtNinety) {
  CVORNUserCoordSystem system;
  system.centreX = 10;
  system.centreY = 20;
  const double w = 0.5;
  SVORNUserAxesFigure figure = system.AxesFigure(w);
  EXPECT_NEAR(figure.xEnd[0], 60, 1e-12);
  EXPECT_NEAR(figure.xEnd[1], 20, 1e-12);
  EXPECT_NEAR(figure.yEnd[0], 10, 1e-12);
  EXPECT_NEAR(figure.yEnd[1], 70, 1e-12);
  const double half = 2.5 * kPi / 180;
  for (int i = 2; i < 6; ++i) {
    SCOPED_TRACE(i);
    double const* line = figure.lines[i];
    const double fx = line[2] - 10, fy = line[3] - 20;
    EXPECT_NEAR(std::hypot(fx, fy), 45, 1e-9);
    const double axis = i < 4 ? 0 : kPi / 2;
    // The absolute value accepts either side of the axis, so the order of the two lines in a head
    // is left open.
    EXPECT_NEAR(std::fabs(std::atan2(fy, fx) - axis), half, 1e-12);
    EXPECT_EQ(line[0], i < 4 ? figure.xEnd[0] : figure.yEnd[0]);
  }
}

}  // namespace
