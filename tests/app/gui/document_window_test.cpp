// Document windows as the main frame makes them: the menu bar, the canvas, the forwards of a
// window without a canvas, activation and closing, the wheel, and the markup toolbar.

#include <wx/weakref.h>

#include <wx/stockitem.h>

#include <map>

#include "child_canvas.h"
#include "markup_controller.h"
#include "open_fixture.h"

namespace {

// A menu as text: one line per item, "id label kind" with the kind n(ormal) or c(heck),
// "---" for a separator, a submenu's items indented under it. Items have no help text of
// their own; the toolkit gives its stock commands (open, exit, about) theirs.
void DumpMenu(wxMenu* menu, std::string const& indent, std::string& out) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    // A separator has no label worth printing, so it is written and left before the item code
    // below.
    if (item->IsSeparator()) {
      out += indent + "---\n";
      continue;
    }
    // GetItemLabel keeps the mnemonic ampersand and the tab before the shortcut, so a changed
    // shortcut changes the dump.
    out += indent + std::to_string(item->GetId()) + " " + item->GetItemLabel().ToStdString() +
           " " + (item->IsCheck() ? "c" : "n") + "\n";
    // Item 5000 is wxID_OPEN and is expected to carry the toolkit's text; 1060 is not a stock id
    // and is expected to carry none.
    const wxString stockHelp = wxIsStockID(item->GetId()) ? wxGetStockHelpString(item->GetId())
                                                          : wxString();
    // Written only on a mismatch. The expected text has no such line, so a stray help text fails
    // the comparison.
    if (item->GetHelp() != stockHelp) out += indent + "  help: " + item->GetHelp().ToStdString() + "\n";
    // The parent item is already written, so its children follow it, two spaces deeper at each
    // level.
    if (item->GetSubMenu() != nullptr) DumpMenu(item->GetSubMenu(), indent + "  ", out);
  }
}

// Puts each menu's title in brackets and starts its items two spaces in, the layout kDocumentMenus
// is written in.
std::string DumpMenuBar(wxMenuBar* bar) {
  std::string out;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
    out += "[" + bar->GetMenuLabel(i).ToStdString() + "]\n";
    DumpMenu(bar->GetMenu(i), "  ", out);
  }
  return out;
}

// The gaps before the shortcuts are real tabs and must stay so. The recent files expect a.gds in
// the first place and three empty names: the label "&2  " followed by " n" gives three spaces in a
// row.
const char kDocumentMenus[] = R"([&File]
  5000 &Open...	Ctrl-X n
  1060 &Add Files...	Ctrl-F n
  ---
  1002 Load &Layer Settings... n
  1008 Save La&yer Settings... n
  1005 &Edit Layer Settings... n
  ---
  1009 Save P&icture... n
  ---
  5010 &Print...	Ctrl-P n
  5011 Print &Setup... n
  5013 Print Pre&view...	Ctrl-V n
  ---
  1020 Recent &Files n
    1021 &1  a.gds n
    1022 &2   n
    1023 &3   n
    1024 &4   n
  ---
  1330 Co&nvert... n
  ---
  5006 E&xit	Alt-X n
[&View]
  1100 &Refresh	Ctrl-R n
  ---
  1110 Zoom &Fit	Ctrl-Z n
  1111 Zoom &X2	+ n
  1112 &Zoom 1/2	- n
  ---
  1114 Zoom &Initial n
  1115 Zoom &Previous n
  1116 Zoom &Next n
  1117 Zoom &Last n
  ---
  1130 &Text n
    1131 &Hide Text c
    1132 &Ignore Rotation c
    ---
    1133 &Restore Default n
  ---
  1135 &Grid n
    1136 &Enable	Ctrl-G c
    1137 &Options... n
