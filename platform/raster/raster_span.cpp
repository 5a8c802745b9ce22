#include "raster_span.h"

#include <algorithm>

// Built with -O3 (see CMakeLists.txt): g++ vectorises these plain loops only there. On x86-64
// each kernel is also compiled for AVX2, and the loader picks the version the processor runs
// (twice the pixels per instruction on long spans); both give the same pixels.
#if defined(VORN_RASTER_KERNEL_CLONES)
#define VORN_RASTER_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define VORN_RASTER_KERNEL
#endif

namespace vorn_raster {

VORN_RASTER_KERNEL void PaintSolidSpan(uint32_t* d, size_t n, uint32_t s, int32_t f) {
  PaintSolidPixels(d, n, s, f);
}

namespace {

// The eight pixel masks of one stipple row, starting at the given phase, repeated twice so
// that a run of eight starting anywhere reads one straight block.
struct RowMasks {
  uint32_t m[16];
  RowMasks(uint8_t bits, int phase) {
    for (int i = 0; i < 16; ++i) {
      const int lx = (phase + i) & 7;
      m[i] = ((bits >> (7 - lx)) & 1) ? 0xFFFFFFFFu : 0u;
    }
  }
};

template <class Op>
void StippleLoop(uint32_t* d, size_t n, uint8_t bits, int phase, Op op) {
  if (n <= 16) {
    // Short spans, most spans of small figures: each pixel takes its bit on its own, and the
    // mask block is not worth making. Bit 7 of pattern is d[0]'s, and every eighth pixel's
    // after it.
    const uint32_t pattern = (uint32_t(bits) << phase) | (uint32_t(bits) >> (8 - phase));
    for (size_t i = 0; i < n; ++i) d[i] = op(d[i], 0u - ((pattern >> (7 - (i & 7))) & 1u));
    return;
  }
  const RowMasks masks(bits, phase);
  size_t i = 0;
  // Whole blocks of eight share one mask block.
  for (; i + 8 <= n; i += 8)
    for (int k = 0; k < 8; ++k) d[i + k] = op(d[i + k], masks.m[k]);
  for (int k = 0; i < n; ++i, ++k) d[i] = op(d[i], masks.m[k]);
}

}  // namespace

VORN_RASTER_KERNEL void PaintStippleSpan(uint32_t* d, size_t n, uint32_t s, int32_t f,
                                         uint8_t bits, int phase) {
  switch (f) {
    case VORN_COPY:
      StippleLoop(d, n, bits, phase, [s](uint32_t v, uint32_t m) { return (v & ~m) | (s & m); });
      break;
    case VORN_AND:
      StippleLoop(d, n, bits, phase, [s](uint32_t v, uint32_t m) { return v & (s | ~m); });
      break;
    case VORN_OR:
      StippleLoop(d, n, bits, phase, [s](uint32_t v, uint32_t m) { return v | (s & m); });
      break;
    case VORN_XOR:
      StippleLoop(d, n, bits, phase, [s](uint32_t v, uint32_t m) { return v ^ (s & m); });
      break;
    case VORN_INVERT:
      StippleLoop(d, n, bits, phase, [](uint32_t v, uint32_t m) { return v ^ (0xFFFFFFu & m); });
      break;
    default:
      break;
  }
}

}  // namespace vorn_raster
