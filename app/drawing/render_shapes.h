#pragma once

#include "drawer_entity.h"

class SVORN2DBaseEntity;

// The renderers of the remaining shapes. Ellipses, elliptic arcs, ovals and obrounds become a
// temporary polygon (a polyline for the elliptic arc) whose vertex count follows the shape's
// size on the device, handed back to the drawer context so that the polygon and polyline
// renderers apply the display mode, polarity, polar view and pens. Circles are device ellipses
// or, with a pen width and unfilled, two half arcs; points flash their aperture or are drawn as
// a dot or a disc.
//
// Sizes from files are not trusted: half axes and radii that are not positive numbers (NaN
// included) refuse the shape, and every device radius and coordinate is clamped to the raster
// surface's range (radii to 2^29, so that a diameter stays below 2^30).

// Ellipses (type 4): a dark polygon of 5 to 33 points; the ellipse's own filled flag is not
// read. When the approximation fails, an axis-parallel device ellipse (or a point).
class CVORN2DDrawerEllipse : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};

// Elliptic arcs (type 5, and plain ellipses given to it): a thin polyline of 5 to 33 points
// from the start to the end parameter; false when the approximation fails.
class CVORN2DDrawerEllipticArc : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};

// Ovals (type 17): a dark polygon of 7 to 129 points.
class CVORN2DDrawerOval : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};

// Obrounds (type 16): a dark polygon of 7 to 33 points.
class CVORN2DDrawerObround : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};

// Circles (type 3). With a pen width and not filled, whatever the display mode: two half arcs
// of that pen (flush ends, attribute 0x1; 0x200 and subtype 1 carried over). Otherwise a device
// circle of the rounded radius, or a point when it is below one pixel.
class CVORN2DDrawerCircle : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};

// Points (type 13). A point on a hidden layer is not drawn (false, not counted); subtype 1
// points pass the size and clip filters always. With its own aperture a point flashes it at its
// position: a dark flash in the point's layer, a clear one (filled and solid modes) in the
// neutral brush under COPY. Otherwise a dot, or a disc in the layer colour for a width of at
// least two device pixels, after which the previous brush is selected again.
class CVORN2DDrawerPoint : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;
  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;
};

// The larger device half axis of a shape with half axes a and b under the placement's scale and
// the fit's x scale, as a vertex count clamped to [lo, hi].
int VORNShapeVertexCount(double a, double b, SVORN2DBaseTransformation const* transformation,
                         SVORNFitTransform const* fit, int lo, int hi);

// A device radius: |trunc(v)| clamped to 2^29; NaN gives 0.
int32_t VORNDeviceRadius(double v);
