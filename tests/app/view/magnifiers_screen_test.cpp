// The magnifying window and the magnifying glass on screen, driven as the view's modes drive
// them, and the lifetimes of the attached windows over a larger document.

#include <cmath>
#include <cstdio>

#include "attached_fixture.h"
#include "navigation_support.h"

namespace {

using namespace std::chrono_literals;
using namespace quillon_attached;
using navigation_test::Anchor;
using navigation_test::Drag;
using navigation_test::Press;
using navigation_test::Release;
using navigation_test::Send;

// The colour of one pixel of the screen as the X server has it (0xRRGGBB), -1 when it could not
// be read.
long ScreenPixel(wxPoint at) {
  const std::string command = "import -window root -depth 8 -crop 1x1+" + std::to_string(at.x) +
                              "+" + std::to_string(at.y) + " txt:- 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  const size_t hash = text.rfind('#');
  if (hash == std::string::npos || hash + 7 > text.size()) return -1;
  return std::strtol(text.substr(hash + 1, 6).c_str(), nullptr, 16);
}

// The view's glasses among the top-level windows, and how many carry the name.
int Glasses(wxString const& name = wxString()) {
  int count = 0;
  for (wxWindow* window : wxTopLevelWindows)
    if (dynamic_cast<CVORNMagnifyGlassFrame*>(window) != nullptr &&
        (name.empty() || window->GetName() == name))
      ++count;
  return count;
}

class CMagnifierTest : public CAttachedTest {
 protected:
  void SetMode(int mode) {
    frame->mouseMode = mode;
    view->ApplyMouseMode();
  }
  // The full-canvas pixel of the view that a world point falls on, to the nearest.
  wxPoint PixelOfWorld(double wx, double wy) {
    int32_t w = 0, h = 0;
    view->GetCanvasSize(w, h);
    const SVORNFitTransform t = view->GetWorldToDevice(w, h, true);
    return {int(std::lround(t.scaleX * wx + t.offsetX)),
            int(std::lround(t.scaleY * wy + t.offsetY))};
  }
  // Counts the paints that asked the view for a picture.
  void CountRenders() {
    CVORNAttachedCanvas::SetAfterDrawIntoHook([this] { ++renders; });
  }
  bool Rendered(int before) {
    return PumpLong([&] { return renders > before; });
  }
  std::atomic<int> renders{0};
};

class CMagnifierLargeTest : public CAttachedLargeTest {};

// The client pixel of the view with the most drawn pixels around it (on a coarse grid), so that
// a glass there shows much.
wxPoint BusiestClientPixel(CVORNChildCanvas* view) {
  CVORNRasterSurface const& shown = view->GetPresentationImage();
  const uint32_t bg = view->GetBackgroundColour().Pixel();
  wxPoint best(shown.Width() / 2, shown.Height() / 2);
  int most = -1;
  for (int y = 40; y + 40 < shown.Height(); y += 20)
    for (int x = 40; x + 40 < shown.Width(); x += 20) {
      int drawn = 0;
      for (int dy = -20; dy < 20; dy += 4)
        for (int dx = -20; dx < 20; dx += 4) drawn += shown.Pixel(x + dx, y + dy) != bg;
      if (drawn > most) {
        most = drawn;
        best = wxPoint(x, y);
      }
    }
  return best;
}

// A new centre while a rendering is held running gives that rendering up: only the picture of
// the last centre is shown. Resizing the window renders again although its centre stayed.
TEST_F(CMagnifierTest, NewCentreCancelsTheRunningRenderingAndResizingRendersAgain) {
  view->ShowMagnifyWindow();
  CVORNMagnifyWindowFrame* mw = view->GetMagnifyWindowFrame();
  ASSERT_NE(mw, nullptr);
  CVORNMagnifyWindowCanvas* canvas = mw->GetCanvas();
  CountRenders();
  double cx = 0, cy = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  DrawnWorldPoint(cx, cy);
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  const double ax = x0 + (x1 - x0) / 5, ay = y0 + (y1 - y0) / 5;
  // The two pictures, drawn at once.
  CVORNRasterSurface first, last;
  canvas->SetDrawStateForTest(false);
  for (auto [x, y, out] : {std::tuple{ax, ay, &first}, std::tuple{cx, cy, &last}}) {
    const int before = renders;
    mw->MoveTo(x, y);
    ASSERT_TRUE(Rendered(before));
    canvas->CopyImage(*out);
  }
  canvas->SetDrawStateForTest(true);
  ASSERT_NE(PixelsOf(first), PixelsOf(last));

  CVORN2DDrawerThread::SetTestHold(true);
  mw->MoveTo(ax, ay);
  ASSERT_TRUE(PumpLong([&] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  int before = renders;
  mw->MoveTo(cx, cy);
  ASSERT_TRUE(Rendered(before));
  // The first thread was cancelled (and woken from the hold); the second one waits there.
  ASSERT_TRUE(PumpLong([&] {
    return CVORN2DDrawerThread::GetHeldCount() == 1 && view->GetAttachedReaper().GetCount() == 0;
  }));
  EXPECT_TRUE(canvas->IsDrawing());
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 1);
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  CVORNRasterSurface shown;
  canvas->CopyImage(shown);
  EXPECT_EQ(PixelsOf(shown), PixelsOf(last));

  // A new size: a new rendering at that size.
  const int handOvers = canvas->GetHandOverCount();
  before = renders;
  mw->SetSize(mw->GetSize() + wxSize(40, 30));
  ASSERT_TRUE(Rendered(before));
  ASSERT_TRUE(PumpLong([&] { return canvas->GetHandOverCount() > handOvers && Settled(canvas); }));
  canvas->CopyImage(shown);
  int cw = 0, ch = 0;
  canvas->GetClientSize(&cw, &ch);
  EXPECT_EQ(shown.Width(), cw);
  EXPECT_EQ(shown.Height(), ch);
  EXPECT_GT(CountNot(shown, canvas->GetCanvasBackground().Pixel()), 0u);
  EXPECT_TRUE(NoThreadLeft(view));
}

// Mode 5 as the view's mouse events drive it: the mode opens the window, every press and drag
// step gives it the world point under the pointer and brings it to the front, and the zoom
// factor of the main frame decides the area of view pixels it shows. Closed in another mode or
// while the main frame shuts down, it asks for no mode.
TEST_F(CMagnifierTest, ModeFiveOpensMovesRaisesAndZoomsTheWindow) {
  ASSERT_EQ(view->GetMagnifyWindowFrame(), nullptr);
  SetMode(5);
  CVORNMagnifyWindowFrame* mw = view->GetMagnifyWindowFrame();
  ASSERT_NE(mw, nullptr);
  CVORNMagnifyWindowCanvas* canvas = mw->GetCanvas();
  mw->SetClientSize(230, 170);
  quillon_test::PumpFor(100ms);
  int cw = 0, ch = 0;
  view->wxScrolledWindow::GetClientSize(&cw, &ch);
  const int px = cw / 2, py = ch / 2;

  // Raised at every press and drag step: a window of the test covers it first.
  const wxPoint inside = canvas->GetScreenPosition() + wxPoint(3, 3);
  auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", mw->GetScreenPosition() - wxPoint(10, 10),
                            mw->GetSize() + wxSize(20, 20), wxBORDER_NONE | wxFRAME_NO_TASKBAR);
  cover->SetBackgroundColour(wxColour(1, 2, 3));
  cover->Show();
  struct Step {
    wxEventType type;
    int dx, dy;
  } const steps[] = {{wxEVT_LEFT_DOWN, 0, 0}, {wxEVT_MOTION, 7, -5}};
  for (Step const& step : steps) {
    SCOPED_TRACE(step.type == wxEVT_LEFT_DOWN ? "press" : "drag");
    cover->Raise();
    quillon_test::PumpFor(100ms);
    EXPECT_EQ(ScreenPixel(inside), 0x010203);
    Send(view, step.type, px + step.dx, py + step.dy, true);
    int32_t ux = 0, uy = 0;
    view->CalcUnscrolledPosition(px + step.dx, py + step.dy, ux, uy);
    EXPECT_EQ(PixelOfWorld(canvas->GetCenterX(), canvas->GetCenterY()), wxPoint(ux, uy));
    quillon_test::PumpFor(100ms);
    const long seen = ScreenPixel(inside);
    EXPECT_NE(seen, -1);
    EXPECT_NE(seen, 0x010203);
  }
  cover->Destroy();
  // A drag step within the same pixel leaves the centre.
  mw->MoveTo(0.0, 0.0);
  Drag(view, px + 7, py - 5);
  EXPECT_EQ(canvas->GetCenterX(), 0.0);
  Release(view, px + 7, py - 5);
  EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));

  // The area: 2 floor(w / 2z) x 2 floor(h / 2z) view pixels, 2 where the half is 0. The engine
  // keeps the world rectangle of the drawing it was last asked for.
  canvas->GetClientSize(&cw, &ch);
  int32_t fw = 0, fh = 0;
  view->GetCanvasSize(fw, fh);
  const double perPixel = std::fabs(view->GetDeviceToWorld(fw, fh, true).scaleX);
  double seenWidth = 0, seenHeight = 0;
  CVORNAttachedCanvas::SetAfterDrawIntoHook([&] {
    CVORN2DDrawerParams const& p = view->GetDrawingEngine().GetParams();
    seenWidth = (p.worldRect[2] - p.worldRect[0]) / perPixel;
    seenHeight = (p.worldRect[3] - p.worldRect[1]) / perPixel;
    ++renders;
  });
  for (double z : {5.0, 3.0, 8.5, cw / 2.0 + 1.0}) {
    SCOPED_TRACE(z);
    frame->magnifyWindowZoomFactor = z;
    const int before = renders;
    Press(view, px + int(z), py);
    Release(view, px + int(z), py);
    ASSERT_TRUE(Rendered(before));
    EXPECT_EQ(view->GetMagnifyWindowZoom(), z);
    const int hx = int(std::floor(cw / (2 * z))), hy = int(std::floor(ch / (2 * z)));
    EXPECT_NEAR(seenWidth, hx == 0 ? 2 : 2 * hx, 0.5);
    EXPECT_NEAR(seenHeight, hy == 0 ? 2 : 2 * hy, 0.5);
    ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  }
  frame->magnifyWindowZoomFactor = 5.0;
  // Beside the view, over its middle.
  mw->Move(frame->GetRect().GetRight() - 60, 160);
  const int before = renders;
  Press(view, px, py);
  Release(view, px, py);
  ASSERT_TRUE(Rendered(before));
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  SaveScreenAs("magnifying-window-beside.png");

  // Closed in zoom mode, and in mode 5 while the main frame shuts down: nothing is posted.
  std::vector<int> posted;
  auto note = [&](wxCommandEvent& e) {
    posted.push_back(e.GetId());
    e.Skip();
  };
  frame->Bind(wxEVT_MENU, note, 1120);
  for (bool closing : {false, true}) {
    SCOPED_TRACE(closing);
    view->ShowMagnifyWindow();
    ASSERT_NE(view->GetMagnifyWindowFrame(), nullptr);
    frame->mouseMode = closing ? 5 : 1;
    frame->closing = closing;
    view->GetMagnifyWindowFrame()->Close(true);
    ASSERT_TRUE(PumpLong([&] { return view->GetMagnifyWindowFrame() == nullptr; }));
    quillon_test::PumpFor(50ms);
    frame->closing = false;
    frame->mouseMode = 1;
  }
  frame->Unbind(wxEVT_MENU, note, 1120);
  EXPECT_TRUE(posted.empty());
}

