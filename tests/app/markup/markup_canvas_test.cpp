// Markup in the view's presentation image: a committed line stays there after a full render,
// after a threaded render of a large document, after a zoom, and while a drawing is held
// before its hand-over; pixel sizes stay pixels over a drawing in small units.

#include <algorithm>

#include "application_interface.h"
#include "drawer_thread.h"
#include "entity_classes.h"
#include "markup.h"
#include "markup_canvas_fixture.h"
#include "markup_helper_window.h"

namespace view_test {
namespace {

constexpr uint32_t kRed = 0xff0000;

struct SHold {
  SHold() { CVORN2DDrawerThread::SetTestHold(true); }
  ~SHold() { CVORN2DDrawerThread::SetTestHold(false); }
};

class CMarkupCanvasTest : public CMarkupCanvasFixture {
 protected:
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

// Over a drawing in nanometres a pixel holds hundreds of coordinate steps: a 10-point text and
// a 5-pixel point of the markup still take their pixel sizes, not a dot.
TEST_F(CMarkupCanvasTest, PixelSizedMarkupKeepsItsSizeOverTheSram) {
  const std::string file = CorpusFile("gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  CVORNBaseApplicationInterface* doc = host.LoadFile(file);
  ASSERT_NE(doc, nullptr);
  host.settings.backgroundColor = {255, 255, 255, true};
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  canvas->GetVisibleWorldRect(x0, y0, x1, y1);
  CVORNMarkup* m = Markup();
  // Left of the drawing's middle a text, right of it a point, both in a colour the layout
  // does not use.
  auto* text = dynamic_cast<SVORN2DBaseText*>(doc->Create2DEntity(BaseEntityText));
  ASSERT_NE(text, nullptr);
  double at[2] = {x0 + 0.02 * (x1 - x0), (y0 + y1) / 2};
  text->SetXYCoords(2, at);
  text->CopyString(text->text, "MARKUP");
  text->size = 10;
  text->attribute = 0x200;
  text->SetRGBColor(1, 254, 3);
  ASSERT_TRUE(m->CommitEntity(text));
  auto* dot = dynamic_cast<SVORN2DBasePoint*>(doc->Create2DEntity(BaseEntityPoint));
  ASSERT_NE(dot, nullptr);
  double p[2] = {x0 + 0.98 * (x1 - x0), (y0 + y1) / 2};
  dot->SetXYCoords(2, p);
  dot->SetWidth(5);
  dot->SetAttribute(0x200);
  dot->SetRGBColor(1, 254, 3);
  ASSERT_TRUE(m->CommitEntity(dot));
  canvas->Redraw(false);
  ASSERT_TRUE(Repainted());
  std::vector<uint32_t> pixels = Presented(canvas);
  CVORNRasterSurface const& image = canvas->GetPresentationImage();
  const int w = image.Width(), h = image.Height();
  struct SBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void Add(int x, int y) {
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  };
  SBox left, right;
  size_t found = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (pixels[size_t(y) * size_t(w) + size_t(x)] != 0x01fe03u) continue;
      ++found;
      (x < w / 2 ? left : right).Add(x, y);
    }
  }
  ASSERT_GT(found, 0u);
  // A 10-point text of six capitals: several pixels high and tens of pixels wide.
  EXPECT_GE(left.y1 - left.y0 + 1, 6);
  EXPECT_GE(left.x1 - left.x0 + 1, 30);
  // The 5-pixel point.
  EXPECT_GE(right.x1 - right.x0 + 1, 4);
  EXPECT_LE(right.x1 - right.x0 + 1, 7);
  EXPECT_GE(right.y1 - right.y0 + 1, 4);
}

// The client pixel of a world point in the view as it is fitted now.
std::pair<int, int> PixelOf(CVORNChildCanvas* canvas, double wx, double wy) {
  int32_t w = 0, h = 0;
  canvas->GetCanvasSize(w, h);
  const SVORNFitTransform t = canvas->GetWorldToDevice(w, h, true);
  return {int(std::lround(t.scaleX * wx + t.offsetX)), int(std::lround(t.scaleY * wy + t.offsetY))};
}

TEST_F(CMarkupCanvasTest, ACommittedArcPassesThroughItsThroughPoint) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(100);
  ASSERT_NE(doc, nullptr);
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));
  CVORNMarkup* m = Markup();
  m->SetTool(8, false);
  m->GetTool()->SetPenWidth(3);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  canvas->GetVisibleWorldRect(x0, y0, x1, y1);
  const double through[2] = {x0 + 0.5 * (x1 - x0), y0 + 0.7 * (y1 - y0)};
  m->OnLeftDown(x0 + 0.3 * (x1 - x0), y0 + 0.5 * (y1 - y0), 0);
  m->OnLeftUp(through[0], through[1], 0);
  m->OnLeftDown(x0 + 0.7 * (x1 - x0), y0 + 0.45 * (y1 - y0), 0);
  m->OnLeftUp(x0 + 0.7 * (x1 - x0), y0 + 0.45 * (y1 - y0), 0);
  ASSERT_EQ(m->GetEntityList().size(), 1u);
  ASSERT_TRUE(Repainted());
  const auto [px, py] = PixelOf(canvas, through[0], through[1]);
  std::vector<uint32_t> pixels = Presented(canvas);
  const int w = canvas->GetPresentationImage().Width();
  EXPECT_EQ(pixels[size_t(py) * size_t(w) + size_t(px)], kRed) << px << "," << py;
}

