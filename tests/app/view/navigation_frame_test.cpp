// The document view's navigation inside the program's own main frame: the fit after File >
// Open, the wheel through the document window, the six mouse modes with their cursors, the
// status text and the capture, the right-button menu (also outside the tool lock while a drawing
// waits for that lock), the tool-mode message box, and adding a file under a running drawing.

#include <wx/artprov.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base_tool.h"
#include "child_canvas.h"
#include "drawer_thread.h"
#include "navigation_support.h"
#include "open_fixture.h"

namespace view_test {
void SaveScreen(char const* name);
}

namespace {

using namespace navigation_test;

wxPoint ScrollPixels(CVORNChildCanvas* view) {
  int32_t x = 0, y = 0;
  view->CalcUnscrolledPosition(0, 0, x, y);
  return {x, y};
}

// A tool that records the points the tool mode hands it.
class CFakeTool : public CVORNBaseTool {
 public:
  struct SPoint {
    char kind;
    double x, y, z;
  };
  explicit CFakeTool(CVORNChildCanvas* view)
      : CVORNBaseTool(view, view->GetApplicationInterface(), 2, wxID_ANY, "fake tool") {}
  bool OnPointDown(double x, double y, double z) override { return Note('d', x, y, z); }
  bool OnPointUp(double x, double y, double z) override { return Note('u', x, y, z); }
  bool OnPointDrag(double x, double y, double z) override { return Note('m', x, y, z); }
  std::vector<SPoint> points;

 private:
  bool Note(char kind, double x, double y, double z) {
    points.push_back({kind, x, y, z});
    return true;
  }
};

// A markup controller whose right press answers as told.
class CMouseMarkup : public CFakeMarkup {
 public:
  CMouseMarkup(SLog& log, bool consume) : CFakeMarkup(log), consume(consume) {}
  bool OnLeftDown(double, double, double z) override { return Mouse("down", z); }
  bool OnMotion(double, double, double z) override { return Mouse("motion", z); }
  bool OnLeftUp(double, double, double z) override { return Mouse("up", z); }
  bool OnRightDown(double x, double y, double) override {
    rightAt = wxPoint(int(x), int(y));
    return consume;
  }
  std::vector<std::string> mouse;
  wxPoint rightAt{-1, -1};

 private:
  bool Mouse(char const* what, double z) {
    mouse.push_back(what + std::string(z == 0.0 ? "" : " z!"));
    return true;
  }
  bool consume;
};

// Answers the "No measurement tool" box with OK after checking it; with a shot name it first
// shows a box of the same text on the screen and saves the screen.
class CToolBoxAnswer : public wxExpectModalBase<wxMessageDialog, CToolBoxAnswer> {
 public:
  explicit CToolBoxAnswer(int& seen, char const* shot = nullptr,
                          CVORNChildCanvas* reapplyTo = nullptr)
      : seen(seen), shot(shot), reapplyTo(reapplyTo) {}

 protected:
  int OnInvoked(wxMessageDialog* box) const override {
    ++seen;
    EXPECT_EQ(box->GetCaption(), "No measurement tool");
    EXPECT_EQ(box->GetMessage(),
              "Please choose a measurement tool:\n(i) select a tool from the combo box on the "
              "toolbar,\nor (ii) go to the menu \"Tools\\Measure\\Distance...\").");
    EXPECT_EQ(box->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO), long(wxOK));
    EXPECT_TRUE(box->GetMessageDialogStyle() & wxICON_EXCLAMATION);
    // The window activated again while the box is open: no second box (the test main refuses
    // an unexpected one).
    if (reapplyTo != nullptr) reapplyTo->ApplyMouseMode();
    if (shot != nullptr) {
      // The native box shows only modally: a dialog of the same caption, icon, text and
      // single button stands in for the shot.
      auto* shown = new wxDialog(wxTheApp->GetTopWindow(), wxID_ANY, box->GetCaption());
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      row->Add(new wxStaticBitmap(shown, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING)), 0,
               wxALL, 10);
      row->Add(new wxStaticText(shown, wxID_ANY, box->GetMessage()), 1, wxALL, 10);
      auto* column = new wxBoxSizer(wxVERTICAL);
      column->Add(row, 1, wxEXPAND);
      column->Add(shown->CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 10);
      shown->SetSizerAndFit(column);
      shown->Show();
      shown->Raise();
      quillon_test::PumpFor(std::chrono::milliseconds(300));
      view_test::SaveScreen(shot);
      shown->Destroy();
    }
    return wxID_OK;
  }

 private:
  int& seen;
  char const* shot;
  CVORNChildCanvas* reapplyTo;
};

class CNavigationFrameTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartWithChooser(), nullptr);
    VORNServiceRegistry().SetTopStructureChooser([](CVORNChildCanvas*) {});
    ASSERT_TRUE(OpenByCommand({CorpusFile("synthetic/features.gds")}, 1));
    window = Windows()[0];
    view = window->GetCanvas();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Settle());
    VORNServiceRegistry().SetPopupShower([this](wxWindow&, wxMenu& menu, int x, int y) {
      popups.push_back(wxPoint(x, y));
      if (onPopup) onPopup(menu);
    });
  }
  void TearDown() override {
    VORNServiceRegistry().SetPopupShower(nullptr);
    COpenTest::TearDown();
  }
  bool Settle() {
    const bool shown = Pump([&] {
      return !view->GetRedrawRequest() && view->GetImageState() == 0 && !view->IsDrawing() &&
             !view->GetRefreshTimer().IsRunning();
    });
    view->Update();
    quillon_test::PumpFor(std::chrono::milliseconds(20));
    return shown;
  }
  void SetMode(int mode) {
    frame->mouseMode = mode;
    view->ApplyMouseMode();
  }

  CVORNChildFrame* window = nullptr;
  CVORNChildCanvas* view = nullptr;
  std::vector<wxPoint> popups;
  std::function<void(wxMenu&)> onPopup;
};

// ---- zoom in the program

TEST_F(CNavigationFrameTest, OpeningFitsTheViewToItsFinalClientSize) {
  EXPECT_EQ(CanvasSize(view), view->GetClientSize());
  EXPECT_EQ(ScrollPixels(view), wxPoint(0, 0));
  EXPECT_EQ(view->GetSavedViews().size(), 1u);
  EXPECT_FALSE(wxIsBusy());
}

TEST_F(CNavigationFrameTest, AWheelEventThroughTheWindowMakesOneStepAboutThePointer) {
  const wxPoint at(300, 200);
  int32_t w = 0, h = 0;
  view->GetCanvasSize(w, h);
  const SVORNFitTransform before = view->GetDeviceToWorld(w, h, true);
  const double wx = before.scaleX * at.x + before.offsetX;
  const double wy = before.scaleY * at.y + before.offsetY;

  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetEventObject(view);
  wheel.m_x = at.x;
  wheel.m_y = at.y;
  wheel.m_wheelRotation = -360;  // three notches: still one step
  wheel.m_wheelDelta = 120;
  view->ProcessWindowEvent(wheel);
  const wxSize after = CanvasSize(view);
  EXPECT_NEAR(after.x, w / 0.8, 2.0);
  EXPECT_EQ(view->GetSavedViews().size(), 2u);
  ASSERT_TRUE(Settle());

  // The world point keeps within a scroll unit and the truncations of the pointer.
  const SVORNFitTransform to = view->GetWorldToDevice(after.x, after.y, true);
  const wxPoint scroll = ScrollPixels(view);
  const double px = to.scaleX * wx + to.offsetX - scroll.x;
  const double py = to.scaleY * wy + to.offsetY - scroll.y;
  EXPECT_LE(std::abs(px - at.x), 11.0);
  EXPECT_LE(std::abs(py - at.y), 11.0);
}

