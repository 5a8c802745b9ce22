// The layer filter panel under Xvfb over documents of the corpus loaded through
// build/bin/libmodelapi.so, with the program services of a test.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/testing.h>

#include <vector>

#include "child_canvas.h"
#include "corpus_document.h"
#include "fake_program_services.h"
#include "layer_settings_error_dialog.h"
#include "layers_control.h"
#include "open_fixture.h"
#include "remap_layers_dialog.h"

namespace {

using Panel = CVORNLayersControl;

// Gives each test a host frame, and Make puts a canvas and a panel into it. Both are children of
// the frame, so destroying the frame takes them along and no test deletes them itself.
class CLayersControlTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!CorpusAvailable()) GTEST_SKIP() << "no corpus";
    host = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(600, 500));
  }
  // This also runs after a skip in SetUp, when no frame has been made yet.
  void TearDown() override {
    if (host != nullptr) host->Destroy();
  }
  // The file type is set on the canvas before the panel is constructed, so the panel finds it
  // there from the start. The document stays owned by the caller's CCorpusDocument.
  Panel* Make(CCorpusDocument& file, int fileType) {
    canvas = new CVORNChildCanvas(host, wxDefaultPosition, wxSize(10, 10));
    canvas->SetFileType(fileType);
    auto* panel = new Panel(host, canvas, file.doc, wxSize(200, 100), true);
    host->Layout();
    return panel;
  }
  static wxArrayString Rows(Panel* panel) { return panel->GetList()->GetStrings(); }
  // Hands the event straight to the control's handler instead of queueing it, so its effects are
  // complete when the call returns. For a check box the event also carries the current state, as a
  // real click would.
  static void Click(wxWindow* control, wxEventType type, int id) {
    wxCommandEvent event(type, id);
    event.SetEventObject(control);
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) event.SetInt(box->IsChecked());
    control->GetEventHandler()->ProcessEvent(event);
  }
  // SetValue changes a wxCheckBox without sending an event, so the click has to follow, and in
  // this order, because Click reads the new state from the box.
  static void Tick(Panel* panel, int id, bool on) {
    auto* box = dynamic_cast<wxCheckBox*>(panel->FindWindow(id));
    ASSERT_NE(box, nullptr);
    box->SetValue(on);
    Click(box, wxEVT_CHECKBOX, id);
  }

  CFakeProgramServices services;
  wxFrame* host = nullptr;
  CVORNChildCanvas* canvas = nullptr;
};

TEST_F(CLayersControlTest, GdsiiRowsAreSortedWithoutFileLayers) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  Panel* panel = Make(gds, FileLoaderTypeGDSIIBinary);
  EXPECT_FALSE(panel->GetList()->IsEnabled());
  EXPECT_TRUE(Rows(panel).empty());
  // Until now the list was empty and disabled; ticking the filter box fills it, enables it and
  // selects the first row.
  Tick(panel, Panel::kFilterId, true);
  std::vector<std::string> rows;
  for (wxString const& row : Rows(panel)) rows.push_back(row.utf8_string());
  // Order is by layer number and then by datatype, and datatype 0 is not shown: layer 3 gives "3"
  // before "3 [datatype=1] ". Eight layers, three of them with a second datatype, make 11 rows.
  EXPECT_EQ(rows, (std::vector<std::string>{"1", "2", "3", "3 [datatype=1] ", "4", "5", "6",
                                            "6 [datatype=1] ", "7", "8", "8 [datatype=1] "}));
  EXPECT_EQ(panel->GetList()->GetSelection(), 0);
  EXPECT_TRUE(panel->GetList()->IsEnabled());
}

