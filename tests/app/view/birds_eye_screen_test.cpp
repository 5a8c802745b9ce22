// The bird's-eye window on screen: its rectangle over the view, its zoom and pan modes, its
// other events, resizing, its toolbar across two documents, and its cursors.

#include <wx/weakref.h>

#include <cmath>

#include "attached_fixture.h"
#include "view_arithmetic.h"

// Found by argument lookup where the checks print a rectangle.
static std::ostream& operator<<(std::ostream& out, SVORNPixelRect const& r) {
  return out << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

namespace {

using namespace std::chrono_literals;
using namespace quillon_attached;

// Where the view is: its full canvas size and the scroll position of its client area.
struct SViewState {
  int32_t w = 0, h = 0, x = 0, y = 0;
  bool operator==(SViewState const&) const = default;
};

std::ostream& operator<<(std::ostream& out, SViewState const& s) {
  return out << s.w << "x" << s.h << "+" << s.x << "+" << s.y;
}

SViewState StateOf(CVORNChildCanvas* view) {
  SViewState s;
  view->GetCanvasSize(s.w, s.h);
  view->CalcUnscrolledPosition(0, 0, s.x, s.y);
  return s;
}

// A mouse event of the bird's-eye canvas at (x, y), through its event handler.
void Send(CVORNBirdsEyeCanvas* canvas, wxEventType type, wxPoint at, bool leftDown = false,
          bool middleDown = false, int wheel = 0) {
  wxMouseEvent event(type);
  event.SetEventObject(canvas);
  event.SetId(canvas->GetId());
  event.m_x = at.x;
  event.m_y = at.y;
  event.m_leftDown = leftDown;
  event.m_middleDown = middleDown;
  event.m_wheelRotation = wheel;
  event.m_wheelDelta = 120;
  canvas->ProcessWindowEvent(event);
}
void Press(CVORNBirdsEyeCanvas* c, wxPoint at) { Send(c, wxEVT_LEFT_DOWN, at, true); }
void Drag(CVORNBirdsEyeCanvas* c, wxPoint at) { Send(c, wxEVT_MOTION, at, true); }
void Release(CVORNBirdsEyeCanvas* c, wxPoint at) { Send(c, wxEVT_LEFT_UP, at); }

// The Chebyshev distance of a pixel from the path the rectangle is drawn along (its outline,
// its line or its point).
int PathDistance(SVORNPixelRect const& r, int x, int y) {
  auto span = [](int v, int a, int b) { return v < a ? a - v : (v > b ? v - b : 0); };
  auto vertical = [&](int a, int b, int c) { return std::max(std::abs(x - a), span(y, b, c)); };
  auto horizontal = [&](int a, int b, int c) { return std::max(std::abs(y - a), span(x, b, c)); };
  if (r.x1 == r.x2) return vertical(r.x1, r.y1, r.y2);
  if (r.y1 == r.y2) return horizontal(r.y1, r.x1, r.x2);
  return std::min({vertical(r.x1, r.y1, r.y2), vertical(r.x2, r.y1, r.y2),
                   horizontal(r.y1, r.x1, r.x2), horizontal(r.y2, r.x1, r.x2)});
}

// Only the rectangle's pixels differ from the overview: red, near its path; and the pen
// covers its path three pixels across (the dot: a disc about 5 pixels across). The raster's
// wide pen counts the pixels whose centres lie within half its width of the path through the
// named points, both edges of the band included: a width of 3 reaches two pixels to one side.
void ExpectRectangleOver(CVORNRasterSurface const& shown, CVORNRasterSurface const& overview,
                         SVORNPixelRect const& r) {
  ASSERT_EQ(shown.Width(), overview.Width());
  ASSERT_EQ(shown.Height(), overview.Height());
  const bool dot = VORNViewRectangleCaseOf(r) == eVORNViewRectangleCase::Dot;
  auto onSide = [](int along, int across, int a, int b, int at) {
    return std::abs(across - at) <= 1 && along >= a && along < std::max(b, a + 1);
  };
  int strays = 0, gaps = 0;
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) {
      bool covered = false;
      if (dot)
        covered = std::abs(x - r.x1) + std::abs(y - r.y1) <= 1;
      else if (r.x1 == r.x2)
        covered = onSide(y, x, r.y1, r.y2, r.x1);
      else if (r.y1 == r.y2)
        covered = onSide(x, y, r.x1, r.x2, r.y1);
      else
        covered = onSide(y, x, r.y1, r.y2, r.x1) || onSide(y, x, r.y1, r.y2, r.x2) ||
                  onSide(x, y, r.x1, r.x2, r.y1) || onSide(x, y, r.x1, r.x2, r.y2);
      if (covered && shown.Pixel(x, y) != kRed && ++gaps <= 5)
        ADD_FAILURE() << "not red on the path at " << x << "," << y;
      if (shown.Pixel(x, y) != overview.Pixel(x, y) &&
          (shown.Pixel(x, y) != kRed || PathDistance(r, x, y) > 2) && ++strays <= 5)
        ADD_FAILURE() << "changed away from the path at " << x << "," << y;
    }
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(strays, 0);
  if (dot) {
    // The run of red along the dot's row.
    int from = r.x1, to = r.x1;
    while (from > 0 && shown.Pixel(from - 1, r.y1) == kRed) --from;
    while (to + 1 < shown.Width() && shown.Pixel(to + 1, r.y1) == kRed) ++to;
    EXPECT_GE(to - from + 1, 4);
    EXPECT_LE(to - from + 1, 5);
  }
}

// Answers with OK, and counts, the tool mode's "No measurement tool" box, which every
// activation in that mode shows while no tool is open; other dialogs go on to the test main.
struct SToolBoxCounter : wxModalDialogHook {
  SToolBoxCounter() { Register(); }
  ~SToolBoxCounter() override { Unregister(); }
  int Enter(wxDialog* box) override {
    return box->GetTitle() == "No measurement tool" ? (++boxes, int(wxID_OK)) : int(wxID_NONE);
  }
  void Exit(wxDialog*) override {}
  int boxes = 0;
};

class CBirdsEyeScreenTest : public CAttachedTest {
 protected:
  void SetUp() override {
    CAttachedTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    frame->mouseMode = 1;
    be = OpenBirdsEye();
    ASSERT_NE(be, nullptr);
    canvas = be->GetCanvas();
  }
  void TearDown() override {
    if (frame != nullptr) {
      frame->mouseMode = 1;
      frame->panModeDynamic = false;
    }
    CAttachedTest::TearDown();
  }

  bool ViewSettled() {
    return !view->GetRedrawRequest() && view->GetImageState() == 0 && !view->IsDrawing();
  }
  // The overview with the rectangle at its present place, as the window should show it.
  void Expected(CVORNRasterSurface& out, SVORNPixelRect const& r) {
    canvas->CopyImage(out);
    CVORNBirdsEyeCanvas::DrawViewRectangle(out, r);
  }
  bool Shows(SVORNPixelRect const& r) {
    CVORNRasterSurface expected;
    Expected(expected, r);
    return expected.Width() > 0 && PixelsOf(expected) == PixelsOf(canvas->GetPresentationImage());
  }
  // Pumps until the view has drawn and the bird's eye shows the rectangle where it now is.
  void WaitUntilShown() {
    ASSERT_TRUE(PumpLong([&] { return ViewSettled(); }));
    ASSERT_TRUE(PumpLong([&] { return Settled(canvas) && Shows(canvas->GetViewRectangle()); }))
        << canvas->GetViewRectangle();
  }
  // Zooms the view onto the overview point (ox, oy), its visible area the longer side
  // extent overview pixels long; in two steps, so that the last box has pixels enough.
  void ZoomViewOnto(double ox, double oy, double extent) {
    const int32_t W = canvas->GetPresentationImage().Width();
    const int32_t H = canvas->GetPresentationImage().Height();
    const SVORNFitTransform t = be->GetWorldToDevice(W, H);
    const double wx = (ox - t.offsetX) / t.scaleX, wy = (oy - t.offsetY) / t.scaleY;
    int cw = 0, ch = 0;
    view->wxScrolledWindow::GetClientSize(&cw, &ch);
    for (double e : {extent * 32, extent}) {
      int32_t fw = 0, fh = 0;
      view->GetCanvasSize(fw, fh);
      const SVORNFitTransform m = view->GetWorldToDevice(fw, fh, true);
      const double cx = m.scaleX * wx + m.offsetX, cy = m.scaleY * wy + m.offsetY;
      const double side = e * std::abs(m.scaleX / t.scaleX);
      const double hx = (cw >= ch ? side : side * cw / ch) / 2;
      const double hy = (cw >= ch ? side * ch / cw : side) / 2;
      ASSERT_TRUE(view->ApplyZoom(int32_t(std::lround(cx - hx)), int32_t(std::lround(cy - hy)),
                                  int32_t(std::lround(cx + hx)), int32_t(std::lround(cy + hy)),
                                  true, true));
    }
  }

  CVORNBirdsEyeFrame* be = nullptr;
  CVORNBirdsEyeCanvas* canvas = nullptr;
};

TEST_F(CBirdsEyeScreenTest, RectangleAfterTheViewsZoomX2) {
  const SVORNPixelRect fitted = canvas->GetViewRectangle();
  PostCommandTo(be, 1111);
  ASSERT_TRUE(PumpLong([&] { return canvas->GetViewRectangle() != fitted; }));
  WaitUntilShown();
  const SVORNPixelRect r = canvas->GetViewRectangle();
  CVORNRasterSurface const& shown = canvas->GetPresentationImage();
  // About half the fitted area about the same centre (the zoomed view has scroll bars,
  // and it scrolls by units of 10 pixels), inside the overview.
  EXPECT_NEAR(r.x2 - r.x1, (fitted.x2 - fitted.x1) / 2.0, 0.03 * (fitted.x2 - fitted.x1)) << r;
  EXPECT_NEAR(r.y2 - r.y1, (fitted.y2 - fitted.y1) / 2.0, 0.03 * (fitted.y2 - fitted.y1)) << r;
  EXPECT_NEAR(r.x1 + r.x2, fitted.x1 + fitted.x2, 12.0) << r;
  EXPECT_NEAR(r.y1 + r.y2, fitted.y1 + fitted.y2, 12.0) << r;
  ASSERT_GT(r.x1, 1);
  ASSERT_GT(r.y1, 1);
  ASSERT_LT(r.x2, shown.Width() - 2);
  ASSERT_LT(r.y2, shown.Height() - 2);
  CVORNRasterSurface overview;
  canvas->CopyImage(overview);
  // Red across the pen's width in the middle of each side; inside and outside, the overview.
  const int mx = (r.x1 + r.x2) / 2, my = (r.y1 + r.y2) / 2;
  for (int across : {-1, 0, 1}) {
    EXPECT_EQ(shown.Pixel(r.x1 + across, my), kRed) << across;
    EXPECT_EQ(shown.Pixel(r.x2 + across, my), kRed) << across;
    EXPECT_EQ(shown.Pixel(mx, r.y1 + across), kRed) << across;
    EXPECT_EQ(shown.Pixel(mx, r.y2 + across), kRed) << across;
  }
  for (auto [x, y] : {std::pair{r.x1 + 3, my}, {r.x2 - 3, my}, {mx, r.y1 + 3}, {mx, r.y2 - 3},
                      {r.x1 - 3, my}, {r.x2 + 3, my}, {mx, r.y1 - 3}, {mx, r.y2 + 3}})
    EXPECT_EQ(shown.Pixel(x, y), overview.Pixel(x, y)) << x << "," << y;
  ExpectRectangleOver(shown, overview, r);
  SaveScreenAs("birds-eye-zoom-x2.png");
}

// Zoomed in far, the view's area is one overview pixel (a dot), or one column or one row of
// two pixels (a line), by where its centre lies on the overview's pixel grid.
TEST_F(CBirdsEyeScreenTest, DotAndLinesWhenTheViewShowsLessThanAPixel) {
  const int px = canvas->GetPresentationImage().Width() / 3;
  const int py = canvas->GetPresentationImage().Height() / 3;
  struct Case {
    double ox, oy;
    eVORNViewRectangleCase kind;
    SVORNPixelRect r;
    char const* shot;
  } const cases[] = {
      {px + 0.5, py + 0.5, eVORNViewRectangleCase::Dot, {px, py, px, py}, "birds-eye-dot.png"},
      {px + 0.5, double(py), eVORNViewRectangleCase::VerticalLine, {px, py - 1, px, py}, nullptr},
      {double(px), py + 0.5, eVORNViewRectangleCase::HorizontalLine, {px - 1, py, px, py}, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ox << "," << c.oy);
    ZoomViewOnto(c.ox, c.oy, 0.5);
    WaitUntilShown();
    const SVORNPixelRect r = canvas->GetViewRectangle();
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(VORNViewRectangleCaseOf(r), c.kind);
    CVORNRasterSurface overview;
    canvas->CopyImage(overview);
    ExpectRectangleOver(canvas->GetPresentationImage(), overview, r);
    if (c.shot != nullptr) SaveScreenAs(c.shot);
    ASSERT_TRUE(view->ZoomFit(true));
    WaitUntilShown();
  }
}

// Zoom mode: a click zooms nothing and forgets its drag; a drag by one pixel zooms the view
// to the 2 x 2 box it spans, mapped to the view's full canvas.
TEST_F(CBirdsEyeScreenTest, ZoomModeClickAndOnePixelDrag) {
  const SViewState fitted = StateOf(view);
  wxPoint client;
  view->GetClientSize(client.x, client.y);
  const int history = view->GetCurrentViewIndex();
  const wxPoint p(canvas->GetPresentationImage().Width() / 4,
                  canvas->GetPresentationImage().Height() / 4);
  const std::vector<uint32_t> before = PixelsOf(canvas->GetPresentationImage());
  Press(canvas, p);
  EXPECT_TRUE(canvas->HasCapture());
  EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{p.x, p.y}));
  Release(canvas, p);
  EXPECT_FALSE(canvas->HasCapture());
  EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{-1, -1}));
  // The drag is forgotten: a motion with the button held draws no box.
  Drag(canvas, p + wxPoint(5, 5));
  EXPECT_EQ(PixelsOf(canvas->GetPresentationImage()), before);
  EXPECT_FALSE(view->GetRedrawRequest() || view->IsDrawing());
  EXPECT_EQ(StateOf(view), fitted);
  EXPECT_EQ(view->GetCurrentViewIndex(), history);

  const SVORNPixelRect box =
      VORNZoomBoxToView(canvas->GetOverviewToView(), p.x, p.y, p.x + 2, p.y + 2);
  Press(canvas, p);
  Drag(canvas, p + wxPoint(1, 1));
  // The box over the overview: black on its two pixels of each row and column.
  CVORNRasterSurface const& shown = canvas->GetPresentationImage();
  for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
    EXPECT_EQ(shown.Pixel(p.x + dx, p.y + dy), 0u) << dx << "," << dy;
  Release(canvas, p + wxPoint(1, 1));
  EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{-1, -1}));
  const SViewState zoomed = StateOf(view);
  EXPECT_NE(zoomed, fitted);
  EXPECT_EQ(view->GetCurrentViewIndex(), history + 1);
  // The view's zoom to that box from the fitted view (the scroll position in units of 10).
  SVORNZoomStep step;
  ASSERT_TRUE(VORNComputeZoom({box.x1, box.y1, box.x2, box.y2}, fitted.w, fitted.h, client.x,
                              client.y, step));
  EXPECT_EQ(zoomed.w, step.canvasWidth);
  EXPECT_EQ(zoomed.h, step.canvasHeight);
  EXPECT_NEAR(zoomed.x, step.scrollX, 9.0);
  EXPECT_NEAR(zoomed.y, step.scrollY, 9.0);
  WaitUntilShown();
}