// The scroll bars follow every zoom and pan: their thumbs stand where the view is, and a pan
// towards the far corner stops where the client area still lies on the canvas.
TEST_F(CNavigationFrameTest, TheScrollBarsFollowTheZoomsAndThePanStaysOnTheCanvas) {
  int ux = 0, uy = 0;
  view->GetScrollPixelsPerUnit(&ux, &uy);
  ASSERT_GT(ux, 0);
  ASSERT_GT(uy, 0);
  auto thumbsFollow = [&] {
    const wxPoint at = ScrollPixels(view);
    EXPECT_EQ(view->GetScrollPos(wxHORIZONTAL), at.x / ux);
    EXPECT_EQ(view->GetScrollPos(wxVERTICAL), at.y / uy);
  };
  ASSERT_TRUE(view->ZoomX2());
  ASSERT_TRUE(Settle());
  EXPECT_NE(ScrollPixels(view), wxPoint(0, 0));
  thumbsFollow();
  ASSERT_TRUE(view->ZoomX2());
  ASSERT_TRUE(Settle());
  thumbsFollow();
  ASSERT_TRUE(view->PanBy(1 << 20, 1 << 20));
  ASSERT_TRUE(Settle());
  thumbsFollow();
  const wxPoint at = ScrollPixels(view);
  const wxSize canvas = CanvasSize(view);
  const wxSize client = view->GetClientSize();
  EXPECT_LE(at.x + client.x, canvas.x);
  EXPECT_LE(at.y + client.y, canvas.y);
  EXPECT_GT(at.x + client.x, canvas.x - ux);
  EXPECT_GT(at.y + client.y, canvas.y - uy);
  ASSERT_TRUE(view->ZoomHalf());
  ASSERT_TRUE(Settle());
  thumbsFollow();

  // Zoom Fit from a zoomed view: the scroll bars go, and the fit is made again for the whole
  // client area they leave, replacing the first fit in the history.
  const size_t views = view->GetSavedViews().size();
  ASSERT_TRUE(view->ZoomFit(true));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(CanvasSize(view), view->GetClientSize());
  EXPECT_EQ(ScrollPixels(view), wxPoint(0, 0));
  EXPECT_EQ(view->GetSavedViews().size(), views + 1);
  // A window the user then makes larger keeps the canvas as it was.
  const wxSize fitted = CanvasSize(view);
  window->SetSize(window->GetSize() + wxSize(40, 30));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(CanvasSize(view), fitted);
}

// ---- the mouse modes

TEST_F(CNavigationFrameTest, ApplyingAModeSetsItsCursor) {
  struct SMode {
    int mode;
    int cursor;
  };
  for (SMode const& m : {SMode{0, wxCURSOR_ARROW}, SMode{1, wxCURSOR_ARROW},
                         SMode{2, wxCURSOR_HAND}, SMode{4, wxCURSOR_MAGNIFIER},
                         SMode{5, wxCURSOR_MAGNIFIER}, SMode{6, wxCURSOR_PENCIL},
                         SMode{9, wxCURSOR_ARROW}}) {
    SCOPED_TRACE(m.mode);
    SetMode(m.mode);
    EXPECT_EQ(view->GetAppliedMouseMode(), m.mode);
    EXPECT_EQ(view->GetAppliedCursorId(), m.cursor);
  }
}

TEST_F(CNavigationFrameTest, ToolModeWithoutAToolSaysSoAndIgnoresTheMouse) {
  int boxes = 0;
  frame->mouseMode = 3;
  wxTEST_DIALOG(view->ApplyMouseMode(), CToolBoxAnswer(boxes, nullptr, view));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_CROSS);
  const wxSize size = CanvasSize(view);
  Press(view, 10, 10);
  Drag(view, 40, 40);
  Release(view, 40, 40);
  Send(view, wxEVT_RIGHT_DOWN, 40, 40);
  EXPECT_TRUE(popups.empty());
  EXPECT_FALSE(view->HasCapture());
  EXPECT_EQ(CanvasSize(view), size);
  EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
}

TEST_F(CNavigationFrameTest, ToolModeHandsWorldPointsToTheToolWithoutCapture) {
  auto* tool = new CFakeTool(view);  // registers itself with the view
  SetMode(3);  // no box: a tool is attached
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_CROSS);
  Press(view, 100, 50);
  EXPECT_FALSE(view->HasCapture());
  Drag(view, 110, 60);
  Release(view, 120, 70);
  EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
  ASSERT_EQ(tool->points.size(), 3u);
  int32_t w = 0, h = 0;
  view->GetCanvasSize(w, h);
  const SVORNFitTransform t = view->GetDeviceToWorld(w, h, true);
  const char kinds[] = {'d', 'm', 'u'};
  const wxPoint at[] = {{100, 50}, {110, 60}, {120, 70}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tool->points[i].kind, kinds[i]);
    EXPECT_DOUBLE_EQ(tool->points[i].x, t.scaleX * at[i].x + t.offsetX);
    EXPECT_DOUBLE_EQ(tool->points[i].y, t.scaleY * at[i].y + t.offsetY);
    EXPECT_EQ(tool->points[i].z, 0.0);
  }
  Send(view, wxEVT_RIGHT_DOWN, 30, 20);
  EXPECT_EQ(popups, std::vector<wxPoint>{wxPoint(30, 20)});
  // The tool forgets the view as it goes.
  delete tool;
}

