/*
 * Draws ellipses, elliptic arcs, ovals, obrounds, circles and points, mostly by rewriting them as
 * simpler entities. The curved outlines are sampled into a stack array, with a vertex count taken
 * from their device size, and passed to DrawEntity as a temporary polygon or polyline. Circles and
 * plain dots go to the surface directly, and a point with an aperture has the drawer draw that
 * aperture at its position. In each Draw, true also covers an entity that was filtered out, while
 * false means it was refused or failed.
 */
#include "render_shapes.h"

#include <algorithm>
#include <cmath>

#include "aperture.h"
#include "arc.h"
#include "device_value.h"
#include "draw_surface.h"
#include "drawer.h"
#include "ellipse.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"
#include "render_common.h"
#include "render_containers.h"
#include "transformation.h"

namespace {

// Twice this radius is 2^30, so a diameter still fits in an int32_t.
constexpr int32_t kMaxDeviceRadius = int32_t(1) << 29;
// The largest vertex count of any shape here.
constexpr int kMaxShapePoints = 129;

// A half axis or radius that can be drawn: a positive number (NaN is not).
bool IsPositive(double v) { return v > 0; }

// A shape of two half axes that can be drawn: centre and axis point, both half axes positive.
template <class Shape>
bool HasDrawableAxes(Shape const* shape) {
  // The null test comes first, so callers can pass the result of a cast without checking it.
  return shape && shape->numXYCoords == 4 && IsPositive(shape->halfMajorAxis) &&
         IsPositive(shape->halfMinorAxis);
}

// The device length of a model length under the placement's scale and the fit's x scale.
double DeviceLength(double length, SVORN2DBaseTransformation const* transformation,
                    SVORNFitTransform const* fit) {
  return length * VORNScaleOf(transformation) * VORNFitScaleX(fit);
}

// |v| up to the largest device radius; NaN gives 0.
double CappedHalfAxis(double v) {
  const double a = std::fabs(v);
  // Both comparisons fail for NaN, which therefore ends as 0; infinity passes the second and gets
  // the cap.
  return a < kMaxDeviceRadius ? a : (a >= kMaxDeviceRadius ? double(kMaxDeviceRadius) : 0.0);
}

// A temporary shape made from an entity: its layer, file, layer number and colour.
template <class E>
void TakeStaticData(E& temporary, SVORNBaseEntity const& from) {
  // The qualified call runs the base class version even if the temporary's class has its own.
  // Fields particular to the shape, such as width or polarity, are left for the caller to set.
  temporary.SVORNBaseEntity::CopyStaticData(from);
}

// Hands n model points as a temporary dark polygon to the drawer context.
bool DrawAsPolygon(CVORN2DDrawer& drawer, CVORNDrawSurface& surface, SVORNBaseEntity const& from,
                   int n, double* values, SVORNFitTransform const* fit,
                   SVORN2DBaseTransformation* transformation) {
  // The polygon lives on the stack and is gone once DrawEntity returns. A point is two values, so
  // the array must hold 2 * n of them.
  SVORN2DBasePolygon polygon;
  TakeStaticData(polygon, from);
  polygon.polarity = true;
  polygon.subType = Polygon2DTypeNone;
  polygon.attribute = 0;
  if (!polygon.SetXYCoords(2 * n, values)) return false;
  return drawer.DrawEntity(surface, &polygon, fit, transformation);
}

// The temporary polygon of an oval or obround: GetPolygonApproximation of n points.
template <class Shape>
bool DrawApproximatedOutline(CVORN2DDrawer& drawer, CVORNDrawSurface& surface, Shape* shape,
                             int lo, int hi, SVORNFitTransform const* fit,
                             SVORN2DBaseTransformation* transformation) {
  if (!HasDrawableAxes(shape)) return false;
  const int n = VORNShapeVertexCount(shape->halfMajorAxis, shape->halfMinorAxis, transformation,
                                     fit, lo, hi);
  // Sized for the largest hi that is passed in, 129 for ovals. A caller with a greater hi needs a
  // larger kMaxShapePoints, or the approximation would write past the end.
  double values[2 * kMaxShapePoints] = {};
  if (!shape->GetPolygonApproximation(2 * n, values, nullptr)) return false;
  return DrawAsPolygon(drawer, surface, *shape, n, values, fit, transformation);
}

}  // namespace

