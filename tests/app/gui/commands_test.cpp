// The main frame's commands as a user sends them from the menus and the toolbar: display modes
// and text options, the grid switch, mouse modes and the measure tools, the window commands,
// Add Files, pausing and stopping a drawing, the forwards to the view, About and Print Setup,
// and every command with no document window open.

#include <wx/choicdlg.h>
#include <wx/cmndata.h>
#include <wx/generic/prntdlgg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <fstream>

#include "application_interface.h"
#include "base_tool.h"
#include "child_canvas.h"
#include "layer_settings_wizard.h"
#include "drawer_thread.h"
#include "open_fixture.h"
#include "program_callback.h"
#include "quillon_version.h"
#include "sash_window_top.h"
#include "structures_dialog.h"

namespace {

namespace fs = std::filesystem;

const char kT10[] = "klayout/gds/t10.gds";
const char kFeatures[] = "synthetic/features.gds";

void SendCommand(wxWindow* window, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  window->ProcessWindowEvent(command);
}

wxMenuItem* ViewItem(CVORNChildFrame* window, int id) {
  wxMenuBar* bar = window->GetMenuBar();
  wxMenu* view = bar->GetMenu(static_cast<size_t>(bar->FindMenu("&View")));
  return view->FindItem(id);
}

// Answers the tool mode's "No measurement tool" box with OK while it lives and counts it: the
// view shows it at every activation in tool mode while no tool is open. Other dialogs go on to
// the test main's refusal.
class CToolBoxAnswerer : public wxModalDialogHook {
 public:
  CToolBoxAnswerer() { Register(); }
  ~CToolBoxAnswerer() override { Unregister(); }
  int boxes = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (dialog->GetTitle() != "No measurement tool") return wxID_NONE;
    ++boxes;
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

// Two document windows, each with a whole file; the second is active.
class CCommandsTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartOnWholeFiles(), nullptr);
  }
  void TearDown() override {
    CVORN2DDrawerThread::SetTestHold(false);
    COpenTest::TearDown();
  }
  // Opens the files in turn and pumps until every view has shown its first picture.
  void OpenWindows(std::vector<char const*> const& files) {
    size_t n = Windows().size();
    for (char const* file : files) {
      ASSERT_TRUE(OpenByCommand({CorpusFile(file)}, ++n)) << file;
      ASSERT_TRUE(WaitUntilQuiet(Windows().back()->GetCanvas())) << file;
    }
  }
  static bool WaitUntilQuiet(CVORNChildCanvas* view) {
    return quillon_test::PumpUntil(
        [&] {
          return !view->GetRedrawRequest() && view->GetImageState() != 1 && !view->IsDrawing() &&
                 !view->GetRefreshTimer().IsRunning();
        },
        std::chrono::milliseconds(20000));
  }
  wxToolBar* ToolBar() const { return frame->GetToolBar(); }
  bool Pressed(int id) const { return ToolBar()->GetToolState(id); }
};

struct SWorldRect {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  double Width() const { return xmax - xmin; }
  double Height() const { return ymax - ymin; }
  double CentreX() const { return (xmin + xmax) / 2; }
  double CentreY() const { return (ymin + ymax) / 2; }
};

SWorldRect VisibleWorld(CVORNChildCanvas* view) {
  SWorldRect r;
  view->GetVisibleWorldRect(r.xmin, r.ymin, r.xmax, r.ymax);
  return r;
}

// --- display changes and text options

