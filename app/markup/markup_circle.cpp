// The Circle tool: a centre and a rim point give one circle markup.

#include "markup_circle.h"

#include <cmath>

#include "application_interface.h"
#include "arc.h"
#include "markup.h"
#include "markup_make_entity.h"

CVORNMarkupCircle::CVORNMarkupCircle(CVORNMarkup* owner, CVORNMarkupView* view,
                                     CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupTwoPointTool(owner, view, document) {
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.circleColour);
    widthIndex = s.circleWidthIndex;
    penWidth = s.circlePenWidth;
  }
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | 0x2);
}

bool CVORNMarkupCircle::StoreDefaults() {
  return StorePenDefaults(&SVORNMarkupSettings::circleColour,
                          &SVORNMarkupSettings::circleWidthIndex,
                          &SVORNMarkupSettings::circlePenWidth);
}

SVORN2DBaseEntity* CVORNMarkupCircle::CreateEntity() {
  // Both points must be set; a null result also tells DrawPreview that there is no entity to show
  // yet.
  if (!hasFirst || !complete) return nullptr;
  auto* circle = VORNMakeMarkupEntity<SVORN2DBaseCircle>(document, BaseEntityCircle);
  if (circle == nullptr) return nullptr;
  double xy[2] = {first.x, first.y};
  circle->SetXYCoords(2, xy);
  // The rim point only supplies a distance: centre (2,3) and rim (5,7) give radius 5, as would any
  // other point on that rim.
  circle->SetRadius(std::hypot(second.x - first.x, second.y - first.y));
  circle->SetPenWidth(penWidth);
  // Filling is switched off only for a real pen width; at width 0 the call is skipped and the
  // entity keeps the fill state it was made with.
  if (penWidth > 0.0) circle->SetFilled(false);
  circle->SetRGBColor(colour);
  circle->SetAttribute(static_cast<unsigned short>(circle->attribute | 0x200));
  circle->SetSubType(static_cast<enum2DBaseCircleType>(1));
  return circle;
}

bool CVORNMarkupCircle::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  // Having nothing to draw yet counts as success; false is kept for a missing view or document.
  if (!HasPreviewPoints()) return true;
  if (PreviewEntity(CreateEntity())) return true;
  const SVORNMarkupColour c = GetColourValue();
  const int pen = VORNMarkupPixelPen(penWidth);
  // The centre marker is two pixels wider than the pen, so it stands out from the outline, and it
  // is drawn even while the rim point still sits on the centre.
  view->DrawMarker(first.x, first.y, pen + 2, c);
  // Equal points would give radius 0, so only the marker is drawn then.
  if (!(second == first))
    view->DrawCircle(first.x, first.y,
                     std::hypot(second.x - first.x, second.y - first.y), c, pen);
  return true;
}

bool CVORNMarkupCircle::LoadFromEntity(SVORN2DBaseEntity* entity) {
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  if (circle == nullptr) return false;
  SetColour(circle->red, circle->green, circle->blue);
  widthIndex = 0;
  penWidth = circle->penWidth;
  // Opened last because the panel takes its first swatch colour and width choice from the tool.
  OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | VORN_PANEL_APPLY | 0x2);
  return true;
}

bool CVORNMarkupCircle::ApplyToEntity(SVORN2DBaseEntity* entity) {
  auto* circle = dynamic_cast<SVORN2DBaseCircle*>(entity);
  // The cast gives null for a null entity as well as for one of another kind, and neither is
  // changed.
  if (circle == nullptr) return false;
  circle->SetPenWidth(penWidth);
  circle->SetRGBColor(colour);
  return true;
}