int VORNShapeVertexCount(double a, double b, SVORN2DBaseTransformation const* transformation,
                         SVORNFitTransform const* fit, int lo, int hi) {
  // About one vertex per device pixel of the larger half axis. Half axes 10 and 4 at a combined
  // scale of 2 become 20 and 8, so the count is 20; at a scale of 10 the 100 is cut to hi, for
  // example 33.
  const int32_t da = VORNDeviceRadius(DeviceLength(a, transformation, fit));
  const int32_t db = VORNDeviceRadius(DeviceLength(b, transformation, fit));
  return std::clamp(std::max(da, db), int32_t(lo), int32_t(hi));
}

int32_t VORNDeviceRadius(double v) {
  // The fraction is dropped, not rounded: 0.9 gives 0 and -7.8 gives 7. Callers that want rounding
  // add 0.5 first.
  int32_t r = VORNDeviceValue(v);
  if (r < 0) r = -r;
  return std::min(r, kMaxDeviceRadius);
}

// ---------------------------------------------------------------------------------------------
// Ellipses and elliptic arcs

bool CVORN2DDrawerEllipse::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                SVORNFitTransform const* fit,
                                SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* ellipse = dynamic_cast<SVORN2DBaseEllipse*>(entity);
  if (!HasDrawableAxes(ellipse)) return false;
  const int n = VORNShapeVertexCount(ellipse->halfMajorAxis, ellipse->halfMinorAxis,
                                     transformation, fit, 5, 33);
  // The 33 here must match the upper limit passed to VORNShapeVertexCount above.
  double values[2 * 33] = {};
  if (ellipse->GetPolylineApproximation(2 * n, values, nullptr))
    return DrawAsPolygon(*drawer, surface, *ellipse, n, values, fit, transformation);
  // Without an approximation: an axis-parallel device ellipse, whatever the rotation.
  drawer->ApplyEntityPenAndBrush(surface, ellipse);
  double cx = 0, cy = 0;
  if (!ellipse->GetXYCoords(0, cx, cy)) return false;
  ModelToDevice(cx, cy, fit, transformation);
  // The half axes are capped before they are doubled and converted, so a huge scale gives a large
  // ellipse and not an overflow.
  const double w = 2.0 * CappedHalfAxis(DeviceLength(ellipse->halfMajorAxis, transformation, fit));
  const double h = 2.0 * CappedHalfAxis(DeviceLength(ellipse->halfMinorAxis, transformation, fit));
  // The model half axes are positive, but a scale of 0 or NaN can still bring both sizes to 0; the
  // ellipse then shrinks to a point.
  if (w > 0 || h > 0) {
    surface.DrawEllipse(VORNDeviceValue(cx - w / 2), VORNDeviceValue(cy - h / 2),
                        VORNDeviceValue(w), VORNDeviceValue(h));
  } else {
    surface.DrawPoint(VORNDeviceValue(cx), VORNDeviceValue(cy));
  }
  return true;
}

bool CVORN2DDrawerEllipticArc::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                    SVORNFitTransform const* fit,
                                    SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* arc = dynamic_cast<SVORN2DBaseEllipse*>(entity);
  if (!HasDrawableAxes(arc)) return false;
  const int n =
      VORNShapeVertexCount(arc->halfMajorAxis, arc->halfMinorAxis, transformation, fit, 5, 33);
  double values[2 * 33] = {};
  // DXF sweeps an arc counter-clockwise: an end below the start lies a turn further on.
  if (!VORNCounterClockwiseApproximation(*arc, 2 * n, values, nullptr)) return false;
  SVORN2DBasePolyline polyline;
  TakeStaticData(polyline, *arc);
  // Width, attribute and subtype are cleared so that the polyline renderer sees neither a stroke
  // with end styles nor a markup line (subtypes 6 to 8), whose width would go to the pen.
  polyline.width = 0;
  polyline.lineStyle = LineStyleNone;
  polyline.attribute = 0;
  polyline.subType = Polyline2DTypeNone;
  if (!polyline.SetXYCoords(2 * n, values)) return false;
  return drawer->DrawEntity(surface, &polyline, fit, transformation);
}