TEST_F(CCommandsTest, DisplayChangesPressTheirToolsAndRedrawOnlyTheActiveView) {
  OpenWindows({kT10, kT10});
  CVORNChildCanvas* other = Windows()[0]->GetCanvas();
  CVORNChildCanvas* active = Windows()[1]->GetCanvas();
  struct SCase {
    int id;
    int displayMode;
    bool black;
    int pressed;
  };
  const SCase cases[] = {
      {1040, 1, false, 1040}, {1042, 3, false, 1042}, {1041, 2, false, 1041},
      {1046, 2, true, 1046},  {1045, 2, false, 1045},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.id);
    const int otherBefore = other->GetRenderCount();
    const int activeBefore = active->GetRenderCount();
    SendCommand(frame, c.id);
    EXPECT_EQ(frame->displayMode, c.displayMode);
    EXPECT_EQ(frame->displayForceToBlack, c.black);
    EXPECT_TRUE(Pressed(c.pressed));
    EXPECT_TRUE(Pump([&] { return active->GetRenderCount() > activeBefore; }));
    ASSERT_TRUE(WaitUntilQuiet(active));
    EXPECT_EQ(other->GetRenderCount(), otherBefore);
  }
  for (int id : {1040, 1042}) EXPECT_FALSE(Pressed(id)) << id;
  EXPECT_FALSE(Pressed(1046));
}

TEST_F(CCommandsTest, TextOptions) {
  OpenWindows({kT10});
  CVORNChildFrame* window = Windows()[0];
  CVORNChildCanvas* view = window->GetCanvas();

  // Restore Default with neither flag set draws nothing.
  int before = view->GetRenderCount();
  SendCommand(frame, 1133);
  EXPECT_FALSE(view->GetRedrawRequest());
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(view->GetRenderCount(), before);

  // Hide Text flips its flag, and Ignore Rotation cannot be chosen while text is hidden.
  SendCommand(frame, 1131);
  EXPECT_TRUE(frame->hideText);
  EXPECT_TRUE(ViewItem(window, 1131)->IsChecked());
  EXPECT_FALSE(ViewItem(window, 1132)->IsEnabled());
  ASSERT_TRUE(WaitUntilQuiet(view));
  SendCommand(frame, 1132);
  EXPECT_TRUE(frame->displayIgnoreTextTransformations);
  EXPECT_TRUE(ViewItem(window, 1132)->IsChecked());
  ASSERT_TRUE(WaitUntilQuiet(view));

  // With a flag set, Restore Default clears both and draws.
  before = view->GetRenderCount();
  SendCommand(frame, 1133);
  EXPECT_FALSE(frame->hideText);
  EXPECT_FALSE(frame->displayIgnoreTextTransformations);
  EXPECT_TRUE(ViewItem(window, 1132)->IsEnabled());
  EXPECT_FALSE(ViewItem(window, 1131)->IsChecked());
  EXPECT_TRUE(Pump([&] { return view->GetRenderCount() > before; }));

  SendCommand(frame, 1132);
  EXPECT_TRUE(frame->displayIgnoreTextTransformations);
  SendCommand(frame, 1132);
  EXPECT_FALSE(frame->displayIgnoreTextTransformations);
}

// The menu as "id label kind checked enabled" lines, "---" for a separator.
std::string DumpPopup(wxMenu& menu) {
  std::string out;
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) {
      out += "---\n";
      continue;
    }
    out += std::to_string(item->GetId()) + " " + item->GetItemLabel().ToStdString() +
           (item->IsCheckable() ? (item->IsChecked() ? " check on" : " check off") : " normal") +
           (item->IsEnabled() ? " enabled" : " disabled") +
           (item->GetHelp().empty() ? "" : " help") + "\n";
  }
  return out;
}