[&Tools]
  1155 &Options...	Ctrl-O n
  ---
  1150 &Structures/Blocks...	Ctrl-S n
  1160 &Layers...	Ctrl-L n
  ---
  1123 &Bird's Eye...	Ctrl-B n
  ---
  1180 M&ouse Modes n
    1120 &Zoom Mode n
    1121 &Pan Mode n
    1122 Magnifying &Glass Mode n
    1124 Magnifying &Window Mode n
    1126 &Tool Mode n
    1125 &Markup Mode n
  ---
  1200 &Measure n
    1210 &Distance...	Ctrl-D n
    1240 &Angle...	Ctrl-A n
    1260 Fill Ra&tio...	Ctrl-T n
    1270 &Entity Info...	Ctrl-E n
    1275 Entity &Counter... n
  ---
  1330 &Convert... n
  ---
  1360 GDS Boo&lean... n
  1361 GDS Com&pare... n
[&Window]
  1500 Cl&ose n
  1501 Close &All n
  ---
  1502 &Next n
  1503 &Previous n
  ---
  1504 &Windows... n
[&Help]
  5014 &About...	F1 n
)";

// A window made as an open makes it, shown and active.
CVORNChildFrame* MakeWindowWithCanvas(CVORNParentFrame* frame, wxString const& title) {
  // The canvas is attached before the window is shown and activated, so activation already finds
  // it there.
  CVORNChildFrame* window = frame->CreateDocumentWindow(frame, title);
  window->SetCanvas(frame->CreateCanvas(window));
  window->Show();
  window->Activate();
  // Activation may complete only through later events, so wait until the frame reports this window
  // as active.
  Pump([&] { return frame->GetActiveChild() == window; });
  return window;
}

// Handles the command synchronously, so its effects can be checked on the next line. No tool is
// clicked, so a pressed state seen afterwards was set by the program and not by the toolkit.
void SendCommand(wxWindow* window, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  window->ProcessWindowEvent(command);
}

// FindItem also searches submenus but gives null for an unknown id, so the id must exist in the
// bar.
bool Checked(wxMenuBar* bar, int id) { return bar->FindItem(id)->IsChecked(); }

TEST_F(COpenTest, DocumentWindowMenuBar) {
  ASSERT_NE(Start(), nullptr);
  // Set before the window is made, so that its new menu bar already lists the name.
  frame->lastLoadedFiles[0] = {"a.gds", "/d1/"};
  CVORNChildFrame* window = MakeWindowWithCanvas(frame, "doc");
  wxMenuBar* bar = window->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(DumpMenuBar(bar), kDocumentMenus);
  EXPECT_FALSE(Checked(bar, 1131));
  EXPECT_FALSE(Checked(bar, 1136));
  EXPECT_EQ(window->GetTitle(), "doc");

  // A window made while text is hidden shows it at once; the grid starts unchecked.
  frame->hideText = true;
  // Shows up as the check on 1132, Ignore Rotation.
  frame->displayIgnoreTextTransformations = true;
  CVORNChildFrame* second = MakeWindowWithCanvas(frame, "doc2");
  EXPECT_TRUE(Checked(second->GetMenuBar(), 1131));
  EXPECT_TRUE(Checked(second->GetMenuBar(), 1132));
  EXPECT_FALSE(Checked(second->GetMenuBar(), 1136));

  // Relabelling reaches the frame's own menu bar and every window's.
  frame->AddToRecentFiles(wxFileName("/d2/b.gds"));
  // The new file takes the first place and moves a.gds to the second, also in the two window menu
  // bars that existed before the change.
  for (wxMenuBar* menus : {frame->GetMenuBar(), bar, second->GetMenuBar()}) {
    EXPECT_EQ(menus->GetLabel(1021), "&1  b.gds");
    EXPECT_EQ(menus->GetLabel(1022), "&2  a.gds");
  }
}

