// Pictures for a person to look at, left in build/screenshots: the three pages of "Options"
// and "Grid parameters", each shown in its own modal loop; a timer takes each picture and then
// ends the dialog.

#include <wx/notebook.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "grid_options_dialog.h"
#include "options_dialog.h"
#include "options_fixture.h"

namespace {

void SaveScreen(std::string const& name) {
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
}

// Runs the steps from a timer while the dialog's modal loop runs, one step per tick, then
// ends the dialog with Cancel.
void ShootWhileModal(wxDialog& dialog, std::function<int()> const& showModal,
                     std::vector<std::function<void()>> const& steps) {
  quillon_test::CRealModalDialogs realDialogs;
  wxTimer timer;
  size_t next = 0;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!dialog.IsModal()) return;
    if (next < steps.size()) steps[next++]();
    if (next == steps.size()) {
      timer.Stop();
      dialog.EndModal(wxID_CANCEL);
    }
  });
  timer.Start(700);
  EXPECT_EQ(showModal(), wxID_CANCEL);
  timer.Stop();
}

TEST_F(CDocumentWindowTest, ScreenOptionsPages) {
  ASSERT_NE(Start(), nullptr);
  frame->SetSize(0, 0, 1200, 860);
  frame->layerSettingsFilenameById = "/home/user/layers/standard.lsm";
  frame->loadLayerSettingsAutoById = true;
  frame->backgroundColor = {0, 0, 64};
  CVORNOptionsDialog dialog(frame);
  auto page = [&](int index) {
    auto* notebook = dynamic_cast<wxNotebook*>(dialog.FindWindow("notebook"));
    ASSERT_NE(notebook, nullptr);
    notebook->SetSelection(size_t(index));
    notebook->Refresh();
    notebook->Update();
  };
  bool ran = false;
  ShootWhileModal(dialog,
                  [&] {
                    ran = dialog.Run();
                    return wxID_CANCEL;
                  },
                  {[&] {
                     SaveScreen("quillon-options-general.png");
                     page(1);
                   },
                   [&] {
                     SaveScreen("quillon-options-display.png");
                     page(2);
                   },
                   [&] { SaveScreen("quillon-options-files.png"); }});
  EXPECT_TRUE(ran);
  // The dialog ended with Cancel: nothing was stored.
  EXPECT_EQ(frame->backgroundColor, (SVORNColorRGB{0, 0, 64}));
}

TEST_F(CDocumentWindowTest, ScreenGridParameters) {
  ASSERT_NE(Start(), nullptr);
  frame->SetSize(0, 0, 1200, 860);
  CVORNChildFrame* window = MakeWindowWithCanvas("grid.gds", 1, 0.001);
  CVORNChildCanvas* canvas = window->GetCanvas();
  std::unique_ptr<SVORN2DBaseGrid> grid = canvas->GetGridEntity();
  grid->SetGridSize(2500, 1250);
  {
    // Gone before the canvas, its parent, goes.
    CVORNGridOptionsDialog dialog(grid.get(), canvas, canvas->GetApplicationInterface());
    bool shot = false;
    ShootWhileModal(dialog, [&] { return dialog.ShowModal(); },
                    {[&] {
                      // What the picture shows: the sizes in the file's unit of 0.001.
                      EXPECT_EQ(dialog.GetTitle(), "Grid parameters");
                      EXPECT_EQ(dialog.GetXSizeText()->GetValue(), "2.500000");
                      EXPECT_EQ(dialog.GetYSizeText()->GetValue(), "1.250000");
                      SaveScreen("quillon-grid-parameters.png");
                      shot = true;
                    }});
    EXPECT_TRUE(shot);
  }
  Finish();
}

}  // namespace