TEST_F(CAppRunTest, TextParametersPopup) {
  ASSERT_NE(Start(), nullptr);
  std::vector<std::string> shown;
  frame->textParametersPopup = [&](wxMenu& menu) {
    // The tool is still pressed while the menu is up.
    shown.push_back(DumpPopup(menu) + (frame->GetToolBar()->GetToolState(1134) ? "pressed" : ""));
  };
  struct SCase {
    bool hideText;
    bool ignoreRotation;
    char const* menu;
  };
  const SCase cases[] = {
      {false, false,
       "1131 &Hide Text check off enabled\n1132 &Ignore Rotation check off enabled\n---\n"
       "1133 &Restore Default normal enabled\n"},
      {false, true,
       "1131 &Hide Text check off enabled\n1132 &Ignore Rotation check on enabled\n---\n"
       "1133 &Restore Default normal enabled\n"},
      {true, true,
       "1131 &Hide Text check on enabled\n1132 &Ignore Rotation check on disabled\n---\n"
       "1133 &Restore Default normal enabled\n"},
  };
  for (SCase const& c : cases) {
    shown.clear();
    frame->hideText = c.hideText;
    frame->displayIgnoreTextTransformations = c.ignoreRotation;
    frame->GetToolBar()->ToggleTool(1134, true);
    SendCommand(frame, 1134);
    EXPECT_EQ(shown, std::vector<std::string>{std::string(c.menu) + "pressed"});
    EXPECT_FALSE(frame->GetToolBar()->GetToolState(1134));
  }
  std::unique_ptr<wxMenu> built(frame->CreateTextParametersMenu());
  EXPECT_EQ(built->GetMenuItemCount(), 4u);
}

// --- grid

TEST_F(CCommandsTest, GridSwitchShowsInTheToolAndInEveryWindowsMenu) {
  OpenWindows({kT10, kT10});
  CVORNChildCanvas* active = Windows()[1]->GetCanvas();
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    SendCommand(frame, 1136);
    {
      wxCriticalSectionLocker lock(frame->gridLock);
      EXPECT_EQ(frame->gridShown, shown);
    }
    EXPECT_EQ(Pressed(1136), shown);
    for (CVORNChildFrame* window : Windows()) EXPECT_EQ(ViewItem(window, 1136)->IsChecked(), shown);
    // A repaint of the buffer, with the grid drawn over it: no new rendering.
    EXPECT_FALSE(active->GetRedrawRequest());
  }
}

TEST_F(CCommandsTest, AWindowOpenedWhileTheGridShowsHasItsGridItemChecked) {
  OpenWindows({kT10});
  SendCommand(frame, 1136);
  OpenWindows({kT10});
  ASSERT_EQ(Windows().size(), 2u);
  EXPECT_TRUE(Pressed(1136));
  for (CVORNChildFrame* window : Windows()) EXPECT_TRUE(ViewItem(window, 1136)->IsChecked());

  SendCommand(frame, 1136);
  OpenWindows({kT10});
  EXPECT_FALSE(Pressed(1136));
  for (CVORNChildFrame* window : Windows()) EXPECT_FALSE(ViewItem(window, 1136)->IsChecked());
}

// --- mouse modes and measure tools

TEST_F(CCommandsTest, MouseModes) {
  OpenWindows({kT10, kT10});
  CVORNChildCanvas* first = Windows()[0]->GetCanvas();
  CVORNChildCanvas* second = Windows()[1]->GetCanvas();
  ASSERT_EQ(frame->GetActiveDocumentWindow(), Windows()[1]);

  // Pan changes only the active view.
  const int firstBefore = first->GetAppliedMouseMode();
  ASSERT_NE(firstBefore, 2);
  SendCommand(frame, 1121);
  EXPECT_EQ(second->GetAppliedMouseMode(), 2);
  EXPECT_EQ(second->GetAppliedCursorId(), wxCURSOR_HAND);
  EXPECT_EQ(first->GetAppliedMouseMode(), firstBefore);

  // The next window takes the mode as it becomes active; then zoom reaches both views, the
  // one left behind too.
  SendCommand(frame, 1502);
  ASSERT_TRUE(Pump([&] { return frame->GetActiveDocumentWindow() == Windows()[0]; }));
  EXPECT_EQ(first->GetAppliedMouseMode(), 2);
  SendCommand(frame, 1120);
  for (CVORNChildCanvas* view : {first, second}) {
    EXPECT_EQ(view->GetAppliedMouseMode(), 1);
    EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_ARROW);
  }

  struct SCase {
    int id;
    int mode;
    int tool;
  };
  const SCase cases[] = {{1121, 2, 1121}, {1120, 1, 1120}, {1122, 4, 1122}, {1124, 5, 1124}};
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.id);
    SendCommand(frame, c.id);
    EXPECT_EQ(frame->mouseMode, c.mode);
    EXPECT_TRUE(Pressed(c.tool));
  }
}

