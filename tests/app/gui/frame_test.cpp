// Document windows, the posted tool commands, layout and shutdown of the main frame.

#include <wx/laywin.h>
#include <wx/weakref.h>

#include "app_fixture.h"
#include "child_frame.h"
#include "sash_window_top.h"
#include "ini_file.h"

namespace {

// The first test expects each of these tools enabled while a document window is open, even one
// without a canvas, and disabled again once the last one has closed.
const std::vector<int> kEnabledWithDocumentWindow = {5010, 5013, 1136, 1110, 1111, 1112, 1150,
                                                     1160, 1123, 1120, 1121, 1122, 1124, 1126};
// These stay disabled while the active window has no canvas. 1105 and 1106 are also driven
// directly by posted commands further down.
const std::vector<int> kDisabledWithoutCanvas = {1105, 1106, 1114, 1115, 1116, 1117};

// Counts the command 1650 the frame receives.
struct SUpdateCounter {
  explicit SUpdateCounter(wxWindow* frame) : target(frame) {
    // A handler bound at run time is tried before the ones bound earlier, so the count goes up
    // before the frame's own handling.
    target->Bind(wxEVT_MENU, &SUpdateCounter::OnCommand, this, 1650);
  }
  ~SUpdateCounter() {
    // The weak reference turns null when the frame is destroyed, so a counter that outlives the
    // frame unbinds nothing. The arguments must repeat those of Bind to find the handler.
    if (target) target->Unbind(wxEVT_MENU, &SUpdateCounter::OnCommand, this, 1650);
  }
  void OnCommand(wxCommandEvent& event) {
    ++count;
    // Without Skip the search for handlers would end here, and the frame itself would not get the
    // command.
    event.Skip();
  }
  wxWeakRef<wxWindow> target;
  int count = 0;
};

// wxQueueEvent takes ownership of the event and returns at once. The command acts only when the
// event loop runs, so callers pump before they check.
void PostCommand(wxWindow* frame, int id) { wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, id)); }

TEST_F(CAppRunTest, DocumentWindowStatesAndClosingTheLastOne) {
  ASSERT_NE(Start(), nullptr);
  SUpdateCounter updates(frame);
  CVORNChildFrame* window = MakeDocumentWindow("doc");
  ASSERT_EQ(frame->GetActiveDocumentWindow(), window);
  EXPECT_EQ(window->GetName(), "frame");
  EXPECT_EQ(window->GetCanvas(), nullptr);
  // Called directly, so the checks that follow need no pumping.
  frame->UpdateCommandStates();
  wxToolBar* toolBar = frame->GetToolBar();
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "Unknown file format");
  for (int id : kEnabledWithDocumentWindow) EXPECT_TRUE(toolBar->GetToolEnabled(id)) << id;
  for (int id : kDisabledWithoutCanvas) EXPECT_FALSE(toolBar->GetToolEnabled(id)) << id;
  EXPECT_TRUE(frame->measureToolCombo->IsEnabled());
  ASSERT_EQ(frame->GetDocumentWindows().size(), 1u);

  window->Close();
  // The counter was bound before the window was made, so the wait ends at the first 1650 since
  // then. The tool and status checks come only after it.
  EXPECT_TRUE(Pump([&] { return updates.count == 1; }));
  EXPECT_TRUE(frame->GetDocumentWindows().empty());
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "No file");
  for (int id : kEnabledWithDocumentWindow) EXPECT_FALSE(toolBar->GetToolEnabled(id)) << id;
  EXPECT_FALSE(frame->measureToolCombo->IsEnabled());
}

TEST_F(CAppRunTest, PostedToolCommandsActInTheOrderPosted) {
  ASSERT_NE(Start(), nullptr);
  wxToolBar* toolBar = frame->GetToolBar();
  PostCommand(frame, 1660);
  PostCommand(frame, 1661);
  // Handles the two queued commands. 1660 then 1661 must leave 1105 disabled, and the reverse
  // order below must leave it enabled, so a swapped pair would fail one of the halves.
  quillon_test::PumpFor(std::chrono::milliseconds(0));
  EXPECT_FALSE(toolBar->GetToolEnabled(1105));
  PostCommand(frame, 1661);
  PostCommand(frame, 1660);
  quillon_test::PumpFor(std::chrono::milliseconds(0));
  EXPECT_TRUE(toolBar->GetToolEnabled(1105));

  struct SCase {
    int command;
    int tool;
    bool enabled;
    bool pressed;
  };
  // Each case applies one command and reads back the tool it concerns.
  const SCase cases[] = {
      {1662, 1105, true, true},   {1663, 1105, true, false},  {1664, 1106, true, false},
      {1666, 1106, true, false},  {1665, 1106, false, false}, {1667, 1106, false, false},
  };
  // The rows share one tool bar and nothing is reset between them, so their order matters. 1105
  // comes in enabled from the step above; 1662 presses it and 1663 releases it without disabling
  // it. 1106 is enabled after 1664 and 1666, and disabled after 1665 and 1667.
  for (SCase const& c : cases) {
    PostCommand(frame, c.command);
    quillon_test::PumpFor(std::chrono::milliseconds(0));
    EXPECT_EQ(toolBar->GetToolEnabled(c.tool), c.enabled) << c.command;
    EXPECT_EQ(toolBar->GetToolState(c.tool), c.pressed) << c.command;
  }
}