TEST_F(COpenTest, CanvasesAreNumberedAndScrolledInTenPixelUnits) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* first = MakeWindowWithCanvas(frame, "one");
  CVORNChildFrame* second = MakeWindowWithCanvas(frame, "two");
  EXPECT_EQ(first->GetCanvas()->GetViewId(), 0);
  EXPECT_EQ(second->GetCanvas()->GetViewId(), 1);
  first->Close();
  // Closing finishes through the event loop; wait until the frame has dropped the window before
  // making the next one.
  Pump([&] { return frame->GetDocumentWindows().size() == 1; });
  CVORNChildFrame* third = MakeWindowWithCanvas(frame, "three");
  // The closed window's 0 is not given out again and the count goes on: 0, 1, then 2.
  EXPECT_EQ(third->GetCanvas()->GetViewId(), 2);

  CVORNChildCanvas* canvas = third->GetCanvas();
  EXPECT_EQ(canvas->GetName(), "panel");
  EXPECT_EQ(canvas->GetParent(), third);
  int unitX = 0;
  int unitY = 0;
  canvas->GetScrollPixelsPerUnit(&unitX, &unitY);
  EXPECT_EQ(unitX, 10);
  EXPECT_EQ(unitY, 10);
  // Without a parent window no canvas is made, and the caller gets null.
  EXPECT_EQ(frame->CreateCanvas(nullptr), nullptr);
}

TEST_F(COpenTest, AWindowWithoutCanvasForwardsNothing) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* window = MakeDocumentWindow("bare");
  // Each entry pairs a name with a call that returns whether the window could pass it on. A new
  // forward that needs the canvas belongs in this table.
  const std::pair<char const*, std::function<bool()>> forwards[] = {
      {"AddFile", [&] { return window->AddFile("x.gds"); }},
      {"SavePicture", [&] { return window->SavePicture(); }},
      {"PrintWholeDocument", [&] { return window->PrintWholeDocument(); }},
      {"PrintScreen", [&] { return window->PrintScreen(); }},
      {"PrintWithOptions", [&] { return window->PrintWithOptions(); }},
      {"PrintPreview", [&] { return window->PrintPreview(); }},
      {"ShowStructuresWindow", [&] { return window->ShowStructuresWindow(); }},
      {"ShowLayersDialog", [&] { return window->ShowLayersDialog(); }},
      {"ShowBirdsEye", [&] { return window->ShowBirdsEye(); }},
      {"ShowDistanceTool", [&] { return window->ShowDistanceTool(); }},
      {"ShowMeasureToolVariant", [&] { return window->ShowMeasureToolVariant(); }},
      {"ShowConvertWindow", [&] { return window->ShowConvertWindow(); }},
      {"RefreshView", [&] { return window->RefreshView(); }},
      {"StopRefreshing", [&] { return window->StopRefreshing(); }},
      {"IsDrawing", [&] { return window->IsDrawing(); }},
      {"IsDrawingPaused", [&] { return window->IsDrawingPaused(); }},
      {"TogglePauseRefreshing", [&] { return window->TogglePauseRefreshing(); }},
      {"ZoomFit", [&] { return window->ZoomFit(); }},
      {"ZoomX2", [&] { return window->ZoomX2(); }},
      {"ZoomHalf", [&] { return window->ZoomHalf(); }},
      {"CanZoomPrevious", [&] { return window->CanZoomPrevious(); }},
      {"CanZoomNext", [&] { return window->CanZoomNext(); }},
      {"ApplyMouseMode", [&] { return window->ApplyMouseMode(); }},
      {"RefreshDisplay", [&] { return window->RefreshDisplay(true); }},
      {"OpenMarkupTools", [&] { return window->OpenMarkupTools(); }},
      {"UpdateMarkupToolBar", [&] { return window->UpdateMarkupToolBar(); }},
      {"LoadLayerSettingsFile", [&] { return window->LoadLayerSettingsFile("x.lsm"); }},
  };
  // All calls share this one check, so the name in the message tells which of them failed.
  for (auto const& [name, call] : forwards) EXPECT_FALSE(call()) << name;
  // Without a canvas no markup opens, yet the frame's mouse mode still changes to 6.
  window->SetMarkupMode();
  EXPECT_FALSE(window->IsMarkupOpen());
  EXPECT_EQ(frame->mouseMode, 6);
  // The file type is kept without any help from a canvas.
  window->SetFileType(3);
  EXPECT_EQ(window->GetFileType(), 3);
}

