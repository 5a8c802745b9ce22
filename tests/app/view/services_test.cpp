// The view reaches the program only through the program services: with a fake in their place
// and no main frame, the view reads the mouse mode and the settings from it and reports to it.

#include <wx/msgdlg.h>

#include "canvas_fixture.h"
#include "fake_program_services.h"

namespace view_test {
namespace {

wxMouseEvent MotionAt(wxWindow* window, int x, int y) {
  wxMouseEvent motion(wxEVT_MOTION);
  motion.SetPosition(wxPoint(x, y));
  motion.SetEventObject(window);
  return motion;
}

TEST_F(CCanvasTest, TheMouseModeAndItsCursorComeFromTheServices) {
  canvas->ApplyMouseMode();  // no services: nothing applied
  EXPECT_EQ(canvas->GetAppliedMouseMode(), -1);
  {
    CFakeProgramServices services;
    struct SRow {
      int mode;
      wxStockCursor cursor;
    };
    for (SRow row : {SRow{2, wxCURSOR_HAND}, SRow{4, wxCURSOR_MAGNIFIER}, SRow{6, wxCURSOR_PENCIL},
                     SRow{1, wxCURSOR_ARROW}}) {
      SCOPED_TRACE(row.mode);
      services.mouseMode = row.mode;
      const int updates = services.commandStateUpdates;
      canvas->ApplyMouseMode();
      EXPECT_EQ(canvas->GetAppliedMouseMode(), row.mode);
      EXPECT_EQ(canvas->GetAppliedCursorId(), row.cursor);
      EXPECT_EQ(services.commandStateUpdates, updates + 1);
    }

    // The tool mode without a tool says so through the registry's prompter.
    CFakePrompter prompter(wxOK);
    services.mouseMode = 3;
    canvas->ApplyMouseMode();
    EXPECT_EQ(prompter.captions, std::vector<std::string>{"No measurement tool"});
    EXPECT_EQ(canvas->GetAppliedCursorId(), wxCURSOR_CROSS);
  }
  EXPECT_EQ(GetProgramServices(), nullptr);
}

TEST_F(CCanvasTest, ThePointerPositionCommandsAndFilesGoToTheServices) {
  wxMouseEvent first = MotionAt(canvas, 10, 20);
  canvas->ProcessWindowEvent(first);  // no services: nowhere to show it
  CFakeProgramServices services;
  wxMouseEvent second = MotionAt(canvas, 30, 40);
  canvas->ProcessWindowEvent(second);
  EXPECT_EQ(services.cursorPositions.size(), 1u);

  canvas->PostPauseToolEnable();
  EXPECT_EQ(services.postedCommands, std::vector<int>{1660});

  services.loadAnswer = true;
  EXPECT_TRUE(canvas->AddFile("added.gds"));
  EXPECT_FALSE(canvas->AddFile(""));
  EXPECT_EQ(services.loadedFiles, std::vector<std::string>{"added.gds"});
}

}  // namespace
}  // namespace view_test
