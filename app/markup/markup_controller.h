#pragma once

#include "service_registry.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;

// The markup controller of a view: what the canvas's markup forwards call. The markup
// subsystem provides the real one through the factory; until it does there is none, and every
// forward does nothing (tool type 0).
class CVORNMarkupController {
 public:
  virtual ~CVORNMarkupController() = default;
  // Opens a markup file; with add into the present markup instead of replacing it.
  virtual bool Open(bool add) = 0;
  virtual bool Save() = 0;
  // Cancels a half-built entity, then removes the last markup entity (a notice when none).
  virtual void DeleteLastEntity() = 0;
  virtual void Apply() = 0;
  virtual void Undo() = 0;
  virtual void Reset() = 0;
  virtual void Finalize() = 0;
  virtual void Move() = 0;
  virtual void Edit() = 0;
  virtual void Delete() = 0;
  // 1 Select, 2 Free Style, 3 Line, 4 Polyline, 5 Polygon, 6 Rectangle, 7 Circle, 8 Arc,
  // 9 Ellipse, 11 Text.
  virtual void SetTool(int type) = 0;
  virtual int GetToolType() = 0;
  // The markup mode's mouse: world points (z 0) for the left button and the motion; the right
  // press gets client pixels and answers whether it used the click (else the view shows its
  // menu). A controller that does not draw with the mouse keeps these.
  virtual bool OnLeftDown(double, double, double) { return false; }
  virtual bool OnMotion(double, double, double) { return false; }
  virtual bool OnLeftUp(double, double, double) { return false; }
  virtual bool OnRightDown(double, double, double) { return false; }
  // Draws the markup over the view; afterRendering after a new rendering of it.
  virtual bool Draw(bool) { return false; }
};

// Makes the controller of a view over its document through the registry's
// MarkupControllerFactory; the canvas owns what it gives. Null when no factory is installed.
CVORNMarkupController* CreateMarkupController(CVORNChildCanvas* canvas,
                                              CVORNBaseApplicationInterface* document);
