/*
 * Turns shapes into integer output points and writes them as draw runs, filled regions and
 * flashes. Points are converted through the transformation, unit and scale of the save before the
 * first command goes out, so an element that cannot be converted leaves no partial geometry. While
 * the flash cache records, the draw and region functions store their unconverted points as steps
 * instead of writing. A flashed aperture is thus worked out once and its steps are replayed
 * through the same functions, each time under the transformation then in the options.
 */
#include "gerber_write_support.h"

#include <cmath>

#include "arc.h"
#include "container_guard.h"
#include "ellipse.h"
#include "gerber_file.h"
#include "gerber_flash_cache.h"
#include "gerber_parameter_records.h"
#include "gerber_writer.h"
#include "math_constants.h"
#include "obround.h"
#include "oval.h"
#include "polygon.h"
#include "polyline.h"
#include "transformation.h"

// Remembers the switch and the pointer together. With null options, the whole scope does nothing.
CGERBER_SaveTransformationScope::CGERBER_SaveTransformationScope(SDllSaveOptions* o) : options(o) {
  if (options != nullptr) {
    useTransformation = options->useTransformation;
    transformation = options->transformation;
  }
}

// Restores on every way out of the block, so nested scopes unwind from the innermost to the
// outermost.
CGERBER_SaveTransformationScope::~CGERBER_SaveTransformationScope() {
  if (options != nullptr) {
    options->useTransformation = useTransformation;
    options->transformation = transformation;
  }
}

// Only the pointer is stored, so the transformation must live until the scope ends or Set is
// called again. Repeated calls are fine, as the saved values come from the constructor.
void CGERBER_SaveTransformationScope::Set(SVORN2DBaseTransformation* t) {
  if (options == nullptr) return;
  options->useTransformation = true;
  options->transformation = t;
}

// Gathers from the options what a conversion needs. Null options leave just the output scale.
SGERBER_OutputMap::SGERBER_OutputMap(SDllSaveOptions const* options, double outputScale)
    : scale(outputScale) {
  if (options == nullptr) return;
  if (options->useTransformation) transformation = options->transformation;
  if (options->unitsGiven) {
    divideByUnit = true;
    // A unit of zero, below zero, infinite or not a number is ignored and the member keeps its
    // default. The finite test is needed for infinity, which would pass the comparison alone.
    if (std::isfinite(options->userUnit) && options->userUnit > 0.0) unit = options->userUnit;
  }
}

// Null stands for no transformation, whether the switch is off or the pointer is missing.
SVORN2DBaseTransformation* GerberTransformationInForce(SDllSaveOptions const* options) {
  if (options == nullptr || !options->useTransformation) return nullptr;
  return options->transformation;
}

// Puts the transformation in force on the left of t. The result is a copy, so neither input
// changes.
SVORN2DBaseTransformation GerberCompose(SVORN2DBaseTransformation const& t,
                                        SVORN2DBaseTransformation const* force) {
  SVORN2DBaseTransformation composed = t;
  // The width scale of t never reaches the result: it is 0.0 without a transformation in force,
  // and otherwise that of force, set after the multiplication so that it has the last word.
  composed.widthScale = 0.0;
  if (force != nullptr) {
    composed.MultiplyLeft(*force, true);
    composed.widthScale = force->widthScale;
  }
  return composed;
}

// Goes through the creator again, so the entity gets its filter check, its layer name and, for a
// container, its unfolding.
bool GerberWriteEntity(CGERBER_Writer* writer, CGERBER_File* file, SVORN2DBaseEntity* entity,
                       SDllSaveOptions* options) {
  CGERBER_RecordCreator creator(nullptr, writer, file);
  return creator.CreateRecordAndWriteRecordData(entity, options);
}

namespace {

// Converts every point into the file object's scratch list; false when one cannot be.
bool ConvertAll(CGERBER_File& file, int numPoints, double const* xy, SDllSaveOptions const* o,
                std::vector<int>& out) {
  const SGERBER_OutputMap map(o, file.GetOutputScale());
  // Two values per point; the cast comes first so that the product is not computed in int.
  out.resize(static_cast<size_t>(numPoints) * 2);
  int* converted = out.data();
  for (int i = 0; i < numPoints; ++i) {
    // The list is left partly filled here, so a caller must not write it after a false answer.
    if (!map.Convert(xy[2 * i], xy[2 * i + 1], converted[2 * i], converted[2 * i + 1]))
      return false;
  }
  return true;
}

bool WriteConverted(CGERBER_Writer& writer, std::vector<int> const& points) {
  return writer.WriteDrawRun(points.data(), points.size() / 2);
}

}  // namespace

