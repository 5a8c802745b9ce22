#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "vorn_export.h"

// The one double -> int conversion of the entity model. Truncates toward zero and clamps to the
// int32_t range, so an out-of-range value never reaches an undefined conversion. Returns false for
// NaN, with result set to 0.
VORN_EXPORT bool VORNTruncateToInt32(double value, int32_t& result);

// The one int32 range test of the entity model: whether truncating value toward zero gives an
// int32_t value without clamping (false for a value that is not finite). Integer values of up
// to 53 bits are tested exactly.
VORN_EXPORT bool VORNFitsInt32(double value);

// The one saturating sum of counts: a + b, held at cap (the type's largest value unless given)
// instead of overflowing. Counts are never negative; a negative term that would overflow gives
// the type's smallest value.
template <class TInt>
constexpr TInt VORNSaturatingAdd(TInt a, TInt b, TInt cap = std::numeric_limits<TInt>::max()) {
  static_assert(std::is_integral_v<TInt>);
  TInt r{};
  if (__builtin_add_overflow(a, b, &r)) {
    return b > 0 ? cap : std::numeric_limits<TInt>::min();
  }
  return r > cap ? cap : r;
}

// The product of two counts, held at the type's largest value instead of overflowing; 0 when
// either is 0 or less.
template <class TInt>
constexpr TInt VORNSaturatingMultiply(TInt a, TInt b) {
  static_assert(std::is_integral_v<TInt>);
  if (a <= 0 || b <= 0) return 0;
  TInt r{};
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<TInt>::max() : r;
}
