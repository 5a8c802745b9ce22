/*
 * Turns drawing and state calls into an ordered list of records that can be inspected afterwards,
 * and passes the same calls on when a target is set. The pen, brush and logical function setters
 * update the member first, then log, then forward, so a record already shows the change its own
 * call made. Drawing calls log their arguments together with that current state. The const queries
 * for size and origin leave no record and take their answer from the target if there is one.
 */
#include "recording_surface.h"

// The matches are copies, so they stay usable after ClearCalls or further logging. An unknown name
// gives an empty vector.
std::vector<SVORNRecordedCall> CVORNRecordingSurface::CallsNamed(std::string const& name) const {
  std::vector<SVORNRecordedCall> out;
  for (auto const& c : calls)
    if (c.name == name) out.push_back(c);
  return out;
}

SVORNRecordedCall& CVORNRecordingSurface::Log(char const* name,
                                              std::initializer_list<int64_t> args) {
  // The reference points into the vector and holds only until the next Log or ClearCalls. Callers
  // therefore fill in text, points or angle straight away, before anything else is logged.
  SVORNRecordedCall& c = calls.emplace_back();
  c.name = name;
  c.args.assign(args.begin(), args.end());
  c.pen = pen;
  c.brush = brush;
  c.function = function;
  return c;
}

namespace {
// An unset colour becomes -1, which keeps it apart from black, whose pixel value is 0.
int64_t ColourArg(SVORNColour const& c) { return c.ok ? int64_t(c.Pixel()) : -1; }
}  // namespace

void CVORNRecordingSurface::SetPen(SVORNPen const& p) {
  pen = p;
  Log("SetPen", {ColourArg(p.colour), p.width, p.style});
  if (forward) forward->SetPen(p);
}

void CVORNRecordingSurface::SetBrush(SVORNBrush const& b) {
  brush = b;
  Log("SetBrush", {b.style, ColourArg(b.colour)});
  if (forward) forward->SetBrush(b);
}

void CVORNRecordingSurface::SetBackground(SVORNBrush const& b) {
  SVORNRecordedCall& c = Log("SetBackground", {b.style, ColourArg(b.colour)});
  // The background is not kept in the brush member. Overwriting this one record's brush shows the
  // background here, while later records still carry the drawing brush.
  c.brush = b;
  if (forward) forward->SetBackground(b);
}

void CVORNRecordingSurface::SetBackgroundMode(int32_t mode) {
  Log("SetBackgroundMode", {mode});
  if (forward) forward->SetBackgroundMode(mode);
}

void CVORNRecordingSurface::SetTextForeground(SVORNColour const& colour) {
  textForeground = colour;
  Log("SetTextForeground", {ColourArg(colour)});
  if (forward) forward->SetTextForeground(colour);
}

void CVORNRecordingSurface::SetFont(SVORNFont const& f) {
  font = f;
  SVORNRecordedCall& c =
      Log("SetFont", {f.pointSize, f.family, f.style, f.weight, f.underlined ? 1 : 0});
  c.text = f.faceName;
  if (forward) forward->SetFont(f);
}

void CVORNRecordingSurface::SetLogicalFunction(int32_t f) {
  // Just these five codes change the function stamped on later records. Another code is still
  // logged and forwarded, but the previous function stays in force here.
  if (f == VORN_XOR || f == VORN_INVERT || f == VORN_COPY || f == VORN_AND || f == VORN_OR)
    function = f;
  Log("SetLogicalFunction", {f});
  if (forward) forward->SetLogicalFunction(f);
}

void CVORNRecordingSurface::SetDeviceOrigin(int32_t x, int32_t y) {
  Log("SetDeviceOrigin", {x, y});
  originX = x;
  originY = y;
  if (forward) forward->SetDeviceOrigin(x, y);
}

void CVORNRecordingSurface::GetDeviceOrigin(int32_t& x, int32_t& y) const {
  if (forward) {
    forward->GetDeviceOrigin(x, y);
    return;
  }
  x = originX;
  y = originY;
}

void CVORNRecordingSurface::SetClippingRegion(int32_t x, int32_t y, int32_t w, int32_t h) {
  Log("SetClippingRegion", {x, y, w, h});
  if (forward) forward->SetClippingRegion(x, y, w, h);
}

