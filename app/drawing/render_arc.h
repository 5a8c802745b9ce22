#pragma once

#include "drawer_entity.h"

class SVORN2DBaseArc;

// Draws circular arcs (type 2): counter-clockwise in model coordinates from the start point to
// the end point about the centre. A thin arc becomes a temporary polyline of 5 to 32 points
// handed back to the drawer context; a wide one is drawn with a wide pen (one DrawArc, whose
// stroke alone is painted) or as the outline of its ring segment with flush (attribute 0x1) or
// round (0x2) ends. Attribute 0x200 gives the pen width in device pixels; subtype 1 is always
// drawn with the wide pen when its pen width is positive.
//
// An arc whose centre, start and end coincide is one point at the centre.
class CVORN2DDrawerArc : public CVORN2DDrawerEntity {
 public:
  using CVORN2DDrawerEntity::CVORN2DDrawerEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;

  bool DrawOutlineEndTypeSquared(CVORNDrawSurface& surface, SVORN2DBaseArc* arc,
                                 SVORNFitTransform const* fit,
                                 SVORN2DBaseTransformation* transformation);
  bool DrawOutlineEndTypeRoundedExtended(CVORNDrawSurface& surface, SVORN2DBaseArc* arc,
                                         SVORNFitTransform const* fit,
                                         SVORN2DBaseTransformation* transformation);

 private:
  // The radius to draw with: the stored one when positive, else the mean distance of start
  // and end from the centre. False when the points cannot be read.
  bool DrawRadius(SVORN2DBaseArc* arc, double& r) const;
  bool DrawThin(CVORNDrawSurface& surface, SVORN2DBaseArc* arc, double r,
                SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation);
  bool DrawWidePen(CVORNDrawSurface& surface, SVORN2DBaseArc* arc, SVORNFitTransform const* fit,
                   SVORN2DBaseTransformation* transformation);
  // DrawArc through the device points of start, end and centre, ordered so that it runs from
  // start to end as seen in the model.
  void DrawDeviceArc(CVORNDrawSurface& surface, SVORN2DBaseArc* arc, SVORNFitTransform const* fit,
                     SVORN2DBaseTransformation* transformation);
  // The outline of the ring segment; roundCaps adds the round ends.
  bool DrawOutline(CVORNDrawSurface& surface, SVORN2DBaseArc* arc, SVORNFitTransform const* fit,
                   SVORN2DBaseTransformation* transformation, bool roundCaps);
};