TEST_F(CLayersControlTest, TogglingAndTheFilterKeepTheRulesOfTheStoredFlags) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  Panel* panel = Make(gds, FileLoaderTypeGDSIIBinary);
  // Here the filter is turned on through the panel's own calls rather than by a click on its box.
  panel->SetFilter(true);
  panel->EnableFilter();
  wxCheckListBox* list = panel->GetList();
  ASSERT_GE(list->GetCount(), 2u);
  ASSERT_TRUE(list->IsChecked(0));

  // Toggle without a selection does nothing; a double click toggles the selected row.
  list->SetSelection(wxNOT_FOUND);
  Click(panel->FindWindow(Panel::kToggleId), wxEVT_BUTTON, Panel::kToggleId);
  EXPECT_TRUE(list->IsChecked(0));
  // Toggling goes by the selection, so row 1 must be selected before the double click; the event
  // itself names no row.
  list->SetSelection(1);
  Click(list, wxEVT_LISTBOX_DCLICK, Panel::kListId);
  EXPECT_FALSE(list->IsChecked(1));

  // A posted EnableFilter (a format change) keeps the user's marks; off and on restores the
  // stored flags.
  panel->EnableFilter();
  EXPECT_FALSE(list->IsChecked(1));
  Tick(panel, Panel::kFilterId, false);
  EXPECT_EQ(list->GetCount(), 0u);
  Tick(panel, Panel::kFilterId, true);
  // The double click had changed just the mark in the list, not the stored flag. Turning the
  // filter off drops the rows, and turning it on builds them again from the flags, so row 1 is
  // ticked once more.
  EXPECT_TRUE(list->IsChecked(1));

  Click(panel->FindWindow(Panel::kAllOffId), wxEVT_BUTTON, Panel::kAllOffId);
  for (unsigned i = 0; i < list->GetCount(); ++i) EXPECT_FALSE(list->IsChecked(i));
  Click(panel->FindWindow(Panel::kAllOnId), wxEVT_BUTTON, Panel::kAllOnId);
  for (unsigned i = 0; i < list->GetCount(); ++i) EXPECT_TRUE(list->IsChecked(i));
}

TEST_F(CLayersControlTest, SetLayerMapStartsFromTheRowsAndTakesTheDialogsResult) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  Panel* panel = Make(gds, FileLoaderTypeGDSIIBinary);
  auto* setMap = panel->FindWindow(Panel::kSetMapId);
  panel->SetFilter(true);
  panel->EnableFilter();
  // The button needs the filter, an enabled panel and a ticked "Remap layers" box together; the
  // next steps supply the missing ones in turn.
  EXPECT_FALSE(setMap->IsEnabled());
  panel->Enable();
  EXPECT_FALSE(setMap->IsEnabled());  // "Remap layers" is clear
  Tick(panel, Panel::kRemapId, true);
  EXPECT_TRUE(setMap->IsEnabled());
  panel->Disable();
  EXPECT_FALSE(setMap->IsEnabled());
  EXPECT_FALSE(panel->FindWindow(Panel::kRemapId)->IsEnabled());
  panel->Enable();
  // The remap tick outlives Disable and Enable, so the button comes back without a new click.
  ASSERT_TRUE(setMap->IsEnabled());

  wxCheckListBox* list = panel->GetList();
  // This mark exists just in the list so far; the dialog can show row 0 as clear only if the panel
  // hands over the rows' present state.
  list->Check(0, false);
  bool shownClear = false;
  // The expected dialogs are answered in the order given. First comes the remap dialog, and
  // because its OK leaves a conflict, the problem dialog follows; OK there accepts the result.
  wxTEST_DIALOG(Click(setMap, wxEVT_BUTTON, Panel::kSetMapId),
                CAnswer<CVORNRemapLayersDialog>([&](CVORNRemapLayersDialog* d) {
                  shownClear = !d->GetRowCheck(0)->IsChecked();
                  // The second layer goes to 500; the others keep their numbers.
                  CVORNRemapLayersModel& model = d->GetModel();
                  // The target takes effect only for "User Set", so the type is changed along with
                  // the number. Position 1 is the second row.
                  model.SetMappingType(1, CVORNRemapLayersModel::eMappingUserSet);
                  model.SetTarget(1, 500);
                  return wxID_OK;
                }),
                // The datatypes of layer 3 meet on one target: go on all the same.
                CAnswer<CVORNCreateLayerSettingsErrorDialog>([](auto*) { return wxID_OK; }));
  EXPECT_TRUE(shownClear);
  EXPECT_FALSE(list->IsChecked(0));
  // Layers left on "Auto" give no entry, so the one user-set layer makes a map of size 1.
  EXPECT_EQ(panel->GetModel().GetLayerMap().size(), 1u);
  EXPECT_TRUE(panel->HasLayerMap());

  // Cancel leaves the panel as it was.
  wxTEST_DIALOG(Click(setMap, wxEVT_BUTTON, Panel::kSetMapId),
                CAnswer<CVORNRemapLayersDialog>([](CVORNRemapLayersDialog* d) {
                  d->GetModel().SetAllAuto();
                  return wxID_CANCEL;
                }));
  // The dialog had set all its rows to "Auto" before Cancel, yet the panel's map keeps its entry:
  // the panel takes nothing over without OK.
  EXPECT_EQ(panel->GetModel().GetLayerMap().size(), 1u);
  EXPECT_FALSE(list->IsChecked(0));

  // Detaching empties the list while the panel and its controls remain.
  panel->Detach();
  EXPECT_EQ(list->GetCount(), 0u);
}