// Dynamic pan: the view follows each step at once; at the edge of its canvas the rectangle
// stops while the pointer goes on, and the rest of the offset waits for the pointer's return.
TEST_F(CBirdsEyeScreenTest, DynamicPanFollowsAndStopsAtTheEdge) {
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(view->ZoomX2());
  WaitUntilShown();
  frame->mouseMode = 2;
  frame->panModeDynamic = true;
  const int W = canvas->GetPresentationImage().Width();
  const SVORNPixelRect r0 = canvas->GetViewRectangle();
  const wxPoint grip((r0.x1 + r0.x2) / 2, (r0.y1 + r0.y2) / 2);
  const SViewState s0 = StateOf(view);
  Press(canvas, grip);
  EXPECT_TRUE(canvas->HasCapture());

  // A step of 10 overview pixels: the view moves at once, by the mapped offset.
  const SVORNCanvasPoint delta = VORNPanDelta(canvas->GetOverviewToView(), 10, 0);
  Drag(canvas, grip + wxPoint(10, 0));
  const SViewState s1 = StateOf(view);
  EXPECT_NEAR(s1.x - s0.x, delta.x, 10.0) << s1;
  EXPECT_EQ(s1.y, s0.y);
  const SVORNPixelRect r1 = canvas->GetViewRectangle();
  EXPECT_NEAR(r1.x1 - r0.x1, 10, 1) << r1;
  EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{grip.x + r1.x1 - r0.x1, grip.y}));

  // Far beyond the edge: the view stops at its canvas's right side (at the last scroll unit
  // that keeps the client area on the canvas); the drag start follows the rectangle only.
  int cw = 0, ch = 0;
  view->wxScrolledWindow::GetClientSize(&cw, &ch);
  const wxPoint far = grip + wxPoint(W, 0);
  Drag(canvas, far);
  const SViewState s2 = StateOf(view);
  EXPECT_LT(s2.w - (s2.x + cw), 10) << s2;
  EXPECT_GE(s2.w - (s2.x + cw), 0) << s2;
  const SVORNPixelRect r2 = canvas->GetViewRectangle();
  const SVORNCanvasPoint start2 = canvas->GetDragStart();
  EXPECT_EQ(start2.x, grip.x + r2.x1 - r0.x1);
  EXPECT_LT(start2.x, far.x - 20);

  // Coming back, still right of the drag start: nothing moves.
  Drag(canvas, wxPoint(start2.x + 10, grip.y));
  EXPECT_EQ(StateOf(view), s2);
  EXPECT_EQ(canvas->GetDragStart(), start2);
  // Left of it: the view follows again.
  Drag(canvas, wxPoint(start2.x - 10, grip.y));
  const SVORNPixelRect r3 = canvas->GetViewRectangle();
  EXPECT_LT(StateOf(view).x, s2.x);
  EXPECT_NEAR(r3.x1 - r2.x1, -10, 1) << r3;
  Release(canvas, wxPoint(start2.x - 10, grip.y));
  EXPECT_FALSE(canvas->HasCapture());
  EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{-1, -1}));
  WaitUntilShown();
}

