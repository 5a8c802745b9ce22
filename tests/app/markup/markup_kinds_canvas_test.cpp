// Every markup kind in the view's presentation image: drawn through its tool while a threaded
// rendering of a large drawing starts and finishes, it is still whole afterwards and equals what
// a plain rendering shows; over a drawing in nanometres its pixel sizes stay pixels at Zoom Fit
// and after Zoom X2.

#include <algorithm>
#include <functional>
#include <set>

#include "application_interface.h"
#include "entity_classes.h"
#include "markup.h"
#include "markup_canvas_fixture.h"
#include "markup_helper_window.h"
#include "markup_tool.h"

namespace view_test {
namespace {

// One step of a pointer script, at a fraction of the visible world rectangle.
struct SStep {
  // eText commits a two-line 10-point text in the tool's colour at the point, as the Text tool
  // does after its dialog (the dialog needs the main window's side panel, absent here).
  enum EKind { eDown, eMove, eUp, eFinalize, eText } kind;
  double fx = 0, fy = 0;
};

using SScript = std::vector<SStep>;

SScript Click(double fx, double fy) { return {{SStep::eDown, fx, fy}, {SStep::eUp, fx, fy}}; }

SScript Then(SScript a, SScript const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A kind drawn with its tool: the script before the threaded rendering and the script after.
struct SKind {
  char const* id;
  int tool;
  SScript before, after;
  double pen = 3;
};

class CMarkupKindsCanvasTest : public CMarkupCanvasFixture {
 protected:
  // Runs the steps through the controller.
  void Run(SScript const& steps) {
    CVORNMarkup* m = Markup();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    canvas->GetVisibleWorldRect(x0, y0, x1, y1);
    for (SStep const& s : steps) {
      const double x = x0 + s.fx * (x1 - x0), y = y0 + s.fy * (y1 - y0);
      switch (s.kind) {
        case SStep::eDown:
          m->OnLeftDown(x, y, 0);
          break;
        case SStep::eMove:
          m->OnMotion(x, y, 0);
          break;
        case SStep::eUp:
          m->OnLeftUp(x, y, 0);
          break;
        case SStep::eText: {
          auto* text = dynamic_cast<SVORN2DBaseText*>(
              canvas->GetApplicationInterface()->Create2DEntity(BaseEntityText));
          ASSERT_NE(text, nullptr);
          double at[2] = {x, y};
          text->SetXYCoords(2, at);
          text->CopyString(text->text, "MARKUP\nTEXT");
          text->size = 10;
          text->attribute = 0x200;
          text->subType = 1;
          unsigned char r = 0, g = 0, b = 0;
          m->GetTool()->GetColour(r, g, b);
          text->SetRGBColor(r, g, b);
          ASSERT_TRUE(m->CommitEntity(text));
          canvas->Redraw(false);
          break;
        }
        case SStep::eFinalize:
          m->Finalize();
          break;
      }
    }
  }
  bool Repainted() {
    canvas->Update();
    return WaitUntilShown(canvas);
  }
  // The indices of the presentation image's pixels of the colour.
  std::set<size_t> Where(uint32_t colour) {
    const std::vector<uint32_t> pixels = Presented(canvas);
    std::set<size_t> at;
    for (size_t i = 0; i < pixels.size(); ++i)
      if (pixels[i] == colour) at.insert(i);
    return at;
  }
};

constexpr uint32_t kMarkupColour = 0x01fe03;  // no layer of the test drawings has it

SScript Stroke() {
  SScript s{{SStep::eDown, 0.2, 0.3}};
  for (int i = 1; i <= 10; ++i) s.push_back({SStep::eMove, 0.2 + 0.02 * i, 0.3 + 0.01 * i});
  return s;
}
SScript StrokeEnd() {
  SScript s;
  for (int i = 11; i <= 20; ++i) s.push_back({SStep::eMove, 0.2 + 0.02 * i, 0.3 + 0.01 * (20 - i)});
  s.push_back({SStep::eUp, 0.62, 0.3});
  return s;
}

// Each kind is begun, a threaded rendering of 50,000 squares runs to its end, and the kind is
// finished: what was drawn before the rendering is still there after it; the committed markup
// is the same after a further threaded rendering and after a plain one.
TEST_F(CMarkupKindsCanvasTest, EveryKindStaysWholeOverAThreadedRendering) {
  CVORNBaseApplicationInterface* doc = host.MakeSquares(50000);
  ASSERT_NE(doc, nullptr);
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));
  ASSERT_TRUE(Where(kMarkupColour).empty());
  const SKind kinds[] = {
      {"free-style stroke", 2, Stroke(), StrokeEnd()},
      {"free-style dot", 2, {{SStep::eDown, 0.9, 0.9}}, {{SStep::eUp, 0.9, 0.9}}, 5},
      {"line", 3, {{SStep::eDown, 0.2, 0.5}, {SStep::eMove, 0.5, 0.6}}, {{SStep::eUp, 0.8, 0.6}}},
      {"polyline", 4, Then(Click(0.2, 0.2), Click(0.4, 0.6)),
       Then(Click(0.7, 0.3), {{SStep::eFinalize}})},
      {"polygon", 5, Then(Click(0.2, 0.2), Click(0.6, 0.25)),
       Then(Click(0.5, 0.7), {{SStep::eFinalize}})},
      {"rectangle", 6, {{SStep::eDown, 0.3, 0.3}, {SStep::eMove, 0.5, 0.5}},
       {{SStep::eMove, 0.6, 0.6}, {SStep::eUp, 0.7, 0.7}}},
      {"circle", 7, {{SStep::eDown, 0.5, 0.5}, {SStep::eMove, 0.55, 0.5}},
       {{SStep::eMove, 0.6, 0.5}, {SStep::eUp, 0.6, 0.5}}},
      {"arc", 8, Click(0.3, 0.5), Then(Click(0.5, 0.8), Click(0.7, 0.5))},
      {"ellipse", 9, Click(0.5, 0.5), Then(Click(0.7, 0.5), Click(0.5, 0.65))},
      {"text", 11, {}, {{SStep::eText, 0.4, 0.5}}},
  };
  // Each kind in a colour of its own.
  auto colourOf = [](size_t i) { return uint32_t(kMarkupColour + 0x010000 * i - 0x000100 * i + i); };
  CVORNMarkup* m = Markup();
  canvas->SetThreadedDrawing(true);
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SKind const& k = kinds[i];
    SCOPED_TRACE(k.id);
    const uint32_t colour = colourOf(i);
    ASSERT_TRUE(Where(colour).empty());
    m->SetTool(k.tool, false);
    ASSERT_NE(m->GetTool(), nullptr);
    m->GetTool()->SetColour((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff);
    m->GetTool()->SetPenWidth(k.pen);
    Run(k.before);
    const std::set<size_t> begun = Where(colour);
    ASSERT_TRUE(RenderAgain(canvas));
    const std::set<size_t> after = Where(colour);
    EXPECT_TRUE(std::includes(after.begin(), after.end(), begun.begin(), begun.end()))
        << begun.size() << " pixels before the rendering, " << after.size() << " after";
    Run(k.after);
    ASSERT_EQ(m->GetEntityList().size(), i + 1);
    EXPECT_TRUE(m->GetTool()->IsEmpty());
  }
  ASSERT_TRUE(Repainted());
  std::vector<std::set<size_t>> committed;
  for (size_t i = 0; i < std::size(kinds); ++i) {
    committed.push_back(Where(colourOf(i)));
    EXPECT_GT(committed.back().size(), 5u) << kinds[i].id;
  }
  // A further threaded rendering, then a plain one: the same pixels of every kind.
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "plain");
    canvas->SetThreadedDrawing(threaded);
    ASSERT_TRUE(RenderAgain(canvas));
    ASSERT_TRUE(Repainted());
    for (size_t i = 0; i < std::size(kinds); ++i)
      EXPECT_EQ(Where(colourOf(i)), committed[i]) << kinds[i].id;
  }
}