TEST_F(CNavigationFrameTest, TheMenuOfAToolModeViewRunsZoomFitWhileADrawingWaitsForTheToolLock) {
  auto* tool = new CFakeTool(view);  // registers itself with the view
  SetMode(3);
  ASSERT_TRUE(view->ZoomX2());
  ASSERT_TRUE(Settle());
  // A drawing held before its final hand-over, after which it tells the tool under toolLock.
  CVORN2DDrawerThread::SetTestHold(true);
  view->Redraw(true);
  ASSERT_TRUE(Pump([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  // The chosen command runs inside the menu, as GTK does: Zoom Fit, as the main frame's
  // command 1110 does it.
  wxSize fitClient;
  onPopup = [&](wxMenu&) {
    fitClient = view->GetClientSize();
    view->ZoomFit(true);
  };
  std::mutex doneLock;
  std::condition_variable doneChanged;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(doneLock);
    if (!doneChanged.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) {
      std::fprintf(stderr, "the right click did not return within 5 s: deadlock\n");
      std::abort();
    }
  });
  Send(view, wxEVT_RIGHT_DOWN, 50, 50);
  {
    std::lock_guard<std::mutex> lock(doneLock);
    done = true;
  }
  doneChanged.notify_all();
  watchdog.join();
  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(CanvasSize(view), fitClient);  // Zoom Fit ran
  ASSERT_TRUE(Settle());
  // The tool forgets the view as it goes.
  delete tool;
}

TEST_F(CNavigationFrameTest, ThePopupMenuHoldsTheViewEntriesAndItsCommandsReachTheMainFrame) {
  std::vector<int> reached;
  auto record = [&](wxCommandEvent& event) { reached.push_back(event.GetId()); };
  frame->Bind(wxEVT_MENU, record, 1110);
  std::vector<std::tuple<int, wxString, bool>> entries;
  onPopup = [&](wxMenu& menu) {
    for (wxMenuItem* item : menu.GetMenuItems())
      entries.emplace_back(item->IsSeparator() ? 0 : item->GetId(), item->GetItemLabelText(),
                           item->IsEnabled());
    wxCommandEvent fit(wxEVT_MENU, 1110);
    fit.SetEventObject(view);
    view->ProcessWindowEvent(fit);
  };
  Send(view, wxEVT_RIGHT_DOWN, 5, 6);
  const std::vector<std::tuple<int, wxString, bool>> expected = {
      {1100, "Refresh", true},      {0, "", true},
      {1110, "Zoom Fit", true},     {1111, "Zoom X2", true},
      {1112, "Zoom 1/2", true},     {0, "", true},
      {1114, "Zoom Initial", false}, {1115, "Zoom Previous", false},
      {1116, "Zoom Next", false},   {1117, "Zoom Last", false}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(popups, std::vector<wxPoint>{wxPoint(5, 6)});
  EXPECT_EQ(reached, std::vector<int>{1110});
  frame->Unbind(wxEVT_MENU, record, 1110);
}

TEST_F(CNavigationFrameTest, PanWithNothingToScrollShowsNoEntryThenTheHand) {
  SetMode(2);
  Press(view, 100, 100);
  EXPECT_TRUE(view->HasCapture());
  Drag(view, 150, 130);
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_NO_ENTRY);
  Release(view, 150, 130);
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_HAND);
  EXPECT_FALSE(view->HasCapture());
  EXPECT_EQ(ScrollPixels(view), wxPoint(0, 0));
  // The anchor stays after such a release.
  EXPECT_NE(Anchor(view), wxPoint(-1, -1));
}

