// Screenshots for a person to look at: features.gds filled on white and on black, and a
// partial picture of a large document while its drawing is paused.

#include "canvas_fixture.h"

namespace view_test {
namespace {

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
  Show(canvas, host.LoadFile(file));
  ASSERT_TRUE(WaitUntilShown(canvas));
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  SaveScreen("view-features-white.png");
  host.settings.backgroundColor = {0, 0, 0, true};
  ASSERT_TRUE(RenderAgain(canvas));
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  SaveScreen("view-features-black.png");
}

}  // namespace
}  // namespace view_test
