/*
 * Draws a polygon as one list of device points or, when it meets the singular semi-axis in the
 * polar view, as separately drawn pieces. The split places the polygon, intersects it with a half
 * box on either side of the cut line, and copies the results out of the scratch document before
 * drawing them. Pieces come back through the same drawing routine with cutting turned off. Whole
 * polygons and pieces alike end in one routine that chooses outline or fill and handles clear
 * polygons.
 */
#include "render_polygon.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "application_interface.h"
#include "drawer.h"
#include "polygon.h"
#include "render_common.h"
#include "vorn_convert_params.h"

namespace {

// The scratch document is emptied on every way out of a split once it may hold results.
class CScratchEmptier {
 public:
  explicit CScratchEmptier(CVORNBaseApplicationInterface* doc_) : doc(doc_) {}
  // Runs on early returns as well, so the document pointer must not be null and must outlive this
  // object.
  ~CScratchEmptier() { doc->DeleteAndRemoveAllBaseEntities(VORNEntityCategoryMain); }

 private:
  CVORNBaseApplicationInterface* doc;
};

// The entity as a polygon, from its type code and class bit: across libraries even the
// comparison of exact classes compares type names.
SVORN2DBasePolygon* AsPolygon(SVORNBaseEntity* entity) {
  return VORNEntityAs<SVORN2DBasePolygon>(entity, BaseEntityPolygon, VORN_FLAG_POLYGON);
}

bool HasCoordinates(SVORN2DBaseEntity const* e) {
  // The count is of single values, not vertices: more than 5 means at least three x, y pairs.
  return e->numXYCoords > 5 && e->xyStorage != CoordStorageNone;
}

}  // namespace

bool CVORN2DDrawerPolygon::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                SVORNFitTransform const* fit,
                                SVORN2DBaseTransformation* transformation) {
  return DrawPolygon(surface, entity, fit, transformation, true);
}

bool CVORN2DDrawerPolygon::DrawSplitPiece(CVORNDrawSurface& surface, SVORN2DBasePolygon* piece,
                                          SVORNFitTransform const* fit) {
  // A piece already holds placed coordinates, so it gets no transformation. Passing false for
  // mayCut keeps a piece that still touches the axis from being split again without end.
  return DrawPolygon(surface, piece, fit, nullptr, false);
}

bool CVORN2DDrawerPolygon::DrawPolygon(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                       SVORNFitTransform const* fit,
                                       SVORN2DBaseTransformation* transformation, bool mayCut) {
  // A filtered polygon counts as handled, so the answer is true although nothing is drawn.
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  SVORN2DBasePolygon* polygon = AsPolygon(entity);
  if (!polygon || !HasCoordinates(polygon)) return false;
  CVORN2DDrawerParams const& p = drawer->params;
  if (p.polarView) {
    enumSingularSemiAxis axis = SingularSemiAxisNone;
    if (mayCut && polygon->DoesSingularPolarSemiAxisIntersectPolygon(
                      axis, p.polarTransformation, PolarAngleRangeStored, transformation)) {
      if (polygon->IsPointInside(transformation, p.polarTransformation.centerX,
                                 p.polarTransformation.centerY))
        return DrawSplitAroundPolarCentre(surface, polygon, fit, transformation);
      return DrawSplitAtSingularSemiAxis(surface, polygon, fit, transformation);
    }
    int count = 0;
    if (NeedsPolarSubdivision(count, polygon, fit, transformation)) {
      // The extra slot is for the closing point, because the walk leaves out the last vertex. If
      // the edges give 40 points, the buffer holds 41 and the first point is repeated at index 40.
      SVORNPoint* points = drawer->AcquirePointBuffer(count + 1);
      if (!points) return false;
      const int k = FillPolarPoints(points, polygon, fit, transformation);
      points[k] = points[0];
      drawer->ApplyEntityPenAndBrush(surface, polygon);
      DrawPointList(surface, polygon, k + 1, points);
      drawer->ReleasePointBuffer(points);
      return true;
    }
  }
  drawer->ApplyEntityPenAndBrush(surface, polygon);
  const int n = polygon->numXYCoords / 2;
  SVORNPoint* points = drawer->AcquirePointBuffer(n);
  if (!points) return false;
  for (int i = 0; i < n; ++i) {
    double x = 0, y = 0;
    polygon->GetXYCoords(2 * i, x, y);
    ModelToDevice(x, y, fit, transformation);
    points[i] = VORNDevicePoint(x, y);
  }
  DrawPointList(surface, polygon, n, points);
  drawer->ReleasePointBuffer(points);
  return true;
}

