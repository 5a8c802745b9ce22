// The document view's world drawing helpers: lines, markers, circles, arcs, ellipses and texts
// given in world coordinates, drawn into the presentation image over the view's picture and
// presented as they are. Every world value reaches the pixels through the clamped cut of the
// view arithmetic, so points far out of range or not numbers never overflow.

#include <cmath>
#include <string>

#include "application_interface.h"
#include "child_canvas.h"
#include "ellipse.h"
#include "view_arithmetic.h"

namespace {

SVORNColour ToColour(wxColour const& c) {
  return c.IsOk() ? SVORNColour{c.Red(), c.Green(), c.Blue(), true} : SVORNColour{0, 0, 0, true};
}

// The toolkit's pen on the surface: its colour and width; a transparent pen draws nothing.
SVORNPen ToPen(wxPen const& pen) {
  if (!pen.IsOk()) return {SVORNColour{0, 0, 0, true}, 0, VORN_PEN_SOLID};
  const eVORNPenStyle style =
      pen.GetStyle() == wxPENSTYLE_TRANSPARENT ? VORN_PEN_TRANSPARENT : VORN_PEN_SOLID;
  return {ToColour(pen.GetColour()), pen.GetWidth(), style};
}

// The client point of a world point under the view's transform for its full canvas, read now.
void ClientPointOf(CVORNChildCanvas& view, SVORNFitTransform const& t, double x, double y,
                          bool pixelAdded, int32_t& cx, int32_t& cy) {
  int32_t fx = 0, fy = 0, ux = 0, uy = 0;
  VORNWorldToFullCanvas(t, x, y, pixelAdded, fx, fy);
  view.CalcUnscrolledPosition(0, 0, ux, uy);
  VORNFullCanvasToClient(fx, fy, ux, uy, cx, cy);
}

SVORNFitTransform TransformOf(CVORNChildCanvas& view) {
  int32_t w = 0, h = 0;
  view.GetCanvasSize(w, h);
  return view.KeptViewFit(w, h);
}

// The common set-up of the outline figures: the pen, transparent fill and background, the
// function, client coordinates over the whole image.
void PrepareOutline(CVORNRasterSurface& image, SVORNPen const& pen, int32_t function) {
  image.SetPen(pen);
  image.SetBrush(SVORNBrush::Transparent());
  image.SetBackground(SVORNBrush::Transparent());
  image.SetLogicalFunction(function);
  image.SetDeviceOrigin(0, 0);
  image.DestroyClippingRegion();
}

}  // namespace

SVORNFitTransform CVORNChildCanvas::KeptViewFit(int32_t w, int32_t h) {
  wxASSERT(wxIsMainThread());
  CVORNBaseApplicationInterface* document = GetApplicationInterface();
  SKeptViewFit now;
  now.valid = true;
  now.document = document;
  now.width = w;
  now.height = h;
  now.topCount = drawingEngine.GetTopStructureCount();
  if (document != nullptr) {
    now.mainCount = document->GetNumEntities(VORNEntityCategoryMain);
    now.markupCount = document->GetNumEntities(VORNEntityCategoryMarkup);
  }
  now.generation = viewFitGeneration.load();
  SKeptViewFit const& kept = keptViewFit;
  if (kept.valid && kept.document == now.document && kept.width == w && kept.height == h &&
      kept.topCount == now.topCount && kept.mainCount == now.mainCount &&
      kept.markupCount == now.markupCount && kept.generation == now.generation)
    return kept.fit;
  now.fit = drawingEngine.ComputeViewTransform(w, h, true);
  // Without a top list the fit comes from the document's own kept box, which is cheap and may
  // grow: it is read each time.
  now.valid = now.topCount > 0;
  keptViewFit = now;
  return now.fit;
}

void CVORNChildCanvas::DrawWorldLine(double x1, double y1, double x2, double y2,
                                     wxPen const& pen, int32_t function) {
  wxASSERT(wxIsMainThread());
  const SVORNFitTransform t = TransformOf(*this);
  int32_t ax = 0, ay = 0, bx = 0, by = 0;
  ClientPointOf(*this, t, x1, y1, false, ax, ay);
  ClientPointOf(*this, t, x2, y2, false, bx, by);
  FitPresentationToClient();
  PrepareOutline(presentation, ToPen(pen), function);
  presentation.DrawLine(ax, ay, bx, by);
  PresentOnlyRefresh();
}