// ---------------------------------------------------------------------------------------------
// Ovals and obrounds

bool CVORN2DDrawerOval::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                             SVORNFitTransform const* fit,
                             SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  // A failed cast gives null, which DrawApproximatedOutline refuses with false.
  return DrawApproximatedOutline(*drawer, surface, dynamic_cast<SVORN2DBaseOval*>(entity), 7,
                                 129, fit, transformation);
}

bool CVORN2DDrawerObround::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                SVORNFitTransform const* fit,
                                SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* obround = VORNEntityAs<SVORN2DBaseObround>(entity, BaseEntityObround, VORN_FLAG_OBROUND);
  return DrawApproximatedOutline(*drawer, surface, obround, 7, 33, fit, transformation);
}

// ---------------------------------------------------------------------------------------------
// Circles

bool CVORN2DDrawerCircle::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                               SVORNFitTransform const* fit,
                               SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* circle = VORNEntityAs<SVORN2DBaseCircle>(entity, BaseEntityCircle, VORN_FLAG_CIRCLE);
  // One coordinate pair, the centre, and a positive radius are required; a NaN radius fails the
  // test as well.
  if (!circle || circle->numXYCoords != 2 || !IsPositive(circle->radius)) return false;
  double cx = 0, cy = 0;
  if (circle->penWidth > 0 && !circle->filled) {
    // A ring: two half arcs of the pen, whatever the display mode.
    if (!circle->GetXYCoords(0, cx, cy)) return false;
    const double r = circle->radius;
    // Start and end of the two halves. For centre (0,0) and radius 5 they run from (5,0) to (-5,0)
    // and back to (5,0). One arc all the way round would have the same start and end point.
    const double ends[2][4] = {{cx + r, cy, cx - r, cy}, {cx - r, cy, cx + r, cy}};
    bool drawn = true;
    for (auto const& e : ends) {
      SVORN2DBaseArc arc;
      TakeStaticData(arc, *circle);
      arc.SetRadius(r);
      arc.penWidth = circle->penWidth;
      // Flush ends let the halves meet without overlapping caps; 0x200 is passed on from the
      // circle.
      arc.attribute = uint16_t(0x1 | (circle->attribute & 0x200));
      if (circle->subType == 1) arc.subType = circle->subType;
      double xy[6] = {cx, cy, e[0], e[1], e[2], e[3]};
      if (!arc.SetXYCoords(6, xy)) return false;
      // A failed first half does not stop the second, but the circle then reports false.
      if (!drawer->DrawEntity(surface, &arc, fit, transformation)) drawn = false;
    }
    return drawn;
  }
  drawer->ApplyEntityPenAndBrush(surface, circle);
  if (!circle->GetXYCoords(0, cx, cy)) return false;
  ModelToDevice(cx, cy, fit, transformation);
  const int32_t x = VORNDeviceValue(cx);
  const int32_t y = VORNDeviceValue(cy);
  const double radius = DeviceLength(circle->radius, transformation, fit);
  // Below one pixel a point; otherwise the radius rounded.
  int32_t e = 0;
  // The truncated radius decides whether there is a circle at all, and the rounded one gives its
  // size: 0.9 stays a point although it would round to 1, while 1.6 passes the test and is drawn
  // with radius 2.
  if (VORNDeviceRadius(radius) >= 1) e = VORNDeviceRadius(std::fabs(radius) + 0.5);
  if (e < 1)
    surface.DrawPoint(x, y);
  else
    surface.DrawEllipse(x - e, y - e, 2 * e, 2 * e);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Points

