#pragma once

// The rules by which the GDSII writers turn coordinates, widths, extensions and magnifications
// into the numbers of the file.

#include <cstdint>

class SVORN2DBaseEntity;
struct SDllSaveOptions;

// The output scale: sqrt(m00^2 + m01^2) of the options' transformation while useTransformation
// is set and a transformation is given, else 1. Only this scale reaches the output.
double GDSIIOutputScale(SDllSaveOptions const* options);

// The output-number rule of one set of options, its scale and unit taken once, for a writer
// that converts many numbers under the same options.
struct SGDSII_OutputNumbers {
  explicit SGDSII_OutputNumbers(SDllSaveOptions const* options);

  // As GDSIIOutputNumber.
  bool Convert(double v, int32_t& out) const {
    out = 0;
    double x = v * scale;
    if (unitsGiven) {
      x /= userUnit;
      x = x >= 0.0 ? x + 0.5 : x - 0.5;
    }
    // Finite and, once the fraction is cut, inside int32_t: the open interval around the
    // range, where the cast's truncation toward zero is defined.
    if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
    out = static_cast<int32_t>(x);
    return true;
  }

  double scale = 1.0;
  bool unitsGiven = false;
  double userUnit = 1.0;
};

// v x scale, divided by userUnit and rounded to the nearest integer (halves away from zero)
// when unitsGiven is set, else with the fraction cut. False, out 0, when the result is not
// finite or does not fit int32_t.
bool GDSIIOutputNumber(double v, SDllSaveOptions const* options, int32_t& out);

// Whether count points of the entity from point first convert.
bool GDSIIPointsConvert(SVORN2DBaseEntity const& entity, SDllSaveOptions const* options,
                        int first, int count);

// Whether every number an element writes for the entity converts: its XY values and, with
// pathValues, a polyline's width and (under attribute 0x8) its extensions. An element with a
// number that does not convert is not written at all.
bool GDSIIElementNumbersConvert(SVORN2DBaseEntity const& entity, SDllSaveOptions const* options,
                                bool pathValues);
