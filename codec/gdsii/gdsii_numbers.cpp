/*
 * Checks and converts entity numbers under one set of save options. Every conversion here ends in
 * SGDSII_OutputNumbers::Convert, so the point checks, the element check and the single-number call
 * agree on what fits.
 */
#include "gdsii_numbers.h"

#include <cmath>

#include "polyline.h"
#include "transformation.h"
#include "vorn_options.h"

double GDSIIOutputScale(SDllSaveOptions const* options) {
  if (options == nullptr || !options->useTransformation || options->transformation == nullptr)
    return 1.0;
  // Length of the first matrix row, so a rotation does not change it: m00 = 0 with m01 = 2 still
  // gives 2.
  return std::sqrt(options->transformation->m00 * options->transformation->m00 +
                   options->transformation->m01 * options->transformation->m01);
}

SGDSII_OutputNumbers::SGDSII_OutputNumbers(SDllSaveOptions const* options)
    : scale(GDSIIOutputScale(options)),
      unitsGiven(options != nullptr && options->unitsGiven),
      userUnit(options != nullptr ? options->userUnit : 1.0) {}

bool GDSIIOutputNumber(double v, SDllSaveOptions const* options, int32_t& out) {
  return SGDSII_OutputNumbers(options).Convert(v, out);
}

bool GDSIIPointsConvert(SVORN2DBaseEntity const& entity, SDllSaveOptions const* options,
                        int first, int count) {
  const SGDSII_OutputNumbers numbers(options);
  int32_t v;
  // Coordinates are indexed flat, two per point: first 3 and count 2 test indexes 6 to 9. A count
  // of 0 passes.
  for (int i = 2 * first; i < 2 * (first + count); ++i) {
    if (!numbers.Convert(entity.GetXYCoord(i), v)) return false;
  }
  return true;
}

bool GDSIIElementNumbersConvert(SVORN2DBaseEntity const& entity, SDllSaveOptions const* options,
                                bool pathValues) {
  if (!GDSIIPointsConvert(entity, options, 0, entity.numXYCoords / 2)) return false;
  // Halving drops an odd last value: of 7, the points cover 0 to 5 and index 6 is tested here.
  if (entity.numXYCoords % 2 != 0) {
    int32_t v;
    if (!GDSIIOutputNumber(entity.GetXYCoord(entity.numXYCoords - 1), options, v)) return false;
  }
  if (!pathValues) return true;
  auto const* polyline = dynamic_cast<SVORN2DBasePolyline const*>(&entity);
  if (polyline == nullptr) return true;
  int32_t v;
  if (!GDSIIOutputNumber(polyline->width, options, v)) return false;
  // Without this bit, extensions that do not convert do not reject the element.
  if ((polyline->attribute & 0x8) != 0) {
    if (!GDSIIOutputNumber(polyline->beginExtension, options, v)) return false;
    if (!GDSIIOutputNumber(polyline->endExtension, options, v)) return false;
  }
  return true;
}
