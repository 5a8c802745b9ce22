#pragma once

// Exact integer helpers of the scan converters.

#include <cmath>
#include <cstdint>

namespace vorn_raster {

using i128 = __int128;

inline int64_t Clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Floor and ceiling of a / b for b > 0.
inline i128 FloorDiv(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
inline i128 CeilDiv(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b) != 0 && a > 0) ++q;
  return q;
}

// floor(sqrt(v)) for 0 <= v < 2^126.
inline i128 ISqrt(i128 v) {
  if (v <= 0) return 0;
  i128 r = static_cast<i128>(std::sqrt(static_cast<long double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

}  // namespace vorn_raster

namespace vorn_raster {

// ceil(K / m) for a K that grows by S each step (m > 0), kept exact without a division per
// step: K = q * m - rem with 0 <= rem < m.
struct CeilStepper {
  int64_t q = 0;
  int64_t rem = 0;
  int64_t m = 1;
  int64_t stepQ = 0;
  int64_t stepR = 0;

  void Init(i128 K, int64_t denominator, int64_t S) {
    m = denominator;
    constexpr i128 kSmall = i128(1) << 62;
    if (K > -kSmall && K < kSmall) {
      // The usual case: 64-bit divisions are several times faster than 128-bit ones.
      const int64_t k = int64_t(K);
      q = k / m;
      if (k % m != 0 && k > 0) ++q;
      rem = q * m - k;
    } else {
      const i128 c = CeilDiv(K, m);
      q = int64_t(c);
      rem = int64_t(c * m - K);
    }
    stepQ = S / m;
    if (S % m != 0 && S < 0) --stepQ;
    stepR = S - stepQ * m;
  }
  // Without a branch: whether rem wraps follows the slope's fraction and is hard to predict.
  void Step() {
    rem -= stepR;
    const int64_t borrow = rem >> 63;  // -1 when rem went below 0
    rem += m & borrow;
    q += stepQ - borrow;
  }
};

}  // namespace vorn_raster