namespace {

// A closed wide line with round ends, without bulges: its outline would pass twice over the disc
// at its first vertex, and readers fill a region by the even-odd rule, which cuts a hole there.
bool IsClosedRoundLoop(SVORN2DBasePolyline& polyline) {
  // Four points are the least: a triangle with its first vertex repeated at the end.
  const int n = polyline.numXYCoords / 2;
  if (n < 4 || (polyline.attribute & 0x2) == 0 || polyline.IsBulges(true) ||
      polyline.endXYNormals != nullptr)
    return false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  polyline.GetXYCoords(0, x0, y0);
  polyline.GetXYCoords(2 * (n - 1), x1, y1);
  // An exact comparison, so a loop that misses its start by the smallest amount counts as open.
  return x0 == x1 && y0 == y1;
}

// The outline of the polyline, or of its points first to last, into out.
bool OutlineOf(SVORN2DBasePolyline& polyline, std::vector<double>& out) {
  // The count is in coordinates, not points: 8 is refused and 10, five points, is the least that
  // passes. Both calls must get the same 33, or the buffer would not fit the outline.
  const int count = polyline.GetNumCoordsPolygonOutline(33);
  if (count <= 9) return false;
  out.assign(static_cast<size_t>(count), 0.0);
  return polyline.GetPolygonOutline(count, out.data(), nullptr, 33);
}

}  // namespace

// Gives one outline, or two for a closed round loop. On false the list is empty, so a caller never
// sees half a loop.
bool GerberPolylineOutlines(SVORN2DBasePolyline& polyline,
                            std::vector<std::vector<double>>& outlines) {
  outlines.clear();
  if (polyline.width == 0.0) return false;
  if (!IsClosedRoundLoop(polyline)) {
    outlines.resize(1);
    if (OutlineOf(polyline, outlines[0])) return true;
    outlines.clear();
    return false;
  }
  // Both halves keep the middle vertex, so no gap opens there. With n = 5 the middle is 2, and the
  // halves are points 0 to 2 and 2 to 4.
  const int n = polyline.numXYCoords / 2, middle = n / 2;
  std::vector<double> points(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i) polyline.GetXYCoords(2 * i, points[2 * i], points[2 * i + 1]);
  outlines.resize(2);
  for (int half = 0; half < 2; ++half) {
    const int first = half == 0 ? 0 : middle, last = half == 0 ? middle : n - 1;
    SVORN2DBasePolyline part;
    part.CopyStaticData(polyline);
    // A half from 0 to 2 has three points, hence 6 coordinates; the source offset is doubled for
    // the same reason.
    if (!part.SetXYCoords(2 * (last - first + 1), points.data() + 2 * first) ||
        !OutlineOf(part, outlines[half])) {
      outlines.clear();
      return false;
    }
  }
  return true;
}

// The two outlines of a loop are written as separate dark regions. Their overlap at the shared
// vertices is therefore painted twice and stays filled, while within one region it would cut a
// hole.
bool GerberWritePolylineOutline(CGERBER_File& file, CGERBER_Writer& writer,
                                SVORN2DBasePolyline& polyline, SDllSaveOptions const* options) {
  std::vector<std::vector<double>> outlines;
  if (!GerberPolylineOutlines(polyline, outlines)) return false;
  // A single outline needs no check here, since GerberWriteRegion converts all its points before
  // it writes. With two, the first would already be out when the second failed.
  if (outlines.size() > 1) {
    // As for every element, nothing is written unless every part converts whole.
    for (std::vector<double> const& outline : outlines) {
      for (size_t i = 0; i + 1 < outline.size(); i += 2) {
        // The values are thrown away; only whether the point converts matters.
        int x = 0, y = 0;
        if (!file.ConvertOutputPoint(outline[i], outline[i + 1], options, x, y)) return false;
      }
    }
  }
  bool ok = true;
  for (std::vector<double> const& outline : outlines) {
    ok = GerberWriteRegion(file, writer, static_cast<int>(outline.size() / 2), outline.data(), true,
                           options) &&
         ok;
  }
  return ok;
}

