// Pictures of the convert window's building blocks for a person to look at, left in
// build/screenshots: the remap dialog on its second page, the problem dialog with three lines,
// the help of the arc resolution, a report and the layer panel with the filter and remapping
// on.

#include <gtest/gtest.h>
#include <wx/checklst.h>

#include <string>
#include <vector>

#include "checkbox_spin.h"
#include "child_canvas.h"
#include "conversion_report_dialog.h"
#include "corpus_document.h"
#include "fake_program_services.h"
#include "layer_records.h"
#include "layer_settings_error_dialog.h"
#include "layers_control.h"
#include "option_help_dialog.h"
#include "remap_layers_dialog.h"
#include "structure.h"
#include "wx_test_support.h"

namespace {

// Show, unlike ShowModal, returns at once, so the events have to be pumped here for 200 ms to let
// the window paint before the screen is saved. A picture that can't be saved is a non-fatal
// failure, so the later ones are still taken. The window is only hidden: the caller destroys it.
void Shoot(wxTopLevelWindow* window, char const* name) {
  window->Show();
  window->Raise();
  quillon_test::PumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
  window->Hide();
}

// The host frame is never shown and only serves as parent of the dialogs. It goes through Destroy,
// not delete, because wxWidgets defers deleting a top-level window until its pending events are
// handled.
class CConvertScreenshots : public testing::Test {
 protected:
  void SetUp() override { host = new wxFrame(nullptr, wxID_ANY, "Convert parts"); }
  void TearDown() override { host->Destroy(); }
  CFakeProgramServices services;
  wxFrame* host = nullptr;
};

TEST_F(CConvertScreenshots, RemapProblemsHelpAndReport) {
  std::vector<convert_test::SLayer> records;
  // Record i holds the pair (i, i + 1), from (0, 1) to (24, 25). The cast is needed because i + 1
  // is an int, which braces would refuse to narrow.
  for (int16_t i = 0; i < 25; ++i) records.push_back({i, static_cast<int16_t>(i + 1)});
  convert_test::CLayerRecords layers(records);
  auto* remap = new CVORNRemapLayersDialog(host, layers.Count(), layers.Array());
  // Each target shows its own position, 11 giving 30011 and 20 giving 30020, so a row in the wrong
  // place stands out in the picture.
  for (int position : {11, 13, 16, 20}) {
    remap->GetModel().SetMappingType(position, CVORNRemapLayersModel::eMappingUserSet);
    remap->GetModel().SetTarget(position, 30000 + position);
  }
  remap->GetModel().SetEnabled(12, false);
  remap->RefreshPage(true);
  // The handler is called directly with a made-up event at scroll position 10; the positions
  // edited above all lie beyond it.
  wxScrollEvent page(wxEVT_SCROLL_PAGEDOWN, wxID_ANY, 10, wxVERTICAL);
  remap->OnPageScroll(page);
  Shoot(remap, "remap-layers-page-2.png");
  remap->Destroy();

  auto* problems = new CVORNCreateLayerSettingsErrorDialog(host, "Remap layers problems");
  // ChangeValue sets the text without sending a text event, which SetValue would do.
  problems->GetTextControl()->ChangeValue(
      "WARNING: Layers 1 and 2 are mapped into the same layer 1.\n"
      "WARNING: Layers 1 and 3 are mapped into the same layer 1.\n"
      "WARNING: Layers 2 and 3 are mapped into the same layer 1.\n");
  Shoot(problems, "remap-problems.png");
  problems->Destroy();

  auto* help = new CVORNSimpleHelpDialog(host, 15);
  Shoot(help, "help-topic-15.png");
  help->Destroy();

  auto* report = new CVORNConversionReportDialog(host);
  SVORN2DBaseStructure empty;
  empty.CopyString(empty.name, "EMPTY_CELL");
  // Code 2 comes with a structure, named beforehand, and code 1 with none.
  report->OnReportEvent(2, &empty);
  report->OnReportEvent(1, nullptr);
  Shoot(report, "conversion-report.png");
  report->Destroy();
}

TEST_F(CConvertScreenshots, LayerPanelWithFilterAndRemapping) {
  if (!CorpusAvailable()) GTEST_SKIP() << "no corpus";
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  auto* dialog = new wxDialog(host, wxID_ANY, "Layers panel");
  auto* canvas = new CVORNChildCanvas(dialog, wxDefaultPosition, wxSize(1, 1));
  canvas->SetFileType(FileLoaderTypeGDSIIBinary);
  canvas->Hide();
  auto* panel = new CVORNLayersControl(dialog, canvas, gds.doc, wxSize(200, 100), true);
  auto* spin = new CVORNCheckBoxSpinControl(dialog, "Arc/circle resolution [6...4096]", 6, 4096,
                                            4096, "");
  spin->SetChecked(true);
  spin->Enable();
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(panel, 0, wxALL, 10);
  column->Add(spin, 0, wxALL, 10);
  dialog->SetSizer(column);
  panel->SetFilter(true);
  panel->Enable();
  panel->EnableFilter();
  auto* remapBox = dynamic_cast<wxCheckBox*>(panel->FindWindow(CVORNLayersControl::kRemapId));
  ASSERT_NE(remapBox, nullptr);
  // SetValue on a check box sends no event, so Enable is called again by hand after it.
  remapBox->SetValue(true);
  panel->Enable();
  column->SetSizeHints(dialog);
  Shoot(dialog, "layer-panel.png");
  dialog->Destroy();
}

}  // namespace
