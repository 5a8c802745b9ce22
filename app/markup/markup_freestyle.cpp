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
  return StorePenDefaults(&SVORNMarkupSettings::freeStyleColour, &SVORNMarkupSettings::freeStyleWidthIndex,
                          &SVORNMarkupSettings::freeStylePenWidth);
}

bool CVORNMarkupFreeStyle::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  const bool first = !hasAnchor;
  if (first) {
    anchorPoint = p;
    hasAnchor = true;
  }
  currentPoint = p;
  const bool added = !(currentPoint == anchorPoint);
  if (added) {
    vertices.push_back(anchorPoint);
    anchorPoint = currentPoint;
  }
  if (first || added) DrawNewSample();
  return true;
}

void CVORNMarkupFreeStyle::DrawNewSample() {
  // The stroke only grows and every repaint draws it whole with the preview, so drawing what
  // the sample added gives the same picture as drawing the stroke again; the view's drawing
  // costs as much per call as its document is large.
  if (view == nullptr || document == nullptr) return;
  if (anchorPoint == SVORNMarkupPoint{} && currentPoint == SVORNMarkupPoint{}) return;
  const SVORNMarkupColour c = GetColourValue();
  const int pen = VORNMarkupPixelPen(penWidth);
  if (!vertices.empty()) {
    SVORNMarkupPoint const& from = vertices.back();
    // The first segment also marks the press point, which a press at the origin left bare.
    if (vertices.size() == 1) view->DrawMarker(from.x, from.y, pen + 2, c);
    view->DrawLine(from.x, from.y, anchorPoint.x, anchorPoint.y, c, pen);
  }
  view->DrawMarker(anchorPoint.x, anchorPoint.y, pen + 2, c);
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
