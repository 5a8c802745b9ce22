/*
 * Draws an arc in one of three ways, chosen from its subtype, pen width and attribute: a temporary
 * polyline, one device arc with a widened pen, or a closed ring outline built in a point buffer
 * borrowed from the drawer context. Draw filters and checks the entity, settles the radius and
 * applies pen and brush before it branches, so the wide drawing methods rely on both being in
 * place. The point order on the device depends on whether the fit mirrors one axis.
 */
#include "render_arc.h"

#include <cmath>

#include "arc.h"
#include "device_value.h"
#include "drawer.h"
#include "polyline.h"
#include "render_common.h"

namespace {


// Centre, start and end as stored.
bool ReadArc(SVORN2DBaseArc const* arc, double (&p)[6]) {
  return arc->GetXYCoords(0, p[0], p[1]) && arc->GetXYCoords(2, p[2], p[3]) &&
         arc->GetXYCoords(4, p[4], p[5]);
}

}  // namespace

bool CVORN2DDrawerArc::DrawRadius(SVORN2DBaseArc* arc, double& r) const {
  r = arc->GetRadius();
  // A stored radius of zero, below zero or NaN fails this test and is replaced by the mean
  // distance. With the centre at (0, 0), start (3, 0) and end (0, 5) that is (3 + 5) / 2 = 4.
  if (r > 0) return true;
  double p[6];
  if (!ReadArc(arc, p)) return false;
  r = (std::hypot(p[2] - p[0], p[3] - p[1]) + std::hypot(p[4] - p[0], p[5] - p[1])) / 2;
  return true;
}

bool CVORN2DDrawerArc::Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                            SVORNFitTransform const* fit,
                            SVORN2DBaseTransformation* transformation) {
  if (IsFilteredOut(surface, entity, fit, transformation)) return true;
  auto* arc = VORNEntityAs<SVORN2DBaseArc>(entity, BaseEntityArc, VORN_FLAG_ARC);
  if (!arc || arc->numXYCoords != 6 || arc->xyStorage == CoordStorageNone) return false;
  double r;
  if (!DrawRadius(arc, r)) return false;
  drawer->ApplyEntityPenAndBrush(surface, arc);
  // The negated test also takes a NaN radius, which r <= 0 would let through.
  if (!(r > 0)) {
    // Centre, start and end in one place: one point at the centre.
    double x = arc->GetXYCoord(0), y = arc->GetXYCoord(1);
    ModelToDevice(x, y, fit, transformation);
    const SVORNPoint c = VORNDevicePoint(x, y);
    surface.DrawPoint(c.x, c.y);
    return true;
  }
  const double pw = arc->penWidth;
  // Subtype 1 is settled before the width test, so even a pen too narrow to cover a pixel goes to
  // the wide pen.
  if (arc->subType == 1 && pw > 0) return DrawWidePen(surface, arc, fit, transformation);
  if (!VORNIsWideWidth(*drawer, pw, transformation, fit)) return DrawThin(surface, arc, r, fit, transformation);
  // With both end bits set the flush ends win, as 0x1 is tested first.
  if (arc->attribute & 0x1) return DrawOutlineEndTypeSquared(surface, arc, fit, transformation);
  if (arc->attribute & 0x2)
    return DrawOutlineEndTypeRoundedExtended(surface, arc, fit, transformation);
  return DrawWidePen(surface, arc, fit, transformation);
}

void CVORN2DDrawerArc::DrawDeviceArc(CVORNDrawSurface& surface, SVORN2DBaseArc* arc,
                                     SVORNFitTransform const* fit,
                                     SVORN2DBaseTransformation* transformation) {
  SVORNPoint d[3];
  for (int i = 0; i < 3; ++i) {
    double x = arc->GetXYCoord(2 * i), y = arc->GetXYCoord(2 * i + 1);
    ModelToDevice(x, y, fit, transformation);
    d[i] = VORNDevicePoint(x, y);
  }
  // DrawArc runs counter-clockwise on screen: the model's sense when the fit mirrors y.
  if (VORNFitScaleX(fit) * VORNFitScaleY(fit) < 0)
    surface.DrawArc(d[1].x, d[1].y, d[2].x, d[2].y, d[0].x, d[0].y);
  else
    surface.DrawArc(d[2].x, d[2].y, d[1].x, d[1].y, d[0].x, d[0].y);
}

bool CVORN2DDrawerArc::DrawThin(CVORNDrawSurface& surface, SVORN2DBaseArc* arc, double r,
                                SVORNFitTransform const* fit,
                                SVORN2DBaseTransformation* transformation) {
  // About one point per device pixel of radius within the limits: radius 12 at placement scale 1
  // and fit scale 2 gives 24 points.
  const int32_t N =
      VORNClampedCount(r * VORNScaleOf(transformation) * VORNFitScaleX(fit), 5, 32);
  // Holds the upper limit of 32 points at two values each; a higher limit above needs a larger
  // array here.
  double values[64];
  bool approximated;
  if (arc->GetRadius() > 0) {
    approximated = arc->GetPolylineApproximation(2 * N, values);
  } else {
    // The entity is only read: the derived radius goes to a copy.
    SVORN2DBaseArc copy;
    copy.CopyStaticData(*arc);
    copy.CopyDynamicData(*arc);
    // Set after both copies, so that the derived radius stands whatever they bring along.
    copy.SetRadius(r);
    approximated = copy.GetPolylineApproximation(2 * N, values);
  }
  SVORN2DBasePolyline line;
  // The qualified call picks the base entity's copy, since the source is an arc and not a
  // polyline.
  line.SVORNBaseEntity::CopyStaticData(*arc);
  if (!approximated || !line.SetXYCoords(2 * N, values)) {
    DrawDeviceArc(surface, arc, fit, transformation);
    return true;
  }
  return drawer->DrawEntity(surface, &line, fit, transformation);
}

