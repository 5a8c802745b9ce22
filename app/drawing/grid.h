#pragma once

#include <cstdint>

#include "entity.h"

// The grid shown over a document view (type code 6): a lattice of points through its one XY
// point, spaced gridSizeX x gridSizeY in document units, drawn with the density its renderer
// chose last (the displayed steps). It exists only in the program; no document holds one.
//
// A new grid is the default grid: layer index, file id and layer -1, colour black, the point
// (0, 0), grid sizes 1 x 1, displayed steps 0 (never drawn), attribute 0.
//
// Attribute bits: 0x1000 coarsen the lattice when its cells are too small on the screen, 0x4000
// refine it when they are too large, 0x2000 the smallest cell drawn is 10 pixels instead of 20,
// 0x8000 (without 0x2000) no smallest cell, but a cell above 1000 pixels is not drawn. 0 means
// coarsen and refine with the smallest cell 20 pixels.
class SVORN2DBaseGrid : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseGrid();
  ~SVORN2DBaseGrid() override;

  unsigned long GetBaseEntity2DFlag() override;  // VORN_FLAG_GRID
  // True when the grid has its point; the outputs are never written: a grid has no extent.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                      unsigned long flags, T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;
  using SVORN2DBaseEntity::GetNumVerticesInsideRect;
  using SVORN2DBaseEntity::GetVerticesInsideRect;
  // The lattice points of the displayed steps in the rectangle, 0 when the rectangle lies
  // within one column or one row of cells, when the grid has no point or was never drawn (a
  // displayed step not above 0). Counted in 64 bits; more than INT32_MAX gives INT32_MAX.
  int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                               unsigned long flags) override;
  // Appends the lattice points of the rectangle as x, y pairs at position while a pair fits
  // the capacity; false without the point or before the first drawing.
  bool GetVerticesInsideRect(T* t, int& position, int capacity, double*& buffer, double xmin,
                             double ymin, double xmax, double ymax, unsigned long flags) override;
  // 0 when the grid has its point (every place lies on it), -1 otherwise.
  double GetDistanceToPoint(T* t, double x, double y) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // The base's static data, both grid sizes, both displayed steps and the attribute.
  virtual void CopyStaticData(SVORN2DBaseGrid const& other);
  // The coordinates and children layers.
  virtual void CopyDynamicData(SVORN2DBaseGrid const& other);
  virtual void SetGridSize(double x, double y);
  virtual void SetDisplayedStep(double x, double y);
  virtual void SetAttribute(unsigned short value);

  double gridSizeX = 1.0;
  double gridSizeY = 1.0;
  double displayedStepX = 0.0;
  double displayedStepY = 0.0;
  uint16_t attribute = 0;

 private:
  // The index ranges of the displayed lattice inside the rectangle; false without the point or
  // a positive step on both axes.
  bool IndexRange(double xmin, double ymin, double xmax, double ymax, double& i1, double& i2,
                  double& j1, double& j2) const;
};