TEST_F(CNavigationFrameTest, StaticPanMovesAtTheReleaseAndDynamicPanAtEveryStep) {
  for (bool dynamic : {false, true}) {
    SCOPED_TRACE(dynamic);
    frame->panModeDynamic = dynamic;
    SetMode(1);
    ASSERT_TRUE(view->ZoomFit(true));
    ASSERT_TRUE(view->ZoomX2());
    ASSERT_TRUE(view->ZoomX2());
    ASSERT_TRUE(Settle());
    SetMode(2);
    const wxPoint start = ScrollPixels(view);
    Press(view, 300, 300);
    Drag(view, 280, 290);
    const wxPoint afterStep = ScrollPixels(view);
    EXPECT_EQ(afterStep, dynamic ? start + wxPoint(20, 10) : start);
    if (dynamic) {
      ASSERT_TRUE(Settle());
    }
    Drag(view, 250, 260);
    Release(view, 250, 260);
    // The grabbed point is under the pointer, to the scroll unit.
    const wxPoint end = ScrollPixels(view);
    EXPECT_EQ(end, start + wxPoint(50, 40));
    EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
    EXPECT_FALSE(view->HasCapture());
    ASSERT_TRUE(Settle());
  }
}

TEST_F(CNavigationFrameTest, GlassAndWindowModesCaptureAndFollowTheirSettings) {
  SetMode(4);
  Press(view, 40, 40);
  EXPECT_TRUE(view->HasCapture());
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_BLANK);
  Drag(view, 45, 45);
  EXPECT_EQ(Anchor(view), wxPoint(45, 45));
  Release(view, 45, 45);
  EXPECT_FALSE(view->HasCapture());
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_MAGNIFIER);
  EXPECT_EQ(Anchor(view), wxPoint(-1, -1));

  SetMode(5);
  frame->magnifyWindowZoomFactor = 17.0;
  EXPECT_NE(view->GetMagnifyWindowZoom(), 17.0);
  Send(view, wxEVT_MOTION, 10, 10);
  EXPECT_EQ(view->GetMagnifyWindowZoom(), 17.0);
  Press(view, 40, 40);
  EXPECT_TRUE(view->HasCapture());
  Release(view, 60, 60);
  EXPECT_FALSE(view->HasCapture());
  EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
}

TEST_F(CNavigationFrameTest, MarkupModeHandsThePointsToTheControllerAndMayConsumeTheRightClick) {
  for (bool consume : {true, false}) {
    SCOPED_TRACE(consume);
    CFakeMarkup::SLog log;
    CMouseMarkup* markup = nullptr;
    VORNServiceRegistry().SetMarkupControllerFactory(
        [&](CVORNChildCanvas*, CVORNBaseApplicationInterface*) {
          markup = new CMouseMarkup(log, consume);
          return markup;
        });
    ASSERT_TRUE(view->CreateMarkup());
    VORNServiceRegistry().SetMarkupControllerFactory(nullptr);
    ASSERT_NE(markup, nullptr);
    SetMode(6);
    EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_PENCIL);
    popups.clear();
    Press(view, 10, 10);
    EXPECT_FALSE(view->HasCapture());
    Drag(view, 20, 20);
    Release(view, 30, 30);
    EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
    Send(view, wxEVT_RIGHT_DOWN, 33, 44);
    EXPECT_EQ(markup->mouse, (std::vector<std::string>{"down", "motion", "up"}));
    EXPECT_EQ(markup->rightAt, wxPoint(33, 44));  // client pixels
    EXPECT_EQ(popups.size(), consume ? 0u : 1u);
    view->CloseMarkup(false);
  }
}

TEST_F(CNavigationFrameTest, AMotionShowsThePositionADragDoesNotAndRightUpDoesNothing) {
  wxStatusBar* bar = frame->GetStatusBar();
  bar->SetStatusText("", 3);
  Send(view, wxEVT_MOTION, 100, 100);
  const wxString shown = bar->GetStatusText(3);
  EXPECT_TRUE(shown.StartsWith("Pos=(")) << shown;
  Drag(view, 200, 200);
  EXPECT_EQ(bar->GetStatusText(3), shown);
  for (int mode = 0; mode <= 6; ++mode) {
    SCOPED_TRACE(mode);
    frame->mouseMode = mode;
    const wxPoint anchor = Anchor(view);
    Send(view, wxEVT_RIGHT_UP, 20, 20);
    Send(view, wxEVT_RIGHT_DCLICK, 20, 20);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(Anchor(view), anchor);
    EXPECT_FALSE(view->HasCapture());
  }
}

TEST_F(CNavigationFrameTest, AReleaseAfterAModeChangeMidGestureStillReleasesTheCapture) {
  SetMode(1);
  Press(view, 10, 10);
  ASSERT_TRUE(view->HasCapture());
  frame->mouseMode = 3;  // a closing tool switches modes at any time
  Release(view, 30, 30);
  EXPECT_FALSE(view->HasCapture());
}

