#pragma once

#include <functional>

#include "settings_record.h"
#include "transformation.h"

class CVORNBaseApplicationInterface;

// The angle units of the definition dialog: 0 degrees, 1 radians, 2 grads.
// Radians into the unit (180/pi, 1, 200/pi) and a typed value into radians (pi/180, 1, pi/200);
// a unit outside 0..2 counts as radians.
double VORNRadiansToAngleUnitFactor(int unit);
double VORNAngleUnitToRadiansFactor(int unit);

// What a user coordinate system asks of its window while it is defined by pointing: the
// texts of the centre and the angle, and a repaint of the view. Each does nothing here.
class CVORNUserCoordSystemDisplay {
 public:
  virtual ~CVORNUserCoordSystemDisplay() = default;
  virtual void ShowCentre() {}
  virtual void EmptyCentre() {}
  virtual void ShowAngleValue() {}
  virtual void RepaintView() {}
};

// The end points of the drawn axes, in world coordinates: each line is x1, y1, x2, y2.
struct SVORNUserAxesFigure {
  double lines[6][4] = {};  // centre -> x end, centre -> y end, two arrow lines for each end
  double xEnd[2] = {};
  double yEnd[2] = {};
};

// A user coordinate system: a centre and the angle of its x axis in world coordinates, and the
// state of its definition by pointing on the view. The choices "Snap" of the definition window
// are mirrored in centreSnapped and axisSnapped; the vertex snap of the tool comes in as a
// function (none: the picked point stays).
class CVORNUserCoordSystem {
 public:
  using FVertexSnap = std::function<bool(double& x, double& y, double px, double py)>;

  // User to world coordinates, or with inverse world to user coordinates.
  SVORN2DBaseTransformation GetTransformation(bool inverse) const;

  // The definition by pointing (world points); true when something changed, and true when
  // neither choice is "Snap" (nothing changes then).
  bool OnPointDown(double x, double y, double z);
  bool OnPointDrag(double x, double y, double z);
  bool OnPointUp(double x, double y, double z);

  void ClearAll();
  void ClearCentre();
  void ClearAxis();

  // The main frame's record <-> this system. The record holds the centre in the units the
  // coordinates are shown in (world x the document's unit), so it means the same place in
  // documents of other units. Without a record or a document nothing happens and the answer is
  // true; a unit that is not a positive finite number stores nothing (false) and loads nothing.
  bool LoadFromSettings(SVORNUserCoordSystem const* record, CVORNBaseApplicationInterface* document);
  bool StoreToSettings(SVORNUserCoordSystem* record, CVORNBaseApplicationInterface* document) const;

  // The axes 100 pixels long for w world units per pixel, arrow heads 90 pixels from the
  // centre at 2.5 degrees either side.
  SVORNUserAxesFigure AxesFigure(double w) const;

  bool IsAnySnapped() const { return centreSnapped || axisSnapped; }

  bool defined = false;
  double centreX = 0.0;
  double centreY = 0.0;
  bool centreValid = false;
  double angle = 0.0;  // radians, counter-clockwise from world +x
  bool angleFixed = false;

  bool centreSnapped = false;
  bool axisSnapped = false;
  FVertexSnap snap;
  CVORNUserCoordSystemDisplay* display = nullptr;

 private:
  CVORNUserCoordSystemDisplay& Display();
};
