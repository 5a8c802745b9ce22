#pragma once

// The fixture of the tests of the windows attached to a document view: the program's own main
// frame with a corpus file open in a document window, and what those tests look at.

#include <wx/toolbar.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "birds_eye_canvas.h"
#include "birds_eye_frame.h"
#include "child_canvas.h"
#include "drawer_thread.h"
#include "magnify_glass.h"
#include "magnify_window.h"
#include "open_fixture.h"
#include "sanitizer.h"

namespace quillon_attached {

using namespace std::chrono_literals;

inline constexpr uint32_t kRed = 0xFF0000;

inline bool PumpLong(std::function<bool()> const& condition) {
  return quillon_test::PumpUntil(condition, std::chrono::milliseconds(20000));
}

// The window has shown its last image and no thread draws for it.
inline bool Settled(CVORNAttachedCanvas* canvas) {
  return !canvas->IsDrawing() && !canvas->IsTimerRunning() && canvas->GetImageState() != 1;
}

inline std::vector<uint32_t> PixelsOf(CVORNRasterSurface const& s) {
  return std::vector<uint32_t>(s.Pixels(), s.Pixels() + size_t(s.Width()) * size_t(s.Height()));
}

inline size_t CountNot(CVORNRasterSurface const& s, uint32_t value) {
  const auto p = PixelsOf(s);
  return size_t(std::count_if(p.begin(), p.end(), [&](uint32_t v) { return v != value; }));
}

// Only in the plain build: the pictures are for a person, and the sanitizers' runs are slow.
inline void SaveScreenAs(const char* name) {
  if (kVORNAddressSanitizer) return;
  quillon_test::PumpFor(300ms);
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
}

class CAttachedTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartOnWholeFiles(), nullptr);
    frame->SetSize(0, 0, 1400, 1000);
    quillon_test::PumpFor(50ms);
    ASSERT_TRUE(OpenByCommand({CorpusFile(file)}, 1));
    view = Windows().back()->GetCanvas();
    ASSERT_TRUE(PumpLong([&] {
      return !view->GetRedrawRequest() && view->GetImageState() == 0 && !view->IsDrawing();
    }));
  }
  void TearDown() override {
    CVORN2DDrawerThread::SetTestHold(false);
    CVORNAttachedCanvas::SetAfterDrawIntoHook(nullptr);
    VORNServiceRegistry().SetPopupShower(nullptr);
    CVORNMagnifyGlassCanvas::SetDrawStateForTest(true);
    COpenTest::TearDown();
  }
  CVORNBirdsEyeFrame* OpenBirdsEye() {
    view->ShowBirdsEye();
    CVORNBirdsEyeFrame* be = view->GetBirdsEyeFrame();
    EXPECT_NE(be, nullptr);
    if (be == nullptr) return nullptr;
    EXPECT_TRUE(PumpLong([&] {
      return be->GetCanvas()->GetHandOverCount() > 0 && Settled(be->GetCanvas());
    }));
    return be;
  }
  // The picture the engine makes for a picture export of the whole drawing, outlined, in
  // layer colours, at the given size.
  void SynchronousOverview(CVORNRasterSurface& out, int w, int h) {
    ASSERT_TRUE(out.Create(w, h));
    SVORNViewGeometry g = view->GetDrawingEngine().GetViewGeometry();
    g.rangeMode = 2;
    g.displayMode = 1;
    g.colourMode = 1;
    view->GetDrawingEngine().DrawToPicture(out, g);
  }

  // A world point on a drawn pixel of the view, so that a magnifier there shows something.
  void DrawnWorldPoint(double& wx, double& wy) {
    CVORNRasterSurface const& shown = view->GetPresentationImage();
    const uint32_t bg = view->GetBackgroundColour().Pixel();
    int px = shown.Width() / 2, py = shown.Height() / 2;
    for (int y = 0; y < shown.Height(); y += 7)
      for (int x = 0; x < shown.Width(); x += 7)
        if (shown.Pixel(x, y) != bg && std::abs(x - shown.Width() / 2) < std::abs(px - shown.Width() / 2)) {
          px = x;
          py = y;
        }
    int32_t ux = 0, uy = 0, w = 0, h = 0;
    view->CalcUnscrolledPosition(px, py, ux, uy);
    view->GetCanvasSize(w, h);
    const SVORNFitTransform t = view->GetDeviceToWorld(w, h, true);
    wx = t.scaleX * ux + t.offsetX;
    wy = t.scaleY * uy + t.offsetY;
  }

  char const* file = "klayout/gds/t10.gds";
  CVORNChildCanvas* view = nullptr;
};

// The same over a larger document, whose drawings take long enough to be caught running.
class CAttachedLargeTest : public CAttachedTest {
 protected:
  CAttachedLargeTest() { file = "synthetic/synth_10k.gds"; }
};

// Pumps until no drawer thread is left: the view's reaper is empty and every thread is deleted.
inline bool NoThreadLeft(CVORNChildCanvas* view) {
  return PumpLong([view] {
    return view->GetAttachedReaper().GetCount() == 0 && CVORN2DDrawerThread::GetLiveCount() == 0;
  });
}

// A glass drag from a 30 ms timer, as the pointer would make it: step(i) for i = 0 .. steps - 1,
// then, once the last glass has its picture, a picture of the screen; the last glass's picture.
inline void DragGlassFromATimer(CVORNChildCanvas* view, int steps,
                                std::function<void(int)> const& step, char const* shot,
                                CVORNRasterSurface& picture) {
  int done = 0;
  bool shown = false;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    step(done);
    if (++done < steps) return;
    timer.Stop();
    CVORNMagnifyGlassCanvas* canvas = view->GetMagnifyGlassFrame()->GetCanvas();
    quillon_test::PumpUntil([&] { return Settled(canvas); }, 10000ms);
    SaveScreenAs(shot);
    shown = true;
  });
  timer.Start(30);
  ASSERT_TRUE(PumpLong([&] { return shown; }));
  view->GetMagnifyGlassFrame()->GetCanvas()->CopyImage(picture);
}

}  // namespace quillon_attached