// Without a centre, (-999, -999) included, and once the view has detached it, the window shows
// its background and asks for no picture.
TEST_F(CMagnifierTest, WindowWithoutACentreOrAViewShowsOnlyItsBackground) {
  view->ShowMagnifyWindow();
  CVORNMagnifyWindowFrame* mw = view->GetMagnifyWindowFrame();
  ASSERT_NE(mw, nullptr);
  CVORNMagnifyWindowCanvas* canvas = mw->GetCanvas();
  const uint32_t bg = canvas->GetCanvasBackground().Pixel();
  CountRenders();
  mw->MoveTo(-999.0, -999.0);
  EXPECT_FALSE(canvas->HasCenter());
  quillon_test::PumpFor(150ms);
  EXPECT_EQ(renders, 0);
  EXPECT_FALSE(canvas->IsDrawing());
  EXPECT_EQ(canvas->GetHandOverCount(), 0);
  EXPECT_EQ(CountNot(canvas->GetPresentationImage(), bg), 0u);

  // A picture, then the view lets the window go (as its destructor does first).
  double cx = 0, cy = 0;
  DrawnWorldPoint(cx, cy);
  mw->MoveTo(cx, cy);
  ASSERT_TRUE(PumpLong([&] { return canvas->GetHandOverCount() > 0 && Settled(canvas); }));
  CVORNRasterSurface picture;
  canvas->CopyImage(picture);
  ASSERT_GT(CountNot(picture, bg), 0u);
  {
    std::lock_guard<std::recursive_mutex> lock(view->GetMagnifyWindowLock());
    view->SetMagnifyWindowFrame(nullptr);
  }
  mw->DetachView();
  const int handOvers = canvas->GetHandOverCount();
  const int before = renders;
  mw->MoveTo(cx, cy);
  ASSERT_TRUE(Rendered(before));
  quillon_test::PumpFor(50ms);
  EXPECT_EQ(CountNot(canvas->GetPresentationImage(), bg), 0u);
  mw->SetSize(mw->GetSize() + wxSize(30, 20));
  ASSERT_TRUE(Rendered(before + 1));
  quillon_test::PumpFor(50ms);
  canvas->Refresh();
  canvas->Update();
  EXPECT_EQ(CountNot(canvas->GetPresentationImage(), bg), 0u);
  EXPECT_EQ(canvas->GetHandOverCount(), handOvers);
  EXPECT_FALSE(canvas->IsDrawing());
  mw->Destroy();
  quillon_test::PumpFor(50ms);
}