TEST_F(CCommandsTest, DistanceAndTheToolCombo) {
  OpenWindows({kT10});
  wxComboBox* combo = frame->measureToolCombo;
  ASSERT_NE(combo, nullptr);
  int toolModes = 0;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { ++toolModes; event.Skip(); }, 1126);
  // The distance tool opens, so the tool mode asks for no tool.
  CToolBoxAnswerer answerer;

  combo->SetSelection(2);
  SendCommand(frame, 1210);
  EXPECT_EQ(combo->GetSelection(), 0);
  EXPECT_EQ(frame->mouseMode, 3);
  EXPECT_TRUE(Pressed(1126));
  EXPECT_TRUE(Pump([&] { return toolModes == 1; }));
  EXPECT_EQ(frame->mouseMode, 3);

  // "Fill Ratio" opens nothing (the test main fails any dialog) and still sets the tool mode.
  frame->mouseMode = 1;
  combo->SetSelection(2);
  wxCommandEvent choice(wxEVT_COMBOBOX, 1127);
  choice.SetInt(2);
  frame->ProcessWindowEvent(choice);
  EXPECT_EQ(frame->mouseMode, 3);
  EXPECT_TRUE(Pump([&] { return toolModes == 2; }));
  EXPECT_EQ(combo->GetSelection(), 2);
  EXPECT_EQ(answerer.boxes, 0);
  CVORNChildFrame* active = dynamic_cast<CVORNChildFrame*>(frame->GetActiveChild());
  ASSERT_NE(active, nullptr);
  ASSERT_NE(active->GetCanvas()->GetTool(), nullptr);
  EXPECT_EQ(active->GetCanvas()->GetTool()->GetClassInfo()->GetClassName(),
            wxString("CVORNMeasureDistanceDialogBas"));
  EXPECT_EQ(quillon_test::RefusedDialogCount(), 0);
}

// --- windows

TEST_F(CCommandsTest, CloseTheActiveWindowAndThenAll) {
  OpenWindows({kT10, kT10, kT10, kT10});
  std::vector<CVORNChildFrame*> windows = Windows();
  // Pan reaches only the active view: the window that follows it has not applied it yet.
  SendCommand(frame, 1121);
  ASSERT_EQ(windows[3]->GetCanvas()->GetAppliedMouseMode(), 2);
  for (int i = 0; i < 3; ++i) ASSERT_NE(windows[i]->GetCanvas()->GetAppliedMouseMode(), 2) << i;

  wxWeakRef<CVORNChildFrame> closed(windows[3]);
  SendCommand(frame, 1500);
  EXPECT_FALSE(closed);
  ASSERT_EQ(Windows().size(), 3u);
  EXPECT_EQ(Windows(), (std::vector<CVORNChildFrame*>{windows[0], windows[1], windows[2]}));
  CVORNChildFrame* next = frame->GetActiveDocumentWindow();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetCanvas()->GetAppliedMouseMode(), 2);
  EXPECT_EQ(next->GetCanvas()->GetAppliedCursorId(), wxCURSOR_HAND);
  quillon_test::PumpFor(std::chrono::milliseconds(30));

  SendCommand(frame, 1501);
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(frame->GetActiveChild(), nullptr);
  // The frame takes the updates the closed windows queued, with nothing left to update.
  EXPECT_TRUE(Pump([&] { return !ToolBar()->GetToolEnabled(1150); }));
  SendCommand(frame, 1500);
}

