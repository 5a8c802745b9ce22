// The Free Style tool: a stroke of the pointer's samples, committed at the release.

#include "markup_freestyle.h"

#include "application_interface.h"
#include "markup.h"
#include "point.h"
#include "polyline.h"

CVORNMarkupFreeStyle::CVORNMarkupFreeStyle(CVORNMarkup* owner, CVORNMarkupView* view,
                                           CVORNBaseApplicationInterface* document,
                                           bool withPanel)
    : CVORNMarkupPolyline(owner, view, document, false) {
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.freeStyleColour);
    widthIndex = s.freeStyleWidthIndex;
    penWidth = s.freeStylePenWidth;
  } else {
    SetColour(255, 0, 0);
    widthIndex = 0;
    penWidth = 0.0;
  }
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | 0x2);
}

bool CVORNMarkupFreeStyle::StoreDefaults() {
  if (owner == nullptr) return false;
  SVORNMarkupSettings& s = owner->GetSettings();
  GetColour(s.freeStyleColour);
  s.freeStyleWidthIndex = widthIndex;
  s.freeStylePenWidth = penWidth;
  return owner->StoreDefaults();
}

bool CVORNMarkupFreeStyle::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  if (!hasAnchor) {
    anchorPoint = p;
    hasAnchor = true;
  }
  currentPoint = p;
  if (!(currentPoint == anchorPoint)) {
    vertices.push_back(anchorPoint);
    anchorPoint = currentPoint;
  }
  // Drawn straight away: the stroke only grows, so nothing has to be put back first.
  DrawPreview(false);
  return true;
}

bool CVORNMarkupFreeStyle::OnLeftUp(double x, double y, double z) {
  OnMotion(x, y, z);
  Finalize();
  if (view != nullptr) view->Redraw(false);
  return true;
}

SVORN2DBaseEntity* CVORNMarkupFreeStyle::CreateEntity() {
  if (!finalized || document == nullptr || (vertices.empty() && !hasAnchor)) return nullptr;
  const std::vector<SVORNMarkupPoint> points = BuildingVertices();
  if (points.size() >= 2) {
    SVORN2DBasePolyline* line = MakePolyline(points);
    if (line != nullptr) line->SetSubType(static_cast<enum2DBasePolylineType>(8));
    return line;
  }
  auto* dot = VORNMakeMarkupEntity<SVORN2DBasePoint>(document, BaseEntityPoint);
  if (dot == nullptr) return nullptr;
  const SVORNMarkupPoint at = points.front();
  double xy[2] = {at.x, at.y};
  double zs[1] = {at.z};
  dot->SetXYCoords(2, xy);
  dot->SetZCoords(1, zs);
  dot->SetWidth(penWidth);
  dot->SetRGBColor(colour);
  dot->SetAttribute(static_cast<unsigned short>(dot->attribute | 0x200));
  dot->SetSubType(static_cast<enum2DBasePointType>(1));
  return dot;
}