TEST_F(COpenTest, FieldTwoFollowsTheActiveWindow) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* gdsii = MakeWindowWithCanvas(frame, "gdsii");
  // Type 1 reads "GDSII Binary" in the status bar; the second window is never given a type and
  // reads "Unknown file format".
  gdsii->SetFileType(1);
  CVORNChildFrame* failed = MakeWindowWithCanvas(frame, "failed");
  // The field may change some time after the activation, so it is polled rather than read once.
  EXPECT_TRUE(Pump([&] { return StatusField(2) == "Unknown file format"; }));
  gdsii->Activate();
  EXPECT_TRUE(Pump([&] { return StatusField(2) == "GDSII Binary"; }));
  failed->Activate();
  EXPECT_TRUE(Pump([&] { return StatusField(2) == "Unknown file format"; }));
}

TEST_F(COpenTest, ClosingTheLastWindowDisablesTheDocumentCommands) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* window = MakeWindowWithCanvas(frame, "last");
  window->SetFileType(1);
  // The type was set after activation, so the commands are brought up to date by hand before the
  // enabled state is read.
  frame->UpdateCommandStates();
  wxToolBar* toolBar = frame->GetToolBar();
  for (int id : {5010, 1110, 1150}) EXPECT_TRUE(toolBar->GetToolEnabled(id)) << id;
  window->Close();
  // The tools are disabled after Close has returned. Waiting for 1150 first lets the loop below
  // check all three without polling.
  EXPECT_TRUE(Pump([&] { return !toolBar->GetToolEnabled(1150); }));
  EXPECT_EQ(StatusField(2), "No file");
  for (int id : {5010, 1110, 1150}) EXPECT_FALSE(toolBar->GetToolEnabled(id)) << id;
}

TEST_F(COpenTest, ClosingAWindowShowsTheFileTypeOfTheOneLeft) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* gdsii = MakeWindowWithCanvas(frame, "gdsii");
  gdsii->SetFileType(1);
  CVORNChildFrame* failed = MakeWindowWithCanvas(frame, "failed");
  failed->Activate();
  // Settles the field on the other text first, so that "GDSII Binary" below can only come from the
  // close.
  EXPECT_TRUE(Pump([&] { return StatusField(2) == "Unknown file format"; }));
  failed->Close();
  EXPECT_TRUE(Pump([&] { return frame->GetActiveDocumentWindow() == gdsii; }));
  EXPECT_TRUE(Pump([&] { return StatusField(2) == "GDSII Binary"; })) << StatusField(2);
}

TEST_F(COpenTest, ClosingDuringShutdownQueuesNoUpdate) {
  ASSERT_NE(Start(), nullptr);
  MakeWindowWithCanvas(frame, "one");
  MakeWindowWithCanvas(frame, "two");
  int updates = 0;
  // Counts the 1650 commands that reach the frame; Skip lets the frame's own handler run as well.
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { ++updates; event.Skip(); }, 1650);
  quillon_test::PumpFor(std::chrono::milliseconds(20));
  // Making the two windows may have queued updates of its own; these are pumped out above and
  // dropped from the count.
  updates = 0;
  // A forced close cannot be vetoed, so the frame is sure to go.
  frame->Close(true);
  // Nothing queued by the windows may reach a frame that is going.
  EXPECT_TRUE(Pump([] { return GetMainFrame() == nullptr; }));
  EXPECT_EQ(updates, 0);
  FinishAfterClose();
}

