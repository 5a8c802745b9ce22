/*
 * Keeps a shifted and turned 2D system, converts between it and world coordinates, and computes
 * the lines that draw its axes. While it is defined by pointing, presses and releases both go
 * through OnPointDrag: a press first clears a finished definition, and a release afterwards fixes
 * the angle. Changes are reported through Display(), which falls back to a shared object that does
 * nothing when no window is attached.
 */
#include "user_coord_system.h"

#include <cmath>
#include <numbers>

#include "application_interface.h"

namespace {

constexpr double kPi = std::numbers::pi;
// 2.5 degrees, the half opening of the arrow heads.
constexpr double kArrowHalfAngle = 0.04363323129985824;

// The document's unit for unit type 1 when it is a positive finite number.
bool UsableUnit(CVORNBaseApplicationInterface* document, double& unit) {
  // The document must not be null; both callers test that first. unit is written even when the
  // answer is false.
  unit = document->GetUnit(VORNUnitUser);
  return std::isfinite(unit) && unit > 0.0;
}

CVORNUserCoordSystemDisplay gNoDisplay;

}  // namespace

double VORNRadiansToAngleUnitFactor(int unit) {
  if (unit == 0) return 57.29577951308232;
  if (unit == 2) return 63.66197723675813;
  return 1.0;
}

double VORNAngleUnitToRadiansFactor(int unit) {
  if (unit == 0) return 0.017453292519943295;
  if (unit == 2) return 0.015707963267948967;
  return 1.0;
}

CVORNUserCoordSystemDisplay& CVORNUserCoordSystem::Display() {
  return display != nullptr ? *display : gNoDisplay;
}

SVORN2DBaseTransformation CVORNUserCoordSystem::GetTransformation(bool inverse) const {
  SVORN2DBaseTransformation t;
  if (angle != 0.0) {
    t.m00 = std::cos(angle);
    t.m01 = -std::sin(angle);
    t.m10 = std::sin(angle);
    t.m11 = std::cos(angle);
    t.translationOnly = false;
  }
  // Adding 0.0 turns a negative zero into a positive one and changes no other value.
  t.tx = centreX + 0.0;
  t.ty = centreY + 0.0;
  if (!inverse) return t;
  const double a = t.m00, b = t.m01, c = t.m10, d = t.m11;
  const double det = a * d - b * c;
  SVORN2DBaseTransformation result;
  if (det == 0.0) return result;
  result.m00 = d / det;
  result.m01 = -b / det;
  result.m10 = -c / det;
  result.m11 = a / det;
  // The shift is the centre sent through the inverted matrix and negated. For a quarter turn about
  // (10, 5) the result is tx = -5 and ty = 10, so world (10, 5) becomes (0, 0).
  result.tx = -((d * t.tx - b * t.ty) / det);
  result.ty = -((a * t.ty - c * t.tx) / det);
  result.translationOnly = false;
  return result;
}

bool CVORNUserCoordSystem::OnPointDown(double x, double y, double z) {
  if (!IsAnySnapped()) return true;
  // A press after a finished definition starts over, but only for the parts set to snap. With the
  // centre alone snapped, the angle is kept.
  if (centreValid && angleFixed) {
    if (centreSnapped && axisSnapped)
      ClearAll();
    else if (centreSnapped)
      ClearCentre();
    else
      ClearAxis();
  }
  return OnPointDrag(x, y, z);
}

bool CVORNUserCoordSystem::OnPointDrag(double x, double y, double /*z*/) {
  if (!IsAnySnapped()) return true;
  bool changed = false;
  // The last two arguments are passed by value, so writing x and y does not disturb the search
  // point.
  if (snap) snap(x, y, x, y);
  // With both parts snapped, the first point sets the centre and later ones only turn the axis.
  // With the centre alone, it follows the pointer.
  if (centreSnapped && (!centreValid || !axisSnapped)) {
    centreX = x;
    centreY = y;
    centreValid = true;
    Display().ShowCentre();
    changed = true;
  }
  if (axisSnapped && !angleFixed) {
    angle = 0.0;
    if (x != centreX || y != centreY) {
      angle = std::atan2(y - centreY, x - centreX);
      // atan2 gives negative angles below the centre, so a full turn is added: straight down
      // changes from -pi/2 to 3pi/2.
      if (angle < 0.0) angle += 2.0 * kPi;
    }
    Display().ShowAngleValue();
    changed = true;
  }
  if (changed) Display().RepaintView();
  return changed;
}