// Static pan: only the rectangle follows the pointer; the view moves once, by the whole
// offset, at the release. A view that shows its whole canvas cannot be panned: the drag shows
// the no-entry cursor and moves nothing.
TEST_F(CBirdsEyeScreenTest, StaticPanAndTheFittedView) {
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(view->ZoomX2());
  WaitUntilShown();
  frame->mouseMode = 2;
  const SVORNPixelRect r0 = canvas->GetViewRectangle();
  const wxPoint grip((r0.x1 + r0.x2) / 2, (r0.y1 + r0.y2) / 2);
  const SViewState s0 = StateOf(view);
  const int renders = view->GetRenderCount();
  Press(canvas, grip);
  for (wxPoint step : {wxPoint(15, 5), wxPoint(20, 8)}) {
    SCOPED_TRACE(step.x);
    Drag(canvas, grip + step);
    EXPECT_EQ(StateOf(view), s0);
    EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{grip.x, grip.y}));
    SVORNPixelRect moved = r0;
    moved.x1 += step.x;
    moved.x2 += step.x;
    moved.y1 += step.y;
    moved.y2 += step.y;
    EXPECT_TRUE(Shows(moved));
  }
  quillon_test::PumpFor(50ms);
  EXPECT_EQ(view->GetRenderCount(), renders);
  const SVORNCanvasPoint delta = VORNPanDelta(canvas->GetOverviewToView(), 20, 8);
  Release(canvas, grip + wxPoint(20, 8));
  const SViewState s1 = StateOf(view);
  // The scroll position moves in units of 10 pixels.
  EXPECT_NEAR(s1.x - s0.x, delta.x, 10.0) << s1;
  EXPECT_NEAR(s1.y - s0.y, delta.y, 10.0) << s1;
  EXPECT_EQ(s1.w, s0.w);
  WaitUntilShown();
  EXPECT_EQ(view->GetRenderCount(), renders + 1);
  EXPECT_NEAR(canvas->GetViewRectangle().x1 - r0.x1, 20, 1);

  ASSERT_TRUE(view->ZoomFit(true));
  WaitUntilShown();
  canvas->UpdateCursor();
  EXPECT_EQ(canvas->GetAppliedCursorId(), wxCURSOR_HAND);
  const SViewState fitted = StateOf(view);
  const std::vector<uint32_t> shown = PixelsOf(canvas->GetPresentationImage());
  for (bool dynamic : {false, true}) {
    SCOPED_TRACE(dynamic);
    frame->panModeDynamic = dynamic;
    Press(canvas, grip);
    Drag(canvas, grip + wxPoint(12, 6));
    EXPECT_EQ(canvas->GetAppliedCursorId(), wxCURSOR_NO_ENTRY);
    EXPECT_EQ(StateOf(view), fitted);
    EXPECT_EQ(PixelsOf(canvas->GetPresentationImage()), shown);
    Release(canvas, grip + wxPoint(12, 6));
    EXPECT_EQ(StateOf(view), fitted);
    WaitUntilShown();
  }
}