TEST_F(COpenTest, TheWheelOnTheCanvasStopsAtTheWindow) {
  ASSERT_NE(Start(), nullptr);
  // Built step by step instead of with MakeWindowWithCanvas, because the test's handler must be
  // bound between CreateCanvas and SetCanvas. wxWidgets tries the handler bound last first, so the
  // window's handler comes before the test's.
  CVORNChildFrame* window = frame->CreateDocumentWindow(frame, "wheel");
  CVORNChildCanvas* canvas = frame->CreateCanvas(window);
  // Bound before the window takes the canvas: reached only when the window skips the event.
  int passedOn = 0;
  canvas->Bind(wxEVT_MOUSEWHEEL, [&](wxMouseEvent& event) { ++passedOn; event.Skip(); });
  window->SetCanvas(canvas);
  window->Show();
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  // Equal rotation and delta make one full notch of the wheel.
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.SetEventObject(canvas);
  EXPECT_TRUE(canvas->GetEventHandler()->ProcessEvent(wheel));
  // An event that was not skipped goes no further, so the canvas does not also scroll by its own
  // wheel handling.
  EXPECT_FALSE(wheel.GetSkipped());
  EXPECT_EQ(passedOn, 0);
}

// --- markup

class CMarkupTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    // The factory captures this fixture and hands out fakes that write to its log, so it must not
    // outlive the test.
    VORNServiceRegistry().SetMarkupControllerFactory(
        [this](CVORNChildCanvas*, CVORNBaseApplicationInterface*) { return new CFakeMarkup(log); });
  }
  void TearDown() override {
    // The base is torn down first, while the factory and the log still exist for anything a
    // closing window does to its markup. Only then is the factory taken out of the registry.
    COpenTest::TearDown();
    VORNServiceRegistry().SetMarkupControllerFactory(nullptr);
  }
  // Returns all pressed tools rather than the first, so a check can tell none, one and several
  // apart. The ids are the "r" rows of kMarkupTools, where 1389 does not occur.
  std::vector<int> PressedRadioTools(wxToolBar* bar) {
    std::vector<int> pressed;
    for (int id : {1380, 1381, 1382, 1383, 1384, 1385, 1386, 1387, 1388, 1390}) {
      if (bar->GetToolState(id)) pressed.push_back(id);
    }
    return pressed;
  }
  // Shared by all fakes of a test, so creation, calls and deletion stand in one sequence.
  CFakeMarkup::SLog log;
};

// The toolbar's tools top to bottom as "id kind label|tooltip", "---" for a separator.
std::string DumpToolBar(wxToolBar* bar) {
  std::string out;
  for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
    wxToolBarToolBase const* tool = bar->GetToolByPos(static_cast<int>(i));
    // Separators count as tools in GetToolsCount, so they need their own line here.
    if (tool->IsSeparator()) {
      out += "---\n";
      continue;
    }
    // The last two parts appear only when a tool has a long help or a picture that is not 16 wide.
    // The expected text contains neither, so such a tool fails the comparison.
    out += std::to_string(tool->GetId()) + (tool->GetKind() == wxITEM_RADIO ? " r " : " n ") +
           tool->GetLabel().ToStdString() + "|" + tool->GetShortHelp().ToStdString() +
           (tool->GetLongHelp().empty() ? "" : " long help") +
           (tool->GetNormalBitmap().GetWidth() == 16 ? "" : " no 16x16 picture") + "\n";
  }
  return out;
}

// The action tools have an empty label, so their rows go straight from the kind to the bar and the
// tooltip.
const char kMarkupTools[] = R"(1371 n |Close Markup
---
1372 n |Open Markup
1373 n |Open and Add Markup
---
1374 n |Save Markup
---
1380 r Select|Select
1381 r Free Style|Free Style (default)
1382 r Line|Line
1383 r Polyline|Polyline
1384 r Polygon|Polygon
1385 r Rectangle|Rectangle
1386 r Circle|Circle
1387 r Arc|Arc
1388 r Ellipse|Ellipse
1390 r Text|Text
---
1375 n |Delete Last Entity
---
)";