void CVORNRecordingSurface::DestroyClippingRegion() {
  Log("DestroyClippingRegion", {});
  if (forward) forward->DestroyClippingRegion();
}

void CVORNRecordingSurface::GetSize(int32_t& w, int32_t& h) const {
  if (forward) {
    forward->GetSize(w, h);
    return;
  }
  w = width;
  h = height;
}

void CVORNRecordingSurface::Clear() {
  Log("Clear", {});
  if (forward) forward->Clear();
}

void CVORNRecordingSurface::DrawPoint(int32_t x, int32_t y) {
  Log("DrawPoint", {x, y});
  if (forward) forward->DrawPoint(x, y);
}

void CVORNRecordingSurface::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Log("DrawLine", {x1, y1, x2, y2});
  if (forward) forward->DrawLine(x1, y1, x2, y2);
}

void CVORNRecordingSurface::DrawLines(int n, SVORNPoint const* points, int32_t xoff,
                                      int32_t yoff) {
  SVORNRecordedCall& c = Log("DrawLines", {n, xoff, yoff});
  // A null pointer or a count of zero or less leaves the points empty while args still holds n as
  // passed. The points are stored without the offsets: (1, 2) drawn with xoff 10 stays (1, 2), and
  // the 10 is found in args[1].
  if (points && n > 0) c.points.assign(points, points + n);
  if (forward) forward->DrawLines(n, points, xoff, yoff);
}

void CVORNRecordingSurface::DrawPolygon(int n, SVORNPoint const* points, int32_t xoff,
                                        int32_t yoff, int32_t fillRule) {
  SVORNRecordedCall& c = Log("DrawPolygon", {n, xoff, yoff, fillRule});
  if (points && n > 0) c.points.assign(points, points + n);
  if (forward) forward->DrawPolygon(n, points, xoff, yoff, fillRule);
}

void CVORNRecordingSurface::DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
  Log("DrawRectangle", {x, y, w, h});
  if (forward) forward->DrawRectangle(x, y, w, h);
}

void CVORNRecordingSurface::DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h) {
  Log("DrawEllipse", {x, y, w, h});
  if (forward) forward->DrawEllipse(x, y, w, h);
}

void CVORNRecordingSurface::DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xc,
                                    int32_t yc) {
  Log("DrawArc", {x1, y1, x2, y2, xc, yc});
  if (forward) forward->DrawArc(x1, y1, x2, y2, xc, yc);
}

void CVORNRecordingSurface::DrawText(std::string const& text, int32_t x, int32_t y) {
  Log("DrawText", {x, y}).text = text;
  if (forward) forward->DrawText(text, x, y);
}

void CVORNRecordingSurface::DrawRotatedText(std::string const& text, int32_t x, int32_t y,
                                            double degrees) {
  SVORNRecordedCall& c = Log("DrawRotatedText", {x, y});
  c.text = text;
  c.angle = degrees;
  if (forward) forward->DrawRotatedText(text, x, y, degrees);
}

void CVORNRecordingSurface::GetTextExtent(std::string const& text, int32_t& w, int32_t& h) {
  Log("GetTextExtent", {}).text = text;
  if (forward) {
    forward->GetTextExtent(text, w, h);
    return;
  }
  // Width counts bytes, not characters. With the default charWidth 6, "abc" is 18 wide, and a
  // two-byte UTF-8 letter alone is 12. With lineHeight 0 and a 12 point font the height is 12.
  w = charWidth * int32_t(text.size());
  h = lineHeight > 0 ? lineHeight : font.pointSize;
}

bool CVORNRecordingSurface::Blit(int32_t xd, int32_t yd, int32_t w, int32_t h,
                                 CVORNRasterSurface* source, int32_t xs, int32_t ys, int32_t rop,
                                 bool useMask, SVORNColour maskColour) {
  // The source pointer itself is not recorded. The mask colour is logged even when useMask is
  // false.
  Log("Blit", {xd, yd, w, h, xs, ys, rop, useMask ? 1 : 0, ColourArg(maskColour)});
  if (forward) return forward->Blit(xd, yd, w, h, source, xs, ys, rop, useMask, maskColour);
  // Without a target no pixels are copied, so the result only tells whether a source was given.
  return source != nullptr;
}