void CVORN2DDrawerPolygon::DrawPointList(CVORNDrawSurface& surface, SVORN2DBasePolygon* polygon,
                                         int n, SVORNPoint const* points) {
  CVORN2DDrawerParams const& p = drawer->params;
  if (p.displayMode != 2 && p.displayMode != 3) {
    surface.DrawLines(n, points, 0, 0);
    return;
  }
  if (polygon->polarity) {
    surface.DrawPolygon(n, points, 0, 0, VORN_WINDING_RULE);
    return;
  }
  // A clear polygon has to replace what lies beneath it, so it is drawn in copy mode whatever the
  // raster operation. The surface state must be put back afterwards; lastLayer is reset before the
  // pen and brush are applied again, so that no remembered layer stands for the neutral brush.
  surface.SetLogicalFunction(VORN_COPY);
  surface.SetBrush(p.neutralBrush);
  surface.DrawPolygon(n, points, 0, 0, VORN_WINDING_RULE);
  surface.SetLogicalFunction(p.rasterOperation);
  drawer->lastLayer = CVORN2DDrawer::kNoLayer;
  drawer->ApplyEntityPenAndBrush(surface, polygon);
}

bool CVORN2DDrawerPolygon::DrawSplitAroundPolarCentre(CVORNDrawSurface& surface,
                                                      SVORNBaseEntity* entity,
                                                      SVORNFitTransform const* fit,
                                                      SVORN2DBaseTransformation* transformation) {
  // The cut follows the whole line through the centre, not just the singular half of it, so a
  // polygon around the centre is also divided into two sides.
  return DrawSplitAtSingularSemiAxis(surface, entity, fit, transformation);
}

bool CVORN2DDrawerPolygon::DrawSplitAtSingularSemiAxis(CVORNDrawSurface& surface,
                                                       SVORNBaseEntity* entity,
                                                       SVORNFitTransform const* fit,
                                                       SVORN2DBaseTransformation* transformation) {
  auto* polygon = dynamic_cast<SVORN2DBasePolygon*>(entity);
  if (!polygon || !HasCoordinates(polygon)) return false;
  CVORNBaseApplicationInterface* scratch = drawer->GetScratchDocument();
  if (!scratch) return false;
  // Anything left in the document would be counted among the results of this split below.
  scratch->DeleteAndRemoveAllBaseEntities(VORNEntityCategoryMain);
  double box[4];
  if (!polygon->GetBoundingBox(box[0], box[1], box[2], box[3], 0, transformation)) return false;

  SVORN2DBasePolygon a, b;
  // The record refers to a and b through these arrays, so refilling b between the two Booleans is
  // enough to change the second operand.
  SVORNBaseEntity* setA[1] = {&a};
  SVORNBaseEntity* setB[1] = {&b};
  SConvertParams record;
  record.countA = 1;
  record.entitiesA = setA;
  record.countB = 1;
  record.entitiesB = setB;
  record.flags = VORN_CONVERT_AND | VORN_CONVERT_STRAIGHT_TO_OUTPUT;
  record.minimumSize = 0.0;
  record.outputInterface = scratch;
  record.forceLayer = false;
  record.forcedLayer = -1;

  const int n = polygon->GetNumCoordsPolygonOutline();
  if (n < 6) return false;
  std::unique_ptr<double[]> values(new (std::nothrow) double[n]);
  // From here on a holds placed coordinates, in the same system as the box and the polar centre;
  // the pieces inherit that.
  if (!values || !polygon->CreateTransformedPolygonCoords(n, values.get(), transformation))
    return false;
  if (!a.SetXYCoords(n, values.get())) return false;

  CVORN2DDrawerParams const& p = drawer->params;
  std::vector<std::unique_ptr<SVORN2DBasePolygon>> pieces;
  bool ok1 = false, ok2 = false;
  {
    // The scope matters: the results belong to the scratch document and go when this block ends,
    // so everything needed for drawing is copied into pieces first.
    CScratchEmptier emptier(scratch);
    double rectangle[10];
    if (!GetHalfBoxRectangle(rectangle, box, true, p.polarTransformation)) return false;
    if (!b.SetXYCoords(10, rectangle)) return false;
    // A failure here does not stop the second Boolean; whatever either side produced is still
    // drawn, and the failure only shows in the return value.
    ok1 = scratch->DoBooleanOnPolygons(&record);
    if (!GetHalfBoxRectangle(rectangle, box, false, p.polarTransformation)) return false;
    if (!b.SetXYCoords(10, rectangle)) return false;
    ok2 = scratch->DoBooleanOnPolygons(&record);

    const int count = scratch->GetNumEntities(VORNEntityCategoryMain);
    std::vector<SVORNBaseEntity*> results(count > 0 ? size_t(count) : 0);
    if (count > 0 && !scratch->GetEntities(count, results.data(), VORNEntityCategoryMain))
      return false;
    for (SVORNBaseEntity* result : results) {
      auto* r = dynamic_cast<SVORN2DBasePolygon*>(result);
      if (!r) {
        // An empty entry stands for a result that is no polygon; it makes the final answer false
        // without stopping the other pieces.
        pieces.emplace_back();
        continue;
      }
      auto piece = std::make_unique<SVORN2DBasePolygon>();
      piece->subType = r->subType;
      piece->attribute = r->attribute;
      piece->CopyDynamicData(*r);
      // A clear polygon's pieces stay clear.
      piece->polarity = polygon->polarity;
      piece->qlnLayerId = polygon->qlnLayerId;
      piece->fileId = polygon->fileId;
      piece->layer = polygon->layer;
      piece->SetRGBColor(polygon->red, polygon->green, polygon->blue);
      MovePieceOffCutLine(piece.get(), p.polarTransformation);
      pieces.push_back(std::move(piece));
    }
  }
  bool result = ok1 && ok2;
  for (auto& piece : pieces) {
    // The piece is drawn before its outcome is combined with result, so an earlier failure does
    // not skip it.
    const bool r = piece && DrawSplitPiece(surface, piece.get(), fit);
    result = result && r;
  }
  return result;
}