// The wheel and the middle button do nothing in either mode.
TEST_F(CBirdsEyeScreenTest, WheelAndMiddleButtonDoNothing) {
  ASSERT_TRUE(view->ZoomX2());
  WaitUntilShown();
  const SViewState s0 = StateOf(view);
  const std::vector<uint32_t> shown = PixelsOf(canvas->GetPresentationImage());
  const wxPoint p(canvas->GetPresentationImage().Width() / 2,
                  canvas->GetPresentationImage().Height() / 2);
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    frame->mouseMode = mode;
    frame->panModeDynamic = true;
    Send(canvas, wxEVT_MOUSEWHEEL, p, false, false, 120);
    Send(canvas, wxEVT_MOUSEWHEEL, p, false, false, -120);
    Send(canvas, wxEVT_MIDDLE_DOWN, p, false, true);
    Send(canvas, wxEVT_MOTION, p + wxPoint(9, 4), false, true);
    Send(canvas, wxEVT_MIDDLE_UP, p + wxPoint(9, 4));
    EXPECT_FALSE(canvas->HasCapture());
    EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{-1, -1}));
    EXPECT_EQ(StateOf(view), s0);
    EXPECT_FALSE(view->GetRedrawRequest() || view->IsDrawing());
    EXPECT_EQ(PixelsOf(canvas->GetPresentationImage()), shown);
  }
}

