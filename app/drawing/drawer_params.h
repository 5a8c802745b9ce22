#pragma once

#include <cstdint>
#include <map>

#include "draw_surface.h"
#include "polar_system.h"

// The fit transform of a drawing: device x = scaleX * x + offsetX, device y = scaleY * y +
// offsetY.
struct SVORNFitTransform {
  double scaleX = 1.0;
  double offsetX = 0.0;
  double scaleY = 1.0;
  double offsetY = 0.0;
};

// What a drawing is made for.
enum eVORNDrawingTarget : int32_t {
  VORN_TARGET_NONE = 0,
  VORN_TARGET_VIEW = 1,            // the document view, on a drawer thread
  VORN_TARGET_DEVICE_CONTEXT = 2,  // a printer or PostScript page, on the caller's thread
  VORN_TARGET_PRINT_BAND = 3,      // one band of a printout
  VORN_TARGET_PICTURE = 4,         // a picture file, on the caller's thread
  VORN_TARGET_POLAR = 5,           // a polar-transformed drawing, on the caller's thread
  VORN_TARGET_BIRDS_EYE = 6,       // the bird's-eye overview
  VORN_TARGET_MAGNIFY_GLASS = 8,   // the magnifying glass
  VORN_TARGET_MAGNIFY_WINDOW = 9,  // the magnifying window
};

// Which part of a document a drawing covers and how it is shown.
struct SVORNViewGeometry {
  int32_t rangeMode = 2;  // 1 screen only, 2 whole document, 3 inside the box
  double boxMinX = 0.0;
  double boxMinY = 0.0;
  double boxMaxX = 0.0;
  double boxMaxY = 0.0;
  int32_t displayMode = 2;  // 1 outlined, 2 filled, 3 solid
  int32_t colourMode = 1;   // 1 layer colours, 2 everything in the drawer colour
  int16_t columns = 1;      // sheets across and down of a print
  int16_t rows = 1;
};

// What to draw and how for printing and export: the same record.
using SVORNPrintOptions = SVORNViewGeometry;

// The record of a polar-transformed drawing.
struct SVORNPolarViewGeometry {
  SVORNViewGeometry view;
  SVORN2DPolarSystemTransformation transformation;
  double polarFitScaleX = 1.0;
  double polarFitOffsetX = 0.0;
  double polarFitScaleY = 1.0;
  double polarFitOffsetY = 0.0;
  double polarTolerance = 0.0;
  int32_t rasterChoice = 0;  // 1: OR on black; anything else: AND on white
};

// Where a drawer thread draws.
struct SVORNDrawingArea {
  int32_t width = 0;  // size of the target and the thread's image
  int32_t height = 0;
  int32_t originX = 0;  // device origin of the image
  int32_t originY = 0;
  int32_t x0 = 0;  // corners of the area, full-canvas pixels
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};

// Everything a drawing needs to know about how to draw: a deep value, a copy shares nothing
// with its source.
//
// Invariants kept by whoever changes the colours: the three brushes are solid brushes in the
// colour beside them; rasterOperation and neutralColour agree (OR 14 with black, AND 6 with
// white) and drawerColour is the opposite of neutralColour; worldRect is ordered when filled by
// the engine.
class CVORN2DDrawerParams {
 public:
  CVORN2DDrawerParams();
  CVORN2DDrawerParams(CVORN2DDrawerParams const&) = default;
  CVORN2DDrawerParams& operator=(CVORN2DDrawerParams const&) = default;
  virtual ~CVORN2DDrawerParams();

  double fitScaleX = 1.0;
  double fitOffsetX = 0.0;
  double fitScaleY = 1.0;
  double fitOffsetY = 0.0;
  double unitStep = 1.0;        // one coordinate step in file units
  double unitStepMeters = 1.0;  // the same in meters
  double drawScale = 1.0;
  int32_t target = VORN_TARGET_NONE;
  int32_t displayMode = 2;  // 1 outlined, 2 filled, 3 solid
  bool forceDrawerColour = false;
  SVORNColour drawerColour{0, 0, 0, true};
  SVORNBrush drawerBrush;
  SVORNColour neutralColour{255, 255, 255, true};
  SVORNBrush neutralBrush;
  SVORNColour backgroundColour{255, 255, 255, true};
  SVORNBrush backgroundBrush;
  bool hideText = false;
  bool ignoreTextTransformations = false;
  bool tinyEntitiesAsDots = true;
  bool clipToWorldRect = false;
  double worldRect[4] = {0.0, 0.0, 0.0, 0.0};  // minX, minY, maxX, maxY in model units
  int32_t pixelThreshold = 0;                  // 0 disables the size filter
  bool layerFilterEnabled = false;
  std::map<int32_t, bool> layerVisibility;  // application layer index -> visible
  int32_t maxStructureDepth = 0;            // 0 unlimited
  bool closedPolylinesFilled = false;
  int32_t rasterOperation = VORN_AND;
  bool useTransparency = false;
  double transparencyValue = 0.5;
  bool polarView = false;
  SVORN2DPolarSystemTransformation polarTransformation;
  double polarTolerance = 0.0;
};

// Clips a surface to the area (x0, y0)-(x1, y1) of a drawing grown by one pixel on every side,
// computed in 64 bits and clamped: what every drawing of an area is limited to.
void VORNClipToArea(CVORNDrawSurface& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
