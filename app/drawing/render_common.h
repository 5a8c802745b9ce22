#pragma once

#include <cstdint>

#include "draw_surface.h"
#include "entity.h"

class CVORN2DDrawer;
struct SVORN2DBaseTransformation;
struct SVORNFitTransform;

// Small pieces the geometry renderers share: device points, point counts, arc pieces and the
// temporary pen width of one call.

// The entity as class C when its type code and its class bit both name C: two calls on its
// virtual table, where a cast across libraries compares type names. Anything else is asked of
// the cast, so that no entity of C is refused.
template <class C>
C* VORNEntityAs(SVORNBaseEntity* entity, enumBaseEntityType type, unsigned long classBit) {
  if (entity && entity->GetBaseEntityType() == type && entity->GetBaseEntity2DFlag() == classBit)
    return static_cast<C*>(entity);
  return dynamic_cast<C*>(entity);
}

// The device point of a double device position: each value clamped and truncated.
SVORNPoint VORNDevicePoint(double x, double y);

// |trunc(v)| clamped to [lo, hi]; NaN gives lo.
int32_t VORNClampedCount(double v, int32_t lo, int32_t hi);

// The fit's scales; 1 without a fit.
double VORNFitScaleX(SVORNFitTransform const* fit);
double VORNFitScaleY(SVORNFitTransform const* fit);

// Whether a line or pen width w is drawn wide: it covers a device pixel along x or y under the
// placement's scale and the fit, or the context draws a tool and w is not 0.
bool VORNIsWideWidth(CVORN2DDrawer const& drawer, double w,
                     SVORN2DBaseTransformation const* transformation, SVORNFitTransform const* fit);

// A closed outline by the display mode: filled (winding) in modes 2 and 3, a closed line
// otherwise.
void VORNDrawClosedOutline(CVORNDrawSurface& surface, int32_t displayMode, int n,
                           SVORNPoint const* points);

// The n device points (n <= 64) of the circular arc about (cx, cy) that runs counter-clockwise
// in model orientation from A to B, both ends included, written to out[0], out[step], ...,
// out[(n - 1) * step]. The arc is made in device values by the entity model's arc
// approximation (radius the mean distance of A and B from the centre): from A to B when the
// fit keeps the orientation, from B to A read backwards when it mirrors it. False for n outside
// [2, 64] or a null out; nothing is written then.
bool VORNArcPiece(double cx, double cy, double ax, double ay, double bx, double by, int n,
                  bool mirrored, SVORNPoint* out, int step = 1);

// Runs draw with the surface's pen set to width, then sets the remembered width back: the pen
// is taken, its width remembered, the new width set and the pen selected; afterwards the pen is
// taken again, given the remembered width and selected again.
template <class F>
void VORNDrawWithPenWidth(CVORNDrawSurface& surface, int32_t width, F&& draw) {
  SVORNPen pen = surface.GetPen();
  const int32_t remembered = pen.width;
  pen.width = width;
  surface.SetPen(pen);
  draw();
  pen = surface.GetPen();
  pen.width = remembered;
  surface.SetPen(pen);
}