TEST_F(CAppRunTest, ExitClosesEveryDocumentWindowBeforeTheLibraryGoes) {
  ASSERT_NE(Start(), nullptr);
  SUpdateCounter updates(frame);
  ASSERT_NE(frame->appInterfaceLibrary, nullptr);
  // Weak references let the test ask after the exit whether each window is gone without touching a
  // destroyed one.
  std::vector<wxWeakRef<CVORNChildFrame>> windows;
  for (int i = 0; i < 3; ++i) windows.emplace_back(MakeDocumentWindow(wxString::Format("doc %d", i)));
  // Each window that goes checks that the library is still bound.
  int closedWhileBound = 0;
  for (auto& window : windows) {
    window->Bind(wxEVT_DESTROY, [&, this](wxWindowDestroyEvent& event) {
      if (frame->appInterfaceLibrary != nullptr) ++closedWhileBound;
      event.Skip();
    });
  }
  // Exit goes through the posted command 5006, not through a direct call to Close().
  wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, 5006));
  quillon_test::PumpFor(std::chrono::milliseconds(0));
  for (auto& window : windows) EXPECT_FALSE(window);
  EXPECT_EQ(closedWhileBound, 3);
  FinishAfterClose();
  // Closing a single window does post 1650, as the first test shows; windows closed by the
  // shutdown must not. The count lives in the counter, so it can be read without the frame.
  EXPECT_EQ(updates.count, 0) << "shutdown posts no 1650";
  // The run changed no setting, so the file must hold exactly the bytes of default settings.
  EXPECT_EQ(ReadIni(), SettingsFileBytes(SVORNAppSettings{}));
}

TEST_F(CAppRunTest, TheCloseBoxWritesTheSameSettingsAsExit) {
  ASSERT_NE(Start(), nullptr);
  MakeDocumentWindow("doc");
  frame->Close();
  FinishAfterClose();
  EXPECT_EQ(ReadIni(), SettingsFileBytes(SVORNAppSettings{}));
}

TEST_F(CAppRunTest, AWindowThatRefusesStopsShutdown) {
  ASSERT_NE(Start(), nullptr);
  SUpdateCounter updates(frame);
  CVORNChildFrame* stubborn = MakeDocumentWindow("stubborn");
  bool refuse = true;
  // This runs before the window's own close handling. A veto without Skip ends the event here,
  // while Skip lets the normal close go on.
  stubborn->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
    if (refuse) {
      event.Veto();
    } else {
      event.Skip();
    }
  });
  // Close() returns false when the close was vetoed.
  EXPECT_FALSE(frame->Close());
  quillon_test::PumpFor(std::chrono::milliseconds(10));
  // An assertion, because the lines after it read members of the frame and make sense only if it
  // is still the main frame.
  ASSERT_EQ(GetMainFrame(), frame);
  // A refused shutdown has to leave the frame in working order: the flag is down again, and the
  // library and callback are still held.
  EXPECT_FALSE(frame->closing);
  EXPECT_NE(frame->appInterfaceLibrary, nullptr);
  EXPECT_NE(frame->applicationCallback, nullptr);

  // A window that closes later still posts its follow-up.
  CVORNChildFrame* other = MakeDocumentWindow("other");
  other->Close();
  EXPECT_TRUE(Pump([&] { return updates.count == 1; }));
  refuse = false;
}

