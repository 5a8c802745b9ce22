// Moving through a drawing on screen: the zoom steps and the zoom history on a real canvas, the
// mouse modes driven by mouse events, the rubber band and the pan guide in the presented pixels,
// the right-button menu outside the tool lock, and the canvas's services.

#include <wx/checklst.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "app_fixture.h"
#include "application_interface.h"
#include "base_tool.h"
#include "birds_eye_frame.h"
#include "canvas_fixture.h"
#include "child_frame.h"
#include "drawer_thread.h"
#include "expect_modal.h"
#include "fake_program_services.h"
#include "layers_dialog.h"
#include "markup_controller.h"
#include "navigation_support.h"
#include "printout_link.h"

namespace view_test {
namespace {

using namespace navigation_test;

// The pixels that differ between two images of one size, as (x, y) bounds and a count.
struct SDiff {
  int count = 0;
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  bool allInverted = true;
};
SDiff Compare(CVORNRasterSurface const& shown, CVORNRasterSurface const& base) {
  SDiff d;
  const int w = std::min(shown.Width(), base.Width()), h = std::min(shown.Height(), base.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t a = shown.Pixels()[size_t(y) * shown.Width() + x];
      const uint32_t b = base.Pixels()[size_t(y) * base.Width() + x];
      if (a == b) continue;
      ++d.count;
      d.allInverted = d.allInverted && a == (~b & 0xFFFFFFu);
      d.x0 = std::min(d.x0, x);
      d.y0 = std::min(d.y0, y);
      d.x1 = std::max(d.x1, x);
      d.y1 = std::max(d.y1, y);
    }
  return d;
}

class CNavigationTest : public CCanvasTest {
 protected:
  // Gives the canvas a client area of exactly w x h pixels.
  bool SizeClient(int w, int h) {
    const wxSize border = canvas->GetSize() - canvas->GetClientSize();
    frame->SetClientSize(w + border.x, h + border.y);
    return quillon_test::PumpUntil([&] { return canvas->GetClientSize() == wxSize(w, h); });
  }
  bool ShowFile(char const* relative) {
    const std::string file = CorpusFile(relative);
    if (file.empty()) return false;
    Show(canvas, host.LoadFile(file));
    return true;
  }
  // Waits for the drawing, then for the paints it asked for.
  void Settle() {
    ASSERT_TRUE(WaitUntilShown(canvas));
    canvas->Update();
    quillon_test::PumpFor(std::chrono::milliseconds(30));
  }
};

// ---- zoom on screen

TEST_F(CNavigationTest, FitThenX2ScrollsInUnitsAndTheHistoryKeepsTheViewAsDrawn) {
  ASSERT_TRUE(SizeClient(801, 600));
  if (!ShowFile("synthetic/features.gds")) GTEST_SKIP() << "the shared corpus is absent";
  ASSERT_TRUE(canvas->ZoomFit(true));
  EXPECT_EQ(CanvasSize(canvas), wxSize(801, 600));
  ASSERT_TRUE(canvas->ZoomX2());
  EXPECT_EQ(canvas->GetViewStart(), wxPoint(40, 30));
  EXPECT_EQ(CanvasSize(canvas), wxSize(1602, 1200));
  ASSERT_TRUE(canvas->ZoomX2());
  Settle();
  // Fit, X2, X2 and a rendering: three entries, the last rewritten with the effective scroll.
  auto const& views = canvas->GetSavedViews();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(canvas->GetCurrentViewIndex(), 2);
  int32_t sx = 0, sy = 0;
  canvas->CalcUnscrolledPosition(0, 0, sx, sy);
  EXPECT_EQ(views.back().scrollX, sx);
  EXPECT_EQ(views.back().scrollY, sy);
  EXPECT_EQ(views.back().canvasWidth, 3204);
  EXPECT_FALSE(wxIsBusy());

  // A zoom that records nothing, then the current entry comes back.
  const SVORNSavedView current = views.back();
  ASSERT_TRUE(canvas->ApplyZoom(0, 0, 3204, 2400, false, false));
  EXPECT_NE(CanvasSize(canvas).x, current.canvasWidth);
  canvas->RestoreCurrentView();
  EXPECT_EQ(CanvasSize(canvas), wxSize(current.canvasWidth, current.canvasHeight));
  canvas->CalcUnscrolledPosition(0, 0, sx, sy);
  EXPECT_EQ(wxPoint(sx, sy), wxPoint(current.scrollX / 10 * 10, current.scrollY / 10 * 10));
  EXPECT_TRUE(canvas->GetRedrawRequest());
  Settle();
}

TEST_F(CNavigationTest, AFitAskedBeforeTheFirstRenderingFollowsTheViewsFinalSize) {
  if (!ShowFile("synthetic/features.gds")) GTEST_SKIP() << "the shared corpus is absent";
  // As a new window does: the fit comes before the view has its size.
  canvas->SetSize(20, 20);
  ASSERT_TRUE(canvas->ZoomFit(true));
  ASSERT_TRUE(SizeClient(700, 500));
  Settle();
  EXPECT_EQ(CanvasSize(canvas), wxSize(700, 500));
  EXPECT_EQ(canvas->GetSavedViews().size(), 1u);
  // From the first rendering on, resizing keeps the full canvas.
  frame->SetClientSize(frame->GetClientSize() - wxSize(100, 100));
  quillon_test::PumpUntil([&] { return canvas->GetClientSize().x < 650; });
  Settle();
  EXPECT_EQ(CanvasSize(canvas), wxSize(700, 500));
}

TEST_F(CNavigationTest, TheVisibleWorldRectangleOfAFittedViewIsTheMarginBox) {
  ASSERT_TRUE(SizeClient(801, 600));
  if (!ShowFile("synthetic/features.gds")) GTEST_SKIP() << "the shared corpus is absent";
  ASSERT_TRUE(canvas->ZoomFit(false));
  double box[4] = {0, 0, 0, 0};
  ASSERT_TRUE(canvas->GetDrawingBoundingBox(4, box, true));
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  canvas->GetVisibleWorldRect(xmin, ymin, xmax, ymax);
  // The box is centred along one axis and fills the other.
  const double perPixel = canvas->GetWorldPerPixel(801, 600, true);
  EXPECT_GT(perPixel, 0.0);
  EXPECT_LE(xmin, box[0] + perPixel);
  EXPECT_LE(ymin, box[1] + perPixel);
  EXPECT_GE(xmax, box[2] - perPixel);
  EXPECT_GE(ymax, box[3] - perPixel);
  const bool fillsX = std::abs(xmin - box[0]) < perPixel && std::abs(xmax - box[2]) < perPixel;
  const bool fillsY = std::abs(ymin - box[1]) < perPixel && std::abs(ymax - box[3]) < perPixel;
  EXPECT_TRUE(fillsX || fillsY);
}

// ---- the zoom mode without a main frame, and its pixels

TEST_F(CNavigationTest, AClickDoesNotZoomAndADragShowsAnExactInvertedBand) {
  ASSERT_TRUE(SizeClient(801, 600));
  if (!ShowFile("synthetic/features.gds")) GTEST_SKIP() << "the shared corpus is absent";
  ASSERT_TRUE(canvas->ZoomFit(true));
  Settle();
  const size_t views = canvas->GetSavedViews().size();

  Press(canvas, 10, 10);
  EXPECT_TRUE(canvas->HasCapture());
  EXPECT_EQ(Anchor(canvas), wxPoint(10, 10));
  Release(canvas, 10, 10);
  EXPECT_EQ(Anchor(canvas), wxPoint(-1, -1));
  EXPECT_FALSE(canvas->HasCapture());
  EXPECT_EQ(canvas->GetSavedViews().size(), views);
  EXPECT_EQ(CanvasSize(canvas), wxSize(801, 600));

  CVORNRasterSurface base;
  ASSERT_TRUE(canvas->CopyBufferBitmap(base));
  Press(canvas, 10, 10);
  struct SStep {
    int x, y;
    int x0, y0, x1, y1;
  };
  for (SStep const& s : {SStep{20, 15, 10, 10, 20, 15}, SStep{12, 12, 10, 10, 12, 12},
                         SStep{10, 10, 10, 10, 10, 10}, SStep{4, 6, 4, 6, 10, 10}}) {
    SCOPED_TRACE(testing::Message() << "drag to " << s.x << ", " << s.y);
    Drag(canvas, s.x, s.y);
    // The band stays after the paint it asked for.
    canvas->Update();
    quillon_test::PumpFor(std::chrono::milliseconds(20));
    const SDiff d = Compare(canvas->GetPresentationImage(), base);
    EXPECT_TRUE(d.allInverted);
    EXPECT_EQ(d.count, (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1));
    EXPECT_EQ(wxRect(wxPoint(d.x0, d.y0), wxPoint(d.x1, d.y1)),
              wxRect(wxPoint(s.x0, s.y0), wxPoint(s.x1, s.y1)));
  }
  Release(canvas, 4, 6);
  EXPECT_FALSE(canvas->HasCapture());
  EXPECT_EQ(Anchor(canvas), wxPoint(-1, -1));
  // The box (4, 6)-(11, 11): the factor is 7 / 801.
  EXPECT_EQ(canvas->GetSavedViews().size(), views + 1);
  EXPECT_EQ(CanvasSize(canvas), wxSize(91657, 68657));
  Settle();
}

TEST_F(CNavigationTest, ALostCaptureEndsTheGestureWithoutAZoom) {
  if (!ShowFile("synthetic/features.gds")) GTEST_SKIP() << "the shared corpus is absent";
  Settle();
  const wxSize before = CanvasSize(canvas);
  Press(canvas, 10, 10);
  Drag(canvas, 50, 40);
  wxMouseCaptureLostEvent lost(canvas->GetId());
  lost.SetEventObject(canvas);
  canvas->ProcessWindowEvent(lost);
  EXPECT_EQ(Anchor(canvas), wxPoint(-1, -1));
  Release(canvas, 50, 40);
  EXPECT_FALSE(canvas->HasCapture());
  EXPECT_EQ(CanvasSize(canvas), before);
  Settle();
}

// ---- services

class CFakePrintout : public CVORNPrintoutLink {
 public:
  CFakePrintout(CVORNChildCanvas* view, std::atomic<int>& deleted) : view(view), deleted(deleted) {}
  ~CFakePrintout() override {
    view->UnregisterPrintout(this);
    ++deleted;
  }
  CVORN2DDrawerThreadPrintout* StartDrawerThread() override { return nullptr; }
  void ShowProgress() override {}
  void OnImageReady(CVORNRasterSurface*, int, int32_t, int32_t, int32_t, int32_t, bool) override {}
  void ReleaseDrawerThread(CVORN2DDrawerThreadPrintout*) override {}

