// The write halves of the library root, the linear interpolation record (polylines) and the
// flash record (aperture entities).

#include <cmath>
#include <memory>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "container_guard.h"
#include "excellon_records.h"
#include "gerber_draw_records.h"
#include "gerber_file.h"
#include "gerber_flash_cache.h"
#include "gerber_library.h"
#include "gerber_parameter_records.h"
#include "gerber_write_support.h"
#include "gerber_writer.h"
#include "math_constants.h"
#include "polygon.h"
#include "polyline.h"
#include "structure.h"

namespace {

// Null options refuse nothing, so native shapes are held back only when a caller passes options
// with writeNativeShapes clear. Both WriteData methods below that take a polyline or an aperture
// start with this test.
bool NativeShapesRefused(SDllSaveOptions const* options) {
  return options != nullptr && !options->writeNativeShapes;
}

// The stored points as x, y doubles.
void StoredPoints(SVORN2DBaseEntity const& entity, std::vector<double>& out) {
  // numXYCoords counts single numbers, not points, and the integer division drops an unpaired last
  // one: 7 stored values give 3 points.
  const int n = entity.numXYCoords / 2;
  out.resize(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i) entity.GetXYCoords(2 * i, out[2 * i], out[2 * i + 1]);
}

}  // namespace

// ---- library

bool CGERBER_Library::WriteData(SVORN2DBaseEntity* entity, SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || entity->GetBaseEntityType() != BaseEntityLibrary)
    return false;
  auto* library = static_cast<SVORN2DBaseLibrary*>(entity);
  if (library->numChildren <= 0 || library->children == nullptr) return false;
  std::unique_ptr<CGERBER_RecordCreator> creator;
  // A typed view of the object that creator owns, so it must not be deleted or outlive it. It
  // stays null for Gerber output and so also serves as the flag for the Excellon-only step in the
  // loop.
  CEXCELLON_RecordCreator* excellon = nullptr;
  if (options != nullptr && options->outputFileType == FileLoaderTypeExcellon) {
    creator = std::make_unique<CEXCELLON_RecordCreator>(nullptr, writer, file);
    excellon = static_cast<CEXCELLON_RecordCreator*>(creator.get());
  } else {
    creator = std::make_unique<CGERBER_RecordCreator>(nullptr, writer, file);
  }
  // Static structures (apertures, step-and-repeat blocks, referenced cells) are written only
  // through what flashes or references them.
  for (int i = 0; i < library->numChildren; ++i) {
    SVORN2DBaseEntity* child = library->children[i];
    if (child == nullptr) continue;
    const int type = child->GetBaseEntityType();
    if (type != BaseEntityStructure && type != BaseEntityTool) continue;
    auto* structure = static_cast<SVORN2DBaseStructure*>(child);
    if (structure->referenced || structure->children == nullptr) continue;
    CVORNContainerGuard guard(structure);
    if (!guard.IsOpen()) continue;
    // The creator must know the container before it is handed the children, so this comes ahead of
    // the inner loop and is repeated for each structure.
    if (excellon != nullptr) excellon->SetContainer(structure);
    for (int j = 0; j < structure->numChildren; ++j) {
      if (structure->children[j] != nullptr)
        creator->CreateRecordAndWriteRecordData(structure->children[j], options);
    }
  }
  // The results of the child writes are dropped: true means that the library was walked, not that
  // each entity was written. A structure that is skipped does not change the result either.
  return true;
}

// ---- polylines

bool CGERBER_Record_LinearInterpolation::WriteData(SVORN2DBaseEntity* entity,
                                                   SDllSaveOptions* options) {
  // At least 4 stored values are needed, which is two points; 3 values hold only one whole point.
  if (entity == nullptr || writer == nullptr || file == nullptr || NativeShapesRefused(options) ||
      entity->GetBaseEntityType() != BaseEntityPolyline || entity->numXYCoords <= 3)
    return false;
  auto* polyline = static_cast<SVORN2DBasePolyline*>(entity);
  return polyline->width != 0.0 ? WriteData_Outline(polyline, options)
                                : WriteData_NoWidth(polyline, options);
}

