// The Rectangle tool: two opposite corners give a closed axis-parallel polygon.

#include "markup_rectangle.h"

#include "application_interface.h"
#include "markup.h"
#include "markup_make_entity.h"
#include "polygon.h"

// Spans an axis-parallel rectangle between two opposite corners and makes it a closed polygon in
// the tool's colour. The two-point base supplies first and second; CreateEntity answers null until
// the pair is complete. DrawPreview tries that entity first, then draws the four sides itself. The
// colour comes from the owner's settings, or is red without an owner, and StoreDefaults writes it
// back there.
CVORNMarkupRectangle::CVORNMarkupRectangle(CVORNMarkup* owner, CVORNMarkupView* view,
                                           CVORNBaseApplicationInterface* document,
                                           bool withPanel)
    : CVORNMarkupTwoPointTool(owner, view, document) {
  if (owner != nullptr)
    SetColour(owner->GetSettings().rectangleColour);
  else
    SetColour(255, 0, 0);
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR);
}

bool CVORNMarkupRectangle::StoreDefaults() {
  if (owner == nullptr) return false;
  GetColour(owner->GetSettings().rectangleColour);
  return owner->StoreDefaults();
}

SVORN2DBaseEntity* CVORNMarkupRectangle::CreateEntity() {
  if (!hasFirst || !complete) return nullptr;
  auto* polygon = VORNMakeMarkupEntity<SVORN2DBasePolygon>(document, BaseEntityPolygon);
  if (polygon == nullptr) return nullptr;
  const double x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y;
  // Corners (1,2) and (5,4) give 1,2 5,2 5,4 1,4 and 1,2 again: five points, ten doubles. The
  // corners are not sorted, so the direction round the ring follows the drag. Their z is not
  // passed on.
  double xy[10] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
  polygon->SetXYCoords(10, xy);
  polygon->SetRGBColor(colour);
  polygon->SetAttribute(static_cast<unsigned short>(polygon->attribute | 0x200));
  polygon->SetSubType(static_cast<enum2DBasePolygonType>(6));
  return polygon;
}

bool CVORNMarkupRectangle::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  if (!HasPreviewPoints()) return true;
  if (PreviewEntity(CreateEntity())) return true;
  const SVORNMarkupColour c = GetColourValue();
  const double x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y;
  view->DrawText(x1, y1, "Pt1", c);
  view->DrawMarker(x1, y1, 5, c);
  // Until the second corner differs from the first, only the Pt1 label and marker are drawn.
  if (!(second == first)) {
    view->DrawLine(x1, y1, x2, y1, c, 3);
    view->DrawLine(x2, y1, x2, y2, c, 3);
    view->DrawLine(x2, y2, x1, y2, c, 3);
    view->DrawLine(x1, y2, x1, y1, c, 3);
    view->DrawText(x2, y2, "Pt2", c);
    view->DrawMarker(x2, y2, 5, c);
  }
  return true;
}
