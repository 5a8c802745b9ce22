// The Line tool: one straight two-point line, by press-drag-release or by two clicks.

#include "markup_line.h"

#include <cmath>

#include "application_interface.h"
#include "markup.h"
#include "polyline.h"

CVORNMarkupLine::CVORNMarkupLine(CVORNMarkup* owner, CVORNMarkupView* view,
                                 CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupPenTool(owner, view, document) {
  Init(withPanel);
}

void CVORNMarkupLine::Init(bool withPanel) {
  Clear();
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.lineColour);
    widthIndex = s.lineWidthIndex;
    penWidth = s.linePenWidth;
  } else {
    SetColour(255, 0, 0);
    widthIndex = 0;
    penWidth = 0.0;
  }
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | 0x2);
}

void CVORNMarkupLine::Clear() {
  startPoint = endPoint = {};
  hasStartPoint = complete = false;
}

bool CVORNMarkupLine::StoreDefaults() {
  return StorePenDefaults(&SVORNMarkupSettings::lineColour, &SVORNMarkupSettings::lineWidthIndex,
                          &SVORNMarkupSettings::linePenWidth);
}

bool CVORNMarkupLine::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  if (!hasStartPoint) {
    startPoint = p;
    hasStartPoint = true;
  }
  if (complete) return false;
  endPoint = p;
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupLine::OnLeftDown(double x, double y, double z) {
  if (hasStartPoint && complete) Clear();
  return OnMotion(x, y, z);
}

bool CVORNMarkupLine::OnLeftUp(double x, double y, double z) {
  const bool moved = OnMotion(x, y, z);
  if (moved && !complete && !(endPoint == startPoint)) complete = true;
  return moved;
}

bool CVORNMarkupLine::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  ShowMenu({{1785, "Clear Entity", hasStartPoint && !complete}}, x, y);
  return true;
}

SVORN2DBaseEntity* CVORNMarkupLine::CreateEntity() {
  if (document == nullptr || !hasStartPoint || !complete) return nullptr;
  SVORN2DBaseEntity* made = document->Create2DEntity(BaseEntityPolyline);
  auto* line = dynamic_cast<SVORN2DBasePolyline*>(made);
  if (line == nullptr) {
    if (made != nullptr) {
      SVORNBaseEntity* e = made;
      document->DeleteBaseEntity(e);
    }
    return nullptr;
  }
  double xy[4] = {startPoint.x, startPoint.y, endPoint.x, endPoint.y};
  line->SetXYCoords(4, xy);
  if (startPoint.z != 0.0 || endPoint.z != 0.0) {
    double z[2] = {startPoint.z, endPoint.z};
    line->SetZCoords(2, z);
  }
  line->SetWidth(penWidth);
  line->SetRGBColor(colour);
  line->SetAttribute(static_cast<unsigned short>(line->attribute | 0x200));
  line->SetSubType(static_cast<enum2DBasePolylineType>(6));
  return line;
}

bool CVORNMarkupLine::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  if (!hasStartPoint) return true;
  if (startPoint == SVORNMarkupPoint{} && endPoint == SVORNMarkupPoint{}) return true;
  if (PreviewEntity(CreateEntity())) return true;
  const SVORNMarkupColour c = GetColourValue();
  const int pen = VORNMarkupPixelPen(penWidth);
  view->DrawText(startPoint.x, startPoint.y, "Pt1", c);
  view->DrawMarker(startPoint.x, startPoint.y, pen + 2, c);
  if (!(endPoint == startPoint)) {
    view->DrawLine(startPoint.x, startPoint.y, endPoint.x, endPoint.y, c, pen);
    view->DrawText(endPoint.x, endPoint.y, "Pt2", c);
    view->DrawMarker(endPoint.x, endPoint.y, pen + 2, c);
  }
  return true;
}

bool CVORNMarkupLine::LoadFromEntity(SVORN2DBaseEntity* entity) {
  return LoadPolylinePen(entity);
}

bool CVORNMarkupLine::ApplyToEntity(SVORN2DBaseEntity* entity) {
  return ApplyPolylinePen(entity);
}