// The bounding box of the colour's pixels: width and height, 0 when there are none.
struct SSize {
  int w = 0, h = 0;
  bool operator==(SSize const&) const = default;
};

// Over the SRAM macro (coordinates in nanometres) free-style dots keep their pixel size, lines
// their pixel widths and a 10-point text its pixel height, at Zoom Fit and after Zoom X2.
TEST_F(CMarkupKindsCanvasTest, PixelSizesStayPixelsOverTheSram) {
  const std::string file = CorpusFile("gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  CVORNBaseApplicationInterface* doc = host.LoadFile(file);
  ASSERT_NE(doc, nullptr);
  host.settings.backgroundColor = {255, 255, 255, true};
  Show(canvas, doc);
  ASSERT_TRUE(WaitUntilShown(canvas));

  struct SRow {
    char const* id;
    int tool;
    double pen;
    uint32_t colour;
    SScript script;
    // The expected size in one direction (0: not checked); the other is only kept over the zoom.
    int width, height;
  } rows[] = {
      // A point's disc is 2 trunc(w / 2) pixels across: 4 for a 5-px dot.
      {"5-px free-style dot", 2, 5, 0x01fe03, Click(0.45, 0.45), 4, 4},
      {"6-px free-style dot", 2, 6, 0x05fa07, Click(0.58, 0.45), 6, 6},
      {"3-px line", 3, 3, 0x02fd04, {{SStep::eDown, 0.40, 0.55}, {SStep::eUp, 0.60, 0.55}}, 0, 3},
      {"1-px free-style stroke", 2, 1, 0x03fc05,
       {{SStep::eDown, 0.55, 0.40}, {SStep::eMove, 0.55, 0.45}, {SStep::eUp, 0.55, 0.50}}, 1, 0},
      {"10-point text", 11, 0, 0x04fb06, {{SStep::eText, 0.42, 0.60}}, 0, 0},
  };
  CVORNMarkup* m = Markup();
  for (SRow const& r : rows) {
    SCOPED_TRACE(r.id);
    ASSERT_TRUE(Where(r.colour).empty());
    m->SetTool(r.tool, false);
    m->GetTool()->SetColour((r.colour >> 16) & 0xff, (r.colour >> 8) & 0xff, r.colour & 0xff);
    m->GetTool()->SetPenWidth(r.pen);
    Run(r.script);
  }
  ASSERT_EQ(m->GetEntityList().size(), std::size(rows));
  canvas->Redraw(false);
  ASSERT_TRUE(Repainted());
  auto size = [&](uint32_t colour) {
    const int w = canvas->GetPresentationImage().Width();
    SSize s;
    std::set<size_t> at = Where(colour);
    if (at.empty()) return s;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (size_t i : at) {
      const int x = int(i % size_t(w)), y = int(i / size_t(w));
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    return SSize{x1 - x0 + 1, y1 - y0 + 1};
  };
  // The sizes a row gives (0: the extent along a line or stroke, which follows the zoom).
  auto expectSize = [](SSize const& s, SRow const& r) {
    if (r.width > 0) {
      EXPECT_EQ(s.w, r.width);
    }
    if (r.height > 0) {
      EXPECT_EQ(s.h, r.height);
    }
  };
  std::vector<SSize> fitted;
  for (SRow const& r : rows) {
    SCOPED_TRACE(r.id);
    const SSize s = size(r.colour);
    fitted.push_back(s);
    expectSize(s, r);
    EXPECT_GT(s.w, 0);
  }
  // A 10-point text of six capitals over two lines: several pixels high, tens wide.
  SSize const& text = fitted[4];
  EXPECT_GE(text.h, 12);
  EXPECT_LE(text.h, 60);
  EXPECT_GE(text.w, 30);

  wxCommandEvent zoom(wxEVT_MENU, 1111);
  canvas->ProcessWindowEvent(zoom);
  ASSERT_TRUE(WaitUntilShown(canvas));
  ASSERT_TRUE(Repainted());
  for (SRow const& r : rows) {
    SCOPED_TRACE(r.id);
    expectSize(size(r.colour), r);
  }
  EXPECT_EQ(size(rows[4].colour), text);
}

}  // namespace
}  // namespace view_test
