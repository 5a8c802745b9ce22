// The Rectangle tool: two opposite corners give a closed axis-parallel polygon.

#include "markup_rectangle.h"

#include "application_interface.h"
#include "markup.h"
#include "polygon.h"

CVORNMarkupRectangle::CVORNMarkupRectangle(CVORNMarkup* owner, CVORNMarkupView* view,
                                           CVORNBaseApplicationInterface* document,
                                           bool withPanel)
    : CVORNMarkupBaseEntity(owner, view, document) {
  Clear();
  if (owner != nullptr)
    SetColour(owner->GetSettings().rectangleColour);
  else
    SetColour(255, 0, 0);
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR);
}

void CVORNMarkupRectangle::Clear() {
  firstCorner = secondCorner = {};
  hasFirstCorner = complete = false;
}

bool CVORNMarkupRectangle::StoreDefaults() {
  if (owner == nullptr) return false;
  GetColour(owner->GetSettings().rectangleColour);
  return owner->StoreDefaults();
}

bool CVORNMarkupRectangle::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  if (!hasFirstCorner) {
    firstCorner = p;
    hasFirstCorner = true;
  }
  if (complete) return false;
  secondCorner = p;
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupRectangle::OnLeftDown(double x, double y, double z) {
  if (hasFirstCorner && complete) Clear();
  return OnMotion(x, y, z);
}

bool CVORNMarkupRectangle::OnLeftUp(double x, double y, double z) {
  const bool moved = OnMotion(x, y, z);
  if (moved && !complete && !(secondCorner == firstCorner)) complete = true;
  return moved;
}

bool CVORNMarkupRectangle::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  ShowMenu({{1785, "Clear Entity", hasFirstCorner && !complete}}, x, y);
  return true;
}

SVORN2DBaseEntity* CVORNMarkupRectangle::CreateEntity() {
  if (document == nullptr || !hasFirstCorner || !complete) return nullptr;
  auto* polygon = VORNMakeMarkupEntity<SVORN2DBasePolygon>(document, BaseEntityPolygon);
  if (polygon == nullptr) return nullptr;
  const double x1 = firstCorner.x, y1 = firstCorner.y, x2 = secondCorner.x, y2 = secondCorner.y;
  double xy[10] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
  polygon->SetXYCoords(10, xy);
  polygon->SetRGBColor(colour);
  polygon->SetAttribute(static_cast<unsigned short>(polygon->attribute | 0x200));
  polygon->SetSubType(static_cast<enum2DBasePolygonType>(6));
  return polygon;
}

bool CVORNMarkupRectangle::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  if (!hasFirstCorner) return true;
  if (firstCorner == SVORNMarkupPoint{} && secondCorner == SVORNMarkupPoint{}) return true;
  if (PreviewEntity(CreateEntity())) return true;
  const SVORNMarkupColour c = GetColourValue();
  const double x1 = firstCorner.x, y1 = firstCorner.y, x2 = secondCorner.x, y2 = secondCorner.y;
  view->DrawText(x1, y1, "Pt1", c);
  view->DrawMarker(x1, y1, 5, c);
  if (!(secondCorner == firstCorner)) {
    view->DrawLine(x1, y1, x2, y1, c, 3);
    view->DrawLine(x2, y1, x2, y2, c, 3);
    view->DrawLine(x2, y2, x1, y2, c, 3);
    view->DrawLine(x1, y2, x1, y1, c, 3);
    view->DrawText(x2, y2, "Pt2", c);
    view->DrawMarker(x2, y2, 5, c);
  }
  return true;
}