// Glass mode as the view's mouse events drive it: one glass under the pointer at the press, a
// new one at every new pixel of a drag, none for a move within the pixel, and none after the
// release.
TEST_F(CMagnifierTest, GlassModeOpensReplacesAndRemovesOneGlass) {
  ASSERT_EQ(frame->magnifyGlassSize, 200);
  SetMode(4);
  int cw = 0, ch = 0;
  view->wxScrolledWindow::GetClientSize(&cw, &ch);
  const int px = cw / 2, py = ch / 2;
  view->WarpPointer(px, py);
  quillon_test::PumpFor(50ms);
  Press(view, px, py);
  CVORNMagnifyGlassFrame* glass = view->GetMagnifyGlassFrame();
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(glass->GetPosition(), wxGetMousePosition() - wxPoint(100, 100));
  EXPECT_EQ(Glasses(), 1);
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_BLANK);
  glass->SetName("seen");
  quillon_test::PumpFor(30ms);
  // The same pixel: the same glass.
  Drag(view, px, py);
  EXPECT_EQ(Glasses("seen"), 1);
  EXPECT_EQ(view->GetMagnifyGlassFrame(), glass);
  // New pixels: a new glass each time, under the pointer.
  for (wxPoint to : {wxPoint(px + 5, py + 3), wxPoint(px + 6, py + 3)}) {
    SCOPED_TRACE(to.x);
    view->WarpPointer(to.x, to.y);
    quillon_test::PumpFor(30ms);
    Drag(view, to.x, to.y);
    glass = view->GetMagnifyGlassFrame();
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->GetName(), "frame");
    EXPECT_EQ(Glasses(), 1);
    EXPECT_EQ(Glasses("seen"), 0);
    EXPECT_EQ(glass->GetPosition(), wxGetMousePosition() - wxPoint(100, 100));
    int32_t ax = 0, ay = 0;
    view->CalcUnscrolledPosition(to.x, to.y, ax, ay);
    EXPECT_EQ(Anchor(view), wxPoint(ax, ay));
    glass->SetName("seen");
  }
  Release(view, px + 6, py + 3);
  EXPECT_EQ(view->GetMagnifyGlassFrame(), nullptr);
  EXPECT_EQ(Glasses(), 0);
  EXPECT_EQ(Anchor(view), wxPoint(-1, -1));
  EXPECT_EQ(view->GetAppliedCursorId(), wxCURSOR_MAGNIFIER);
  EXPECT_FALSE(view->HasCapture());
  EXPECT_TRUE(NoThreadLeft(view));
  SetMode(1);
}

