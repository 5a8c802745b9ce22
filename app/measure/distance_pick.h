#pragma once

#include <wx/string.h>

#include <functional>

#include "user_coord_system.h"

class CVORNBaseApplicationInterface;

// Where the distance tool's texts go: its point fields, its result fields (dX, dY, dZ,
// Distance) and the view's repaint from its kept picture. Each does nothing here.
class CVORNDistanceTexts {
 public:
  enum eResult : int { eResultDX = 0, eResultDY = 1, eResultDZ = 2, eResultDistance = 3 };
  virtual ~CVORNDistanceTexts() = default;
  virtual void SetPointText(bool /*first*/, wxString const& /*text*/) {}
  virtual void SetResultText(eResult /*which*/, wxString const& /*text*/) {}
  // Every point and result field empty.
  virtual void EmptyTexts() {}
  virtual void RepaintView() {}
};

// The picking of the distance tool, apart from its window: the first and the second point, the
// texts it shows of them (in the user coordinate system while one is defined) and the passing
// of the pointer to the system's definition while the tool is in definition mode.
class CVORNDistancePick {
 public:
  // The vertex snap: true with the nearest vertex in (x, y); false (x, y unchanged) when
  // vertex snapping is off or no vertex is near.
  using FVertexSnap = CVORNUserCoordSystem::FVertexSnap;

  // World points of the view (z 0).
  bool OnPointDown(double x, double y, double z);
  bool OnPointDrag(double x, double y, double z);
  bool OnPointUp(double x, double y, double z);

  // Both points (0, 0, 0), both flags cleared, every text empty, a repaint.
  void Clear();
  // The text of the first or the second point into its field.
  void ShowPointText(bool first);
  // The results of the two points into their fields; true.
  bool ShowMeasurement();
  // The texts again after the system changed: the point texts that exist and the results of a
  // complete measurement; Clear when no point is set.
  void RefreshTexts();

  // The overlay figure: Pt1 and its marker when the first point is set and any coordinate of
  // the two points is not 0; the line, Pt2 and its marker when the second point differs too.
  bool DrawsFirstPoint() const;
  bool DrawsSecondPoint() const;

  // A coordinate, difference or distance as the tool shows it: the document's format with a
  // main frame, "%f" without.
  wxString ValueText(double value) const;
  bool IsComplete() const { return firstSet && secondFixed; }
  bool SecondDiffers() const;

  double first[3] = {0.0, 0.0, 0.0};
  double second[3] = {0.0, 0.0, 0.0};
  bool firstSet = false;
  bool secondFixed = false;
  bool defining = false;
  int dimension = 2;

  CVORNBaseApplicationInterface* document = nullptr;
  bool withMainFrame = false;
  FVertexSnap snap;
  CVORNDistanceTexts* texts = nullptr;
  CVORNUserCoordSystem* system = nullptr;  // not owned; null for none

 private:
  CVORNDistanceTexts& Texts();
  // (x, y) in user coordinates while a system is defined.
  void ToShownCoordinates(double& x, double& y) const;
};
