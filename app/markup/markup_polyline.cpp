// The Polyline tool: vertices placed one by one, Undo of the last, Finalize into one polyline;
// and the edit of a picked polyline's colour and width.

#include "markup_polyline.h"

#include <cmath>

#include "application_interface.h"
#include "markup.h"
#include "polyline.h"

// Builds an open polyline from presses, motions and releases. The newest segment stays outside the
// vertices list: anchorPoint is its start, currentPoint its moving end, and segmentPending says a
// release has fixed that end. The next press moves the anchor into the list and starts a new
// segment, while Undo walks the same steps backwards. Finalize empties the anchor into the list
// and sets finalized, without which CreateEntity answers null. Derived tools share this state, so
// changes to its order reach them too.
CVORNMarkupPolyline::CVORNMarkupPolyline(CVORNMarkup* owner, CVORNMarkupView* view,
                                         CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupPenTool(owner, view, document) {
  Clear();
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.polylineColour);
    widthIndex = s.polylineWidthIndex;
    penWidth = s.polylinePenWidth;
  } else {
    SetColour(255, 0, 0);
  }
  if (withPanel)
    OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | VORN_PANEL_UNDO | VORN_PANEL_FINALIZE | 0x2);
}

// Touches only the state, not the panel or the view, so the constructor can call it before a panel
// exists; Reset adds the button updates and the redraw.
void CVORNMarkupPolyline::Clear() {
  vertices.clear();
  anchorPoint = currentPoint = {};
  hasAnchor = segmentPending = finalized = false;
}

bool CVORNMarkupPolyline::StoreDefaults() {
  return StorePenDefaults(&SVORNMarkupSettings::polylineColour, &SVORNMarkupSettings::polylineWidthIndex,
                          &SVORNMarkupSettings::polylinePenWidth);
}