TEST_F(CMarkupCanvasTest, TheSelectHighlightCoversThePickedLineExactly) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(100);
  ASSERT_NE(doc, nullptr);
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));
  CommitLine(3);
  ASSERT_TRUE(Repainted());
  auto where = [&](uint32_t colour) {
    std::vector<size_t> at;
    std::vector<uint32_t> pixels = Presented(canvas);
    for (size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] == colour) at.push_back(i);
    return at;
  };
  const std::vector<size_t> red = where(kRed);
  ASSERT_FALSE(red.empty());
  CVORNMarkup* m = Markup();
  m->SetTool(1, false);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  canvas->GetVisibleWorldRect(x0, y0, x1, y1);
  m->OnLeftDown((x0 + x1) / 2, (y0 + y1) / 2, 0);
  m->OnLeftUp((x0 + x1) / 2, (y0 + y1) / 2, 0);
  ASSERT_TRUE(Repainted());
  EXPECT_EQ(where(0xff00ff), red);
  EXPECT_TRUE(where(kRed).empty());
}

// One repaint draws the markup as one batch: each thick line takes its own colour, not the
// colour of the line drawn before it, and its pen width in pixels over a view zoomed in far
// enough that its width in world units would be wider.
TEST_F(CMarkupCanvasTest, ThickLinesOfOneRepaintTakeEachItsColourAndPixelWidth) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(100);
  ASSERT_NE(doc, nullptr);
  host.settings.backgroundColor = {255, 255, 255, true};
  host.settings.displayMode = 3;
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));
  CVORNMarkup* m = Markup();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  canvas->GetVisibleWorldRect(x0, y0, x1, y1);
  const uint32_t colours[3] = {0xff0000, 0x0000ff, 0x00c000};
  for (int i = 0; i < 3; ++i) {
    auto* line = dynamic_cast<SVORN2DBasePolyline*>(doc->Create2DEntity(BaseEntityPolyline));
    ASSERT_NE(line, nullptr);
    const double y = y0 + (0.3 + 0.2 * i) * (y1 - y0);
    double xy[4] = {x0 + 0.2 * (x1 - x0), y, x0 + 0.8 * (x1 - x0), y};
    line->SetXYCoords(4, xy);
    line->SetWidth(9);
    line->SetAttribute(0x200);
    line->SetSubType(static_cast<enum2DBasePolylineType>(6));
    line->SetRGBColor(uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i]));
    ASSERT_TRUE(m->CommitEntity(line));
  }
  canvas->Redraw(false);
  ASSERT_TRUE(Repainted());
  std::vector<uint32_t> pixels = Presented(canvas);
  CVORNRasterSurface const& image = canvas->GetPresentationImage();
  const int w = image.Width(), h = image.Height();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The client row of the line's middle, then its rows in the column at the middle.
    const int row = int((0.7 - 0.2 * i) * h);
    int own = 0, other = 0;
    for (int y = std::max(0, row - 20); y < std::min(h, row + 20); ++y) {
      const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(w / 2)];
      for (int j = 0; j < 3; ++j) (j == i ? own : other) += p == colours[j];
    }
    EXPECT_EQ(own, 9);
    EXPECT_EQ(other, 0);
  }
}

}  // namespace
}  // namespace view_test