TEST_F(CCommandsTest, NextAndPreviousGoRoundTheWindows) {
  OpenWindows({kT10, kT10, kT10});
  std::vector<CVORNChildFrame*> windows = Windows();
  ASSERT_EQ(frame->GetActiveDocumentWindow(), windows[2]);
  const std::pair<int, int> steps[] = {{1502, 0}, {1502, 1}, {1503, 0}, {1503, 2}, {1503, 1}};
  for (auto const& [id, expected] : steps) {
    SendCommand(frame, id);
    EXPECT_TRUE(Pump([&] { return frame->GetActiveDocumentWindow() == windows[expected]; }))
        << id << " to " << expected;
  }
}

TEST_F(CCommandsTest, WindowList) {
  OpenWindows({kT10, kFeatures});
  std::vector<CVORNChildFrame*> windows = Windows();
  wxArrayString seenTitles;
  int seenSelection = -1;
  wxString seenMessage;
  wxString seenCaption;
  wxTEST_DIALOG(SendCommand(frame, 1504), CAnswer<wxSingleChoiceDialog>([&](wxSingleChoiceDialog* d) {
                  seenSelection = d->GetSelection();
                  seenCaption = d->GetTitle();
                  for (wxWindow* child : d->GetChildren()) {
                    if (auto* list = dynamic_cast<wxListBox*>(child)) seenTitles = list->GetStrings();
                    if (auto* text = dynamic_cast<wxStaticText*>(child)) seenMessage = text->GetLabel();
                  }
                  d->SetSelection(0);
                  return wxID_OK;
                }));
  EXPECT_EQ(seenSelection, 1);
  EXPECT_EQ(seenMessage, "Select window:");
  EXPECT_EQ(seenCaption, "Windows");
  wxArrayString titles;
  titles.Add("t10.gds");
  titles.Add("features.gds");
  EXPECT_EQ(seenTitles, titles);
  EXPECT_TRUE(Pump([&] { return frame->GetActiveDocumentWindow() == windows[0]; }));

  // Cancel changes nothing.
  wxTEST_DIALOG(SendCommand(frame, 1504), CAnswer<wxSingleChoiceDialog>([](wxSingleChoiceDialog* d) {
                  d->SetSelection(1);
                  return wxID_CANCEL;
                }));
  quillon_test::PumpFor(std::chrono::milliseconds(30));
  EXPECT_EQ(frame->GetActiveDocumentWindow(), windows[0]);

  // With no document window the list is not shown (the test main fails any dialog).
  SendCommand(frame, 1501);
  SendCommand(frame, 1504);
  EXPECT_EQ(quillon_test::RefusedDialogCount(), 0);
}

// --- Add Files

TEST_F(CCommandsTest, AddFilesLoadsEachGoodFileAndRemembersTheLastDirectory) {
  OpenWindows({kT10});
  CVORNChildCanvas* view = Windows()[0]->GetCanvas();
  const fs::path dirs[] = {home / "first", home / "second", home / "third"};
  for (fs::path const& dir : dirs) fs::create_directories(dir);
  fs::copy_file(Corpus() + "/" + kT10, dirs[0] / "a.gds");
  // Gone by the time it is loaded: the load fails without a question.
  std::ofstream(dirs[1] / "b.gds") << "deleted\n";
  fs::remove(dirs[1] / "b.gds");
  fs::copy_file(Corpus() + "/" + kFeatures, dirs[2] / "c.gds");

  // Cancel changes nothing.
  frame->lastFilePath = "/before";
  chooser->accept = false;
  SendCommand(frame, 1060);
  EXPECT_EQ(chooser->calls, 2);
  EXPECT_EQ(chooser->seenMessage, "Add files");
  EXPECT_EQ(chooser->seenDirectory, "/before");
  EXPECT_EQ(view->GetApplicationInterface()->GetNumFiles(), 1);
  EXPECT_EQ(frame->lastFilePath, "/before");

  chooser->accept = true;
  chooser->answer.clear();
  for (int i = 0; i < 3; ++i) {
    chooser->answer.Add(wxString::FromUTF8((dirs[i] / std::string(1, char('a' + i))).string() + ".gds"));
  }
  SendCommand(frame, 1060);
  EXPECT_EQ(view->GetApplicationInterface()->GetNumFiles(), 3);
  EXPECT_EQ(frame->lastFilePath, wxString::FromUTF8(dirs[2].string()));
  EXPECT_TRUE(WaitUntilQuiet(view));

  // Only with a document window.
  SendCommand(frame, 1501);
  SendCommand(frame, 1060);
  EXPECT_EQ(chooser->calls, 3);
}