TEST_F(CLayersControlTest, TwoFilesInOneWindowCarryTheirFileNumbers) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  // Add Files: the second file goes into the same document.
  const std::string second = gdsii_test::CorpusDirectory() + "/klayout/gds/t10.gds";
  // The load record takes a pointer to writable characters, so the name is copied into a
  // zero-terminated buffer, which has to live until the load returns.
  std::vector<char> name(second.begin(), second.end());
  name.push_back('\0');
  SDllLoadOptions options;
  options.fileName = name.data();
  options.callback = &gds.callback;
  // Passing the existing document makes the load add to it, which the file count of 2 confirms.
  options.applicationInterface = gds.doc;
  ASSERT_TRUE(SModelApi::Get().load(&options, 0));
  ASSERT_EQ(gds.doc->GetNumFiles(), 2);
  Panel* panel = Make(gds, FileLoaderTypeGDSIIBinary);
  Tick(panel, Panel::kFilterId, true);
  wxArrayString rows = Rows(panel);
  // The same 11 rows appear once for each file and are not merged. The file comes first in the
  // order, so rows 0 to 10 belong to the first file and row 11 starts the second.
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[0], "1  [File = 1]");
  EXPECT_EQ(rows[3], "3 [datatype=1]   [File = 1]");
  EXPECT_EQ(rows[11], "1  [File = 2]");
  EXPECT_EQ(rows[21], "8 [datatype=1]   [File = 2]");
}

TEST_F(CLayersControlTest, GerberRowsComeInTheDocumentsOrderWithTheFileLayers) {
  CCorpusDocument gerber("tracespace/boards/arduino-uno/arduino-uno.cmp");
  if (gerber.doc == nullptr) GTEST_SKIP() << "the board did not load";
  Panel* panel = Make(gerber, FileLoaderTypeGerber);
  Tick(panel, Panel::kFilterId, true);
  const int16_t all = static_cast<int16_t>(gerber.doc->GetNumLayers(0));
  // Unlike the GDSII case, no layer is left out: the number of rows equals the document's own
  // layer count.
  EXPECT_EQ(static_cast<int>(panel->GetList()->GetCount()), all);
  // The document's order is the order of the layer indexes.
  CVORNLayerInfo** array = panel->GetModel().GetArray();
  int fileLayers = 0;
  for (int16_t i = 0; i < panel->GetModel().GetCount(); ++i) {
    // The strict comparison rules out repeated indexes as well as a wrong order.
    if (i > 0) EXPECT_LT(array[i - 1]->index, array[i]->index);
    // The comparison adds 1 for a record of kind 0; at least one such record must be among the
    // rows.
    fileLayers += array[i]->kind == 0;
  }
  EXPECT_GE(fileLayers, 1);
}

}  // namespace
