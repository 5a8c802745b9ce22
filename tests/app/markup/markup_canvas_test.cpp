// Markup in the view's presentation image: a committed line stays there after a full render,
// after a threaded render of a large document, after a zoom, and while a drawing is held
// before its hand-over; pixel sizes stay pixels over a drawing in small units.

#include <algorithm>

#include "canvas_fixture.h"
#include "drawer_thread.h"
#include "entity_classes.h"
#include "markup.h"
#include "markup_helper_window.h"

namespace view_test {
namespace {

constexpr uint32_t kRed = 0xff0000;

struct SHold {
  SHold() { CVORN2DDrawerThread::SetTestHold(true); }
  ~SHold() { CVORN2DDrawerThread::SetTestHold(false); }
};

class CMarkupCanvasTest : public CCanvasTest {
 protected:
  void SetUp() override {
    CCanvasTest::SetUp();
    VORNInstallMarkupControllerFactory();
  }
  void TearDown() override {
    if (canvas != nullptr) canvas->CloseMarkup(false);
    VORNServiceRegistry().SetMarkupControllerFactory(nullptr);
    CCanvasTest::TearDown();
  }
  CVORNMarkup* Markup() {
    canvas->CreateMarkup();
    return dynamic_cast<CVORNMarkup*>(canvas->GetMarkupController());
  }
  // A red line of the pen width across the middle of the visible area, committed through the
  // Line tool; its client row.
  int CommitLine(double pen) {
    CVORNMarkup* m = Markup();
    m->SetTool(3, false);
    m->GetTool()->SetPenWidth(pen);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    canvas->GetVisibleWorldRect(x0, y0, x1, y1);
    const double y = (y0 + y1) / 2;
    m->OnLeftDown(x0 + 0.2 * (x1 - x0), y, 0);
    m->OnLeftUp(x0 + 0.8 * (x1 - x0), y, 0);
    int cw = 0, ch = 0;
    canvas->GetClientSize(&cw, &ch);
    return ch / 2;
  }
  // Rows of red in the client column at the middle, near the row.
  int Thickness(int row) {
    std::vector<uint32_t> pixels = Presented(canvas);
    CVORNRasterSurface const& image = canvas->GetPresentationImage();
    const int w = image.Width(), x = w / 2;
    int n = 0;
    for (int y = std::max(0, row - 30); y < std::min(image.Height(), row + 30); ++y)
      if (pixels[size_t(y) * size_t(w) + size_t(x)] == kRed) ++n;
    return n;
  }
  bool Repainted() {
    canvas->Update();
    return WaitUntilShown(canvas);
  }
};

TEST_F(CMarkupCanvasTest, ALineStaysOverEveryRenderingAndZoom) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(50000);
  ASSERT_NE(doc, nullptr);
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));
  const int row = CommitLine(3);
  ASSERT_TRUE(Repainted());
  EXPECT_EQ(Thickness(row), 3);

  struct Step {
    char const* id;
    std::function<void()> act;
  } steps[] = {
      {"full render, composited", [&] {
         canvas->SetThreadedDrawing(false);
         RenderAgain(canvas);
       }},
      {"threaded render", [&] {
         canvas->SetThreadedDrawing(true);
         RenderAgain(canvas);
       }},
      {"zoom X2", [&] {
         wxCommandEvent zoom(wxEVT_MENU, 1111);
         canvas->ProcessWindowEvent(zoom);
         WaitUntilShown(canvas);
       }},
  };
  for (auto const& s : steps) {
    SCOPED_TRACE(s.id);
    s.act();
    ASSERT_TRUE(Repainted());
    EXPECT_EQ(Thickness(row), 3);
  }
}

TEST_F(CMarkupCanvasTest, ALineShowsOverAHeldPartialDrawing) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(50000);
  ASSERT_NE(doc, nullptr);
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));
  const int row = CommitLine(3);
  ASSERT_TRUE(Repainted());
  {
    SHold hold;
    canvas->SetThreadedDrawing(true);
    canvas->Redraw(true);
    // The drawing is held before its final hand-over: the window shows the cleared or partial
    // image, with the markup drawn after the rendering started and after each hand-over.
    ASSERT_TRUE(quillon_test::PumpUntil([&] { return canvas->IsDrawing(); },
                                        std::chrono::milliseconds(20000)));
    ASSERT_TRUE(quillon_test::PumpUntil([&] { return Thickness(row) == 3; },
                                        std::chrono::milliseconds(20000)));
  }
  ASSERT_TRUE(WaitUntilShown(canvas));
  ASSERT_TRUE(Repainted());
  EXPECT_EQ(Thickness(row), 3);
}

}  // namespace
}  // namespace view_test