// Writes an open run of points with the current aperture, in the polarity of the flash in
// progress.
bool GerberWriteDrawRun(CGERBER_File& file, CGERBER_Writer& writer, int numPoints,
                        double const* xy, SDllSaveOptions const* options) {
  if (numPoints < 1 || xy == nullptr) return false;
  // A recording takes the points as given, without the transformation, because each replay
  // converts them anew.
  if (file.FlashCache().Recording() != nullptr) {
    file.FlashCache().AddPoints(SGERBER_FlashProgram::StepDrawRun, numPoints, xy, true);
    return true;
  }
  // One list shared by the whole file object to save allocations; its content holds only until the
  // next conversion.
  std::vector<int>& points = file.OutputPoints();
  if (!ConvertAll(file, numPoints, xy, options, points)) return false;
  bool ok = file.SetOutputPolarity(file.GetFlashDark());
  return WriteConverted(writer, points) && ok;
}

// Writes a closed contour between G36 and G37. The dark flag is relative to the flash polarity,
// and fewer than three points are refused.
bool GerberWriteRegion(CGERBER_File& file, CGERBER_Writer& writer, int numPoints,
                       double const* xy, bool dark, SDllSaveOptions const* options) {
  if (numPoints < 3 || xy == nullptr) return false;
  if (file.FlashCache().Recording() != nullptr) {
    file.FlashCache().AddPoints(SGERBER_FlashProgram::StepRegion, numPoints, xy, dark);
    return true;
  }
  std::vector<int>& points = file.OutputPoints();
  if (!ConvertAll(file, numPoints, xy, options, points)) return false;
  // Other readers do not close a contour themselves.
  const size_t last = points.size() - 2;
  // Compared after conversion, so ends that round to the same output point count as closed. Three
  // open points make 6 values with last = 4, and closing them gives 8.
  if (points[last] != points[0] || points[last + 1] != points[1]) {
    points.push_back(points[0]);
    points.push_back(points[1]);
  }
  // Equal flags give dark, different ones clear: a clear part inside a clear flash comes out dark,
  // and a dark part inside it clear.
  bool ok = file.SetOutputPolarity(dark == file.GetFlashDark());
  ok = writer.WriteCommand(GerberRecordG36, true, true) && ok;
  ok = WriteConverted(writer, points) && ok;
  // Written even if the run failed, so that the output does not stay in region mode.
  ok = writer.WriteCommand(GerberRecordG37, true, true) && ok;
  return ok;
}

// Writes a D03 flash at the converted point. The caller must have selected the aperture.
bool GerberWriteFlash(CGERBER_File& file, CGERBER_Writer& writer, double x, double y,
                      SDllSaveOptions const* options) {
  if (file.FlashCache().Recording() != nullptr) {
    // A recording has only region, draw and layer steps, so a real flash cannot be kept. The
    // recording is refused and true lets the pass run on.
    file.FlashCache().Refuse();
    return true;
  }
  int ox = 0, oy = 0;
  if (!file.ConvertOutputPoint(x, y, options, ox, oy)) return false;
  bool ok = file.SetOutputPolarity(file.GetFlashDark());
  return writer.WriteCoords(ox, oy, GerberRecordD03, false, 6, true, true) && ok;
}

namespace {

bool ReplayFlash(CGERBER_File& file, CGERBER_Writer& writer, SGERBER_FlashProgram const& program,
                 SDllSaveOptions* options) {
  // Starts from the answer of the recorded pass, so a failure met then is reported at every
  // replay.
  bool ok = program.result;
  for (SGERBER_FlashProgram::SStep const& step : program.steps) {
    // The points of all steps lie in one array, and each step knows where its own begin.
    double const* xy = program.points.data() + step.offset;
    switch (step.kind) {
      case SGERBER_FlashProgram::StepLayerChange:
        // As the creator does before each entity; its answer is not counted.
        CGERBER_Record_LayerName(CGERBER_RecordCreator::WriteInfo(GerberRecordLN), nullptr,
                                 &writer, &file)
            .WriteData(step.entity, options);
        break;
      case SGERBER_FlashProgram::StepRegion:
        ok = GerberWriteRegion(file, writer, step.numPoints, xy, step.dark, options) && ok;
        break;
      case SGERBER_FlashProgram::StepDrawRun:
        ok = GerberWriteDrawRun(file, writer, step.numPoints, xy, options) && ok;
        break;
    }
  }
  return ok;
}

}  // namespace