void CVORNChildCanvas::DrawWorldMarker(double x, double y, int size, wxColour const& colour,
                                       int32_t function) {
  wxASSERT(wxIsMainThread());
  int32_t px = 0, py = 0;
  ClientPointOf(*this, TransformOf(*this), x, y, false, px, py);
  const SVORNMarkerRect r = VORNMarkerSquare(px, py, size);
  FitPresentationToClient();
  PrepareOutline(presentation, {ToColour(colour), 0, VORN_PEN_SOLID}, function);
  presentation.DrawRectangle(r.x, r.y, r.w, r.h);
  PresentOnlyRefresh();
}

void CVORNChildCanvas::DrawWorldCircle(double cx, double cy, double radius, wxPen const& pen,
                                       int32_t function) {
  wxASSERT(wxIsMainThread());
  const SVORNFitTransform t = TransformOf(*this);
  int32_t px = 0, py = 0;
  ClientPointOf(*this, t, cx, cy, false, px, py);
  const int32_t r = VORNCircleRadiusPixels(radius, t.scaleX);
  FitPresentationToClient();
  PrepareOutline(presentation, ToPen(pen), function);
  presentation.DrawEllipse(px - r, py - r, 2 * r, 2 * r);
  PresentOnlyRefresh();
}

void CVORNChildCanvas::DrawWorldArc(double xc, double yc, double x1, double y1, double x2,
                                    double y2, wxPen const& pen, int32_t function) {
  wxASSERT(wxIsMainThread());
  const SVORNFitTransform t = TransformOf(*this);
  int32_t cx = 0, cy = 0, ax = 0, ay = 0, bx = 0, by = 0;
  ClientPointOf(*this, t, xc, yc, true, cx, cy);
  ClientPointOf(*this, t, x1, y1, false, ax, ay);
  ClientPointOf(*this, t, x2, y2, false, bx, by);
  FitPresentationToClient();
  PrepareOutline(presentation, ToPen(pen), function);
  if (VORNArcStartsAtFirstPoint(t.scaleX, t.scaleY))
    presentation.DrawArc(ax, ay, bx, by, cx, cy);
  else
    presentation.DrawArc(bx, by, ax, ay, cx, cy);
  PresentOnlyRefresh();
}

void CVORNChildCanvas::DrawWorldEllipse(double cx, double cy, double ex, double ey, double ratio,
                                        wxColour const& colour, int32_t function) {
  wxASSERT(wxIsMainThread());
  // A temporary entity of the model, so that it looks like the document's ellipses; the
  // renderer refuses an axis of length 0.
  SVORN2DBaseEllipse ellipse;
  ellipse.SetQLNLayerId(-1);
  ellipse.SetFileId(-1);
  ellipse.SetLayer(-1);
  const SVORNColour c = ToColour(colour);
  ellipse.SetRGBColor(c.r, c.g, c.b);
  double xy[4] = {cx, cy, ex, ey};
  if (!ellipse.SetXYCoords(4, xy)) return;
  const double a = std::hypot(ex - cx, ey - cy);
  ellipse.SetHalfMajorAxis(a);
  ellipse.SetHalfMinorAxis(a * ratio);
  ellipse.SetFilled(true);
  DrawWorldEntity(&ellipse, nullptr, c, function, false);
}

void CVORNChildCanvas::DrawWorldText(double x, double y, wxString const& text,
                                     wxColour const& colour, int32_t function) {
  wxASSERT(wxIsMainThread());
  int32_t px = 0, py = 0;
  ClientPointOf(*this, TransformOf(*this), x, y, false, px, py);
  SVORNColour ink = ToColour(colour);
  if (function == VORN_INVERT) {
    // Inverting makes the text the inverse of the background wherever it lands on it.
    const SVORNColour b = ToColour(GetWindowBackgroundColour());
    ink = {uint8_t(255 - b.r), uint8_t(255 - b.g), uint8_t(255 - b.b), true};
  }
  FitPresentationToClient();
  PrepareOutline(presentation, {ink, 0, VORN_PEN_SOLID}, function);
  presentation.SetTextForeground(ink);
  presentation.SetBackgroundMode(VORN_BG_TRANSPARENT);
  SVORNFont font;
  if (wxNORMAL_FONT->IsOk()) {
    font.faceName = wxNORMAL_FONT->GetFaceName().ToStdString();
    font.pointSize = wxNORMAL_FONT->GetPointSize();
  }
  presentation.SetFont(font);
  presentation.DrawText(std::string(text.To8BitData()), px, py);
  PresentOnlyRefresh();
}
