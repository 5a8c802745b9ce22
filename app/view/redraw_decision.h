#pragma once

#include <cstdint>

#include "draw_surface.h"

// The redraw decision of a document view, apart from its window: a paint either renders the
// view anew or only repaints the kept buffer. The view records what a rendering depended on
// (SVORNViewStateRecord) and compares it with what it sees at the next paint.

// What a rendering of the view depended on: the client size, the full canvas size, the scroll
// position (in scroll units), the window's background colour and three display settings.
struct SVORNViewStateRecord {
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
  SVORNColour background{255, 255, 255, true};
  int32_t displayMode = 2;  // 1 outlined, 2 filled, 3 solid
  bool closedPolylinesFilled = false;
  bool forceToBlack = false;
};

// The view as a paint finds it. hasSettings is false when no main window gives settings: then
// the background and display fields are not compared.
struct SVORNRedrawInputs {
  bool renderAgain = false;
  bool hasSettings = false;
  SVORNViewStateRecord now;  // background: the main window's colour, not the window's own
};

// Which test decided; the first that holds, in this order.
enum class eVORNRedrawReason : int32_t {
  None = 0,         // nothing changed: repaint the buffer
  RenderAgain,      // the render-again request is set
  ClientSize,
  CanvasSize,
  ScrollPosition,
  Background,       // the main window's background differs: apply it to the window first
  DisplaySettings,  // display mode, closed-polylines option or black display
};

struct SVORNRedrawDecision {
  bool redraw = false;
  eVORNRedrawReason reason = eVORNRedrawReason::None;
  // The window's background must become inputs.now.background before the rendering starts.
  bool applyBackground = false;
};

SVORNRedrawDecision VORNDecideRedraw(SVORNRedrawInputs const& inputs,
                                     SVORNViewStateRecord const& saved);