// ---- adding a file under a running drawing

TEST_F(CNavigationFrameTest, AddingAFileStopsTheRunningDrawingFirst) {
  EXPECT_FALSE(view->AddFile(""));
  EXPECT_FALSE(view->GetRedrawRequest());
  CVORN2DDrawerThread::SetTestHold(true);
  view->Redraw(true);
  ASSERT_TRUE(Pump([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  EXPECT_TRUE(view->IsDrawing());
  EXPECT_TRUE(view->AddFile(CorpusFile("synthetic/features.gds")));
  // Before any pumping: the drawing was stopped and joined.
  EXPECT_FALSE(view->IsDrawing());
  EXPECT_EQ(view->GetViewThread(), nullptr);
  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_TRUE(view->GetRedrawRequest());
  ASSERT_TRUE(Settle());
  // A name that fails to load still redraws.
  EXPECT_FALSE(view->AddFile("/nonexistent/none.gds"));
  EXPECT_TRUE(view->GetRedrawRequest());
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(wxIsBusy());
}

TEST_F(CNavigationFrameTest, WindowsOpenedFromADocumentWindowCarryItsTitle) {
  EXPECT_EQ(view->GetOpenedWindowTitle("Distance - [", "Distance"),
            "Distance - [" + window->GetTitle() + "]");
}

// ---- what a person sees

TEST_F(CNavigationFrameTest, PanGuideIsOneThinInvertedLine) {
  ASSERT_TRUE(view->ZoomX2());
  ASSERT_TRUE(Settle());
  frame->panModeDynamic = false;
  SetMode(2);
  CVORNRasterSurface base;
  ASSERT_TRUE(view->CopyBufferBitmap(base));
  Press(view, 100, 100);
  Drag(view, 160, 130);
  view->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(20));
  CVORNRasterSurface const& shown = view->GetPresentationImage();
  int changed = 0;
  bool inverted = true;
  for (int y = 0; y < std::min(shown.Height(), base.Height()); ++y)
    for (int x = 0; x < std::min(shown.Width(), base.Width()); ++x) {
      const uint32_t a = shown.Pixels()[size_t(y) * shown.Width() + x];
      const uint32_t b = base.Pixels()[size_t(y) * base.Width() + x];
      if (a == b) continue;
      ++changed;
      inverted = inverted && a == (~b & 0xFFFFFFu);
      // On the line from (100, 100) to (160, 130), one pixel per column.
      EXPECT_GE(x, 100);
      EXPECT_LT(x, 160);
      EXPECT_LE(std::abs(2 * (y - 100) - (x - 100)), 1) << x << ", " << y;
    }
  EXPECT_EQ(changed, 60);
  EXPECT_TRUE(inverted);
  Release(view, 160, 130);
  ASSERT_TRUE(Settle());
}

TEST_F(CNavigationFrameTest, Screenshots) {
  frame->SetSize(0, 0, 1200, 860);
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  ASSERT_TRUE(view->ZoomFit(true));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(view->ZoomX2());
  ASSERT_TRUE(Settle());
  Send(view, wxEVT_MOTION, 300, 200);
  quillon_test::PumpFor(std::chrono::milliseconds(100));
  view_test::SaveScreen("navigation-zoomed-position.png");

  ASSERT_TRUE(view->ZoomFit(true));
  ASSERT_TRUE(Settle());
  SetMode(1);
  Press(view, 150, 120);
  Drag(view, 520, 400);
  view->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  view_test::SaveScreen("navigation-rubber-band.png");
  CVORNRasterSurface kept;
  ASSERT_TRUE(view->CopyBufferBitmap(kept));
  Release(view, 150, 120);  // back at the press point: no zoom, and the band goes
  view->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  CVORNRasterSurface const& after = view->GetPresentationImage();
  EXPECT_TRUE(std::equal(after.Pixels(), after.Pixels() + size_t(after.Width()) * after.Height(),
                         kept.Pixels()));
  ASSERT_TRUE(view->ZoomX2());
  ASSERT_TRUE(Settle());

  frame->panModeDynamic = false;
  SetMode(2);
  Press(view, 200, 200);
  Drag(view, 480, 380);
  view->Update();
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  view_test::SaveScreen("navigation-pan-guide.png");
  Release(view, 200, 200);
  ASSERT_TRUE(Settle());

  // The real menu, shot from a timer while it is open and closed with Escape.
  VORNServiceRegistry().SetPopupShower(nullptr);
  std::atomic<bool> closed{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 100 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!closed) {
      std::fprintf(stderr, "the popup menu did not close\n");
      std::abort();
    }
  });
  wxTimer shoot;
  shoot.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    view_test::SaveScreen("navigation-popup.png");
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  shoot.StartOnce(600);
  const wxPoint at = view->ClientToScreen(wxPoint(250, 180));
  wxUIActionSimulator().MouseMove(at);
  quillon_test::PumpFor(std::chrono::milliseconds(100));
  Send(view, wxEVT_RIGHT_DOWN, 250, 180);
  closed = true;
  watchdog.join();

  int boxes = 0;
  frame->mouseMode = 3;
  wxTEST_DIALOG(view->ApplyMouseMode(), CToolBoxAnswer(boxes, "navigation-tool-box.png"));
  EXPECT_EQ(boxes, 1);
}

