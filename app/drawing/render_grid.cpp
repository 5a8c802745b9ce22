#include "render_grid.h"

#include <cmath>
#include <utility>

#include "device_value.h"
#include "draw_surface.h"
#include "drawer_params.h"
#include "grid.h"

namespace {

constexpr unsigned short kCoarsen = 0x1000;
constexpr unsigned short kSmallCell10 = 0x2000;
constexpr unsigned short kRefine = 0x4000;
constexpr unsigned short kNoSmallestCell = 0x8000;

// Model value of a device value on one axis; a zero scale maps everything to 0.
double DeviceToModel(double device, double scale, double offset) {
  if (scale == 0) return 0;
  return (device - offset) / scale;
}

// The 1-2-5 series: step k multiplies by 2.5 when k mod 3 is 1, else by 2.
double SeriesFactor(int k) { return k % 3 == 1 ? 2.5 : 2.0; }

// The density factor for a cell diagonal of d pixels, and d after it.
double DensityFactor(double& d, unsigned short flags) {
  double f = 1;
  if (d < 20 && ((flags & kCoarsen) || flags == 0)) {
    for (int k = 0; d < 20; ++k) {
      d *= SeriesFactor(k);
      f *= SeriesFactor(k);
    }
  } else if (d > 40 && ((flags & kRefine) || flags == 0)) {
    for (int k = 0; d > 40; ++k) {
      d /= SeriesFactor(k);
      f /= SeriesFactor(k);
    }
  }
  return f;
}

bool IsDrawnCell(double d, unsigned short flags) {
  if (flags & kSmallCell10) return d >= 10;
  if (flags & kNoSmallestCell) return d <= 1000;
  return d >= 20;
}

}  // namespace

bool CVORN2DDrawerGrid::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                             SVORNFitTransform const* fit,
                             SVORN2DBaseTransformation* transformation) {
  auto* grid = dynamic_cast<SVORN2DBaseGrid*>(entity);
  if (!grid || grid->numXYCoords != 2) return false;
  if (grid->gridSizeX == 0 || grid->gridSizeY == 0) return false;
  const double x0 = grid->GetXYCoord(0), y0 = grid->GetXYCoord(1);

  // The surface in model coordinates; neither the placement nor the polar view applies.
  const SVORNFitTransform identity;
  SVORNFitTransform const& f = fit ? *fit : identity;
  int32_t width = 0, height = 0, ox = 0, oy = 0;
  surface.GetSize(width, height);
  surface.GetDeviceOrigin(ox, oy);
  double xmin = DeviceToModel(-double(ox), f.scaleX, f.offsetX);
  double xmax = DeviceToModel(double(width) - ox, f.scaleX, f.offsetX);
  double ymin = DeviceToModel(-double(oy), f.scaleY, f.offsetY);
  double ymax = DeviceToModel(double(height) - oy, f.scaleY, f.offsetY);
  if (xmin > xmax) std::swap(xmin, xmax);
  if (ymin > ymax) std::swap(ymin, ymax);

  // One cell's diagonal on the screen, measured from the model origin.
  auto device = [&](double x, double y) {
    ModelToDevice(x, y, fit, transformation);
    return std::pair(x, y);
  };
  const auto [ax, ay] = device(0, 0);
  const auto [bx, by] = device(grid->gridSizeX, grid->gridSizeY);
  double d = std::hypot(bx - ax, by - ay);
  // A zero scale measures nothing; neither does a size beyond the numbers.
  if (d == 0 || !std::isfinite(d)) return false;

  const unsigned short flags = grid->attribute;
  const double factor = DensityFactor(d, flags);
  if (!IsDrawnCell(d, flags)) return true;
  const double stepX = grid->gridSizeX * factor;
  const double stepY = grid->gridSizeY * factor;

  if (!std::isfinite(stepX) || !std::isfinite(stepY)) return true;

  // Bounded work: both steps cover a pixel, and the lattice inside the surface is not huge.
  const auto [sx, sy] = device(stepX, 0);
  const auto [tx, ty] = device(0, stepY);
  if (!(std::hypot(sx - ax, sy - ay) >= 1) || !(std::hypot(tx - ax, ty - ay) >= 1)) return true;
  const double i1 = std::trunc((xmin - x0) / stepX), i2 = std::trunc((xmax - x0) / stepX);
  const double j1 = std::trunc((ymin - y0) / stepY), j2 = std::trunc((ymax - y0) / stepY);
  const double columns = std::fmax(i2 - i1 + 1, 0), rows = std::fmax(j2 - j1 + 1, 0);
  if (!(columns * rows <= kMaxPoints)) return true;

  grid->SetDisplayedStep(stepX, stepY);
  // Counted loops: an index beyond the precision of a double still ends.
  for (double ci = 0; ci < columns; ++ci) {
    const double i = i1 + ci;
    for (double cj = 0; cj < rows; ++cj) {
      const auto [px, py] = device(x0 + i * stepX, y0 + (j1 + cj) * stepY);
      surface.DrawPoint(VORNDeviceValue(px), VORNDeviceValue(py));
    }
  }
  return true;
}
