#pragma once

#include <cstdint>

class CVORN2DDrawer;
class CVORNDrawSurface;
class SVORNBaseEntity;
class SVORN2DBaseEntity;
struct SVORN2DBaseTransformation;
struct SVORNFitTransform;

// The base of the renderers, one per entity class, that a drawer context owns and dispatches
// to. It maps model points to device points (placement, polar view, fit transform) and makes
// the filter decision every renderer starts with: layer, pixel size, clip rectangle and tiny
// entities drawn as one dot. Renderers keep no drawing state; they read it from the context.
//
// The box tests share their bounding box through a known flag and four values: a test fetches
// the box only while the flag is false, then sets it.
class CVORN2DDrawerEntity {
 public:
  explicit CVORN2DDrawerEntity(CVORN2DDrawer* drawer);
  virtual ~CVORN2DDrawerEntity();
  CVORN2DDrawerEntity(CVORN2DDrawerEntity const&) = delete;
  CVORN2DDrawerEntity& operator=(CVORN2DDrawerEntity const&) = delete;

  // Draws the entity; true when it was handled (drawn, or left out by IsFilteredOut). The base
  // draws nothing and answers false.
  virtual bool Draw(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                    SVORNFitTransform const* fit, SVORN2DBaseTransformation* transformation);
  // False, in the base and in every renderer.
  virtual bool IsReservedQuery();
  // True when the entity is not to be drawn normally: its layer is hidden, it is below the
  // pixel threshold, it misses the clip rectangle, or it was drawn as a dot.
  virtual bool IsFilteredOut(CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                             SVORNFitTransform const* fit,
                             SVORN2DBaseTransformation* transformation);
  // False only for a null entity; true without the layer filter, for a 16-bit layer below -1
  // and for an index missing from the visibility map.
  virtual bool IsLayerVisible(SVORNBaseEntity* entity);

  // Model to device through the placement (null: identity), the polar view and the fit (null:
  // identity). The integer form stores the results truncated toward zero and clamped.
  bool ModelToDevice(double& x, double& y, SVORNFitTransform const* fit,
                     SVORN2DBaseTransformation const* transformation) const;
  bool ModelToDevice(int32_t& x, int32_t& y, SVORNFitTransform const* fit,
                     SVORN2DBaseTransformation const* transformation) const;
  // Whether the entity's device box is below the pixel threshold both ways.
  bool IsBelowPixelThreshold(bool& boxKnown, double& minX, double& minY, double& maxX,
                             double& maxY, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
                             bool approximateBox, SVORN2DBaseTransformation* transformation);
  // Whether the entity's (approximate) box misses the world rectangle; touching is inside.
  bool IsOutsideClipRectangle(bool& boxKnown, double& minX, double& minY, double& maxX,
                              double& maxY, SVORNBaseEntity* entity,
                              SVORNFitTransform const* fit,
                              SVORN2DBaseTransformation* transformation);
  // Draws one point for an entity whose device box truncates to 0 x 0; true when it did.
  bool DrawAsDotIfTiny(bool& boxKnown, double& minX, double& minY, double& maxX, double& maxY,
                       CVORNDrawSurface& surface, SVORNBaseEntity* entity,
                       SVORNFitTransform const* fit, bool approximateBox,
                       SVORN2DBaseTransformation* transformation);
  // Whether the entity, a polyline or a polygon, has two vertices at least two device pixels
  // apart along x or y under the placement and the fit (no polar view).
  bool AreVerticesApart(SVORNBaseEntity* entity, SVORNFitTransform const* fit,
                        SVORN2DBaseTransformation* transformation);
  // Whether an entity of the type is certainly no dot, told from a box cheaper than its exact
  // one: the clip test's (clipKnown) or one its aperture keeps, or for a polyline or a polygon
  // from two of its vertices. False when it cannot tell.
  bool IsSurelyNoDot(int32_t type, bool clipKnown, double cMinX, double cMinY, double cMaxX,
                     double cMaxY, SVORNBaseEntity* entity, SVORNFitTransform const* fit,
                     SVORN2DBaseTransformation* transformation);
  // The counter-clockwise angle from direction (x1, y1) to (x2, y2), in [0, 2 pi).
  double GetSweepAngle(double x1, double y1, double x2, double y2) const;

  CVORN2DDrawer* const drawer;

 private:
  // The box of the entity under the placement, fetched while boxKnown is false; false when it
  // cannot be had.
  static bool FetchBox(bool& boxKnown, double& minX, double& minY, double& maxX, double& maxY,
                       SVORN2DBaseEntity* entity, bool approximateBox,
                       SVORN2DBaseTransformation* transformation);
  // The device width and height of a model box (no placement; the polar view applies).
  void DeviceSize(double minX, double minY, double maxX, double maxY, SVORNFitTransform const* fit,
                  double& x1, double& y1, double& x2, double& y2) const;
};