TEST_F(CNavigationFrameTest, RealPointerGesturesInEveryMode) {
  // The window system's own events, with the pointer over the view.
  ASSERT_TRUE(view->ZoomX2());
  ASSERT_TRUE(Settle());
  frame->panModeDynamic = true;
  auto* tool = new CFakeTool(view);  // registers itself with the view
  CFakeMarkup::SLog log;
  CMouseMarkup* markup = nullptr;
  VORNServiceRegistry().SetMarkupControllerFactory(
      [&](CVORNChildCanvas*, CVORNBaseApplicationInterface*) {
        markup = new CMouseMarkup(log, true);
        return markup;
      });
  ASSERT_TRUE(view->CreateMarkup());
  VORNServiceRegistry().SetMarkupControllerFactory(nullptr);
  wxUIActionSimulator sim;
  auto gesture = [&](wxPoint from, wxPoint to) {
    sim.MouseMove(view->ClientToScreen(from));
    quillon_test::PumpFor(std::chrono::milliseconds(60));
    sim.MouseDown();
    quillon_test::PumpFor(std::chrono::milliseconds(60));
    for (int i = 1; i <= 4; ++i) {
      sim.MouseMove(view->ClientToScreen(from + (to - from) * i / 4));
      quillon_test::PumpFor(std::chrono::milliseconds(40));
    }
    sim.MouseUp();
    quillon_test::PumpFor(std::chrono::milliseconds(80));
    Pump([&] { return !view->HasCapture() && Anchor(view) == wxPoint(-1, -1); });
  };
  // Mode 5 goes last: the magnifying window it opens stays open, wherever the window system
  // put it, and a later press could land on it.
  for (int mode : {1, 2, 3, 4, 6, 5}) {
    SCOPED_TRACE(mode);
    SetMode(mode);
    const size_t views = view->GetSavedViews().size();
    const wxPoint scroll = ScrollPixels(view);
    const size_t points = tool->points.size();
    gesture(wxPoint(200, 150), wxPoint(260, 190));
    EXPECT_FALSE(view->HasCapture());
    EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
    switch (mode) {
      case 1: EXPECT_EQ(view->GetSavedViews().size(), views + 1); break;
      case 2:
        // The grabbed point follows the pointer, to the scroll unit.
        EXPECT_NEAR(ScrollPixels(view).x, scroll.x - 60, 10);
        EXPECT_NEAR(ScrollPixels(view).y, scroll.y - 40, 10);
        break;
      case 3:
        ASSERT_GE(tool->points.size(), points + 2);
        EXPECT_EQ(tool->points[points].kind, 'd');
        EXPECT_EQ(tool->points.back().kind, 'u');
        break;
      case 4: EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_MAGNIFIER); break;
      case 6:
        ASSERT_NE(markup, nullptr);
        {
          // Hover motion may come first, as the pointer reaches the gesture's start.
          auto const first = std::find_if(markup->mouse.begin(), markup->mouse.end(),
                                          [](std::string const& e) { return e != "motion"; });
          ASSERT_NE(first, markup->mouse.end());
          EXPECT_EQ(*first, "down");
          EXPECT_NE(std::find(first, markup->mouse.end(), "up"), markup->mouse.end());
        }
        break;
      default: break;
    }
    ASSERT_TRUE(Settle());
  }
  view->CloseMarkup(false);
  // The tool forgets the view as it goes.
  delete tool;
}

}  // namespace