// Writes an aperture through its cached program. The first flash records it, which puts out
// nothing, and then replays it; later ones only replay. If there is no usable program, the
// aperture is written entity by entity.
bool GerberWriteFlashedAperture(CGERBER_File& file, CGERBER_Writer& writer,
                                SVORN2DBaseEntity* aperture, SDllSaveOptions* options) {
  CGERBER_FlashCache& cache = file.FlashCache();
  SGERBER_FlashProgram const* program = cache.Find(aperture);
  // Only one recording runs at a time. An aperture met inside another's recording is written the
  // normal way, and its steps join the outer program.
  if (program == nullptr && cache.Recording() == nullptr) {
    // Compared after the pass: a container refused on the way depends on how deep the nesting was
    // just then, so EndRecording is told about it.
    const unsigned long refusals = CVORNContainerGuard::RefusalCount();
    if (cache.BeginRecording(aperture) != nullptr) {
      const bool result = GerberWriteEntity(&writer, &file, aperture, options);
      cache.EndRecording(result, CVORNContainerGuard::RefusalCount() != refusals);
      program = cache.Find(aperture);
    }
  }
  // A replay opens no containers, so the depth is added by hand. With 3 open and a program depth
  // of 2, the limit must allow 5; otherwise the plain way runs and meets the guard's refusal as it
  // would without a cache.
  if (program == nullptr || !program->usable ||
      CVORNContainerGuard::OpenCount() + program->depth > CVORNContainerGuard::kMaxOpenContainers)
    return GerberWriteEntity(&writer, &file, aperture, options);
  return ReplayFlash(file, writer, *program, options);
}

// Fills out with x, y pairs of the shape's edge. False means that the shape cannot be given as one
// filled contour, and out should then not be used.
bool GerberFilledShapeContour(SVORN2DBaseEntity* shape, std::vector<double>& out) {
  if (shape == nullptr) return false;
  // Takes a number of points but hands the shape a number of coordinates: 33 points become 66
  // values.
  auto approximate = [&out](int points, auto&& fill) {
    out.assign(static_cast<size_t>(points) * 2, 0.0);
    return fill(points * 2, out.data());
  };
  switch (shape->GetBaseEntityType()) {
    // A polygon gives its own vertices, without approximation and without a closing point;
    // GerberWriteRegion adds that when needed.
    case BaseEntityPolygon: {
      const int n = shape->numXYCoords / 2;
      if (n < 3) return false;
      out.resize(static_cast<size_t>(n) * 2);
      for (int i = 0; i < n; ++i) shape->GetXYCoords(2 * i, out[2 * i], out[2 * i + 1]);
      return true;
    }
    case BaseEntityCircle: {
      auto* c = static_cast<SVORN2DBaseCircle*>(shape);
      // A circle with a pen width is refused, since its contour alone does not account for the
      // stroke.
      if (!c->filled || c->penWidth != 0.0) return false;
      return approximate(33, [c](int n, double* v) { return c->GetPolygonApproximation(n, v, nullptr); });
    }
    case BaseEntityEllipse: {
      auto* e = static_cast<SVORN2DBaseEllipse*>(shape);
      if (!e->filled) return false;
      return approximate(33, [e](int n, double* v) { return e->GetPolylineApproximation(n, v, nullptr); });
    }
    case BaseEntityObround: {
      auto* o = static_cast<SVORN2DBaseObround*>(shape);
      if (!o->filled) return false;
      return approximate(33, [o](int n, double* v) { return o->GetPolygonApproximation(n, v, nullptr); });
    }
    case BaseEntityOval: {
      auto* o = static_cast<SVORN2DBaseOval*>(shape);
      if (!o->filled) return false;
      // An oval gets 129 points, so 258 coordinates, against 33 points for the other curves.
      return approximate(129, [o](int n, double* v) { return o->GetPolygonApproximation(n, v, nullptr); });
    }
    default: return false;
  }
}

// Brings a sweep into the range above 0 up to a full turn. A quarter turn backwards becomes three
// quarters forwards, and one and a quarter turns become a quarter. Zero, whole turns and values
// that are not finite all give a full turn.
double GerberNormalizeSweep(double sweep) {
  if (!std::isfinite(sweep)) return kTwoPi;
  double s = std::fmod(sweep, kTwoPi);
  // fmod keeps the sign of the sweep and stays within one turn, so adding a single turn is enough.
  if (s <= 0.0) s += kTwoPi;
  return s;
}

// A full turn gives 31 + 2 = 33 points, a half floor(15.5) + 2 = 17 and a quarter floor(7.75) + 2
// = 9. Even the smallest sweep keeps 2, its start and its end.
int GerberArcPointCount(double sweep) {
  return static_cast<int>(std::floor(GerberNormalizeSweep(sweep) / kTwoPi * 31.0)) + 2;
}
