#pragma once

// The pixel kernels: one logical function over a run of pixels.

#include <cstddef>
#include <cstdint>

#include "draw_surface.h"

namespace vorn_raster {

inline bool IsFunction(int32_t f) {
  return f == VORN_XOR || f == VORN_INVERT || f == VORN_COPY || f == VORN_AND || f == VORN_OR;
}

// d combined with s under f (an unknown f leaves d).
inline uint32_t ApplyFunction(uint32_t d, uint32_t s, int32_t f) {
  switch (f) {
    case VORN_COPY: return s;
    case VORN_AND: return d & s;
    case VORN_OR: return d | s;
    case VORN_XOR: return d ^ s;
    case VORN_INVERT: return ~d & 0xFFFFFFu;
    default: return d;
  }
}

// n pixels from d with the value s, in place: the loops of PaintSolidSpan, for the short runs
// of small figures that a call to the kernel would cost more than they do.
inline void PaintSolidPixels(uint32_t* d, size_t n, uint32_t s, int32_t f) {
  switch (f) {
    case VORN_COPY:
      for (size_t i = 0; i < n; ++i) d[i] = s;
      break;
    case VORN_AND:
      for (size_t i = 0; i < n; ++i) d[i] &= s;
      break;
    case VORN_OR:
      for (size_t i = 0; i < n; ++i) d[i] |= s;
      break;
    case VORN_XOR:
      for (size_t i = 0; i < n; ++i) d[i] ^= s;
      break;
    case VORN_INVERT:
      for (size_t i = 0; i < n; ++i) d[i] ^= 0xFFFFFFu;
      break;
    default:
      break;
  }
}

// n pixels from d with the value s.
void PaintSolidSpan(uint32_t* d, size_t n, uint32_t s, int32_t f);
// n pixels from d where the stipple row bits are set; phase is the logical x of d[0] mod 8
// (bit 7 of bits is logical x 0).
void PaintStippleSpan(uint32_t* d, size_t n, uint32_t s, int32_t f, uint8_t bits, int phase);

}  // namespace vorn_raster
