// The transparency of a view drawing: one pass per visible layer into the layer surface, each
// blended over everything drawn so far.

#include <algorithm>
#include <cmath>

#include "drawer.h"
#include "drawer_thread.h"
#include "layer_info.h"
#include "raster_surface.h"

namespace {

// One channel: trunc(a * t + l * (1 - t)), kept within a byte whatever t is.
uint32_t BlendChannel(uint32_t a, uint32_t l, double t) {
  const double v = double(a) * t + double(l) * (1.0 - t);
  return uint32_t(std::clamp(v, 0.0, 255.0));
}

uint32_t BlendPixel(uint32_t a, uint32_t l, double t) {
  return BlendChannel((a >> 16) & 0xFF, (l >> 16) & 0xFF, t) << 16 |
         BlendChannel((a >> 8) & 0xFF, (l >> 8) & 0xFF, t) << 8 |
         BlendChannel(a & 0xFF, l & 0xFF, t);
}

}  // namespace

bool CVORN2DDrawerThread::BlendLayerImage(bool store) {
  if (!params.useTransparency || !mainSurface || !accumulationSurface || !layerSurface)
    return false;
  CVORNRasterSurface& acc = *accumulationSurface;
  CVORNRasterSurface& layer = *layerSurface;
  CVORNRasterSurface& main = *mainSurface;
  if (acc.Width() != layer.Width() || acc.Height() != layer.Height() ||
      main.Width() != acc.Width() || main.Height() != acc.Height())
    return false;
  // A weight outside 0..1 (or none at all) cannot come from the settings dialog; it is held
  // to the range rather than let channels wrap.
  double t = params.transparencyValue;
  t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.5;
  const uint32_t neutral = params.neutralColour.Pixel();
  const size_t n = size_t(acc.Width()) * size_t(acc.Height());
  uint32_t* a = acc.Pixels();
  uint32_t const* l = layer.Pixels();
  uint32_t* out = main.Pixels();
  // The result is put on the main image with COPY over its whole area, as drawing the blended
  // picture at the image's top-left pixel would.
  for (size_t i = 0; i < n; ++i) {
    const uint32_t r = l[i] == neutral ? a[i] : BlendPixel(a[i], l[i], t);
    out[i] = r;
    if (store) a[i] = r;
  }
  return true;
}

void CVORN2DDrawerThread::DrawLayerByLayer() {
  // The record of each layer index, for the layer numbers of the other layers of a pass.
  std::map<int32_t, CVORNLayerInfo const*> byIndex;
  for (int i = 0; i < layerInfoCount; ++i)
    if (layerInfos[i]) byIndex.emplace(layerInfos[i]->index, layerInfos[i]);

  for (int i = 0; i < layerInfoCount; ++i) {
    // Further passes of a cancelled drawing draw nothing and blend nothing.
    if (GetState() == kCancelled) break;
    CVORNLayerInfo const* info = layerInfos[i];
    if (info != nullptr && !info->visible) continue;
    if (info == nullptr || params.layerVisibility.count(info->index) == 0) {
      // The plain opaque drawing of the whole document, under the document's own layer
      // filter: the last pass's single-layer filter would show only that layer.
      drawer->SetLayerFilter(params.layerVisibility, params.layerFilterEnabled);
      ApplyLayerSurfaceStyle(*mainSurface, false);
      drawingWholeList = true;
      DrawClipped(*mainSurface);
      drawingWholeList = false;
      break;
    }
    // This layer, and the layers without a layer number, which every pass draws.
    std::map<int32_t, bool> visibility = params.layerVisibility;
    for (auto& [index, visible] : visibility) {
      if (index == info->index) continue;
      const auto other = byIndex.find(index);
      if (other != byIndex.end() && other->second->layer == -1) continue;
      visible = false;
    }
    drawer->SetLayerFilter(visibility, true);
    DrawClipped(*layerSurface);
    ApplyAllLayerSurfaceStyles();
    BlendLayerImage(true);
    layerSurface->SetDeviceOrigin(0, 0);
    ApplyLayerSurfaceStyle(*layerSurface, false);
    layerSurface->SetDeviceOrigin(area.originX, area.originY);
  }
  drawer->SetLayerFilter(params.layerVisibility, params.layerFilterEnabled);
}
