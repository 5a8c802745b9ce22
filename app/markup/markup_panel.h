#pragma once

#include <functional>
#include <memory>

class CVORNMarkup;
class CVORNMarkupBaseEntity;

// The flag bits of a properties panel: which controls it holds, top to bottom.
enum : int {
  VORN_PANEL_FONT = 0x1,
  VORN_PANEL_WIDTH = 0x4,
  VORN_PANEL_COLOUR = 0x8,
  VORN_PANEL_UNDO = 0x20,
  VORN_PANEL_FINALIZE = 0x40,
  VORN_PANEL_APPLY = 0x400,
  VORN_PANEL_MOVE = 0x800,
  VORN_PANEL_EDIT = 0x1000,
  VORN_PANEL_DELETE = 0x2000,
  VORN_PANEL_LIST = 0x4000,
};

// What a markup tool asks of its properties panel. The real one is a window in the main
// window's side window; tests give a fake. A tool never deletes its panel: it closes it, and
// the panel goes by itself.
class CVORNMarkupPanel {
 public:
  virtual ~CVORNMarkupPanel() = default;
  virtual bool ShowPanel(bool show) = 0;
  // The tool the panel edits; null detaches it.
  virtual void SetMarkupEntity(CVORNMarkupBaseEntity* tool) = 0;
  // Asks the panel to close; it detaches from its tool and goes.
  virtual void Close() = 0;
  // The swatch (and the tool, through the panel) takes the colour.
  virtual void SetColour(unsigned char r, unsigned char g, unsigned char b) = 0;
  virtual void EnableUndoButton() = 0;
  virtual void DisableUndoButton() = 0;
  virtual void EnableFinalizeButton() = 0;
  virtual void DisableFinalizeButton() = 0;
  virtual void EnableMoveButton() = 0;
  virtual void DisableMoveButton() = 0;
  virtual void EnableEditButton() = 0;
  virtual void DisableEditButton() = 0;
  virtual void EnableDeleteButton() = 0;
  virtual void DisableDeleteButton() = 0;
};

// Makes the panel of a tool with the flag bits; null when none can be made (no main window).
// The panel's life is its own: the pointer is valid until the panel detaches from the tool.
using FVORNMarkupPanelFactory =
    std::function<CVORNMarkupPanel*(CVORNMarkup* owner, CVORNMarkupBaseEntity* tool, int flags)>;
