/*
 * Gives the parameter record brushes that match its default colours, and limits a surface to the
 * area of a drawing.
 */
#include "drawer_params.h"

#include <cstdlib>

#include "device_value.h"

CVORN2DDrawerParams::CVORN2DDrawerParams()
    : drawerBrush(SVORNBrush::Solid(drawerColour)),
      neutralBrush(SVORNBrush::Solid(neutralColour)),
      backgroundBrush(SVORNBrush::Solid(backgroundColour)) {}

CVORN2DDrawerParams::~CVORN2DDrawerParams() = default;

void VORNClipToArea(CVORNDrawSurface& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Subtracting in 64 bits keeps far-apart corners from overflowing; x0 = 10 and x1 = 20 give left
  // 9 and width 12.
  const auto width = std::llabs(int64_t(x1) - x0) + 2;
  const auto height = std::llabs(int64_t(y1) - y0) + 2;
  dc.SetClippingRegion(VORNDeviceValue(double(x0) - 1), VORNDeviceValue(double(y0) - 1),
                       VORNDeviceValue(double(width)), VORNDeviceValue(double(height)));
}
