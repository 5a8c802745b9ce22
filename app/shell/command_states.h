#pragma once

#include <optional>
#include <vector>

// The rules by which the enabled, checked and pressed states of the main frame's commands
// follow the display settings, the mouse mode and the active document window. The frame gathers
// the inputs, asks for the wanted states and applies them to its toolbar, its measurement combo
// and the active document window's "&View" menu.

// What the rules look at.
struct SVORNCommandStateInput {
  int displayMode = 2;  // 1 outlined, 2 filled, 3 solid
  bool displayForceToBlack = false;
  int mouseMode = 0;    // 1 zoom, 2 pan, 3 tool, 4 magnifying glass, 5 magnifying window, 6 markup
  bool hideText = false;
  bool displayIgnoreTextTransformations = false;
  // The active MDI child is a document window (with or without a document or canvas). The rest
  // are that window's answers, all false when it has no canvas.
  bool documentWindowActive = false;
  bool isDrawing = false;
  bool isDrawingPaused = false;
  bool canZoomPrevious = false;
  bool canZoomNext = false;
};

// The wanted state of one toolbar tool; an empty optional leaves that side as it is.
struct SVORNToolState {
  int id = 0;
  std::optional<bool> enabled;
  std::optional<bool> pressed;
};

// The wanted state of one item of the active document window's "&View" menu.
struct SVORNMenuItemState {
  int id = 0;
  std::optional<bool> enabled;
  std::optional<bool> checked;
};

struct SVORNCommandStates {
  // Each id once, in the order to apply. 1125 (markup mode) is among them although the main
  // toolbar has no such tool: a frame without it skips it.
  std::vector<SVORNToolState> tools;
  // Empty when no document window is active.
  std::vector<SVORNMenuItemState> viewMenu;
  bool measureComboEnabled = false;

  // The entry of an id, or null.
  SVORNToolState const* FindTool(int id) const;
  SVORNMenuItemState const* FindMenuItem(int id) const;
};

// The wanted states for the given inputs.
SVORNCommandStates ComputeCommandStates(SVORNCommandStateInput const& input);

// The mouse modes of the main frame.
enum : int {
  kZoomMouseMode = 1,
  kPanMouseMode = 2,
  kToolMouseMode = 3,
  kMagnifyingGlassMouseMode = 4,
  kMagnifyingWindowMouseMode = 5,
  kMarkupMouseMode = 6,
};

// The toolbar tools of the mouse modes, and the one that shows a mode: 1120 zoom (also for
// any unknown mode), 1121 pan, 1126 tool, 1122 magnifying glass, 1124 magnifying window,
// 1125 markup (which the main toolbar does not have).
inline constexpr int kMouseModeTools[] = {1120, 1121, 1122, 1124, 1125, 1126};
int GetMouseModeTool(int mouseMode);