 private:
  CVORNChildCanvas* view;
  std::atomic<int>& deleted;
};

TEST_F(CNavigationTest, PrintoutsAreKeptOnceAndEachIsDeletedOnceWhileAnotherThreadChurns) {
  std::atomic<int> deleted{0};
  EXPECT_FALSE(canvas->RegisterPrintout(nullptr));
  EXPECT_FALSE(canvas->UnregisterPrintout(nullptr));
  auto* first = new CFakePrintout(canvas, deleted);
  EXPECT_TRUE(canvas->RegisterPrintout(first));
  EXPECT_TRUE(canvas->RegisterPrintout(first));
  CFakePrintout stranger(canvas, deleted);
  EXPECT_FALSE(canvas->UnregisterPrintout(&stranger));

  constexpr int kOwned = 40;
  for (int i = 1; i < kOwned; ++i) canvas->RegisterPrintout(new CFakePrintout(canvas, deleted));
  // Another thread registers and unregisters a printout of its own meanwhile.
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    CVORNPrintoutLink* mine = &stranger;
    for (int i = 0; i < 2000 && !stop; ++i) {
      canvas->RegisterPrintout(mine);
      canvas->UnregisterPrintout(mine);
    }
  });
  EXPECT_TRUE(canvas->DeleteAllPrintouts());
  stop = true;
  churn.join();
  EXPECT_EQ(deleted.load(), kOwned);
  canvas->UnregisterPrintout(&stranger);
  EXPECT_TRUE(canvas->DeleteAllPrintouts());
  EXPECT_EQ(deleted.load(), kOwned);
}

