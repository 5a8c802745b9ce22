/*
 * Works out which toolbar tools and view menu items are pressed, checked or enabled from one
 * snapshot of the program's state. ComputeCommandStates does this through CStateBuilder, whose
 * helper Entry adds a record the first time an id is mentioned. The lookups answer null for an id
 * no rule has mentioned. Nothing here touches a window; the caller applies the result.
 */
#include "command_states.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The tools and the menu items the rules name.
enum : int {
  // Records are found by these numbers, so two names with one value in the same list would share a
  // record.
  kPrint = 5010,
  kPrintPreview = 5013,
  kOutlined = 1040,
  kFilled = 1041,
  kSolid = 1042,
  kColorDisplay = 1045,
  kBlackDisplay = 1046,
  kShowGrid = 1136,
  kZoomFit = 1110,
  kZoomX2 = 1111,
  kZoomHalf = 1112,
  kZoomInitial = 1114,
  kZoomPrevious = 1115,
  kZoomNext = 1116,
  kZoomLast = 1117,
  kPauseRefreshing = 1105,
  kStopRefreshing = 1106,
  kStructures = 1150,
  kLayers = 1160,
  kBirdsEye = 1123,
  kZoomMode = 1120,
  kPanMode = 1121,
  kMagnifyingGlassMode = 1122,
  kMagnifyingWindowMode = 1124,
  kMarkupMode = 1125,
  kToolMode = 1126,
  kHideText = 1131,
  kIgnoreRotation = 1132,
};

// The tools that need a document window, in the order the rules enable them.
constexpr int kDocumentTools[] = {kStructures, kLayers,    kBirdsEye,
                                  kZoomMode,   kPanMode,   kMarkupMode,
                                  kMagnifyingGlassMode,    kMagnifyingWindowMode,
                                  kToolMode};

// Finds the record of the id or appends one, whose other fields keep their defaults. The reference
// holds only until the next append, which may move the vector's elements.
template <typename State>
State& Entry(std::vector<State>& states, int id) {
  auto found = std::find_if(states.begin(), states.end(), [id](State const& s) { return s.id == id; });
  if (found != states.end()) return *found;
  State& added = states.emplace_back();
  added.id = id;
  return added;
}

// Keeps a reference to the states, which must outlive the builder. Press and Enable each write one
// field, so they may come in either order for a tool.
class CStateBuilder {
 public:
  explicit CStateBuilder(SVORNCommandStates& states) : states(states) {}

  void Press(int id, bool pressed) { Entry(states.tools, id).pressed = pressed; }
  void Enable(int id, bool enabled) { Entry(states.tools, id).enabled = enabled; }
  void Enable(std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) Enable(id, enabled);
  }
  // Presses the one tool of a group and releases the others; chosen may be none of them.
  void PressOneOf(std::initializer_list<int> group, int chosen) {
    // With the group 1040, 1041, 1042 and 1042 chosen, the first two are released and the third is
    // pressed.
    for (int id : group) Press(id, id == chosen);
  }
  SVORNMenuItemState& Menu(int id) { return Entry(states.viewMenu, id); }

 private:
  SVORNCommandStates& states;
};

// Any mode other than 1 and 3 counts as filled, so one tool of the group is always pressed.
int DisplayModeTool(int displayMode) {
  if (displayMode == 1) return kOutlined;
  if (displayMode == 3) return kSolid;
  return kFilled;
}

}  // namespace

// A mode without a case of its own, such as 0 before any is set, answers the zoom tool.
int GetMouseModeTool(int mouseMode) {
  switch (mouseMode) {
    case kPanMouseMode: return kPanMode;
    case kToolMouseMode: return kToolMode;
    case kMagnifyingGlassMouseMode: return kMagnifyingGlassMode;
    case kMagnifyingWindowMouseMode: return kMagnifyingWindowMode;
    case kMarkupMouseMode: return kMarkupMode;
    default: return kZoomMode;
  }
}

// The pointer leads into the vector and is good only while the states object lives and its tools
// are not added to.
SVORNToolState const* SVORNCommandStates::FindTool(int id) const {
  auto found = std::find_if(tools.begin(), tools.end(), [id](auto const& s) { return s.id == id; });
  return found == tools.end() ? nullptr : &*found;
}

SVORNMenuItemState const* SVORNCommandStates::FindMenuItem(int id) const {
  auto found =
      std::find_if(viewMenu.begin(), viewMenu.end(), [id](auto const& s) { return s.id == id; });
  return found == viewMenu.end() ? nullptr : &*found;
}

SVORNCommandStates ComputeCommandStates(SVORNCommandStateInput const& input) {
  SVORNCommandStates states;
  CStateBuilder b(states);
  // The three groups are pressed whether or not a document window is active, so the toolbar keeps
  // showing the chosen modes.
  b.PressOneOf({kOutlined, kFilled, kSolid}, DisplayModeTool(input.displayMode));
  b.PressOneOf({kColorDisplay, kBlackDisplay},
               input.displayForceToBlack ? kBlackDisplay : kColorDisplay);
  b.PressOneOf({kZoomMode, kPanMode, kMagnifyingGlassMode, kMagnifyingWindowMode, kMarkupMode,
                kToolMode},
               GetMouseModeTool(input.mouseMode));

  // Every enabling rule includes this flag, so drawing or zoom flags left set in the input enable
  // nothing without a document window.
  const bool active = input.documentWindowActive;
  b.Enable({kPrint, kPrintPreview, kShowGrid, kZoomFit, kZoomX2, kZoomHalf}, active);
  // Pause and stop follow a running drawing; pause shows pressed while it is paused.
  const bool drawing = active && input.isDrawing;
  b.Enable({kPauseRefreshing, kStopRefreshing}, drawing);
  b.Press(kPauseRefreshing, drawing && input.isDrawingPaused);
  const bool previous = active && input.canZoomPrevious;
  const bool next = active && input.canZoomNext;
  b.Enable({kZoomInitial, kZoomPrevious}, previous);
  b.Enable({kZoomNext, kZoomLast}, next);
  // Without an active window no menu records are made, and FindMenuItem then answers null for
  // these ids.
  if (active) {
    b.Menu(kZoomInitial).enabled = previous;
    b.Menu(kZoomPrevious).enabled = previous;
    b.Menu(kZoomNext).enabled = next;
    b.Menu(kZoomLast).enabled = next;
    b.Menu(kHideText).checked = input.hideText;
    // The reference stays valid for the two assignments because no other menu record is added
    // between them.
    SVORNMenuItemState& ignoreRotation = b.Menu(kIgnoreRotation);
    ignoreRotation.checked = input.displayIgnoreTextTransformations;
    // While text is hidden the item is disabled but keeps its check mark.
    ignoreRotation.enabled = !input.hideText;
  }
  // Only the enabled field changes: without a window in zoom mode, tool 1120 ends up pressed and
  // disabled.
  for (int id : kDocumentTools) b.Enable(id, active);
  states.measureComboEnabled = active;
  return states;
}