TEST_F(CMarkupTest, MarkupToolbarOpensLeftOfTheCanvasAndCloses) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* window = MakeWindowWithCanvas(frame, "markup");
  CVORNChildCanvas* canvas = window->GetCanvas();
  // Taken before the toolbar exists: the canvas must get narrower when it opens and return to
  // exactly this width when it closes.
  const int fullWidth = canvas->GetSize().x;

  window->SetMarkupMode();
  EXPECT_TRUE(window->IsMarkupOpen());
  wxToolBar* bar = window->GetMarkupToolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetName(), "toolBar");
  EXPECT_TRUE(bar->HasFlag(wxTB_VERTICAL));
  EXPECT_EQ(DumpToolBar(bar), kMarkupTools);
  // Free Style starts pressed, and it matches the "tool 2" the controller receives below.
  EXPECT_EQ(PressedRadioTools(bar), std::vector<int>{1381});
  EXPECT_EQ(frame->mouseMode, 6);
  // The order matters: the controller is made first and only then told which tool is active.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"made", "tool 2"}));
  EXPECT_LE(bar->GetRect().GetRight(), canvas->GetRect().GetLeft());
  EXPECT_LT(canvas->GetSize().x, fullWidth);

  // Each selection presses exactly its tool.
  for (int id : {1382, 1383, 1384}) {
    SendCommand(window, id);
    EXPECT_EQ(PressedRadioTools(bar), std::vector<int>{id}) << id;
  }
  // Types without a button leave every radio tool released.
  for (int type : {10, 12}) {
    // Lets the fake settle on type 10 or 12 when 1380 selects type 1, so the buttons must follow
    // the controller's type and not the command id.
    log.substitutes[1] = type;
    SendCommand(window, 1380);
    EXPECT_TRUE(PressedRadioTools(bar).empty()) << type;
  }
  // While a markup toolbar exists, a second one is refused.
  EXPECT_FALSE(window->CreateMarkupToolBar());

  // Drops the calls of the selections above, so that only those of closing remain.
  log.calls.clear();
  SendCommand(window, 1371);
  // The markup is saved before its controller is deleted; the other way round there would be
  // nothing left to save.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"save", "deleted"}));
  EXPECT_EQ(window->GetMarkupToolBar(), nullptr);
  EXPECT_FALSE(window->IsMarkupOpen());
  // Closing leaves the markup mode 6 and puts the frame back to mouse mode 1.
  EXPECT_EQ(frame->mouseMode, 1);
  EXPECT_EQ(canvas->GetSize().x, fullWidth);

  // Opening again after a close must build a new toolbar, so no state of the first one may block
  // it.
  window->SetMarkupMode();
  EXPECT_NE(window->GetMarkupToolBar(), nullptr);
  EXPECT_TRUE(window->IsMarkupOpen());
}

TEST_F(CMarkupTest, MarkupOperationsReachTheController) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* window = MakeWindowWithCanvas(frame, "markup");
  window->StartMarkup();
  // Starting the markup logs calls of its own; they are cleared so that the comparison holds only
  // the commands sent below.
  log.calls.clear();
  // The ids stand in the order of the expected calls, from 1372 for "open" to 1789 for "delete".
  // 1371 is left out because it closes the markup, and the commands after it would find no
  // controller.
  for (int id : {1372, 1373, 1374, 1375, 1783, 1784, 1785, 1786, 1787, 1788, 1789}) {
    SendCommand(window, id);
  }
  // Comparing the whole log also proves that each command makes one call and no more.
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"open", "open add", "save", "delete last", "apply", "undo",
                                      "reset", "finalize", "move", "edit", "delete"}));
}

}  // namespace