TEST_F(CNavigationTest, TheBoundingBoxTheTitlesTheLayersDialogAndTheMarkup) {
  double box[4] = {7, 7, 7, 7};
  EXPECT_FALSE(canvas->GetDrawingBoundingBox(4, box, true));  // no document
  if (!ShowFile("synthetic/features.gds")) GTEST_SKIP() << "the shared corpus is absent";
  EXPECT_FALSE(canvas->GetDrawingBoundingBox(3, box, true));
  EXPECT_EQ(box[0], 7);
  double plain[4] = {0, 0, 0, 0}, wide[4] = {0, 0, 0, 0};
  ASSERT_TRUE(canvas->GetDrawingBoundingBox(4, plain, false));
  ASSERT_TRUE(canvas->GetDrawingBoundingBox(4, wide, true));
  const double dx = 0.025 * (plain[2] - plain[0]), dy = 0.025 * (plain[3] - plain[1]);
  EXPECT_DOUBLE_EQ(wide[0], plain[0] - dx);
  EXPECT_DOUBLE_EQ(wide[2], plain[2] + dx);
  EXPECT_DOUBLE_EQ(wide[1], plain[1] - dy);
  EXPECT_DOUBLE_EQ(wide[3], plain[3] + dy);

  // Not in a document window: the plain title.
  EXPECT_EQ(canvas->GetOpenedWindowTitle("Distance - [", "Distance"), "Distance");

  Settle();
  auto* birdsEye =
      new CVORNBirdsEyeFrame(nullptr, "bird's eye", wxDefaultPosition, wxDefaultSize);
  canvas->SetBirdsEyeFrame(birdsEye);
  CCommandRecorder recorder(birdsEye, 1820, 1821, false);
  {
    // The dialog reads the layers through the program services: a fake one stands in for the
    // main frame.
    CFakeProgramServices services;
    for (bool applied : {false, true}) {
      SCOPED_TRACE(applied);
      wxString seenTitle;
      wxWindow* seenParent = nullptr;
      recorder.ids.clear();
      // OK after hiding the first layer asks for a rendering; Cancel without a change does not.
      wxTEST_DIALOG(canvas->ShowLayersDialog(),
                    CExpectDo<CVORNLayersDialog>([&](CVORNLayersDialog* dialog) {
                      seenTitle = dialog->GetTitle();
                      seenParent = dialog->GetParent();
                      if (!applied) return int(wxID_CANCEL);
                      EXPECT_GT(dialog->GetList()->GetCount(), 0u);
                      dialog->GetList()->Check(0, !dialog->GetList()->IsChecked(0));
                      return int(wxID_OK);
                    }));
      EXPECT_EQ(canvas->GetRedrawRequest(), applied);
      quillon_test::PumpFor(std::chrono::milliseconds(10));
      EXPECT_EQ(seenTitle, "Choose the layers to display");
      EXPECT_EQ(seenParent, canvas);
      // 1820 renders the bird's eye anew; a rendering of the view then only moves it (1821).
      EXPECT_EQ(std::count(recorder.ids.begin(), recorder.ids.end(), 1820), applied ? 1 : 0);
      Settle();
    }
  }
  canvas->SetBirdsEyeFrame(nullptr);
  birdsEye->Destroy();

  EXPECT_TRUE(canvas->CloseMarkup(true));
  EXPECT_EQ(canvas->GetMarkupToolType(), 0);
  EXPECT_FALSE(wxIsBusy());
}

}  // namespace
}  // namespace view_test
