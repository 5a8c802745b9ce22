// The Ellipse tool: a centre, an axis end and a second-axis point give one ellipse markup.

#include "markup_ellipse.h"

#include <cmath>

#include "ellipse.h"
#include "markup.h"
#include "markup_make_entity.h"

CVORNMarkupEllipse::CVORNMarkupEllipse(CVORNMarkup* owner, CVORNMarkupView* view,
                                       CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupThreePoints(owner, view, document) {
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.ellipseColour);
    widthIndex = s.ellipseWidthIndex;
    penWidth = s.ellipsePenWidth;
  }
  // Only the colour is offered, because CreateEntity writes no pen width to an ellipse.
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR);
}

bool CVORNMarkupEllipse::StoreDefaults() {
  return StorePenDefaults(&SVORNMarkupSettings::ellipseColour, &SVORNMarkupSettings::ellipseWidthIndex,
                          &SVORNMarkupSettings::ellipsePenWidth);
}

bool CVORNMarkupEllipse::GetAxisRatio(double& ratio) const {
  if (!placed[0] || !placed[1]) return false;
  if (points[0] == points[1] || points[1] == points[2]) return false;
  const double x1 = points[0].x, y1 = points[0].y, x2 = points[1].x, y2 = points[1].y,
               x3 = points[2].x, y3 = points[2].y;
  const double q = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
  // Guards the division below, should the squared length come out as 0 although the two points
  // compare as different.
  if (q == 0.0) return false;
  // The cross product over the axis length is the third point's distance from the axis line;
  // dividing by the length again gives the ratio. Centre (0,0), axis end (4,0) and third point
  // (1,2) give 8 / 16 = 0.5, so half-axes of 4 and 2. Moving the third point parallel to the axis
  // changes nothing, and the ratio may exceed 1.
  const double r = std::fabs((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) / q;
  if (r == 0.0) return false;
  ratio = r;
  return true;
}

SVORN2DBaseEntity* CVORNMarkupEllipse::CreateEntity() {
  if (document == nullptr || !placed[0] || !placed[1] || !placed[2]) return nullptr;
  auto* ellipse = VORNMakeMarkupEntity<SVORN2DBaseEllipse>(document, BaseEntityEllipse);
  if (ellipse == nullptr) return nullptr;
  double ratio = 1.0;
  // The entity was made before the points were tested, so it has to leave the document again when
  // they give no ratio.
  if (!GetAxisRatio(ratio)) {
    SVORNBaseEntity* e = ellipse;
    document->DeleteBaseEntity(e);
    return nullptr;
  }
  // The centre and the axis end go in as points, which carries the ellipse's rotation; the two
  // half-axis lengths alone would not.
  double xy[4] = {points[0].x, points[0].y, points[1].x, points[1].y};
  ellipse->SetXYCoords(4, xy);
  const double a = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
  ellipse->SetHalfMajorAxis(a);
  ellipse->SetHalfMinorAxis(a * ratio);
  ellipse->SetRGBColor(colour);
  ellipse->SetSubType(static_cast<enum2DBaseEllipseType>(1));
  return ellipse;
}

bool CVORNMarkupEllipse::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  if (!placed[0]) return true;
  SVORNMarkupPoint const& c = points[0];
  SVORNMarkupPoint const& a = points[1];
  if (!ThirdPicked()) {
    // The whole first axis, mirrored through the centre.
    DrawPartial({2 * c.x - a.x, 2 * c.y - a.y, 0.0});
    return true;
  }
  // No entity comes back before the third point is placed, so a false answer here leads to drawing
  // from the points themselves.
  if (PreviewEntity(CreateEntity())) return true;
  Label(points[0], "Pt1");
  Label(points[1], "Pt2");
  Label(points[2], "Pt3");
  double ratio = 1.0;
  // The three labels are already on screen when this fails, so points on one line still show where
  // they lie.
  if (!GetAxisRatio(ratio)) return false;
  view->DrawEllipse(c.x, c.y, a.x, a.y, ratio, GetColourValue());
  return true;
}
