/*
 * Brings doubles into int32_t range by truncating first, then comparing as doubles, which hold
 * both limits exactly.
 */
#include "saturate.h"

#include <cmath>
#include <limits>

bool VORNTruncateToInt32(double value, int32_t& result) {
  if (std::isnan(value)) {
    result = 0;
    return false;
  }
  const double t = std::trunc(value);
  // Infinities also end in these two clamping branches, so they return true.
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    result = std::numeric_limits<int32_t>::max();
  } else if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    result = std::numeric_limits<int32_t>::min();
  } else {
    result = static_cast<int32_t>(t);
  }
  return true;
}

bool VORNFitsInt32(double value) {
  if (!std::isfinite(value)) return false;
  // Truncating before the comparison lets 2147483647.9 pass, since it becomes 2147483647.
  const double t = std::trunc(value);
  return t >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
         t <= static_cast<double>(std::numeric_limits<int32_t>::max());
}