bool CVORN2DDrawerArc::DrawWidePen(CVORNDrawSurface& surface, SVORN2DBaseArc* arc,
                                   SVORNFitTransform const* fit,
                                   SVORN2DBaseTransformation* transformation) {
  double p[6];
  if (!ReadArc(arc, p)) return false;
  const double pw = arc->penWidth;
  const double e = (arc->attribute & 0x200)
                       ? std::fabs(pw)
                       : std::fabs(pw * VORNScaleOf(transformation) * VORNFitScaleX(fit));
  VORNDrawWithPenWidth(surface, VORNDeviceValue(e),
                       [&] { DrawDeviceArc(surface, arc, fit, transformation); });
  return true;
}

bool CVORN2DDrawerArc::DrawOutlineEndTypeSquared(CVORNDrawSurface& surface, SVORN2DBaseArc* arc,
                                                 SVORNFitTransform const* fit,
                                                 SVORN2DBaseTransformation* transformation) {
  return DrawOutline(surface, arc, fit, transformation, false);
}

bool CVORN2DDrawerArc::DrawOutlineEndTypeRoundedExtended(
    CVORNDrawSurface& surface, SVORN2DBaseArc* arc, SVORNFitTransform const* fit,
    SVORN2DBaseTransformation* transformation) {
  return DrawOutline(surface, arc, fit, transformation, true);
}

bool CVORN2DDrawerArc::DrawOutline(CVORNDrawSurface& surface, SVORN2DBaseArc* arc,
                                   SVORNFitTransform const* fit,
                                   SVORN2DBaseTransformation* transformation, bool roundCaps) {
  if (!arc) return false;
  double p[6], r;
  if (!ReadArc(arc, p) || !DrawRadius(arc, r) || !(r > 0)) return false;
  const double s = VORNScaleOf(transformation);
  const double sx = VORNFitScaleX(fit);
  const double pw = arc->penWidth;
  double w = pw;
  // A width in device pixels becomes model units; without a scale (a placement of
  // magnification 0) it is taken as it is.
  if ((arc->attribute & 0x200) && pw != 0 && s * sx != 0) w = pw / (s * sx);
  w = std::fabs(w);
  const int32_t N = VORNClampedCount(r * s * sx, 5, 32);
  const int32_t W = roundCaps ? VORNClampedCount(w * s * sx, 5, 16) : 0;
  // The ring takes N points outside, N inside and one to close it. A cap adds W - 2, because its
  // two end points are on the ring already: N = 5 and W = 5 give 10 + 6 + 1 = 17.
  const int total = roundCaps ? 2 * N + 2 * W - 3 : 2 * N + 1;

  // Device values of the centre, the end points and the outer and inner end points.
  auto device = [&](double x, double y, double (&out)[2]) {
    ModelToDevice(x, y, fit, transformation);
    out[0] = x;
    out[1] = y;
  };
  auto scaled = [&](int i, double radius, double (&out)[2]) {
    // Scales the offset of end point i (2 the start, 4 the end) from the centre, so no angle is
    // needed. With r = 10 and w = 4 the outer points lie at 12/10 and the inner ones at 8/10 of
    // the offset.
    device(p[0] + (p[i] - p[0]) * radius / r, p[1] + (p[i + 1] - p[1]) * radius / r, out);
  };
  double c[2], so[2], eo[2], si[2], ei[2], sd[2], ed[2];
  device(p[0], p[1], c);
  device(p[2], p[3], sd);
  device(p[4], p[5], ed);
  scaled(2, r + w / 2, so);
  scaled(4, r + w / 2, eo);
  scaled(2, r - w / 2, si);
  scaled(4, r - w / 2, ei);

  SVORNPoint* points = drawer->AcquirePointBuffer(total);
  if (!points) return false;
  const bool mirrored = sx * VORNFitScaleY(fit) < 0;
  auto piece = [&](double const (&centre)[2], double const (&a)[2], double const (&b)[2], int n,
                   SVORNPoint* out, int step) {
    return VORNArcPiece(centre[0], centre[1], a[0], a[1], b[0], b[1], n, mirrored, out, step);
  };
  // The buffer must go back to the drawer on each path from here, so a failure is carried in ok
  // instead of returning at once.
  bool ok;
  int i = 0;
  ok = piece(c, so, eo, N, points, 1);
  i = N;
  if (ok && roundCaps) {
    // Sixteen is the upper limit of W.
    SVORNPoint cap[16];
    ok = piece(ed, eo, ei, W, cap, 1);
    for (int j = 1; ok && j < W - 1; ++j) points[i++] = cap[j];
  }
  // The inner piece from Si to Ei, stored from Ei back to Si.
  ok = ok && piece(c, si, ei, N, points + i + N - 1, -1);
  // The inner piece filled its N slots from the last one backwards, so the next free slot lies N
  // further on.
  i += N;
  if (ok && roundCaps) {
    SVORNPoint cap[16];
    ok = piece(sd, si, so, W, cap, 1);
    for (int j = 1; ok && j < W - 1; ++j) points[i++] = cap[j];
  }
  if (ok) {
    // The index is now total - 1. For N = W = 5 it went 5, 8, 13, 16, and slot 16 closes the
    // outline.
    points[i] = points[0];
    VORNDrawClosedOutline(surface, drawer->params.displayMode, total, points);
  }
  drawer->ReleasePointBuffer(points);
  return ok;
}
