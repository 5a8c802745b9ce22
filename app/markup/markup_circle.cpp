// The Circle tool: a centre and a rim point give one circle markup.

#include "markup_circle.h"

#include <cmath>

#include "application_interface.h"
#include "arc.h"
#include "markup.h"
#include "markup_make_entity.h"

CVORNMarkupCircle::CVORNMarkupCircle(CVORNMarkup* owner, CVORNMarkupView* view,
                                     CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupPenTool(owner, view, document) {
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.circleColour);
    widthIndex = s.circleWidthIndex;
    penWidth = s.circlePenWidth;
  }
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | 0x2);
}

void CVORNMarkupCircle::Clear() {
  centerPoint = rimPoint = {};
  hasCenterPoint = complete = false;
}

bool CVORNMarkupCircle::StoreDefaults() {
  return StorePenDefaults(&SVORNMarkupSettings::circleColour, &SVORNMarkupSettings::circleWidthIndex,
                          &SVORNMarkupSettings::circlePenWidth);
}

bool CVORNMarkupCircle::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  if (!hasCenterPoint) {
    centerPoint = p;
    hasCenterPoint = true;
  }
  if (complete) return false;
  rimPoint = p;
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupCircle::OnLeftDown(double x, double y, double z) {
  if (hasCenterPoint && complete) Clear();
  return OnMotion(x, y, z);
}

bool CVORNMarkupCircle::OnLeftUp(double x, double y, double z) {
  const bool moved = OnMotion(x, y, z);
  if (moved && !complete && !(rimPoint == centerPoint)) complete = true;
  return moved;
}

bool CVORNMarkupCircle::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  ShowMenu({{1785, "Clear Entity", hasCenterPoint && !complete}}, x, y);
  return true;
}

SVORN2DBaseEntity* CVORNMarkupCircle::CreateEntity() {
  if (document == nullptr || !hasCenterPoint || !complete) return nullptr;
  auto* circle = VORNMakeMarkupEntity<SVORN2DBaseCircle>(document, BaseEntityCircle);
  if (circle == nullptr) return nullptr;
  double xy[2] = {centerPoint.x, centerPoint.y};
  circle->SetXYCoords(2, xy);
  circle->SetRadius(std::hypot(rimPoint.x - centerPoint.x, rimPoint.y - centerPoint.y));
  circle->SetPenWidth(penWidth);
  if (penWidth > 0.0) circle->SetFilled(false);
  circle->SetRGBColor(colour);
  circle->SetAttribute(static_cast<unsigned short>(circle->attribute | 0x200));
  circle->SetSubType(static_cast<enum2DBaseCircleType>(1));
  return circle;
}

bool CVORNMarkupCircle::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  if (!hasCenterPoint) return true;
  if (centerPoint == SVORNMarkupPoint{} && rimPoint == SVORNMarkupPoint{}) return true;
  if (PreviewEntity(CreateEntity())) return true;
  const SVORNMarkupColour c = GetColourValue();
  const int pen = VORNMarkupPixelPen(penWidth);
  view->DrawMarker(centerPoint.x, centerPoint.y, pen + 2, c);
  if (!(rimPoint == centerPoint))
    view->DrawCircle(centerPoint.x, centerPoint.y,
                     std::hypot(rimPoint.x - centerPoint.x, rimPoint.y - centerPoint.y), c, pen);
  return true;
}

bool CVORNMarkupCircle::LoadFromEntity(SVORN2DBaseEntity* entity) {
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  if (circle == nullptr) return false;
  SetColour(circle->red, circle->green, circle->blue);
  widthIndex = 0;
  penWidth = circle->penWidth;
  OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | VORN_PANEL_APPLY | 0x2);
  return true;
}

bool CVORNMarkupCircle::ApplyToEntity(SVORN2DBaseEntity* entity) {
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  if (circle == nullptr) return false;
  circle->SetPenWidth(penWidth);
  circle->SetRGBColor(colour);
  return true;
}