bool CGERBER_Record_LinearInterpolation::WriteData_NoWidth(SVORN2DBasePolyline* polyline,
                                                           SDllSaveOptions* options) {
  if (polyline == nullptr || writer == nullptr || file == nullptr) return false;
  if (polyline->IsBulges(true)) return WriteData_NoWidthWithBulges(polyline, options);
  std::vector<double> points;
  StoredPoints(*polyline, points);
  return GerberWriteDrawRun(*file, *writer, static_cast<int>(points.size() / 2), points.data(),
                            options);
}

// Replaces the arcs by a polyline of straight segments and picks the form of output from that
// approximation, not from the original: a closed one without width is filled, one with a width
// goes through WriteData_Outline, and an open one without width is a draw run. Fewer than two
// points without width write nothing and give false.
bool CGERBER_Record_LinearInterpolation::WriteData_NoWidthWithBulges(SVORN2DBasePolyline* polyline,
                                                                     SDllSaveOptions* options) {
  if (polyline == nullptr || writer == nullptr || file == nullptr) return false;
  SVORN2DBasePolyline* approximation = polyline->CreatePolylineApproximationWithBulge(33);
  if (approximation == nullptr) return false;
  std::vector<double> points;
  StoredPoints(*approximation, points);
  const size_t n = points.size() / 2;
  // The match of first and last point is exact, without tolerance. For (0,0), (10,0), (0,0) n is
  // 3, so values 0 and 1 are compared with 4 and 5. Testing n first also keeps the unsigned 2 * n
  // - 2 from wrapping when there are no points.
  const bool closed = n >= 3 && points[0] == points[2 * n - 2] && points[1] == points[2 * n - 1];
  bool ok = false;
  if (closed && approximation->width == 0.0) {
    // A closed contour of arcs is an area: it is filled.
    ok = GerberWriteRegion(*file, *writer, static_cast<int>(n), points.data(), true, options);
  } else if (approximation->width != 0.0) {
    ok = WriteData_Outline(approximation, options);
  } else if (n >= 2) {
    ok = GerberWriteDrawRun(*file, *writer, static_cast<int>(n), points.data(), options);
  }
  // The approximation goes back to the polyline that made it, once nothing reads it any more. A
  // return added between its creation and this line would leave it behind.
  polyline->DeletePolylineApproximationWithBulge(approximation);
  return ok;
}

bool CGERBER_Record_LinearInterpolation::WriteData_Outline(SVORN2DBasePolyline* polyline,
                                                           SDllSaveOptions* options) {
  if (polyline == nullptr || writer == nullptr || file == nullptr) return false;
  return GerberWritePolylineOutline(*file, *writer, *polyline, options);
}

// ---- aperture entities

namespace {

// The points of a round hole, against the orientation of the contour it is cut into.
void AppendHole(SVORN2DBaseCircle& hole, bool counterClockwise, std::vector<double>& out) {
  double cx = 0.0, cy = 0.0;
  hole.GetXYCoords(0, cx, cy);
  const double r = hole.radius;
  // 33 points in steps of 11.25 degrees: i % 32 brings the last one back to angle 0, so it equals
  // the first exactly, with no rounding gap. The points lie on the circle, so the straight sides
  // run slightly inside it.
  for (int i = 0; i <= 32; ++i) {
    const double a = (counterClockwise ? 1.0 : -1.0) * kTwoPi * (i % 32) / 32.0;
    out.push_back(cx + r * std::cos(a));
    out.push_back(cy + r * std::sin(a));
  }
}

// The shoelace sum: positive for a counterclockwise contour, negative for a clockwise one. The
// square (0,0), (2,0), (2,2), (0,2) sums to 8 and gives 4. The index wraps to the start, so a
// repeated closing point adds nothing.
double SignedArea(std::vector<double> const& xy) {
  double area = 0.0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  return area / 2.0;
}

// The only non-null shape of the aperture when it has round holes, else null.
SVORN2DBaseEntity* ShapeWithRoundHoles(SVORN2DBaseAperture& aperture) {
  if (aperture.numHoles <= 0 || aperture.holes == nullptr || aperture.shapes == nullptr)
    return nullptr;
  int holes = 0;
  for (int i = 0; i < aperture.numHoles; ++i) {
    SVORN2DBaseEntity* h = aperture.holes[i];
    if (h == nullptr) continue;
    // One hole of another kind rules out the whole aperture, because the caller casts each
    // non-null hole to a circle without asking again. The negated comparison also turns away a
    // radius that is NaN.
    if (h->GetBaseEntityType() != BaseEntityCircle ||
        !(static_cast<SVORN2DBaseCircle*>(h)->radius > 0.0))
      return nullptr;
    ++holes;
  }
  SVORN2DBaseEntity* shape = nullptr;
  for (int i = 0; i < aperture.numShapes; ++i) {
    if (aperture.shapes[i] == nullptr) continue;
    if (shape != nullptr) return nullptr;
    shape = aperture.shapes[i];
  }
  // A hole array with nothing but null entries counts as no holes, and the aperture is then
  // written shape by shape.
  return holes > 0 ? shape : nullptr;
}

}  // namespace

