#include "gdsii_numbers.h"

#include <cmath>

#include "polyline.h"
#include "saturate.h"
#include "transformation.h"
#include "vorn_options.h"

double GDSIIOutputScale(SDllSaveOptions const* options) {
  if (options == nullptr || !options->useTransformation || options->transformation == nullptr)
    return 1.0;
  return std::sqrt(options->transformation->m00 * options->transformation->m00 +
                   options->transformation->m01 * options->transformation->m01);
}

bool GDSIIOutputNumber(double v, SDllSaveOptions const* options, int32_t& out) {
  out = 0;
  double x = v * GDSIIOutputScale(options);
  if (options != nullptr && options->unitsGiven) {
    x /= options->userUnit;
    x = x >= 0.0 ? x + 0.5 : x - 0.5;
  }
  // Finite and, once the fraction is cut, inside int32_t: the open interval around the range.
  if (!std::isfinite(x) || !(x > -2147483649.0 && x < 2147483648.0)) return false;
  return VORNTruncateToInt32(x, out);
}

bool GDSIIPointsConvert(SVORN2DBaseEntity const& entity, SDllSaveOptions const* options,
                        int first, int count) {
  int32_t v;
  for (int i = 2 * first; i < 2 * (first + count); ++i) {
    if (!GDSIIOutputNumber(entity.GetXYCoord(i), options, v)) return false;
  }
  return true;
}

bool GDSIIElementNumbersConvert(SVORN2DBaseEntity const& entity, SDllSaveOptions const* options,
                                bool pathValues) {
  if (!GDSIIPointsConvert(entity, options, 0, entity.numXYCoords / 2)) return false;
  if (entity.numXYCoords % 2 != 0) {
    int32_t v;
    if (!GDSIIOutputNumber(entity.GetXYCoord(entity.numXYCoords - 1), options, v)) return false;
  }
  if (!pathValues) return true;
  auto const* polyline = dynamic_cast<SVORN2DBasePolyline const*>(&entity);
  if (polyline == nullptr) return true;
  int32_t v;
  if (!GDSIIOutputNumber(polyline->width, options, v)) return false;
  if ((polyline->attribute & 0x8) != 0) {
    if (!GDSIIOutputNumber(polyline->beginExtension, options, v)) return false;
    if (!GDSIIOutputNumber(polyline->endExtension, options, v)) return false;
  }
  return true;
}