bool CVORN2DDrawerPoint::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                              SVORNFitTransform const* fit,
                              SVORN2DBaseTransformation* transformation) {
  CVORN2DDrawerParams const& p = drawer->params;
  // Tested ahead of the general filter, because a hidden point must return false, whereas a
  // filtered one returns true.
  if (p.layerFilterEnabled && !IsLayerVisible(entity)) return false;
  auto* point = VORNEntityAs<SVORN2DBasePoint>(entity, BaseEntityPoint, VORN_FLAG_POINT);
  if (!point || point->numXYCoords != 2) return false;
  // Subtype 1 points are never left out by size or clip.
  if (point->subType != 1 && IsFilteredOut(surface, entity, fit, transformation)) return true;
  drawer->ApplyEntityPenAndBrush(surface, point);
  if (drawer->currentToolAperture || point->flashAperture) {
    // The placement puts the aperture at the point, and composing it with the outer transformation
    // carries along any placement the point itself is drawn under.
    SVORN2DBaseTransformation placement =
        point->Create2DBaseTransformation(transformation ? transformation->widthScale : 0.0);
    VORNComposePlacement(placement, transformation);
    const int32_t layer = point->qlnLayerId;
    // Negative polarity matters just in display modes 2 and 3; in the others the aperture is
    // flashed like a dark one.
    const bool clear = (p.displayMode == 2 || p.displayMode == 3) && !point->aperturePolarity;
    bool flashed;
    if (!clear) {
      const bool pushed = layer >= 0;
      // The layer is on the stack only while the aperture is drawn. The pop depends on the same
      // flag as the push and not on the result, so the stack stays balanced after a failure.
      if (pushed) drawer->layerStack.push_back(layer);
      flashed = drawer->DrawEntity(surface, point->flashAperture, fit, &placement);
      if (pushed) drawer->layerStack.pop_back();
    } else {
      // Shapes without a layer of their own take the point's from the stack; it equals
      // lastLayer, so they keep the neutral brush under COPY.
      surface.SetLogicalFunction(VORN_COPY);
      surface.SetBrush(p.neutralBrush);
      drawer->layerStack.push_back(layer);
      flashed = drawer->DrawEntity(surface, point->flashAperture, fit, &placement);
      drawer->layerStack.pop_back();
      surface.SetLogicalFunction(p.rasterOperation);
      // Forgetting the last layer makes the next call select the point's pen and brush anew.
      // Otherwise the layer would seem unchanged and the neutral brush would stay in use.
      drawer->lastLayer = CVORN2DDrawer::kNoLayer;
      drawer->ApplyEntityPenAndBrush(surface, point);
    }
    // With only the tool's aperture there is nothing to flash, and the dot is drawn.
    if (flashed) return true;
  }
  double x = 0, y = 0;
  if (!point->GetXYCoords(0, x, y)) return false;
  ModelToDevice(x, y, fit, transformation);
  double w = point->width;
  // With 0x200 the width is already in device units, so it is left unscaled.
  if (w != 0 && (point->attribute & 0x200) == 0) w = DeviceLength(w, transformation, fit);
  // Half the width, truncated: 1.9 gives 0 and so a dot, 2 gives radius 1, and 5 gives radius 2.
  const int32_t d = VORNDeviceRadius(std::fabs(w) * 0.5);
  const int32_t dx = VORNDeviceValue(x);
  const int32_t dy = VORNDeviceValue(y);
  if (d == 0) {
    surface.DrawPoint(dx, dy);
    return true;
  }
  SVORNBrush brush = surface.GetBrush();
  // Style and colour are saved because the disc needs a solid brush, in the layer's colour if it
  // has one. Both are put back after drawing, so that later shapes do not inherit them.
  const eVORNBrushStyle style = brush.style;
  const SVORNColour colour = brush.colour;
  brush.style = VORN_BRUSH_SOLID;
  if (SVORNColour const* layerColour = drawer->GetLayerColour(point->qlnLayerId))
    brush.colour = *layerColour;
  surface.SetBrush(brush);
  surface.DrawEllipse(dx - d, dy - d, 2 * d, 2 * d);
  brush = surface.GetBrush();
  brush.style = style;
  brush.colour = colour;
  surface.SetBrush(brush);
  return true;
}
