#pragma once

#include <cstdint>
#include <vector>

#include "view_arithmetic.h"

#include <string>

class SVORNBaseEntity;
struct SVORNMarkupTextFont;
struct SVORN2DBaseTransformation;

// A plain colour of the markup drawing: red, green, blue.
struct SVORNMarkupColour {
  unsigned char r = 0;
  unsigned char g = 0;
  unsigned char b = 0;
  bool operator==(SVORNMarkupColour const&) const = default;
};

// An entity and the colour it is drawn in, one element of a batch.
struct SVORNMarkupDrawItem {
  SVORNBaseEntity* entity = nullptr;
  SVORNMarkupColour colour;
};

// What the markup asks of the document view: repaints, drawing in world coordinates over the
// view's picture (always with the copy function), the view's geometry and its right-button
// menu. The canvas adapter implements it over the view; tests give a recording fake.
class CVORNMarkupView {
 public:
  virtual ~CVORNMarkupView() = default;
  // A repaint: with false from the kept picture, without rendering the document again.
  virtual void Redraw(bool render) = 0;
  // Draws the entities in order, each in its colour, with the one transformation (null: the
  // view's own).
  virtual void DrawEntities(std::vector<SVORNMarkupDrawItem> const& items,
                            SVORN2DBaseTransformation* transformation) = 0;
  virtual void DrawLine(double x1, double y1, double x2, double y2, SVORNMarkupColour colour,
                        int penWidth) = 0;
  // A square marker of side size + 1 pixels about the point.
  virtual void DrawMarker(double x, double y, int size, SVORNMarkupColour colour) = 0;
  virtual void DrawText(double x, double y, char const* text, SVORNMarkupColour colour) = 0;
  virtual void DrawCircle(double cx, double cy, double radius, SVORNMarkupColour colour,
                          int penWidth) = 0;
  virtual void DrawArc(double cx, double cy, double sx, double sy, double ex, double ey,
                       SVORNMarkupColour colour, int penWidth) = 0;
  virtual void DrawEllipse(double cx, double cy, double ax, double ay, double ratio,
                           SVORNMarkupColour colour) = 0;
  virtual void GetCanvasSize(int32_t& width, int32_t& height) = 0;
  virtual double GetWorldPerPixel(int32_t width, int32_t height) = 0;
  virtual void GetVisibleWorldRect(double& minX, double& minY, double& maxX, double& maxY) = 0;
  virtual bool CanZoomPrevious() = 0;
  virtual bool CanZoomNext() = 0;
  // Shows the menu at the view's client pixel; the chosen item comes back as a menu command.
  virtual void ShowPopupMenu(std::vector<SVORNMenuEntry> const& entries, int x, int y) = 0;
  // The modal Enter Text dialog over the view, opened on the font: on OK true, with the typed
  // text (UTF-8, line feeds kept) and the font as the dialog leaves it; false when cancelled.
  virtual bool EnterText(SVORNMarkupTextFont& font, std::string& text) = 0;
};
