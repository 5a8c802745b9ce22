// The document view inside the program's own main frame: the commands its drawer thread posts
// to the frame and the toolbar tools they set, the grid the frame gives a view, the status
// text from a drawer thread, and two document windows of which only the active one draws.

#include <wx/memory.h>

#include <condition_variable>
#include <mutex>

#include "app_fixture.h"
#include "canvas_fixture.h"
#include "child_frame.h"
#include "drawer_thread.h"
#include "grid.h"

namespace view_test {
namespace {

// The program started, with a loader for documents of the same document library.
class CViewInMainFrame : public CAppRunTest {
 protected:
  // A shown document window of the main frame holding a canvas with the file.
  CVORNChildCanvas* OpenView(std::string const& file, wxString const& title) {
    CVORNChildFrame* window = MakeDocumentWindow(title);
    CVORNChildCanvas* view = CCanvasViewMaker::Make(window);
    window->SetCanvas(view);
    view->SetApplicationInterface(loader.LoadFile(file));
    view->SetTopStructures(true, 0, nullptr);
    view->Redraw(true);
    return view;
  }

  // Loads documents only; the main frame is the drawing host and deletes them.
  struct CCanvasViewMaker : CCanvasTest {
    static CVORNChildCanvas* Make(wxWindow* parent) { return MakeCanvas(parent); }
  };
  CViewHost loader;
};

bool Shown(CVORNChildCanvas* view) {
  return quillon_test::PumpUntil(
      [&] {
        return !view->GetRedrawRequest() && view->GetImageState() == 0 && !view->IsDrawing() &&
               !view->GetRefreshTimer().IsRunning();
      },
      std::chrono::milliseconds(10000));
}

TEST_F(CViewInMainFrame, TheDrawingThreadSetsThePauseAndStopToolsThroughPostedCommands) {
  const std::string file = CorpusFile("synthetic/synth_10k.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(GetDrawingHost(), frame);
  CCommandRecorder recorder(frame, 1660, 1667, true);
  wxToolBar* toolBar = frame->GetToolBar();
  CVORN2DDrawerThread::SetTestHold(true);
  CVORNChildCanvas* view = OpenView(file, "doc");
  ASSERT_TRUE(Pump([&] { return recorder.ids.size() == 3; }));
  EXPECT_TRUE(view->IsDrawing());
  EXPECT_TRUE(toolBar->GetToolEnabled(1105));
  EXPECT_TRUE(toolBar->GetToolEnabled(1106));
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(Shown(view));
  ASSERT_TRUE(Pump([&] { return recorder.ids.size() == 6; }));
  EXPECT_EQ(recorder.ids, std::vector<int>({1660, 1663, 1664, 1661, 1663, 1665}));
  EXPECT_TRUE(recorder.allOnGuiThread);
  EXPECT_FALSE(toolBar->GetToolEnabled(1105));
  EXPECT_FALSE(toolBar->GetToolEnabled(1106));
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "");
}

// A document view whose first drawing waits at its first hand-over until the test lets it go,
// stop or no stop: a drawing slow to answer its stop.
class CSlowToStopCanvas : public CVORNChildCanvas {
 public:
  using CVORNChildCanvas::CVORNChildCanvas;
  ~CSlowToStopCanvas() override { Release(); }
  void OnViewImageReady(CVORN2DDrawerThread* caller, CVORNRasterSurface* source,
                        SVORNColour const& background, int32_t function, int32_t w, int32_t h,
                        int32_t sx, int32_t sy, bool forced) override {
    {
      std::unique_lock<std::mutex> lock(gate);
      if (waiting == nullptr) waiting = caller;
      if (caller == waiting && !released) {
        arrived = true;
        changed.wait(lock, [this] { return released; });
      }
    }
    CVORNChildCanvas::OnViewImageReady(caller, source, background, function, w, h, sx, sy,
                                       forced);
  }
  bool HasArrived() {
    std::lock_guard<std::mutex> lock(gate);
    return arrived;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(gate);
    released = true;
    changed.notify_all();
  }

