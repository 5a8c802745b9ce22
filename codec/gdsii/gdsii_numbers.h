#pragma once

// The rules by which the GDSII writers turn coordinates, widths, extensions and magnifications
// into the numbers of the file.

#include <cstdint>

class SVORN2DBaseEntity;
struct SDllSaveOptions;

// The output scale: sqrt(m00^2 + m01^2) of the options' transformation while useTransformation
// is set and a transformation is given, else 1. Only this scale reaches the output.
double GDSIIOutputScale(SDllSaveOptions const* options);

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