// Notes, as each load reports the type of its file, whether the view is still drawing.
class CLoadWatch : public CVORNApplicationCallback {
 public:
  explicit CLoadWatch(CVORNChildCanvas* view) : view(view) {}
  bool SetFileType(int type) override {
    drawingAtLoad.push_back(view->IsDrawing() || CVORN2DDrawerThread::GetHeldCount() > 0);
    return CVORNApplicationCallback::SetFileType(type);
  }
  std::vector<bool> drawingAtLoad;

 private:
  CVORNChildCanvas* view;
};

TEST_F(CCommandsTest, AddFilesWhileTheViewDraws) {
  CVORN2DDrawerThread::SetTestHold(true);
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 1));
  CVORNChildCanvas* view = Windows()[0]->GetCanvas();
  ASSERT_TRUE(Pump([&] { return CVORN2DDrawerThread::GetHeldCount() == 1 && view->IsDrawing(); }));

  // The frame's own callback comes back, and the windows go, before the watch does: the
  // document keeps the callback of its last load.
  CLoadWatch watch(view);
  CVORNApplicationCallback* own = frame->applicationCallback;
  frame->applicationCallback = &watch;
  struct SRestore {
    CVORNParentFrame* frame;
    CVORNApplicationCallback* own;
    ~SRestore() {
      CVORN2DDrawerThread::SetTestHold(false);
      frame->applicationCallback = own;
      SendCommand(frame, 1501);
    }
  } restore{frame, own};

  const int before = view->GetRenderCount();
  chooser->answer.clear();
  chooser->answer.Add(CorpusFile(kT10));
  SendCommand(frame, 1060);
  ASSERT_FALSE(watch.drawingAtLoad.empty());
  EXPECT_EQ(std::count(watch.drawingAtLoad.begin(), watch.drawingAtLoad.end(), true), 0);
  EXPECT_EQ(view->GetApplicationInterface()->GetNumFiles(), 2);

  // The view draws the grown document.
  EXPECT_TRUE(Pump([&] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_TRUE(WaitUntilQuiet(view));
  EXPECT_GT(view->GetRenderCount(), before);
  EXPECT_EQ(view->GetImageState(), 0);
}

// --- drawing control

TEST_F(CCommandsTest, PauseResumeAndStopARunningDrawing) {
  CVORN2DDrawerThread::SetTestHold(true);
  ASSERT_TRUE(OpenByCommand({CorpusFile(kFeatures)}, 1));
  CVORNChildCanvas* view = Windows()[0]->GetCanvas();
  // As soon as the drawing runs (its 1660 has been handled) and before its final picture.
  ASSERT_TRUE(Pump([&] {
    return CVORN2DDrawerThread::GetHeldCount() == 1 && ToolBar()->GetToolEnabled(1105);
  }));
  EXPECT_TRUE(ToolBar()->GetToolEnabled(1106));

  SendCommand(frame, 1105);
  EXPECT_TRUE(view->IsDrawingPaused());
  EXPECT_TRUE(Pressed(1105));
  SendCommand(frame, 1105);
  EXPECT_FALSE(view->IsDrawingPaused());
  EXPECT_FALSE(Pressed(1105));

  SendCommand(frame, 1106);
  EXPECT_FALSE(view->IsDrawing());
  EXPECT_TRUE(Pump([&] {
    return !ToolBar()->GetToolEnabled(1105) && !ToolBar()->GetToolEnabled(1106);
  }));
  EXPECT_FALSE(Pressed(1105));
}

// --- forwards

TEST_F(CCommandsTest, ForwardedCommands) {
  OpenWindows({kT10});
  CVORNChildCanvas* view = Windows()[0]->GetCanvas();
  for (int id : {1100, 1110}) {
    SCOPED_TRACE(id);
    const int before = view->GetRenderCount();
    SendCommand(frame, id);
    EXPECT_TRUE(Pump([&] { return view->GetRenderCount() > before; }));
    ASSERT_TRUE(WaitUntilQuiet(view));
  }

  // The zooms about the centre of the view: each step's visible world rectangle, as a part of
  // the fitted one. The scroll unit and the scroll bars that come and go shift it by a few
  // pixels.
  const SWorldRect fit = VisibleWorld(view);
  ASSERT_GT(fit.Width(), 0.0);
  ASSERT_GT(fit.Height(), 0.0);
  struct SStep {
    int id;
    double part;
  };
  const SStep steps[] = {{1111, 0.5},  {1112, 1.0}, {1111, 0.5},
                         {1111, 0.25}, {1112, 0.5}, {1110, 1.0}};
  const double dx = 0.02 * fit.Width();
  const double dy = 0.02 * fit.Height();
  for (size_t i = 0; i < std::size(steps); ++i) {
    SStep const& step = steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i << ": " << step.id);
    SendCommand(frame, step.id);
    const SWorldRect seen = VisibleWorld(view);
    EXPECT_NEAR(seen.Width(), step.part * fit.Width(), dx);
    EXPECT_NEAR(seen.Height(), step.part * fit.Height(), dy);
    EXPECT_NEAR(seen.CentreX(), fit.CentreX(), dx);
    EXPECT_NEAR(seen.CentreY(), fit.CentreY(), dy);
    ASSERT_TRUE(WaitUntilQuiet(view));
  }

  bool structuresShown = false;
  wxTEST_DIALOG(SendCommand(frame, 1150), CAnswer<CVORNStructuresDialog>([&](CVORNStructuresDialog*) {
                  structuresShown = true;
                  return wxID_OK;
                }));
  EXPECT_TRUE(structuresShown);

  // The Filters strip: hidden at no height, shown again at its fitted height.
  CVORNSashWindowTop* strip = frame->filtersPanel;
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(frame->filtersShown);
  const int fitted = strip->GetFittedHeight();
  SendCommand(frame, 1905);
  EXPECT_FALSE(frame->filtersShown);
  EXPECT_TRUE(Pump([&] { return strip->GetSize().y == 0 || !strip->IsShown(); }));
  SendCommand(frame, 1905);
  EXPECT_TRUE(frame->filtersShown);
  EXPECT_TRUE(Pump([&] { return strip->IsShown() && strip->GetSize().y >= fitted; }));

  // No zoom history, and no tools of these kinds.
  frame->UpdateCommandStates();
  for (int id : {1114, 1115, 1116, 1117}) {
    SendCommand(frame, id);
    EXPECT_FALSE(ToolBar()->GetToolEnabled(id)) << id;
    EXPECT_FALSE(ViewItem(Windows()[0], id)->IsEnabled()) << id;
  }
  for (int id : kUnspecifiedTools) {
    SendCommand(frame, id);
    wxMenuItem* item = Windows()[0]->GetMenuBar()->FindItem(id);
    ASSERT_NE(item, nullptr) << id;
    EXPECT_FALSE(item->IsEnabled()) << id;
  }
  EXPECT_EQ(quillon_test::RefusedDialogCount(), 0);
}