// A cancelled bird's-eye thread held before its last hand-over and let go by the start of a new
// overview leaves that overview's pixels as an unheld run makes them. The two runs differ in
// size, so an image of the first would show.
TEST_F(CMagnifierTest, CancelledBirdsEyeThreadLeavesTheNewOverview) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  CVORNBirdsEyeCanvas* canvas = be->GetCanvas();
  const wxSize small = be->GetSize(), large = small + wxSize(60, 40);
  be->SetSize(large);
  ASSERT_TRUE(PumpLong([&] { return canvas->GetHandOverCount() > 0 && Settled(canvas); }));
  quillon_test::PumpFor(50ms);
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  CVORNRasterSurface unheld;
  canvas->CopyImage(unheld);
  int cw = 0, ch = 0;
  canvas->GetClientSize(&cw, &ch);
  ASSERT_EQ(unheld.Width(), cw);
  be->SetSize(small);
  quillon_test::PumpFor(50ms);
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));

  // The first thread waits before its final image; the resize starts the new overview, which
  // cancels it, lets it go and joins it on the way.
  CountRenders();
  CVORN2DDrawerThread::SetTestHold(true);
  be->RedrawNow(true);
  ASSERT_TRUE(PumpLong([] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  be->SetSize(large);
  CVORNRasterSurface now;
  ASSERT_TRUE(PumpLong([&] {
    canvas->CopyImage(now);
    return CVORN2DDrawerThread::GetHeldCount() == 1 && now.Width() == cw;
  })) << CVORN2DDrawerThread::GetHeldCount() << " " << now.Width() << " " << cw << " "
      << CVORN2DDrawerThread::GetLiveCount() << " " << canvas->IsDrawing() << " renders "
      << renders << " size " << be->GetSize().x << " client " << canvas->GetClientSize().x;
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 1);
  quillon_test::PumpFor(50ms);
  CVORNRasterSurface meanwhile;
  canvas->CopyImage(meanwhile);
  EXPECT_EQ(meanwhile.Width(), cw);
  EXPECT_EQ(meanwhile.Height(), ch);
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  CVORNRasterSurface shown;
  canvas->CopyImage(shown);
  EXPECT_EQ(PixelsOf(shown), PixelsOf(unheld));
}

