/*
 * Feeds inputs to ComputeCommandStates and checks which tools and menu items come out pressed,
 * checked or enabled. Each test starts from a default SVORNCommandStateInput, sets the few fields
 * it is about, and looks up the results by command id. Pressed and Enabled turn a tool that is not
 * found into an empty optional, so comparing it with true or false fails the test instead of
 * dereferencing null.
 */
#include <initializer_list>
#include <optional>

#include <gtest/gtest.h>

#include "app_test_support.h"

#include "command_states.h"

namespace {

// The pressed state the rules want for a tool; empty when they leave it.
std::optional<bool> Pressed(SVORNCommandStates const& states, int id) {
  SVORNToolState const* tool = states.FindTool(id);
  return tool == nullptr ? std::nullopt : tool->pressed;
}

// An absent tool and one whose enabled state is left open look alike here: both are empty, and
// neither equals false.
std::optional<bool> Enabled(SVORNCommandStates const& states, int id) {
  SVORNToolState const* tool = states.FindTool(id);
  return tool == nullptr ? std::nullopt : tool->enabled;
}

// Which of the tools are wanted pressed; 0 when none, -1 when more than one.
int PressedOf(SVORNCommandStates const& states, std::initializer_list<int> tools) {
  int pressed = 0;
  for (int id : tools) {
    EXPECT_TRUE(Pressed(states, id).has_value()) << id;
    // Once two tools are pressed the result stays -1, because it is no longer 0: with 1040 and
    // 1041 pressed it goes 0, 1040, -1.
    if (Pressed(states, id).value_or(false)) pressed = pressed == 0 ? id : -1;
  }
  return pressed;
}

// The tools of a document window: step 4 enables them, step 5 disables them.
constexpr int kDocumentTools[] = {5010, 5013, 1136, 1110, 1111, 1112, 1105, 1106, 1114, 1115,
                                  1116, 1117, 1150, 1160, 1123, 1120, 1121, 1125, 1122, 1124,
                                  1126};

TEST(CommandStates, DisplayModeAndColourTools) {
  // Modes 0 and 7 have no tool of their own and fall back to 1041, the tool of mode 2.
  const std::pair<int, int> modes[] = {{1, 1040}, {3, 1042}, {2, 1041}, {0, 1041}, {7, 1041}};
  for (auto const& [mode, tool] : modes) {
    SVORNCommandStateInput input;
    input.displayMode = mode;
    EXPECT_EQ(PressedOf(ComputeCommandStates(input), {1040, 1041, 1042}), tool) << mode;
  }
  SVORNCommandStateInput input;
  input.displayForceToBlack = true;
  EXPECT_EQ(PressedOf(ComputeCommandStates(input), {1045, 1046}), 1046);
  input.displayForceToBlack = false;
  EXPECT_EQ(PressedOf(ComputeCommandStates(input), {1045, 1046}), 1045);
}

TEST(CommandStates, MouseModeTools) {
  // Mode 6 (markup) presses 1125, which the main toolbar does not have.
  const int expected[] = {1120, 1120, 1121, 1126, 1122, 1124, 0, 1120};
  // The mode is the index into expected; 0 and 7 fall back to 1120, the tool of mode 1.
  for (int mode = 0; mode <= 7; ++mode) {
    SVORNCommandStateInput input;
    input.mouseMode = mode;
    const SVORNCommandStates states = ComputeCommandStates(input);
    EXPECT_EQ(PressedOf(states, {1120, 1121, 1122, 1124, 1126}), expected[mode]) << mode;
    // In the other modes 1125 must be explicitly unpressed; an empty state would not equal false.
    EXPECT_EQ(Pressed(states, 1125), mode == 6) << mode;
  }
}

TEST(CommandStates, WithoutADocumentWindow) {
  const SVORNCommandStates states = ComputeCommandStates(SVORNCommandStateInput{});
  for (int id : kDocumentTools) EXPECT_EQ(Enabled(states, id), false) << id;
  EXPECT_EQ(Pressed(states, 1105), false);
  EXPECT_FALSE(states.measureComboEnabled);
  EXPECT_TRUE(states.viewMenu.empty());
  // Each tool once.
  for (SVORNToolState const& tool : states.tools) {
    // Addresses are compared because a lookup by id can give just one of two entries with the same
    // id; the other would fail here.
    EXPECT_EQ(states.FindTool(tool.id), &tool) << tool.id;
  }
}

TEST(CommandStates, DocumentWindowWithoutCanvas) {
  SVORNCommandStateInput input;
  input.documentWindowActive = true;
  input.hideText = true;
  const SVORNCommandStates states = ComputeCommandStates(input);
  for (int id : kDocumentTools) {
    // No drawing or zoom history is set in the input, so these six stay disabled although a
    // document window is active.
    const bool drawingOrHistory = id == 1105 || id == 1106 || (id >= 1114 && id <= 1117);
    EXPECT_EQ(Enabled(states, id), !drawingOrHistory) << id;
  }
  EXPECT_EQ(Pressed(states, 1105), false);
  EXPECT_TRUE(states.measureComboEnabled);
  for (int id : {1114, 1115, 1116, 1117}) {
    ASSERT_NE(states.FindMenuItem(id), nullptr);
    EXPECT_EQ(states.FindMenuItem(id)->enabled, false) << id;
  }
  ASSERT_NE(states.FindMenuItem(1131), nullptr);
  EXPECT_EQ(states.FindMenuItem(1131)->checked, true);
  ASSERT_NE(states.FindMenuItem(1132), nullptr);
  EXPECT_EQ(states.FindMenuItem(1132)->checked, false);
  EXPECT_EQ(states.FindMenuItem(1132)->enabled, false);  // text hidden
}

TEST(CommandStates, DrawingDocumentWindow) {
  SVORNCommandStateInput input;
  input.documentWindowActive = true;
  input.isDrawing = true;
  input.isDrawingPaused = true;
  input.canZoomPrevious = true;
  input.displayIgnoreTextTransformations = true;
  SVORNCommandStates states = ComputeCommandStates(input);
  EXPECT_EQ(Enabled(states, 1105), true);
  EXPECT_EQ(Enabled(states, 1106), true);
  EXPECT_EQ(Pressed(states, 1105), true);
  EXPECT_EQ(Enabled(states, 1114), true);
  EXPECT_EQ(Enabled(states, 1115), true);
  // Only canZoomPrevious is set, so 1114 and 1115 are enabled while 1116 and 1117 are not.
  EXPECT_EQ(Enabled(states, 1116), false);
  EXPECT_EQ(states.FindMenuItem(1115)->enabled, true);
  EXPECT_EQ(states.FindMenuItem(1117)->enabled, false);
  EXPECT_EQ(states.FindMenuItem(1132)->checked, true);
  EXPECT_EQ(states.FindMenuItem(1132)->enabled, true);

  input.isDrawingPaused = false;
  states = ComputeCommandStates(input);
  EXPECT_EQ(Pressed(states, 1105), false);
}

}  // namespace
