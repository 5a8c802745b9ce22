#pragma once

// The eight-byte real of GDSII streams (data type 5) and IEEE 754 doubles.
//
// Byte 0 holds the sign in bit 7 and a 7-bit exponent E in excess-64 notation; bytes 1 to 7 a
// 56-bit mantissa M, most significant first. The value is (-1)^sign x (M / 2^56) x 16^(E - 64).
// Zero is eight zero bytes.

// The double of the eight bytes. The mantissa is normalised by up to three left shifts; a real
// whose first hexadecimal mantissa digit is 0 (zero among them) reads as 0.0. The low three
// bits of the normalised mantissa are dropped without rounding, so every real is in range and
// the result is truncated toward zero in magnitude.
double GDSIIRealToDouble(unsigned char const bytes[8]);

// The eight bytes of a double, exactly. False, with eight zero bytes, for values the format
// cannot hold: zero, subnormals, magnitudes below 2^-260 or from 2^252 on, infinities and NaN.
bool GDSIIRealFromDouble(double value, unsigned char bytes[8]);