bool CVORNMarkupPolyline::OnMotion(double x, double y, double z) {
  const SVORNMarkupPoint p{x, y, z};
  // The first point to arrive, by press or by motion, becomes the anchor.
  if (!hasAnchor) {
    anchorPoint = p;
    hasAnchor = true;
  }
  // A released segment keeps its end: motion is refused until the next press clears the flag.
  if (segmentPending) return false;
  currentPoint = p;
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupPolyline::OnLeftDown(double x, double y, double z) {
  // Clicks at A, B and C show the flow. The release at B leaves anchor A, current B, pending; the
  // press at C stores A, makes B the anchor and lets C become the current point.
  if (hasAnchor && segmentPending) {
    vertices.push_back(anchorPoint);
    segmentPending = false;
    anchorPoint = currentPoint;
  }
  return OnMotion(x, y, z);
}

bool CVORNMarkupPolyline::OnLeftUp(double x, double y, double z) {
  const bool moved = OnMotion(x, y, z);
  // A release on the anchor itself, as in the very first click, leaves no segment pending.
  if (moved && !segmentPending && !(currentPoint == anchorPoint)) segmentPending = true;
  UpdateUndoButton();
  UpdateFinalizeButton();
  return moved;
}

bool CVORNMarkupPolyline::OnRightDown(double x, double y, double) {
  if (view == nullptr) return false;
  const bool any = !vertices.empty() || hasAnchor;
  ShowMenu({{1786, "Finalize Entity", !vertices.empty() || (hasAnchor && segmentPending)},
            {1784, "Remove Last Point", any},
            {1785, "Clear Entity", any}},
           x, y);
  return true;
}

bool CVORNMarkupPolyline::Undo() {
  // With A stored, anchor B and C pending, the first Undo drops C, the second takes A back out of
  // the list as the anchor, and the third finds the list empty and resets.
  if (segmentPending) {
    currentPoint = anchorPoint;
    segmentPending = false;
  } else if (hasAnchor) {
    if (vertices.empty()) return Reset();
    anchorPoint = currentPoint = vertices.back();
    vertices.pop_back();
    segmentPending = false;
  }
  // Only Finalize changes here: after an Undo an anchor is left, or Reset updated both.
  UpdateFinalizeButton();
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupPolyline::Reset() {
  Clear();
  UpdateUndoButton();
  UpdateFinalizeButton();
  if (view != nullptr) view->Redraw(false);
  return true;
}

bool CVORNMarkupPolyline::Finalize() {
  // Only a fixed end is stored; a current point still following the mouse is dropped.
  if (hasAnchor) {
    vertices.push_back(anchorPoint);
    if (segmentPending) vertices.push_back(currentPoint);
  }
  // The anchor must be given up once stored, or BuildingVertices would append it a second time.
  hasAnchor = segmentPending = false;
  anchorPoint = currentPoint = {};
  finalized = true;
  UpdateUndoButton();
  UpdateFinalizeButton();
  return true;
}

void CVORNMarkupPolyline::UpdateUndoButton() {
  if (panel == nullptr) return;
  if (finalized || (vertices.empty() && !hasAnchor))
    panel->DisableUndoButton();
  else
    panel->EnableUndoButton();
}

void CVORNMarkupPolyline::UpdateFinalizeButton() {
  if (panel == nullptr) return;
  // While building, a stored vertex has an anchor after it, so either condition means Finalize
  // ends up with at least two points.
  if (!finalized && (!vertices.empty() || (hasAnchor && segmentPending)))
    panel->EnableFinalizeButton();
  else
    panel->DisableFinalizeButton();
}

std::vector<SVORNMarkupPoint> CVORNMarkupPolyline::BuildingVertices() const {
  std::vector<SVORNMarkupPoint> points = vertices;
  if (hasAnchor) {
    points.push_back(anchorPoint);
    if (!(currentPoint == anchorPoint)) points.push_back(currentPoint);
  }
  return points;
}

// Callers check the number of points first. Three points pass 6 xy values and 3 z values, and z is
// passed even when flat, unlike in the Line tool.
SVORN2DBasePolyline* CVORNMarkupPolyline::MakePolyline(std::vector<SVORNMarkupPoint> const& points) {
  auto* line = VORNMakeMarkupEntity<SVORN2DBasePolyline>(document, BaseEntityPolyline);
  if (line == nullptr) return nullptr;
  std::vector<double> xy, z;
  xy.reserve(points.size() * 2);
  z.reserve(points.size());
  for (SVORNMarkupPoint const& p : points) {
    xy.push_back(p.x);
    xy.push_back(p.y);
    z.push_back(p.z);
  }
  line->SetXYCoords(static_cast<int>(xy.size()), xy.data());
  line->SetZCoords(static_cast<int>(z.size()), z.data());
  line->SetWidth(penWidth);
  line->SetRGBColor(colour);
  line->SetAttribute(static_cast<unsigned short>(line->attribute | 0x200));
  line->SetSubType(static_cast<enum2DBasePolylineType>(7));
  return line;
}

SVORN2DBaseEntity* CVORNMarkupPolyline::CreateEntity() {
  if (!finalized || document == nullptr || (vertices.empty() && !hasAnchor)) return nullptr;
  const std::vector<SVORNMarkupPoint> points = BuildingVertices();
  // A single click followed by Finalize leaves one point and so gives no entity.
  if (points.size() < 2) return nullptr;
  return MakePolyline(points);
}

bool CVORNMarkupPolyline::PreviewStarts(bool& answer) {
  answer = true;
  if (view == nullptr || document == nullptr) {
    answer = false;
    return false;
  }
  // After Finalize there is no anchor, so the hand-drawn preview stops here with answer true.
  if (!hasAnchor) return false;
  if (anchorPoint == SVORNMarkupPoint{} && currentPoint == SVORNMarkupPoint{}) return false;
  if (PreviewEntity(CreateEntity())) return false;
  return true;
}

// Uses view unchecked and takes the anchor as placed, so PreviewStarts must have returned true
// first.
void CVORNMarkupPolyline::DrawChain(int pen, int marker, bool closing) {
  const SVORNMarkupColour c = GetColourValue();
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (i > 0)
      view->DrawLine(vertices[i - 1].x, vertices[i - 1].y, vertices[i].x, vertices[i].y, c, pen);
    view->DrawMarker(vertices[i].x, vertices[i].y, marker, c);
  }
  if (!vertices.empty())
    view->DrawLine(vertices.back().x, vertices.back().y, anchorPoint.x, anchorPoint.y, c, pen);
  view->DrawMarker(anchorPoint.x, anchorPoint.y, marker, c);
  SVORNMarkupPoint last = anchorPoint;
  if (!(currentPoint == anchorPoint)) {
    view->DrawLine(anchorPoint.x, anchorPoint.y, currentPoint.x, currentPoint.y, c, pen);
    view->DrawMarker(currentPoint.x, currentPoint.y, marker, c);
    last = currentPoint;
  }
  // The closing line starts at the current point if it has left the anchor, otherwise at the
  // anchor. The first vertex's marker is then drawn again over that line.
  if (closing && !vertices.empty()) {
    view->DrawLine(last.x, last.y, vertices.front().x, vertices.front().y, c, pen);
    view->DrawMarker(vertices.front().x, vertices.front().y, marker, c);
  }
}

bool CVORNMarkupPolyline::DrawPreview(bool) {
  bool answer = true;
  if (!PreviewStarts(answer)) return answer;
  const int pen = VORNMarkupPixelPen(penWidth);
  DrawChain(pen, pen + 2, false);
  return true;
}

bool CVORNMarkupPolyline::LoadFromEntity(SVORN2DBaseEntity* entity) {
  return LoadPolylinePen(entity);
}

bool CVORNMarkupPolyline::ApplyToEntity(SVORN2DBaseEntity* entity) {
  return ApplyPolylinePen(entity);
}
