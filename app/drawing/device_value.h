#pragma once

#include <cmath>
#include <cstdint>

// A device coordinate from a double: NaN becomes 0, the value is clamped to +-2^30 (the raster
// surface's range), then truncated toward zero. Every truncation to device pixels goes here.
inline int32_t VORNDeviceValue(double v) {
  constexpr double kLimit = 1073741824.0;
  if (std::isnan(v)) return 0;
  if (v > kLimit) return int32_t(kLimit);
  if (v < -kLimit) return -int32_t(kLimit);
  return int32_t(v);
}
