// The Polygon tool: the Polyline tool's vertices closed into a polygon entity.

#include "markup_polygon.h"

#include "application_interface.h"
#include "markup.h"
#include "polygon.h"

// Closes the vertex chain collected by the Polyline base into a polygon. Mouse input, Undo and
// Finalize run in the base on its shared vertices, anchor and pending flag; this class raises the
// minimum to three points and adds the closing vertex. The base gets false for its panel, so the
// one opened here is the only one and has no width control. Finalize has to run before
// CreateEntity gives anything.
CVORNMarkupPolygon::CVORNMarkupPolygon(CVORNMarkup* owner, CVORNMarkupView* view,
                                       CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupPolyline(owner, view, document, false) {
  if (owner != nullptr)
    SetColour(owner->GetSettings().polygonColour);
  else
    SetColour(255, 0, 0);
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_UNDO | VORN_PANEL_FINALIZE);
}

bool CVORNMarkupPolygon::StoreDefaults() {
  if (owner == nullptr) return false;
  // GetColour writes into the owner's own settings object, so the new colour is in place before
  // the owner stores it.
  GetColour(owner->GetSettings().polygonColour);
  return owner->StoreDefaults();
}

bool CVORNMarkupPolygon::CanFinalize() const {
  // Finalize will store the anchor, plus the current point if a segment is pending. Two stored
  // vertices and the anchor make three; so do one stored vertex, the anchor and a pending end.
  return hasAnchor && (vertices.size() >= 2 || (vertices.size() == 1 && segmentPending));
}

void CVORNMarkupPolygon::UpdateFinalizeButton() {
  if (panel == nullptr) return;
  if (!finalized && CanFinalize())
    panel->EnableFinalizeButton();
  else
    panel->DisableFinalizeButton();
}

bool CVORNMarkupPolygon::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  const bool any = !vertices.empty() || hasAnchor;
  ShowMenu({{1786, "Finalize Entity", CanFinalize()},
            {1784, "Remove Last Point", any},
            {1785, "Clear Entity", any}},
           x, y);
  return true;
}

SVORN2DBaseEntity* CVORNMarkupPolygon::CreateEntity() {
  if (!finalized || document == nullptr || (vertices.empty() && !hasAnchor)) return nullptr;
  const std::vector<SVORNMarkupPoint> points = BuildingVertices();
  // Checked before the factory is asked, so a chain that is too short leaves no entity to delete.
  if (points.size() < 3) return nullptr;
  auto* polygon = VORNMakeMarkupEntity<SVORN2DBasePolygon>(document, BaseEntityPolygon);
  if (polygon == nullptr) return nullptr;
  std::vector<double> xy, z;
  for (SVORNMarkupPoint const& p : points) {
    xy.push_back(p.x);
    xy.push_back(p.y);
    z.push_back(p.z);
  }
  // The closing vertex repeats the first one's x and y; its z is 0.
  xy.push_back(points.front().x);
  xy.push_back(points.front().y);
  z.push_back(0.0);
  // The counts are of doubles, not points: a triangle passes 8 xy values and 4 z values.
  polygon->SetXYCoords(static_cast<int>(xy.size()), xy.data());
  polygon->SetZCoords(static_cast<int>(z.size()), z.data());
  polygon->SetRGBColor(colour);
  polygon->SetAttribute(static_cast<unsigned short>(polygon->attribute | 0x200));
  polygon->SetSubType(static_cast<enum2DBasePolygonType>(5));
  return polygon;
}

bool CVORNMarkupPolygon::DrawPreview(bool) {
  bool answer = true;
  if (!PreviewStarts(answer)) return answer;
  DrawChain(3, 5, true);
  return true;
}
