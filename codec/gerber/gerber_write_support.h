#pragma once

// What the Gerber writer records share: writing an entity through a creator made on the spot,
// the save transformation set for a nested write and put back, the point runs every drawing
// ends in (a draw run D02, D01 ... or a G36/G37 region), and the approximations of curves.
//
// Every element is converted whole before its first line is written: a point that is not
// finite or leaves int32_t after the transformation, the unit and the output scale writes
// nothing of the element, so no half region and no G36 without G37 reach the output.

#include <vector>

#include "gerber_record.h"
#include "transformation.h"
#include "vorn_options.h"

class CGERBER_File;
class CGERBER_Writer;
class SVORN2DBaseEntity;
class SVORN2DBasePolyline;

// A length in output steps rounded half away from zero; false, out untouched, when the value
// is not finite or the result leaves int32_t.
inline bool GerberRoundOutputValue(double value, int& out) {
  const double rounded = value >= 0.0 ? value + 0.5 : value - 0.5;
  // Also false for NaN and the infinities. Inside this range the truncation is the reader's
  // GerberTrunc.
  if (!(rounded > -2147483649.0 && rounded < 2147483648.0)) return false;
  out = static_cast<int>(rounded);
  return true;
}

// How the document points of a save become output coordinates: the save transformation while
// it is in force, the division by userUnit when unitsGiven (a unit that is not a positive
// number counts as 1), the output scale, then the rounding. Taken from the options once, for
// the points of one element.
struct SGERBER_OutputMap {
  SGERBER_OutputMap(SDllSaveOptions const* options, double outputScale);

  // False, outputs untouched, when a value cannot be written.
  bool Convert(double x, double y, int& outX, int& outY) const {
    if (transformation != nullptr) transformation->ApplyTransformationToPoint(x, y);
    if (divideByUnit) {
      x /= unit;
      y /= unit;
    }
    x *= scale;
    y *= scale;
    int rx = 0, ry = 0;
    if (!GerberRoundOutputValue(x, rx) || !GerberRoundOutputValue(y, ry)) return false;
    outX = rx;
    outY = ry;
    return true;
  }

  SVORN2DBaseTransformation const* transformation = nullptr;
  bool divideByUnit = false;
  double unit = 1.0;
  double scale = 1.0;
};

// Puts back the options' useTransformation and transformation when it goes.
class CGERBER_SaveTransformationScope {
 public:
  explicit CGERBER_SaveTransformationScope(SDllSaveOptions* options);
  ~CGERBER_SaveTransformationScope();
  CGERBER_SaveTransformationScope(CGERBER_SaveTransformationScope const&) = delete;
  CGERBER_SaveTransformationScope& operator=(CGERBER_SaveTransformationScope const&) = delete;
  // Makes t the transformation in force.
  void Set(SVORN2DBaseTransformation* t);

 private:
  SDllSaveOptions* options;
  bool useTransformation = false;
  SVORN2DBaseTransformation* transformation = nullptr;
};

// The save transformation while it is in force (flag set and pointer given), else null.
SVORN2DBaseTransformation* GerberTransformationInForce(SDllSaveOptions const* options);

// The placement t followed by force (null: t alone), as the transformation in force of a
// nested write; widthScale that of force (0 without).
SVORN2DBaseTransformation GerberCompose(SVORN2DBaseTransformation const& t,
                                        SVORN2DBaseTransformation const* force);

// The entity through a Gerber record creator on the writer and file object (no parser).
bool GerberWriteEntity(CGERBER_Writer* writer, CGERBER_File* file, SVORN2DBaseEntity* entity,
                       SDllSaveOptions* options);

// The outlines of a polyline with a width (33 points per round part), each a closed ring: one,
// or for a closed loop with round ends the outlines of its two open halves, whose round ends
// cover the joints (the outline of the whole loop would pass twice over the disc at its first
// vertex, and the even-odd fill of a region cuts a hole there). False, no outlines, for a zero
// width or an outline of fewer than five points.
bool GerberPolylineOutlines(SVORN2DBasePolyline& polyline,
                            std::vector<std::vector<double>>& outlines);

// A polyline with a width as the regions of its outlines (GerberPolylineOutlines); nothing is
// written unless every outline converts. False for a zero width or an outline of fewer than
// five points.
bool GerberWritePolylineOutline(CGERBER_File& file, CGERBER_Writer& writer,
                                SVORN2DBasePolyline& polyline, SDllSaveOptions const* options);

// The points (x, y pairs, document coordinates) as a run: the first with D02, the rest D01, in
// the flash's polarity. False, nothing written, for fewer than one point or a point that cannot
// be converted.
bool GerberWriteDrawRun(CGERBER_File& file, CGERBER_Writer& writer, int numPoints,
                        double const* xy, SDllSaveOptions const* options);
// The points as one G36/G37 region, the first vertex again at the end when the last differs
// after rounding; dark is the polygon's own polarity (a clear flash inverts it). False, nothing
// written, for fewer than three points or a point that cannot be converted.
bool GerberWriteRegion(CGERBER_File& file, CGERBER_Writer& writer, int numPoints,
                       double const* xy, bool dark, SDllSaveOptions const* options);

// The shapes of a flashed aperture under the transformation in force, through the save's
// flash cache (gerber_flash_cache.h): the same bytes as writing the aperture entity.
bool GerberWriteFlashedAperture(CGERBER_File& file, CGERBER_Writer& writer,
                                SVORN2DBaseEntity* aperture, SDllSaveOptions* options);

// A flash of the aperture in force at the point: "X<x>Y<y>D03*".
bool GerberWriteFlash(CGERBER_File& file, CGERBER_Writer& writer, double x, double y,
                      SDllSaveOptions const* options);

// The closed contour of a shape that is written as a region (a polygon, a filled circle
// without pen width, a filled ellipse, a filled obround or oval), in the shape's coordinates:
// x, y pairs into out. False for any other shape or when the approximation fails.
bool GerberFilledShapeContour(SVORN2DBaseEntity* shape, std::vector<double>& out);

// A sweep brought into (0, 2pi]: fmod, so that any finite value is brought at once; a value
// that is not finite counts as a full turn.
double GerberNormalizeSweep(double sweep);
// The points of an approximated arc of the sweep: floor(sweep / 2pi * 31) + 2.
int GerberArcPointCount(double sweep);
