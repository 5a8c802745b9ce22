// The Line tool: one straight two-point line, by press-drag-release or by two clicks.

#include "markup_line.h"

#include "application_interface.h"
#include "markup.h"
#include "markup_make_entity.h"
#include "polyline.h"

// Turns two points into one straight line with a colour and width, read from the owner's settings,
// or red with width 0 when there is no owner. The two-point base holds first and second;
// CreateEntity answers null until the pair is complete. DrawPreview offers that entity to
// PreviewEntity first and draws by hand only when that declines. StoreDefaults names the same
// three settings the constructor read.
CVORNMarkupLine::CVORNMarkupLine(CVORNMarkup* owner, CVORNMarkupView* view,
                                 CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupTwoPointTool(owner, view, document) {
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

bool CVORNMarkupLine::StoreDefaults() {
  return StorePenDefaults(&SVORNMarkupSettings::lineColour, &SVORNMarkupSettings::lineWidthIndex,
                          &SVORNMarkupSettings::linePenWidth);
}

SVORN2DBaseEntity* CVORNMarkupLine::CreateEntity() {
  if (!hasFirst || !complete) return nullptr;
  auto* line = VORNMakeMarkupEntity<SVORN2DBasePolyline>(document, BaseEntityPolyline);
  if (line == nullptr) return nullptr;
  double xy[4] = {first.x, first.y, second.x, second.y};
  line->SetXYCoords(4, xy);
  // Z goes in only when an end lies off zero: ends at z 0 and 5 pass both values, while two flat
  // ends leave the new entity's z as the factory made it.
  if (first.z != 0.0 || second.z != 0.0) {
    double z[2] = {first.z, second.z};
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
  // Having no points yet counts as success with nothing drawn; false is for a missing view or
  // document.
  if (!HasPreviewPoints()) return true;
  if (PreviewEntity(CreateEntity())) return true;
  const SVORNMarkupColour c = GetColourValue();
  const int pen = VORNMarkupPixelPen(penWidth);
  view->DrawText(first.x, first.y, "Pt1", c);
  view->DrawMarker(first.x, first.y, pen + 2, c);
  // While both ends coincide, only Pt1 and its marker are drawn, so no zero-length line appears.
  if (!(second == first)) {
    view->DrawLine(first.x, first.y, second.x, second.y, c, pen);
    view->DrawText(second.x, second.y, "Pt2", c);
    view->DrawMarker(second.x, second.y, pen + 2, c);
  }
  return true;
}

bool CVORNMarkupLine::LoadFromEntity(SVORN2DBaseEntity* entity) {
  return LoadPolylinePen(entity);
}

bool CVORNMarkupLine::ApplyToEntity(SVORN2DBaseEntity* entity) {
  return ApplyPolylinePen(entity);
}