bool CGERBER_Record_D03_FlashAperture::WriteData(SVORN2DBaseEntity* entity,
                                                 SDllSaveOptions* options) {
  if (entity == nullptr || writer == nullptr || file == nullptr || NativeShapesRefused(options) ||
      entity->GetBaseEntityType() != BaseEntityAperture)
    return false;
  // A macro aperture may hold an aperture that holds it.
  CVORNContainerGuard guard(entity);
  if (!guard.IsOpen()) return false;
  file->FlashCache().NoteDepth();
  auto* aperture = static_cast<SVORN2DBaseAperture*>(entity);
  if (SVORN2DBaseEntity* shape = ShapeWithRoundHoles(*aperture)) {
    std::vector<double> contour;
    // When no contour can be made, control falls through to the plain loop below, which writes the
    // shape without its holes.
    if (GerberFilledShapeContour(shape, contour)) {
      // This branch writes the region directly instead of through GerberWriteEntity, so it applies
      // the filter and writes the layer name itself, before the region.
      if (!file->ApplyFilter(shape)) return false;
      CGERBER_Record_LayerName(CGERBER_RecordCreator::WriteInfo(GerberRecordLN), parser, writer,
                               file)
          .WriteData(shape, options);
      const size_t n = contour.size() / 2;
      if (contour[0] != contour[2 * n - 2] || contour[1] != contour[2 * n - 1]) {
        contour.push_back(contour[0]);
        contour.push_back(contour[1]);
      }
      const double x0 = contour[0], y0 = contour[1];
      // Holes run against the outer contour: a negative area means it is clockwise, so they go
      // counterclockwise. This has to be settled before the first hole is appended, since the hole
      // points go into the same vector.
      const bool counterClockwise = SignedArea(contour) < 0.0;
      // Each hole is reached by a cut-in from the first vertex and left the same way: readers
      // fill the contour with the holes open.
      for (int i = 0; i < aperture->numHoles; ++i) {
        if (aperture->holes[i] == nullptr) continue;
        // A hole starts and ends at its angle 0 point, so the way in and the way back to (x0, y0)
        // are the same line and enclose no area. Each hole adds 33 points and the return: a closed
        // square of 5 points with two holes becomes 5 + 2 * 34 = 73.
        AppendHole(*static_cast<SVORN2DBaseCircle*>(aperture->holes[i]), counterClockwise,
                   contour);
        contour.push_back(x0);
        contour.push_back(y0);
      }
      // Only a polygon carries a polarity of its own; a shape of another type is written dark.
      const bool dark = shape->GetBaseEntityType() != BaseEntityPolygon ||
                        static_cast<SVORN2DBasePolygon*>(shape)->polarity;
      return GerberWriteRegion(*file, *writer, static_cast<int>(contour.size() / 2),
                               contour.data(), dark, options);
    }
  }
  bool ok = true;
  for (int i = 0; aperture->shapes != nullptr && i < aperture->numShapes; ++i) {
    // The call stands before && ok so that a shape that fails does not keep the later ones from
    // being written; the failure still shows in the result.
    if (aperture->shapes[i] != nullptr)
      ok = GerberWriteEntity(writer, file, aperture->shapes[i], options) && ok;
  }
  return ok;
}
