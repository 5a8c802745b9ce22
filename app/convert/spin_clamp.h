#pragma once

// The value a spin control keeps for a value typed or stepped into it: the value itself within
// minimum..maximum, else the nearer bound.
constexpr int VORNClampSpinValue(int value, int minimum, int maximum) {
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return value;
}