// A picture the timer shows after the window took a new size, before its next paint: that
// paint still renders the overview anew, at the new size. The window is hidden meanwhile, so
// that no paint comes between.
TEST_F(CMagnifierTest, BirdsEyePaintAfterATimerPictureAtANewSizeRendersAgain) {
  CVORNBirdsEyeFrame* be = OpenBirdsEye();
  ASSERT_NE(be, nullptr);
  CVORNBirdsEyeCanvas* canvas = be->GetCanvas();
  CountRenders();
  CVORN2DDrawerThread::SetTestHold(true);
  be->RedrawNow(true);
  ASSERT_TRUE(PumpLong([&] {
    return CVORN2DDrawerThread::GetHeldCount() == 1 && canvas->GetImageState() == 0;
  }));
  be->Hide();
  const wxSize before = canvas->GetClientSize();
  be->SetSize(be->GetSize() + wxSize(60, 40));
  ASSERT_TRUE(PumpLong([&] { return canvas->GetClientSize() != before; }));
  const wxSize after = canvas->GetClientSize();
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  const int rendered = renders;
  be->Show();
  ASSERT_TRUE(PumpLong([&] { return renders > rendered; }));
  ASSERT_TRUE(PumpLong([&] { return Settled(canvas); }));
  CVORNRasterSurface overview;
  canvas->CopyImage(overview);
  EXPECT_EQ(overview.Width(), after.x);
  EXPECT_EQ(overview.Height(), after.y);
}

// ---- over a larger document

// Opens the three windows over the document, each of them drawing: their threads wait before
// their final images.
void StartAllThree(CVORNChildCanvas* view) {
  CVORN2DDrawerThread::SetTestHold(true);
  view->ShowBirdsEye();
  view->ShowMagnifyWindow();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view->GetVisibleWorldRect(x0, y0, x1, y1);
  view->GetMagnifyWindowFrame()->MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
  view->SetAnchor(300, 300);
  view->ShowMagnifyGlass();
  ASSERT_TRUE(PumpLong([&] {
    return view->GetBirdsEyeFrame()->GetCanvas()->IsDrawing() &&
           view->GetMagnifyWindowFrame()->GetCanvas()->IsDrawing() &&
           CVORN2DDrawerThread::GetHeldCount() >= 3;
  }));
  EXPECT_TRUE(view->GetMagnifyGlassFrame()->GetCanvas()->IsDrawing());
}

TEST_F(CMagnifierLargeTest, DocumentWindowClosedWhileAllThreeDraw) {
  ASSERT_NO_FATAL_FAILURE(StartAllThree(view));
  Windows().back()->Close(true);
  ASSERT_TRUE(PumpLong([&] { return Windows().empty(); }));
  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_TRUE(PumpLong([] { return CVORN2DDrawerThread::GetLiveCount() == 0; }));
}

