#pragma once

#include <cstdint>

#include "vorn_export.h"

// The one double -> int conversion of the entity model. Truncates toward zero and clamps to the
// int32_t range, so an out-of-range value never reaches an undefined conversion. Returns false for
// NaN, with result set to 0.
VORN_EXPORT bool VORNTruncateToInt32(double value, int32_t& result);

// The one int32 range test of the entity model: whether truncating value toward zero gives an
// int32_t value without clamping (false for a value that is not finite). Integer values of up
// to 53 bits are tested exactly.
VORN_EXPORT bool VORNFitsInt32(double value);