 private:
  std::mutex gate;
  std::condition_variable changed;
  CVORN2DDrawerThread* waiting = nullptr;
  bool arrived = false;
  bool released = false;
};

// Zoom X2 leaves the running drawing instead of waiting for it: the zoom returns and the next
// drawing runs while the first has not answered; the first is joined once it has ended, its
// late picture stays out of the buffer and its end leaves the next drawing's tools set.
TEST_F(CViewInMainFrame, ZoomLeavesADrawingSlowToStopAndJoinsItOnceEnded) {
  ASSERT_NE(Start(), nullptr);
  CCommandRecorder recorder(frame, 1660, 1667, true);
  wxToolBar* toolBar = frame->GetToolBar();
  CVORNChildFrame* window = MakeDocumentWindow("slow");
  const wxSize client = window->GetClientSize();
  auto* view = new CSlowToStopCanvas(window, wxPoint(0, 0), client);
  view->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
  view->SetViewId(1);
  window->SetCanvas(view);
  view->SetApplicationInterface(loader.MakeSquares(50000));
  view->SetTopStructures(true, 0, nullptr);
  view->Redraw(true);
  ASSERT_TRUE(Pump([&] { return view->HasArrived(); }));
  CVORN2DDrawerThread* first = view->GetViewThread();
  ASSERT_NE(first, nullptr);

  // The next drawing waits before its final picture, so that it still runs when the first ends.
  CVORN2DDrawerThread::SetTestHold(true);
  ASSERT_TRUE(view->ZoomX2());
  EXPECT_EQ(view->GetLeftThreadCount(), 1);
  EXPECT_NE(view->GetViewThread(), first);
  ASSERT_TRUE(Pump([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 2);
  EXPECT_EQ(view->GetLeftThreadCount(), 1);
  // The first drawing's tools, cleared by the zoom, then the next drawing's.
  ASSERT_TRUE(Pump([&] { return recorder.ids.size() == 9 && view->GetImageState() == 0; }));
  EXPECT_EQ(recorder.ids, std::vector<int>({1660, 1663, 1664, 1661, 1663, 1665, 1660, 1663, 1664}));
  CVORNRasterSurface before;
  ASSERT_TRUE(view->CopyBufferBitmap(before));

  view->Release();
  ASSERT_TRUE(Pump([&] { return view->GetLeftThreadCount() == 0; }));
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 1);
  // Whatever the first drawing posted was queued before its join.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(recorder.ids.size(), 9u);
  EXPECT_TRUE(toolBar->GetToolEnabled(1105));
  EXPECT_TRUE(toolBar->GetToolEnabled(1106));
  CVORNRasterSurface after;
  ASSERT_TRUE(view->CopyBufferBitmap(after));
  ASSERT_EQ(after.Width(), before.Width());
  ASSERT_EQ(after.Height(), before.Height());
  EXPECT_TRUE(std::equal(before.Pixels(), before.Pixels() + size_t(before.Width()) * before.Height(),
                         after.Pixels()));

  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(Shown(view));
  ASSERT_TRUE(Pump([&] { return recorder.ids.size() == 12; }));
  EXPECT_FALSE(toolBar->GetToolEnabled(1106));
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
}

TEST_F(CViewInMainFrame, ClosingTheMainFrameMidDrawingJoinsTheThreadFirst) {
  const std::string file = CorpusFile("synthetic/synth_10k.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  ASSERT_NE(Start(), nullptr);
  CVORN2DDrawerThread::SetTestHold(true);
  OpenView(file, "doc");
  ASSERT_TRUE(Pump([&] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  Finish();
  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
  EXPECT_EQ(GetDrawingHost(), nullptr);
}

TEST_F(CViewInMainFrame, StatusTextFromAnotherThreadReachesTheStatusBarOnTheGuiThread) {
  ASSERT_NE(Start(), nullptr);
  std::thread([&] { frame->SetStatusMessage(std::string("Refreshing...")); }).join();
  EXPECT_TRUE(Pump([&] { return frame->GetStatusBar()->GetStatusText(0) == "Refreshing..."; }));
}

TEST_F(CViewInMainFrame, AShownGridWithoutAGridOfItsOwnAsksTheMainFrameForOne) {
  ASSERT_NE(Start(), nullptr);
  CVORNChildFrame* window = MakeDocumentWindow("grid");
  CVORNChildCanvas* view = CCanvasViewMaker::Make(window);
  window->SetCanvas(view);
  EXPECT_EQ(frame->SetupCanvasGrid(nullptr), 0);
  {
    wxCriticalSectionLocker lock(frame->gridLock);
    frame->gridShown = true;
  }
  EXPECT_FALSE(view->HasGridEntity());
  view->DrawGridOverlay();
  ASSERT_TRUE(view->HasGridEntity());
  std::unique_ptr<SVORN2DBaseGrid> grid = view->GetGridEntity();
  EXPECT_EQ(grid->gridSizeX, 1.0);
  EXPECT_EQ(grid->gridSizeY, 1.0);
  // Drawn in the same call: black dots on the white window.
  CVORNRasterSurface const& shown = view->GetPresentationImage();
  size_t black = 0;
  for (int32_t y = 0; y < shown.Height(); ++y)
    for (int32_t x = 0; x < shown.Width(); ++x) black += shown.Pixel(x, y) == 0;
  EXPECT_GT(black, 0u);
}

TEST_F(CViewInMainFrame, OnlyTheActiveDocumentWindowsViewDraws) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  ASSERT_NE(Start(), nullptr);
  CVORNChildCanvas* first = OpenView(file, "first");
  ASSERT_TRUE(Shown(first));
  CVORNChildCanvas* second = OpenView(file, "second");
  ASSERT_TRUE(Shown(second));
  ASSERT_EQ(frame->GetActiveChild(), second->GetParent());

  const int rendered = first->GetRenderCount();
  const std::vector<uint32_t> before(first->GetPresentationImage().Pixels(),
                                     first->GetPresentationImage().Pixels() + 16);
  first->Redraw(true);
  wxBitmap target(64, 64);
  wxMemoryDC dc(target);
  first->OnDraw(dc);
  quillon_test::PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(first->GetRenderCount(), rendered);
  EXPECT_FALSE(first->IsDrawing());
  EXPECT_TRUE(first->GetRedrawRequest());
  // Once its window is active again, its next paint renders.
  static_cast<wxMDIChildFrame*>(first->GetParent())->Activate();
  ASSERT_TRUE(Pump([&] { return frame->GetActiveChild() == first->GetParent(); }));
  first->Refresh();
  EXPECT_TRUE(Pump([&] { return first->GetRenderCount() == rendered + 1; }));
  ASSERT_TRUE(Shown(first));
}

}  // namespace
}  // namespace view_test