TEST_F(CMagnifierLargeTest, AddFileWhileAllThreeDraw) {
  ASSERT_NO_FATAL_FAILURE(StartAllThree(view));
  CVORNAttachedCanvas* const canvases[] = {view->GetBirdsEyeFrame()->GetCanvas(),
                                           view->GetMagnifyWindowFrame()->GetCanvas(),
                                           view->GetMagnifyGlassFrame()->GetCanvas()};
  ASSERT_TRUE(view->AddFile(CorpusFile(file)));
  // The load came after every window's drawing was stopped.
  for (CVORNAttachedCanvas* c : canvases) EXPECT_FALSE(c->IsDrawing());
  CVORN2DDrawerThread::SetTestHold(false);
  view->RemoveMagnifyGlass();
  EXPECT_TRUE(PumpLong([&] {
    return Settled(canvases[0]) && Settled(canvases[1]) && !view->IsDrawing() &&
           view->GetAttachedReaper().GetCount() == 0 && CVORN2DDrawerThread::GetLiveCount() == 0;
  }));
  Finish();
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
}

// A glass drag of 300 pixels: what a re-creation costs (frame and thread; the first picture of
// some), and how many threads live and wait for the reaper at most. Printed, not asserted.
TEST_F(CMagnifierLargeTest, GlassDragIsMeasured) {
  const int steps = kVORNAddressSanitizer ? 30 : 300;
  const int sampleEvery = kVORNAddressSanitizer ? 10 : 30;
  int cw = 0, ch = 0;
  view->wxScrolledWindow::GetClientSize(&cw, &ch);
  int32_t ux = 0, uy = 0;
  view->CalcUnscrolledPosition(cw / 2 - steps / 2, ch / 2, ux, uy);
  using Clock = std::chrono::steady_clock;
  Clock::duration creating{}, picturing{};
  Clock::duration slowestPicture{};
  int pictures = 0, peakLive = 0, peakReaped = 0;
  for (int i = 0; i < steps; ++i) {
    view->SetAnchor(ux + i, uy);
    const auto start = Clock::now();
    view->ShowMagnifyGlass();
    creating += Clock::now() - start;
    peakReaped = std::max(peakReaped, view->GetAttachedReaper().GetCount());
    peakLive = std::max(peakLive, CVORN2DDrawerThread::GetLiveCount());
    if (i % sampleEvery == 0) {
      CVORNMagnifyGlassCanvas* canvas = view->GetMagnifyGlassFrame()->GetCanvas();
      ASSERT_TRUE(PumpLong([&] { return canvas->GetHandOverCount() > 0 && Settled(canvas); }));
      const auto took = Clock::now() - start;
      picturing += took;
      slowestPicture = std::max(slowestPicture, took);
      ++pictures;
    } else if (i % 10 == 0) {
      wxTheApp->Yield(true);
    }
  }
  auto us = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  };
  std::cout << "glass re-creations over synth_10k: " << steps << ", " << us(creating) / steps
            << " us each for the frame and the thread; the picture after "
            << us(picturing) / pictures << " us on average (" << pictures
            << " samples, slowest " << us(slowestPicture) << " us); peak live threads "
            << peakLive << ", peak reaped " << peakReaped << std::endl;
  view->RemoveMagnifyGlass();
  EXPECT_TRUE(NoThreadLeft(view));
}

// A glass drag in glass mode from a timer, as the pointer would make it, with a picture of the
// screen taken while the button is held.
TEST_F(CMagnifierLargeTest, GlassDragFromATimerIsShown) {
  frame->mouseMode = 4;
  view->ApplyMouseMode();
  const wxPoint busiest = BusiestClientPixel(view);
  int x = busiest.x - 24, y = busiest.y - 8;
  view->WarpPointer(x, y);
  quillon_test::PumpFor(50ms);
  Press(view, x, y);
  CVORNRasterSurface picture;
  ASSERT_NO_FATAL_FAILURE(DragGlassFromATimer(
      view, kVORNAddressSanitizer ? 4 : 16,
      [&](int) {
        x += 3;
        y += 1;
        view->WarpPointer(x, y);
        Drag(view, x, y);
      },
      "magnifying-glass-large.png", picture));
  const SVORNColour bg = view->GetMagnifyGlassFrame()->GetCanvas()->GetCanvasBackground();
  EXPECT_GT(CountNot(picture, bg.Pixel()), 0u);
  Release(view, x, y);
  EXPECT_EQ(view->GetMagnifyGlassFrame(), nullptr);
  EXPECT_TRUE(NoThreadLeft(view));
  frame->mouseMode = 1;
  view->ApplyMouseMode();
}

}  // namespace