// Resized, the window renders a new overview of its new client size at the next paint.
TEST_F(CBirdsEyeScreenTest, ResizingRendersANewOverview) {
  const int count = canvas->GetHandOverCount();
  CVORNRasterSurface old;
  canvas->CopyImage(old);
  be->SetSize(be->GetSize() + wxSize(60, 40));
  ASSERT_TRUE(PumpLong([&] { return canvas->GetHandOverCount() > count && Settled(canvas); }));
  CVORNRasterSurface overview;
  canvas->CopyImage(overview);
  const wxSize client = canvas->GetClientSize();
  EXPECT_EQ(wxSize(overview.Width(), overview.Height()), client);
  EXPECT_EQ(overview.Width(), old.Width() + 60);
  EXPECT_GT(CountNot(overview, canvas->GetCanvasBackground().Pixel()), 0u);
  WaitUntilShown();
  // A move of the rectangle with the size unchanged renders nothing.
  const int after = canvas->GetHandOverCount();
  be->RedrawNow(false);
  quillon_test::PumpFor(60ms);
  EXPECT_EQ(canvas->GetHandOverCount(), after);
  EXPECT_FALSE(canvas->IsDrawing());
}

// The cursor of each mouse mode.
TEST_F(CBirdsEyeScreenTest, CursorPerMode) {
  struct {
    int mode;
    wxStockCursor cursor;
  } const table[] = {{0, wxCURSOR_ARROW},    {1, wxCURSOR_ARROW},    {2, wxCURSOR_HAND},
                     {3, wxCURSOR_NO_ENTRY}, {4, wxCURSOR_NO_ENTRY}, {5, wxCURSOR_NO_ENTRY},
                     {6, wxCURSOR_NO_ENTRY}, {7, wxCURSOR_ARROW}};
  for (auto const& row : table) {
    frame->mouseMode = row.mode;
    canvas->UpdateCursor();
    EXPECT_EQ(canvas->GetAppliedCursorId(), row.cursor) << row.mode;
  }
}

