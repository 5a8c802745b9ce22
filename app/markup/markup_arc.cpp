// The Arc tool: three points give one circular arc markup.

#include "markup_arc.h"

#include "arc.h"
#include "markup.h"
#include "markup_make_entity.h"

CVORNMarkupArc::CVORNMarkupArc(CVORNMarkup* owner, CVORNMarkupView* view,
                               CVORNBaseApplicationInterface* document, bool withPanel)
    : CVORNMarkupThreePoints(owner, view, document) {
  // Without an owner there are no settings to read, so colour, width index and pen width stay as
  // the base class left them.
  if (owner != nullptr) {
    SVORNMarkupSettings const& s = owner->GetSettings();
    SetColour(s.arcColour);
    widthIndex = s.arcWidthIndex;
    penWidth = s.arcPenWidth;
  }
  if (withPanel) OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | 0x2);
}

bool CVORNMarkupArc::StoreDefaults() {
  return StorePenDefaults(&SVORNMarkupSettings::arcColour, &SVORNMarkupSettings::arcWidthIndex,
                          &SVORNMarkupSettings::arcPenWidth);
}

// The third point's placed flag is not asked for here, so the centre and direction can be worked
// out before that point is fixed; CreateEntity tests the flag itself.
bool CVORNMarkupArc::Defined() const {
  return placed[0] && placed[1] && !(points[0] == points[1]) && !(points[1] == points[2]);
}

bool CVORNMarkupArc::GetCenter(double& x, double& y) const {
  if (!Defined()) return false;
  const double x1 = points[0].x, y1 = points[0].y, x2 = points[1].x, y2 = points[1].y,
               x3 = points[2].x, y3 = points[2].y;
  // Twice the signed area of the triangle of the three points. It is 0 when they lie on one line,
  // and also when start and end coincide, which Defined lets through. For (1,0), (0,1), (-1,0), d
  // is 2 and a is -2, which puts the centre at (0,0).
  const double d = (y2 - y1) * (x2 - x3) - (x1 - x2) * (y3 - y2);
  if (d == 0.0) return false;
  const double a = (x3 - x1) * (x1 - x2) - (y2 - y1) * (y3 - y1);
  x = (x2 + x3 + a * (y3 - y2) / d) / 2.0;
  y = (y2 + y3 + a * (x2 - x3) / d) / 2.0;
  return true;
}

bool CVORNMarkupArc::GetOrientation(bool& clockwise) const {
  if (!Defined()) return false;
  // Cross product of the two legs: positive is a left turn. The points (1,0), (0,1), (-1,0) give
  // 2, so counter-clockwise; picked in reverse they give -2.
  const double s = (points[1].x - points[0].x) * (points[2].y - points[1].y) -
                   (points[1].y - points[0].y) * (points[2].x - points[1].x);
  if (s == 0.0) return false;
  clockwise = s < 0.0;
  return true;
}

bool CVORNMarkupArc::GetGeometry(double (&xy)[6]) const {
  bool clockwise = false;
  if (!GetCenter(xy[0], xy[1]) || !GetOrientation(clockwise)) return false;
  // A clockwise pick swaps its ends, so both picking directions describe the same
  // counter-clockwise arc through the second point.
  SVORNMarkupPoint const& s = clockwise ? points[2] : points[0];
  SVORNMarkupPoint const& e = clockwise ? points[0] : points[2];
  xy[2] = s.x, xy[3] = s.y, xy[4] = e.x, xy[5] = e.y;
  return true;
}

SVORN2DBaseEntity* CVORNMarkupArc::CreateEntity() {
  if (document == nullptr || !placed[0] || !placed[1] || !placed[2]) return nullptr;
  auto* arc = VORNMakeMarkupEntity<SVORN2DBaseArc>(document, BaseEntityArc);
  if (arc == nullptr) return nullptr;
  double xy[6];
  // The entity already exists in the document at this point, so points that give no arc must take
  // it out again before returning null.
  if (!GetGeometry(xy)) {
    SVORNBaseEntity* e = arc;
    document->DeleteBaseEntity(e);
    return nullptr;
  }
  arc->SetXYCoords(6, xy);
  arc->SetPenWidth(penWidth);
  arc->SetRGBColor(colour);
  arc->SetAttribute(static_cast<unsigned short>(arc->attribute | 0x201));
  arc->SetSubType(static_cast<enum2DBaseArcType>(1));
  return arc;
}

bool CVORNMarkupArc::DrawPreview(bool) {
  if (view == nullptr || document == nullptr) return false;
  if (!placed[0]) return true;
  if (!ThirdPicked()) {
    DrawPartial(points[0]);
    return true;
  }
  // CreateEntity gives null until the third point is placed; when this answers false, labels and
  // arc are drawn straight from the points.
  if (PreviewEntity(CreateEntity())) return true;
  Label(points[0], "Pt1");
  Label(points[1], "Pt2");
  Label(points[2], "Pt3");
  double xy[6];
  if (!GetGeometry(xy)) return false;
  view->DrawArc(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], GetColourValue(), PenPixels());
  return true;
}

bool CVORNMarkupArc::LoadFromEntity(SVORN2DBaseEntity* entity) {
  auto* arc = dynamic_cast<SVORN2DBaseArc*>(entity);
  if (arc == nullptr) return false;
  SetColour(arc->red, arc->green, arc->blue);
  widthIndex = 0;
  penWidth = arc->penWidth;
  // The panel reads the tool's colour and width index while it is built, so both are set before it
  // opens.
  OpenPanel(VORN_PANEL_COLOUR | VORN_PANEL_WIDTH | VORN_PANEL_APPLY | 0x2);
  return true;
}

bool CVORNMarkupArc::ApplyToEntity(SVORN2DBaseEntity* entity) {
  auto* arc = dynamic_cast<SVORN2DBaseArc*>(entity);
  if (arc == nullptr) return false;
  arc->SetPenWidth(penWidth);
  arc->SetRGBColor(colour);
  return true;
}