bool CVORNUserCoordSystem::OnPointUp(double x, double y, double z) {
  if (!IsAnySnapped()) return true;
  const bool changed = OnPointDrag(x, y, z);
  // A release exactly on the centre leaves the angle open, so the next press can still set the
  // axis. Centre and axis can thus come from one drag or from two clicks.
  if (changed && centreValid && (x != centreX || y != centreY)) angleFixed = true;
  return changed;
}

void CVORNUserCoordSystem::ClearAll() {
  centreValid = false;
  centreX = centreY = 0.0;
  angle = 0.0;
  // When the axis is not snapped, pointing will not supply an angle, so the zero counts as final.
  angleFixed = !axisSnapped;
  Display().EmptyCentre();
  Display().ShowAngleValue();
  Display().RepaintView();
}

void CVORNUserCoordSystem::ClearCentre() {
  centreValid = false;
  centreX = centreY = 0.0;
  Display().EmptyCentre();
  Display().RepaintView();
}

void CVORNUserCoordSystem::ClearAxis() {
  angle = 0.0;
  angleFixed = !axisSnapped;
  Display().ShowAngleValue();
  Display().RepaintView();
}

bool CVORNUserCoordSystem::LoadFromSettings(SVORNUserCoordSystem const* record,
                                            CVORNBaseApplicationInterface* document) {
  if (record == nullptr || document == nullptr) return true;
  double unit = 0.0;
  if (!UsableUnit(document, unit)) return true;
  // A loaded system counts as finished, so the next press with a snapped part starts a new
  // definition.
  centreValid = true;
  defined = record->defined;
  angleFixed = true;
  centreX = record->centerX / unit;
  centreY = record->centerY / unit;
  angle = record->angle;
  Display().ShowCentre();
  Display().ShowAngleValue();
  return true;
}

bool CVORNUserCoordSystem::StoreToSettings(SVORNUserCoordSystem* record,
                                           CVORNBaseApplicationInterface* document) const {
  if (record == nullptr || document == nullptr) return true;
  double unit = 0.0;
  // Tested before the first write, so a failure leaves the record as it was.
  if (!UsableUnit(document, unit)) return false;
  record->defined = defined;
  record->centerX = centreX * unit;
  record->centerY = centreY * unit;
  record->angle = angle;
  return true;
}

SVORNUserAxesFigure CVORNUserCoordSystem::AxesFigure(double w) const {
  SVORNUserAxesFigure figure;
  const double length = 100.0 * w;
  const double head = 90.0 * w;
  const double phis[2] = {angle, angle + kPi / 2.0};
  double* ends[2] = {figure.xEnd, figure.yEnd};
  for (int axis = 0; axis < 2; ++axis) {
    const double phi = phis[axis];
    ends[axis][0] = centreX + length * std::cos(phi);
    ends[axis][1] = centreY + length * std::sin(phi);
    double* line = figure.lines[axis];
    line[0] = centreX, line[1] = centreY, line[2] = ends[axis][0], line[3] = ends[axis][1];
    for (int side = 0; side < 2; ++side) {
      const double a = phi + (side == 0 ? kArrowHalfAngle : -kArrowHalfAngle);
      // Slots 0 and 1 hold the axes, 2 and 3 the arrow lines of x, 4 and 5 those of y. Each arrow
      // line runs from the tip back towards the centre.
      double* arrow = figure.lines[2 + 2 * axis + side];
      arrow[0] = ends[axis][0], arrow[1] = ends[axis][1];
      arrow[2] = centreX + head * std::cos(a);
      arrow[3] = centreY + head * std::sin(a);
    }
  }
  return figure;
}
