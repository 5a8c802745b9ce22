/*
 * Turns presses, drags and releases of the pointer into a two-point measurement and the texts that
 * show it. A press on a complete measurement clears it; after that all three gestures share the
 * drag step, which places the first point once and moves the second until a release fixes it.
 * While a system is being defined, the gestures go to that system instead. The points stay in
 * world coordinates and are converted only for the texts.
 */
#include "distance_pick.h"

#include "format_text.h"
#include "measurement.h"

namespace {
// Stands in when no receiver is attached, so callers of Texts need no null test. Its methods do
// nothing, so sharing it is harmless.
CVORNDistanceTexts gNoTexts;
}  // namespace

CVORNDistanceTexts& CVORNDistancePick::Texts() { return texts != nullptr ? *texts : gNoTexts; }

bool CVORNDistancePick::SecondDiffers() const {
  return first[0] != second[0] || first[1] != second[1] || first[2] != second[2];
}

bool CVORNDistancePick::OnPointDown(double x, double y, double z) {
  if (defining && system != nullptr) return system->OnPointDown(x, y, z);
  if (IsComplete()) Clear();
  return OnPointDrag(x, y, z);
}

bool CVORNDistancePick::OnPointDrag(double x, double y, double z) {
  if (defining && system != nullptr) return system->OnPointDrag(x, y, z);
  // The unsnapped position is passed twice: once by reference to be overwritten with a vertex,
  // once as the place to search around.
  if (snap) snap(x, y, x, y);
  if (!firstSet) {
    first[0] = x, first[1] = y, first[2] = z;
    firstSet = true;
    ShowPointText(true);
  }
  // False tells OnPointUp that the measurement was already complete.
  if (secondFixed) return false;
  second[0] = x, second[1] = y, second[2] = z;
  if (SecondDiffers()) {
    ShowPointText(false);
    ShowMeasurement();
  }
  Texts().RepaintView();
  return true;
}

bool CVORNDistancePick::OnPointUp(double x, double y, double z) {
  if (defining && system != nullptr) return system->OnPointUp(x, y, z);
  const bool result = OnPointDrag(x, y, z);
  if (!result || secondFixed) return result;
  // A release on the first point does not complete the tool, so a click can be followed by motion
  // and a second click.
  if (!SecondDiffers()) return result;
  secondFixed = true;
  return ShowMeasurement();
}

void CVORNDistancePick::Clear() {
  for (double* value : {&first[0], &first[1], &first[2], &second[0], &second[1], &second[2]})
    *value = 0.0;
  firstSet = false;
  secondFixed = false;
  Texts().EmptyTexts();
  Texts().RepaintView();
}

wxString CVORNDistancePick::ValueText(double value) const {
  return FormatCoordinate(value, withMainFrame ? document : nullptr);
}

// The inverse transformation leads from world to user coordinates; z is not converted.
void CVORNDistancePick::ToShownCoordinates(double& x, double& y) const {
  if (system != nullptr && system->defined)
    system->GetTransformation(true).ApplyTransformationToPoint(x, y);
}

void CVORNDistancePick::ShowPointText(bool firstPoint) {
  double const* point = firstPoint ? first : second;
  double x = point[0], y = point[1];
  ToShownCoordinates(x, y);
  wxString text = "(" + ValueText(x) + ", " + ValueText(y);
  if (dimension != 2) text += ", " + ValueText(point[2]);
  Texts().SetPointText(firstPoint, text + ")");
}

bool CVORNDistancePick::ShowMeasurement() {
  CVORNMeasurementDistanceBetweenPoints<double> measurement;
  double x0 = first[0], y0 = first[1], x1 = second[0], y1 = second[1];
  ToShownCoordinates(x0, y0);
  ToShownCoordinates(x1, y1);
  measurement.SetPoint(0, x0, y0, first[2]);
  measurement.SetPoint(1, x1, y1, second[2]);
  measurement.Compute();
  Texts().SetResultText(CVORNDistanceTexts::eResultDX, ValueText(measurement.dx));
  Texts().SetResultText(CVORNDistanceTexts::eResultDY, ValueText(measurement.dy));
  if (dimension != 2)
    Texts().SetResultText(CVORNDistanceTexts::eResultDZ, ValueText(measurement.dz));
  Texts().SetResultText(CVORNDistanceTexts::eResultDistance, ValueText(measurement.distance));
  return true;
}

void CVORNDistancePick::RefreshTexts() {
  if (firstSet) ShowPointText(true);
  // A second point still being dragged is not rewritten here; the next drag does that.
  if (secondFixed) ShowPointText(false);
  if (firstSet && secondFixed) ShowMeasurement();
  if (!firstSet && !secondFixed) Clear();
}

// A first point at the origin stays undrawn until the second leaves it.
bool CVORNDistancePick::DrawsFirstPoint() const {
  if (!firstSet) return false;
  for (double value : {first[0], first[1], first[2], second[0], second[1], second[2]})
    if (value != 0.0) return true;
  return false;
}

bool CVORNDistancePick::DrawsSecondPoint() const { return DrawsFirstPoint() && SecondDiffers(); }