// --- About and Print Setup

TEST_F(CAppRunTest, About) {
  ASSERT_NE(Start(), nullptr);
  wxString message;
  wxString caption;
  long style = 0;
  wxTEST_DIALOG(SendCommand(frame, 5014), CAnswer<wxMessageDialog>([&](wxMessageDialog* d) {
                  message = d->GetMessage();
                  caption = d->GetCaption();
                  style = d->GetMessageDialogStyle();
                  return wxID_OK;
                }));
  EXPECT_EQ(message, "Quillon -- Version " QUILLON_VERSION "\n\nCorvanex, Inc.");
  EXPECT_EQ(caption, "About Quillon");
  EXPECT_EQ(style & (wxOK | wxCANCEL | wxYES_NO), wxOK);
  EXPECT_TRUE(style & wxCENTRE);
  EXPECT_EQ(style & wxICON_MASK, wxICON_NONE);
}

TEST_F(CAppRunTest, PrintSetupReplacesThePaperOnlyOnOk) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(frame->printData->GetPaperId(), wxPAPER_LETTER);
  struct SCase {
    int answer;
    wxPaperSize expected;
  };
  for (SCase const& c : {SCase{wxID_CANCEL, wxPAPER_LETTER}, SCase{wxID_OK, wxPAPER_A4}}) {
    wxPaperSize seen = wxPAPER_NONE;
    wxTEST_DIALOG(SendCommand(frame, 5011),
                  CAnswer<wxGenericPageSetupDialog>([&](wxGenericPageSetupDialog* d) {
                    seen = d->GetPageSetupDialogData().GetPrintData().GetPaperId();
                    d->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
                    return c.answer;
                  }));
    EXPECT_EQ(seen, wxPAPER_LETTER);
    EXPECT_EQ(frame->printData->GetPaperId(), c.expected) << c.answer;
  }
}