bool CVORN2DDrawerPolygon::GetHalfBoxRectangle(double rectangle[10], double const box[4],
                                               bool lowSide,
                                               SVORN2DPolarSystemTransformation const& polar) {
  const double g = 0.01 * drawer->params.polarTolerance;
  const double minX = box[0], minY = box[1], maxX = box[2], maxY = box[3];
  const double cx = polar.centerX, cy = polar.centerY;
  double v[8];
  // Only the direction of the axis counts, not its sign: an x semi-axis cuts at y = cy, a y
  // semi-axis at x = cx. For a box from (0, 0) to (10, 10), centre (4, 5) and tolerance 0.5, g is
  // 0.005; an x axis gives a low side with y from 0 to 4.995 and a high side from 5.005 to 10.
  switch (polar.GetSingularSemiAxis(PolarAngleRangeStored)) {
    case SingularSemiAxisNegativeX:
    case SingularSemiAxisPositiveX:
      if (lowSide) {
        double const r[8] = {minX, minY, maxX, minY, maxX, cy - g, minX, cy - g};
        std::copy(r, r + 8, v);
      } else {
        double const r[8] = {minX, cy + g, maxX, cy + g, maxX, maxY, minX, maxY};
        std::copy(r, r + 8, v);
      }
      break;
    case SingularSemiAxisNegativeY:
    case SingularSemiAxisPositiveY:
      if (lowSide) {
        double const r[8] = {minX, minY, cx - g, minY, cx - g, maxY, minX, maxY};
        std::copy(r, r + 8, v);
      } else {
        double const r[8] = {cx + g, minY, maxX, minY, maxX, maxY, cx + g, maxY};
        std::copy(r, r + 8, v);
      }
      break;
    default:
      return false;
  }
  std::copy(v, v + 8, rectangle);
  rectangle[8] = v[0];
  rectangle[9] = v[1];
  return true;
}

bool CVORN2DDrawerPolygon::MovePieceOffCutLine(SVORN2DBaseEntity* piece,
                                               SVORN2DPolarSystemTransformation const& polar) {
  if (!piece) return false;
  double minX, minY, maxX, maxY;
  if (!piece->GetBoundingBox(minX, minY, maxX, maxY, 0, nullptr)) return false;
  int first;  // 0: x values against cx, 1: y values against cy
  double lo, hi, c;
  switch (polar.GetSingularSemiAxis(PolarAngleRangeStored)) {
    case SingularSemiAxisNegativeY:
    case SingularSemiAxisPositiveY:
      first = 0, lo = minX, hi = maxX, c = polar.centerX;
      break;
    case SingularSemiAxisNegativeX:
    case SingularSemiAxisPositiveX:
      first = 1, lo = minY, hi = maxY, c = polar.centerY;
      break;
    default:
      return true;
  }
  // Strict comparisons make a piece that merely touches the line count as reaching over it. One
  // wholly on one side stays as it is, even inside the band.
  if ((lo < c && hi < c) || (lo > c && hi > c)) return true;
  // The side with the smaller overshoot gives way. With c = 5, lo = 1 and hi = 5.002, the piece is
  // low, and with g = 0.005 every value above 4.995 becomes 4.995.
  const bool lowSide = std::fabs(hi - c) <= std::fabs(lo - c);
  const double g = 0.01 * drawer->params.polarTolerance;
  const int n = piece->numXYCoords;
  std::unique_ptr<double[]> values(new (std::nothrow) double[n > 0 ? n : 1]);
  if (!values) return false;
  for (int i = 0; i < n; ++i) values[i] = piece->GetXYCoord(i);
  // Starting at first and stepping by 2 changes only the coordinate across the cut line; the one
  // along it is kept.
  for (int i = first; i < n; i += 2) {
    if (lowSide && values[i] > c - g) values[i] = c - g;
    if (!lowSide && values[i] < c + g) values[i] = c + g;
  }
  return piece->SetXYCoords(n, values.get());
}