// Two document windows, each with its bird's eye. In modes 3 to 6 a press in the first one's
// bird's eye only makes that document window the active one. Pan mode reaches the active
// document window's bird's eye only; zoom mode reaches both.
TEST_F(CBirdsEyeScreenTest, TwoDocumentsActivationAndModeTools) {
  // Zoomed while its window is on top: a hidden view does not present its drawing.
  ASSERT_TRUE(view->ZoomX2());
  WaitUntilShown();
  ASSERT_TRUE(OpenByCommand({CorpusFile("klayout/gds/t9.gds")}, 2));
  CVORNChildCanvas* second = Windows()[1]->GetCanvas();
  ASSERT_TRUE(PumpLong([&] {
    return !second->GetRedrawRequest() && second->GetImageState() == 0 && !second->IsDrawing();
  }));
  second->ShowBirdsEye();
  CVORNBirdsEyeFrame* be2 = second->GetBirdsEyeFrame();
  ASSERT_NE(be2, nullptr);
  ASSERT_TRUE(PumpLong([&] {
    return be2->GetCanvas()->GetHandOverCount() > 0 && Settled(be2->GetCanvas());
  }));
  const int renders = view->GetRenderCount();
  const SViewState s0 = StateOf(view);
  const wxPoint p(canvas->GetPresentationImage().Width() / 2,
                  canvas->GetPresentationImage().Height() / 2);
  {
    SToolBoxCounter answerer;
    for (int mode : {3, 4, 5, 6}) {
      SCOPED_TRACE(mode);
      Windows()[1]->Activate();
      ASSERT_TRUE(Pump([&] { return frame->GetActiveDocumentWindow() == Windows()[1]; }));
      frame->mouseMode = mode;
      Press(canvas, p);
      EXPECT_EQ(frame->GetActiveDocumentWindow(), Windows()[0]);
      Drag(canvas, p + wxPoint(8, 3));
      Release(canvas, p + wxPoint(8, 3));
      EXPECT_FALSE(canvas->HasCapture());
      EXPECT_EQ(canvas->GetDragStart(), (SVORNCanvasPoint{-1, -1}));
      EXPECT_EQ(StateOf(view), s0);
      EXPECT_EQ(view->GetRenderCount(), renders);
      if (mode == 3) {
        EXPECT_GT(answerer.boxes, 0);
      }
    }
    // The magnifying-window mode opened the view's magnifying window.
    if (view->GetMagnifyWindowFrame() != nullptr) view->GetMagnifyWindowFrame()->Close(true);
    frame->mouseMode = 1;
    quillon_test::PumpFor(20ms);
  }

  // From zoom mode, the second window's Pan tool: only its bird's eye follows.
  PostCommandTo(frame, 1120);
  quillon_test::PumpFor(50ms);
  wxToolBar* tools1 = be->GetToolBar();
  wxToolBar* tools2 = be2->GetToolBar();
  for (wxToolBar* t : {tools1, tools2}) {
    EXPECT_TRUE(t->GetToolState(1120));
    EXPECT_FALSE(t->GetToolState(1121));
  }
  PostCommandTo(be2, 1121);
  ASSERT_TRUE(Pump([&] { return frame->mouseMode == 2; }));
  quillon_test::PumpFor(50ms);
  EXPECT_EQ(frame->GetActiveDocumentWindow(), Windows()[1]);
  EXPECT_FALSE(tools2->GetToolState(1120));
  EXPECT_TRUE(tools2->GetToolState(1121));
  EXPECT_EQ(be2->GetCanvas()->GetAppliedCursorId(), wxCURSOR_HAND);
  EXPECT_TRUE(tools1->GetToolState(1120));
  EXPECT_FALSE(tools1->GetToolState(1121));
  EXPECT_EQ(canvas->GetAppliedCursorId(), wxCURSOR_ARROW);
  // Zoom mode again, from the first window's tool: both follow.
  PostCommandTo(be, 1120);
  ASSERT_TRUE(Pump([&] { return frame->mouseMode == 1; }));
  quillon_test::PumpFor(50ms);
  for (CVORNBirdsEyeFrame* f : {be, be2}) {
    EXPECT_TRUE(f->GetToolBar()->GetToolState(1120));
    EXPECT_FALSE(f->GetToolBar()->GetToolState(1121));
    EXPECT_EQ(f->GetCanvas()->GetAppliedCursorId(), wxCURSOR_ARROW);
  }
}

