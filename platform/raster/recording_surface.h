#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw_surface.h"

// One call made on a recording surface, with the state in force when it was made.
struct SVORNRecordedCall {
  std::string name;                // the call's name, e.g. "DrawPolygon"
  std::vector<int64_t> args;       // its integer arguments in order (colours as 0xRRGGBB)
  std::vector<SVORNPoint> points;  // the points of DrawLines and DrawPolygon
  std::string text;                // the text of the text calls
  double angle = 0.0;              // DrawRotatedText's degrees
  SVORNPen pen;
  SVORNBrush brush;
  int32_t function = VORN_COPY;
};

// Logs every call in order and keeps the state a surface keeps. GetSize answers the settable
// size; GetTextExtent answers charWidth x bytes by lineHeight (line height 0 means the font's
// point size). With a target every call is passed on to it as well, and the target answers
// GetSize and GetTextExtent.
class CVORNRecordingSurface : public CVORNDrawSurface {
 public:
  explicit CVORNRecordingSurface(CVORNDrawSurface* target = nullptr) : forward(target) {}

  std::vector<SVORNRecordedCall> const& Calls() const { return calls; }
  void ClearCalls() { calls.clear(); }
  // The calls of one name, in order.
  std::vector<SVORNRecordedCall> CallsNamed(std::string const& name) const;
  size_t CountOf(std::string const& name) const { return CallsNamed(name).size(); }

  void SetSize(int32_t w, int32_t h) {
    width = w;
    height = h;
  }
  void SetTextMetrics(int32_t charWidth_, int32_t lineHeight_) {
    charWidth = charWidth_;
    lineHeight = lineHeight_;
  }
  SVORNFont const& GetFont() const { return font; }
  SVORNColour const& GetTextForeground() const { return textForeground; }

  void SetPen(SVORNPen const& pen) override;
  SVORNPen GetPen() const override { return pen; }
  void SetBrush(SVORNBrush const& brush) override;
  SVORNBrush GetBrush() const override { return brush; }
  void SetBackground(SVORNBrush const& brush) override;
  void SetBackgroundMode(int32_t mode) override;
  void SetTextForeground(SVORNColour const& colour) override;
  void SetFont(SVORNFont const& font) override;
  void SetLogicalFunction(int32_t function) override;
  int32_t GetLogicalFunction() const override { return function; }
  void SetDeviceOrigin(int32_t x, int32_t y) override;
  // The origin last set; a target's when there is one.
  void GetDeviceOrigin(int32_t& x, int32_t& y) const override;
  void SetClippingRegion(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DestroyClippingRegion() override;
  void GetSize(int32_t& w, int32_t& h) const override;
  void Clear() override;
  void DrawPoint(int32_t x, int32_t y) override;
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void DrawLines(int n, SVORNPoint const* points, int32_t xoff = 0, int32_t yoff = 0) override;
  void DrawPolygon(int n, SVORNPoint const* points, int32_t xoff = 0, int32_t yoff = 0,
                   int32_t fillRule = VORN_ODDEVEN_RULE) override;
  void DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void DrawArc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xc, int32_t yc) override;
  void DrawText(std::string const& text, int32_t x, int32_t y) override;
  void DrawRotatedText(std::string const& text, int32_t x, int32_t y, double degrees) override;
  void GetTextExtent(std::string const& text, int32_t& w, int32_t& h) override;
  bool Blit(int32_t xd, int32_t yd, int32_t w, int32_t h, CVORNRasterSurface* source, int32_t xs,
            int32_t ys, int32_t rop, bool useMask = false, SVORNColour maskColour = {}) override;

 private:
  SVORNRecordedCall& Log(char const* name, std::initializer_list<int64_t> args);

  CVORNDrawSurface* forward;
  std::vector<SVORNRecordedCall> calls;
  SVORNPen pen;
  SVORNBrush brush;
  SVORNFont font;
  SVORNColour textForeground;
  int32_t function = VORN_COPY;
  int32_t width = 0;
  int32_t height = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t charWidth = 6;
  int32_t lineHeight = 0;
};
