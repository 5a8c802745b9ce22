#pragma once

#include "render_polar.h"

class SVORN2DBasePolygon;
class SVORN2DPolarSystemTransformation;

// Draws polygons (type 14): outlined, filled or solid by the display mode, in the pen and brush
// of their layer. A clear polygon (polarity false) in filled and solid modes is copied in the
// neutral brush with the layer's pen, after which the raster operation and the layer's pen and
// brush are restored. In the polar view the edges are subdivided, and a polygon that crosses
// the polar system's singular semi-axis is cut along the line through the centre by two
// Booleans in the drawer context's scratch document; each piece keeps the polygon's polarity,
// layer and colour, and is drawn without being cut again.
class CVORN2DDrawerPolygon : public CVORN2DDrawerPolarEntity {
 public:
  using CVORN2DDrawerPolarEntity::CVORN2DDrawerPolarEntity;

  bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
            SVORN2DBaseTransformation* transformation) override;

  virtual bool ReservedQuery1() { return false; }
  virtual bool ReservedQuery2() { return false; }
  // Cuts the placed polygon by the two half boxes of the cut line and draws the pieces; false
  // without a scratch document, for a polygon of fewer than three vertices, when a step fails,
  // or when a Boolean or a piece failed (the other pieces are drawn still).
  virtual bool DrawSplitAtSingularSemiAxis(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                           SVORNFitTransform const* fit,
                                           SVORN2DBaseTransformation* transformation);
  // The same split, for a polygon around the polar centre.
  virtual bool DrawSplitAroundPolarCentre(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                                          SVORNFitTransform const* fit,
                                          SVORN2DBaseTransformation* transformation);
  virtual bool ReservedQuery3() { return true; }
  // The closed five-vertex rectangle of the box on one side of the cut line, leaving a band of
  // 0.01 * tolerance on each side of it; false for an axis other than 0 to 3.
  virtual bool GetHalfBoxRectangle(double rectangle[10], double const box[4], bool lowSide,
                                   SVORN2DPolarSystemTransformation const& polar);
  // Moves the vertices of a piece that reaches over the cut line onto the edge of the band on
  // the side it mostly lies on (a tie is low). True when the piece is unchanged or moved.
  virtual bool MovePieceOffCutLine(SVORN2DBaseEntity* piece,
                                   SVORN2DPolarSystemTransformation const& polar);

 protected:
  // Draws one piece of a split: Draw without the split step.
  virtual bool DrawSplitPiece(CVORNDrawSurface& surface, SVORN2DBasePolygon* piece,
                              SVORNFitTransform const* fit);

 private:
  bool DrawPolygon(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                   SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation,
                   bool mayCut);
  // The point-list rule: filled or outlined by the display mode, clear polygons in the neutral
  // brush.
  void DrawPointList(CVORNDrawSurface& surface, SVORN2DBasePolygon* polygon, int n,
                     SVORNPoint const* points);
};
