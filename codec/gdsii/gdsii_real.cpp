/*
 * Converts between GDSII eight-byte reals and IEEE doubles by moving bit fields with integer
 * arithmetic alone.
 */
#include "gdsii_real.h"

#include <cstdint>
#include <cstring>

double GDSIIRealToDouble(unsigned char const bytes[8]) {
  uint64_t mantissa = 0;
  for (int i = 1; i < 8; ++i) mantissa = (mantissa << 8) | bytes[i];
  constexpr uint64_t kTopBit = uint64_t{1} << 55;
  constexpr uint64_t kMask56 = (uint64_t{1} << 56) - 1;
  int shifts = 0;
  while ((mantissa & kTopBit) == 0) {
    mantissa = (mantissa << 1) & kMask56;
    if (++shifts == 4) return 0.0;
  }
  const uint64_t sign = (bytes[0] & 0x80) ? 1 : 0;
  // The leading one at bit 55 is worth 2^(4E - 257 - shifts); adding the bias 1023 gives this sum.
  // For 1.0 (bytes 41 10 00 ...) E is 65 and shifts is 3: 260 + 766 - 3 = 1023.
  const uint64_t exponent = 4 * static_cast<uint64_t>(bytes[0] & 0x7f) + 766 - shifts;
  const uint64_t fraction = (mantissa >> 3) & ((uint64_t{1} << 52) - 1);
  const uint64_t bits = (sign << 63) | (exponent << 52) | fraction;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool GDSIIRealFromDouble(double value, unsigned char bytes[8]) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  const int shifted = biased - 1023 + 260;
  // Floor division: a negative shifted exponent gives a negative q.
  const int q = shifted >= 0 ? shifted / 4 : -((3 - shifted) / 4);
  const int r = shifted - 4 * q;
  if (biased == 0 || q < 0 || q > 127) {
    std::memset(bytes, 0, 8);
    return false;
  }
  // r is 0 to 3, so the leading one lands on bits 52 to 55 and fits seven bytes. 2.0 gives shifted
  // 261, q 65, r 1 and bytes[1] 0x20.
  const uint64_t mantissa = ((uint64_t{1} << 52) | fraction) << r;
  bytes[0] = static_cast<unsigned char>(((bits >> 63) ? 0x80 : 0x00) | q);
  for (int i = 7; i >= 1; --i) bytes[i] = static_cast<unsigned char>(mantissa >> (8 * (7 - i)));
  return true;
}