// A view outside a document window gives its attached windows their plain titles.
TEST_F(CBirdsEyeScreenTest, PlainTitlesOutsideADocumentWindow) {
  auto* plain = new wxFrame(frame, wxID_ANY, "plain", wxPoint(600, 300), wxSize(500, 300));
  plain->Show();
  const wxSize client = plain->GetClientSize();
  auto* bare = new CVORNChildCanvas(plain, wxPoint(0, 0), client);
  bare->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
  bare->SetViewId(2);
  quillon_test::PumpFor(30ms);
  bare->ShowBirdsEye();
  bare->ShowMagnifyWindow();
  ASSERT_NE(bare->GetBirdsEyeFrame(), nullptr);
  ASSERT_NE(bare->GetMagnifyWindowFrame(), nullptr);
  EXPECT_EQ(bare->GetBirdsEyeFrame()->GetTitle(), "Bird's Eye");
  EXPECT_EQ(bare->GetMagnifyWindowFrame()->GetTitle(), "Magnifying Window");
  quillon_test::PumpFor(50ms);
  // A click in its bird's eye has no document window to activate.
  CVORNBirdsEyeCanvas* plainCanvas = bare->GetBirdsEyeFrame()->GetCanvas();
  Press(plainCanvas, wxPoint(10, 10));
  Release(plainCanvas, wxPoint(10, 10));
  EXPECT_EQ(plainCanvas->GetDragStart(), (SVORNCanvasPoint{-1, -1}));
  wxWeakRef<wxFrame> alive(plain);
  plain->Destroy();
  ASSERT_TRUE(PumpLong([&] { return !alive; }));
}

}  // namespace