// --- no document window

TEST_F(CAppRunTest, EveryCommandWithoutADocumentWindow) {
  ASSERT_NE(Start(), nullptr);
  int popups = 0;
  frame->textParametersPopup = [&](wxMenu&) { ++popups; };
  const int ids[] = {1060, 1002, 1008, 1005, 1009, 5010, 5013, 1330, 1100, 1110, 1111, 1112,
                     1114, 1115, 1116, 1117, 1131, 1132, 1133, 1134, 1040, 1041, 1042, 1045,
                     1046, 1136, 1137, 1150, 1160, 1123, 1120, 1121, 1122, 1124, 1126, 1125,
                     1370, 1210, 1220, 1240, 1260, 1270, 1275, 1360, 1361, 1105, 1106, 1905,
                     1500, 1501, 1502, 1503, 1504, 1650, 1660, 1661, 1662, 1663, 1664, 1665,
                     1666, 1667, 1700};
  for (int id : ids) PostCommandTo(frame, id);
  wxQueueEvent(frame, new wxCommandEvent(wxEVT_COMBOBOX, 1127));
  quillon_test::PumpFor(std::chrono::milliseconds(100));

  // Only the frame's own values changed: the last display mode, black display, both text
  // flags set and then restored, the grid on, the Filters strip hidden.
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(frame->displayMode, 3);
  EXPECT_TRUE(frame->displayForceToBlack);
  EXPECT_FALSE(frame->hideText);
  EXPECT_FALSE(frame->displayIgnoreTextTransformations);
  {
    wxCriticalSectionLocker lock(frame->gridLock);
    EXPECT_TRUE(frame->gridShown);
  }
  EXPECT_TRUE(frame->GetToolBar()->GetToolState(1136));
  // Markup (1125) set 6, then Distance and its variant the tool mode; the queued 1126 and
  // the combo need a document window.
  EXPECT_EQ(frame->mouseMode, 3);
  EXPECT_FALSE(frame->filtersShown);
  EXPECT_TRUE(frame->GetDocumentWindows().empty());
  EXPECT_EQ(quillon_test::RefusedDialogCount(), 0);
  // Edit Layer Settings (1005) opened the one modeless window of the list, the wizard.
  std::vector<CVORNLayerSettingsWizard*> wizards;
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* wizard = dynamic_cast<CVORNLayerSettingsWizard*>(window)) wizards.push_back(wizard);
  }
  ASSERT_EQ(wizards.size(), 1u);
  EXPECT_TRUE(wizards[0]->IsShown());
  wizards[0]->Close();
}

}  // namespace
