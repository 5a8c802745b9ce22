// Screenshots for a person to look at: features.gds filled on white and on black, and a
// partial picture of a large document while its drawing is paused; a tool's vertex markers
// under the world drawing helpers' figures.

#include <algorithm>
#include <utility>

#include "application_interface.h"
#include "base_tool.h"
#include "canvas_fixture.h"
#include "rectangles_document.h"
#include "structure.h"

namespace view_test {
namespace {

// The first structure of the name among the main list's libraries, or null.
SVORNBaseEntity* FindStructure(CVORNBaseApplicationInterface* doc, std::string const& name) {
  const int n = doc != nullptr ? doc->GetNumEntities(VORNEntityCategoryMain) : 0;
  std::vector<SVORNBaseEntity*> list(size_t(std::max(n, 0)), nullptr);
  if (n <= 0 || !doc->GetEntities(n, list.data(), VORNEntityCategoryMain)) return nullptr;
  for (SVORNBaseEntity* e : list) {
    auto* library = dynamic_cast<SVORN2DBaseLibrary*>(e);
    if (library == nullptr || library->children == nullptr) continue;
    for (int i = 0; i < library->numChildren; ++i) {
      auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
      if (s != nullptr && s->name != nullptr && name == s->name) return s;
    }
  }
  return nullptr;
}

// Whether a pixel of the presentation image within two pixels of (x, y) has the value.
bool PresentedNear(CVORNChildCanvas* canvas, int x, int y, uint32_t value) {
  CVORNRasterSurface const& image = canvas->GetPresentationImage();
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px >= 0 && py >= 0 && px < image.Width() && py < image.Height() &&
          image.Pixel(px, py) == value)
        return true;
    }
  }
  return false;
}

// How many pixels of the presentation image have the value, and how many another.
std::pair<size_t, size_t> PresentedSplit(CVORNChildCanvas* canvas, uint32_t value) {
  CVORNRasterSurface const& image = canvas->GetPresentationImage();
  const size_t all = size_t(image.Width()) * size_t(image.Height());
  const size_t same = size_t(std::count(image.Pixels(), image.Pixels() + all, value));
  return {same, all - same};
}

class CCanvasScreenshot : public CCanvasTest {
 protected:
  void SetUp() override {
    CCanvasTest::SetUp();
    frame->SetSize(wxSize(1000, 760));
    canvas->SetSize(frame->GetClientSize());
    const wxSize client = canvas->GetClientSize();
    canvas->SetScrollbars(10, 10, client.x / 10, client.y / 10, 0, 0);
    canvas->GetDrawingEngine().SetCanvasSize(client.x, client.y);
    quillon_test::PumpFor(std::chrono::milliseconds(50));
  }
};

TEST_F(CCanvasScreenshot, FeaturesFilledOnWhiteAndOnBlack) {
  const std::string file = CorpusFile("synthetic/features.gds");
  if (file.empty()) GTEST_SKIP() << "the shared corpus is absent";
  host.settings.displayMode = 2;
  // The cell "TOP" alone: the file's other top cell lies far away.
  CVORNBaseApplicationInterface* doc = host.LoadFile(file);
  canvas->SetApplicationInterface(doc);
  SVORNBaseEntity* top = FindStructure(doc, "TOP");
  ASSERT_NE(top, nullptr);
  canvas->SetTopStructures(true, 1, &top);
  canvas->Redraw(true);
  ASSERT_TRUE(WaitUntilShown(canvas));
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  // The features and the background around them.
  auto [white, drawnOnWhite] = PresentedSplit(canvas, 0xFFFFFF);
  EXPECT_GT(white, 0u);
  EXPECT_GT(drawnOnWhite, 0u);
  SaveScreen("view-features-white.png");
  host.settings.backgroundColor = {0, 0, 0, true};
  ASSERT_TRUE(RenderAgain(canvas));
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  auto [black, drawnOnBlack] = PresentedSplit(canvas, 0x000000);
  EXPECT_GT(black, 0u);
  EXPECT_GT(drawnOnBlack, 0u);
  SaveScreen("view-features-black.png");
}

// A tool that shows its vertex markers.
class CMarkerTool : public CVORNBaseTool {
 public:
  CMarkerTool(CVORNChildCanvas* view, CVORNBaseApplicationInterface* doc)
      : CVORNBaseTool(view, doc, 2, wxID_ANY, "markers", wxPoint(1020, 20), wxSize(200, 80)) {
    markersWanted = true;
  }
};

TEST_F(CCanvasScreenshot, ToolMarkersAndEachWorldHelper) {
  const wxSize client = canvas->GetClientSize();
  // Rectangles in two rows with room between them for the figures.
  Show(canvas, MakeRectangles(host, {{0, 0, 20, 10},
                                     {40, 0, 60, 10},
                                     {80, 0, 100, 10},
                                     {0, 50, 20, 60},
                                     {40, 50, 60, 60},
                                     {80, 50, 100, 60}}));
  ASSERT_TRUE(WaitUntilShown(canvas));
  auto* tool = new CMarkerTool(canvas, canvas->GetApplicationInterface());
  tool->Show();
  tool->UpdateOverlay(true);
  // The tool's queued updates first, so that the figures go over its overlay.
  quillon_test::PumpFor(std::chrono::milliseconds(100));

  // The figures in the visible world rectangle's own proportions.
  int32_t w = 0, h = 0, ux = 0, uy = 0;
  canvas->GetCanvasSize(w, h);
  canvas->CalcUnscrolledPosition(0, 0, ux, uy);
  const SVORNFitTransform inv = canvas->GetDrawingEngine().ComputeInverseViewTransform(w, h, true);
  auto wx = [&](double fx) { return inv.scaleX * (fx * client.x) + inv.offsetX; };
  auto wy = [&](double fy) { return inv.scaleY * (fy * client.y) + inv.offsetY; };
  const double unit = inv.scaleX * client.x;
  wxPen thick(*wxBLUE, 3);
  canvas->DrawWorldLine(wx(0.05), wy(0.1), wx(0.35), wy(0.3), thick, wxCOPY);
  canvas->DrawWorldMarker(wx(0.1), wy(0.5), 5, *wxRED, wxCOPY);
  canvas->DrawWorldMarker(wx(0.15), wy(0.5), 12, *wxGREEN, wxINVERT);
  canvas->DrawWorldCircle(wx(0.5), wy(0.5), 0.1 * unit, *wxRED_PEN, wxCOPY);
  canvas->DrawWorldArc(wx(0.75), wy(0.5), wx(0.85), wy(0.5), wx(0.75),
                       wy(0.5) + 0.1 * unit, thick, wxCOPY);
  canvas->DrawWorldEllipse(wx(0.5), wy(0.8), wx(0.6), wy(0.75), 0.4, *wxCYAN, wxCOPY);
  canvas->DrawWorldText(wx(0.05), wy(0.9), "Pt1 (inverted)", *wxRED, wxINVERT);
  canvas->DrawWorldText(wx(0.3), wy(0.9), "Pt2 (copy)", *wxBLUE, wxCOPY);
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  // What the picture shows: the thick blue line through its middle, the red circle through its
  // rightmost point.
  EXPECT_TRUE(PresentedNear(canvas, int(0.2 * client.x), int(0.2 * client.y), 0x0000FF));
  EXPECT_TRUE(PresentedNear(canvas, int(0.6 * client.x), int(0.5 * client.y), 0xFF0000));
  SaveScreen("tool_markers_and_world_helpers.png");
  delete tool;
}

}  // namespace
}  // namespace view_test
