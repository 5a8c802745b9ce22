#pragma once

#include "render_polar.h"

class SVORN2DBasePolyline;

// Draws polylines (type 15). A line whose width maps to under one device pixel is drawn thin,
// as one DrawLines of its vertices (a closed line of width 0 may be filled); markup lines of
// subtypes 6 to 8 take their width as the pen's. A wide line is drawn as the outline of its
// stroke, computed in model coordinates: mitred joins without a limit and flush, extended or
// user-extended square ends, or round ends and joins. The first of the attribute bits 0x1,
// 0x2, 0x4, 0x8 chooses the ends; none is flush. Bulged lines, wide lines in the polar view and
// a few degenerate ones are handed back to the drawer context as temporary entities.
//
// The renderer changes only the width of the surface's pen, and only for one call.
class CVORN2DDrawerPolyline : public CVORN2DDrawerPolarEntity {
 public:
  using CVORN2DDrawerPolarEntity::CVORN2DDrawerPolarEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;

  // The wide outlines by end style.
  bool DrawOutlineEndTypeSquared(CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline,
                                 SVORNFitTransform const* fit,
                                 SVORN2DBaseTransformation* transformation);
  bool DrawOutlineEndTypeRoundedExtended(CVORNDrawSurface& surface,
                                         SVORN2DBasePolyline* polyline,
                                         SVORNFitTransform const* fit,
                                         SVORN2DBaseTransformation* transformation);
  bool DrawOutlineEndTypeSquaredExtended(CVORNDrawSurface& surface,
                                         SVORN2DBasePolyline* polyline,
                                         SVORNFitTransform const* fit,
                                         SVORN2DBaseTransformation* transformation);
  bool DrawOutlineEndTypeSquaredUserDefined(CVORNDrawSurface& surface,
                                            SVORN2DBasePolyline* polyline,
                                            SVORNFitTransform const* fit,
                                            SVORN2DBaseTransformation* transformation);

 private:
  bool DrawPolar(CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline,
                 SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation,
                 bool& done);
  bool DrawThin(CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline,
                SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation);
  // The mitred outline; ends is the attribute bit of the end style (0x1, 0x4 or 0x8).
  bool DrawMitredOutline(CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline,
                         SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation,
                         unsigned ends);
  // One DrawPoint at the device point of the first vertex.
  bool DrawFirstVertexPoint(CVORNDrawSurface& surface, SVORN2DBasePolyline* polyline,
                            SVORNFitTransform const* fit,
                            SVORN2DBaseTransformation* transformation);
  // A closed outline: filled in display modes 2 and 3, else a closed line.
  void DrawOutline(CVORNDrawSurface& surface, int n, SVORNPoint const* points);
  SVORNPoint Device(double x, double y, SVORNFitTransform const* fit,
                    SVORN2DBaseTransformation* transformation) const;
};