TEST_F(CAppRunTest, SideWindowsLeaveTheClientAreaBelowTheFiltersToTheDocuments) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_NE(frame->appInterfaceLibrary, nullptr);
  ASSERT_NE(frame->filtersPanel, nullptr);
  ASSERT_NE(frame->sideLayoutWindow, nullptr);
  EXPECT_EQ(frame->filtersPanel->GetId(), 1900);
  EXPECT_EQ(frame->filtersPanel->GetName(), "layoutWindow");
  EXPECT_EQ(frame->sideLayoutWindow->GetId(), 1910);
  EXPECT_EQ(frame->sideLayoutWindow->GetName(), "layoutWindow");
  EXPECT_EQ(frame->sideLayoutWindow->GetAlignment(), wxLAYOUT_RIGHT);

  wxWindow* client = frame->GetClientWindow();
  const wxSize area = frame->GetClientSize();
  // The strip's fitted height, and below it a sideways scroll bar while the frame is narrower
  // than its controls.
  int strip = 0;
  // The layout may need several events, so the strip's height is read anew on each try. With an
  // area of 800 x 600 and a strip of 50, the client must lie at 0,50 and measure 800 x 550.
  EXPECT_TRUE(Pump([&] {
    strip = frame->filtersPanel->GetSize().y;
    return strip >= frame->filtersPanel->GetFittedHeight() &&
           client->GetRect() == wxRect(0, strip, area.x, area.y - strip);
  }))
      << "client " << client->GetRect().x << "," << client->GetRect().y << " "
      << client->GetRect().width << "x" << client->GetRect().height;

  // A drag of the Filters strip's sash to 300 x 40 makes it 40 pixels high.
  wxSashEvent drag(1900, wxSASH_BOTTOM);
  drag.SetEventObject(frame->filtersPanel);
  // Only the height counts for this strip: the client keeps the full width of the area, not 300.
  drag.SetDragRect(wxRect(0, 0, 300, 40));
  drag.SetDragStatus(wxSASH_STATUS_OK);
  // ProcessEvent runs the handler before it returns, so the new layout can be checked without
  // pumping.
  frame->GetEventHandler()->ProcessEvent(drag);
  EXPECT_EQ(client->GetPosition(), wxPoint(0, 40));
  EXPECT_EQ(client->GetSize(), wxSize(area.x, area.y - 40));

  wxSashEvent outOfRange(1900, wxSASH_BOTTOM);
  outOfRange.SetEventObject(frame->filtersPanel);
  outOfRange.SetDragRect(wxRect(0, 0, 300, 200));
  // With this status the drag must be ignored: the strip stays at 40 and does not grow to 200.
  outOfRange.SetDragStatus(wxSASH_STATUS_OUT_OF_RANGE);
  frame->GetEventHandler()->ProcessEvent(outOfRange);
  EXPECT_EQ(client->GetPosition(), wxPoint(0, 40));
}

TEST_F(CAppRunTest, ShutdownGivesBackTheLibrary) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_NE(frame->appInterfaceLibrary, nullptr);
  EXPECT_NE(frame->applicationCallback, nullptr);
  // Shutdown is called directly, so the frame is still there to be examined. No window refuses,
  // hence true, and the closing flag stays set, unlike after a refused close.
  EXPECT_TRUE(frame->Shutdown(false));
  EXPECT_EQ(frame->appInterfaceLibrary, nullptr);
  EXPECT_EQ(frame->applicationCallback, nullptr);
  EXPECT_TRUE(frame->closing);
}

// A whole run: what the user changed is in the settings file, and the next start uses it.
TEST_F(CAppRunTest, AFullRunKeepsGeometryAndSettings) {
  ASSERT_NE(Start(), nullptr);
  frame->SetSize(30, 40, 800, 600);
  // The new geometry may arrive through later events. Exit must wait for it, or the file could get
  // the old rectangle.
  ASSERT_TRUE(Pump([&] { return frame->GetLastNormalRect() == wxRect(30, 40, 800, 600); }));
  frame->displayMode = 3;
  frame->lastFilePath = wxString::FromUTF8("/tmp/Zähler");
  wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, 5006));
  FinishAfterClose();
  // No settings object is left from the first run, so what the second start shows has to come from
  // the file.
  EXPECT_EQ(GetAppSettings(), nullptr);
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("MAIN_WINDOW_POSITION=30,40\r\n"), std::string::npos);
  EXPECT_NE(ini.find("MAIN_WINDOW_SIZE=800,600\r\n"), std::string::npos);
  EXPECT_NE(ini.find("DISPLAY_MODE=3\r\n"), std::string::npos);
  // The umlaut is stored as the two UTF-8 bytes C3 A4. The escape ends before the h, which is no
  // hexadecimal digit.
  EXPECT_NE(ini.find("LAST_FILE_PATH=/tmp/Z\xc3\xa4hler\r\n"), std::string::npos);

  ASSERT_NE(Start(), nullptr);
  EXPECT_TRUE(Pump([&] { return frame->GetRect() == wxRect(30, 40, 800, 600); }))
      << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width
      << "x" << frame->GetRect().height;
  // Display mode 3 from the file shows as tool 1042 pressed and 1041 released.
  EXPECT_TRUE(frame->GetToolBar()->GetToolState(1042));
  EXPECT_FALSE(frame->GetToolBar()->GetToolState(1041));
  EXPECT_EQ(frame->lastFilePath, wxString::FromUTF8("/tmp/Z\xc3\xa4hler"));
}

TEST_F(CAppRunTest, AForeignHeaderGivesDefaultsAndACompleteFileAtExit) {
  WriteIni("Some other program; V.9\r\nDISPLAY_MODE=3\r\nEND_OF_FILE\r\n");
  ASSERT_NE(Start(), nullptr);
  // The line DISPLAY_MODE=3 under the foreign header is not taken over; 2 is the default.
  EXPECT_EQ(frame->displayMode, 2);
  Finish();
  EXPECT_EQ(ReadIni(), SettingsFileBytes(SVORNAppSettings{}));
}

}  // namespace
