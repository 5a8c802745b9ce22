/*
 * Turns typed texts into finite numbers and scales them for the callers. Both array readers pass
 * each text through VORNReadEntryNumber and multiply it by the factor; the int version then also
 * goes through VORNTruncateToInt. The first failure ends the reading.
 */
#include "number_entry.h"

#include <cmath>
#include <cstdint>

bool VORNReadEntryNumber(wxString const& text, double& value) {
  double number = 0.0;
  if (text.empty() || !text.ToCDouble(&number) || !std::isfinite(number)) return false;
  value = number;
  return true;
}

bool VORNTruncateToInt(double product, int& value) {
  if (std::isnan(product)) return false;
  // The limits are compared as doubles before the conversion, because converting an out-of-range
  // double to int is undefined. 3e9 becomes 2147483647, and -2.7 becomes -2.
  if (product >= double(INT32_MAX)) {
    value = INT32_MAX;
  } else if (product <= double(INT32_MIN)) {
    value = INT32_MIN;
  } else {
    value = int(std::trunc(product));
  }
  return true;
}

bool VORNReadEntryDoubles(wxArrayString const& texts, int n, double* values, double factor) {
  if (n <= 0 || n > int(texts.size()) || values == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    double number = 0.0;
    if (!VORNReadEntryNumber(texts[i], number)) return false;
    values[i] = factor * number;
  }
  return true;
}

bool VORNReadEntryInts(wxArrayString const& texts, int n, int* values, double factor) {
  if (n <= 0 || n > int(texts.size()) || values == nullptr) return false;
  for (int i = 0; i < n; ++i) {
    double number = 0.0;
    if (!VORNReadEntryNumber(texts[i], number) || !VORNTruncateToInt(factor * number, values[i]))
      return false;
  }
  return true;
}

int VORNFindInvalidEntry(wxArrayString const& texts) {
  for (size_t i = 0; i < texts.size(); ++i) {
    double number = 0.0;
    if (!VORNReadEntryNumber(texts[i], number)) return int(i);
  }
  return -1;
}
