#include "grid_spacing.h"

#include <charconv>
#include <cmath>

double GetGridUnitFactor(double documentUnit) {
  const double factor = std::fabs(documentUnit);
  if (factor == 0.0 || !std::isfinite(factor)) return 1.0;
  return factor;
}

wxString FormatGridSpacing(double spacing, double factor) {
  char text[400];
  // Fixed notation with six decimals is "%f" without the locale's decimal separator; the buffer
  // holds the longest double so written.
  const auto written =
      std::to_chars(text, text + sizeof text, spacing * factor, std::chars_format::fixed, 6);
  if (written.ec != std::errc()) return wxString();
  return wxString::FromAscii(text, size_t(written.ptr - text));
}

bool ReadGridSpacing(wxString const& text, double factor, double& spacing) {
  double value = 0.0;
  // ToCDouble takes the whole text in the C locale; it also takes "inf" and "nan".
  if (!text.ToCDouble(&value) || !std::isfinite(value) || !(value > 0.0)) return false;
  const double result = value / factor;
  if (!std::isfinite(result) || !(result > 0.0)) return false;
  spacing = result;
  return true;
}
