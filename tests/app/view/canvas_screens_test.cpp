// Screenshots for a person to look at: features.gds filled on white and on black, and a
// partial picture of a large document while its drawing is paused.

#include "application_interface.h"
#include "canvas_fixture.h"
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
  SaveScreen("view-features-white.png");
  host.settings.backgroundColor = {0, 0, 0, true};
  ASSERT_TRUE(RenderAgain(canvas));
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  SaveScreen("view-features-black.png");
}

}  // namespace
}  // namespace view_test
