#pragma once

#include <cstdint>

#include "drawer_params.h"

// What decides the area of a drawing that is not the view's own (targets 2 to 9): the target,
// its geometry, the target surface's size, the document's box and the view's state.
struct SVORNRangeInput {
  int32_t target = VORN_TARGET_PICTURE;
  SVORNViewGeometry geometry;
  int32_t width = 0;  // the target surface's size
  int32_t height = 0;
  // The box of the top-level list with its 2.5 % margin (minX, minY, maxX, maxY), when known.
  bool hasDocumentBox = false;
  double documentBox[4] = {0.0, 0.0, 0.0, 0.0};
  // The view's state; hasView false leaves the rest unused.
  bool hasView = false;
  // Full-canvas positions of client point (0, 0) and of client point (saved client width,
  // saved client height).
  int32_t clientStartX = 0;
  int32_t clientStartY = 0;
  int32_t clientEndX = 0;
  int32_t clientEndY = 0;
  int32_t savedClientWidth = 0;
  int32_t savedClientHeight = 0;
  int32_t savedCanvasWidth = 0;
  int32_t savedCanvasHeight = 0;
  int32_t anchorX = 0;  // the magnifier centre, full-canvas pixels
  int32_t anchorY = 0;
  double zoom = 5.0;  // the magnifier's zoom factor
};

// The full canvas the document is fitted into, the area of it to draw, and the device origin
// that puts the area onto the target surface.
struct SVORNRangeResult {
  bool draw = false;
  int32_t fullWidth = 0;
  int32_t fullHeight = 0;
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
  bool setsOrigin = false;
  int32_t originX = 0;
  int32_t originY = 0;
  // False when a full size, a corner or an origin was clamped: the placement cannot be drawn
  // as asked, and the drawing targets that need it exactly (the exports) refuse it.
  bool fits = true;
};

// Range modes 1 (screen only, scaled onto the surface), 2 (whole document) and 3 (inside the
// box) for targets 2 to 7, and the magnifier rectangle of targets 8 and 9. draw is false
// without a view where one is needed, and for other targets. Every double is clamped to +-2^30
// before it is truncated toward zero, so an absurd box gives a defined picture (with fits
// false). Range 1 before
// the view's first drawing (a saved client size of 0) is drawn as range 2; so is range 3 with a
// flat box or without a document box.
SVORNRangeResult VORNComputeDrawingRange(SVORNRangeInput const& in);
