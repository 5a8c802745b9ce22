// The layers dialog under Xvfb over a corpus document loaded through build/bin/libmodelapi.so,
// with the program services of a test: its lines, the marks, Apply, OK, Cancel, the
// transparency panel and the hand-over to the wizard.

#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/slider.h>
#include <wx/testing.h>

#include <string>
#include <vector>

#include "birds_eye_frame.h"
#include "checkbox_slider.h"
#include "child_canvas.h"
#include "corpus_document.h"
#include "dialog_keys.h"
#include "expect_modal.h"
#include "fake_program_services.h"
#include "format_text.h"
#include "layers_dialog.h"
#include "wx_test_support.h"

namespace {

using Dialog = CVORNLayersDialog;

// A view that counts the renderings asked of it.
class CCountingCanvas : public CVORNChildCanvas {
 public:
  explicit CCountingCanvas(wxWindow* parent)
      : CVORNChildCanvas(parent, wxDefaultPosition, wxSize(10, 10)) {}
  void Redraw(bool again) override {
    if (again) ++renderings;
    CVORNChildCanvas::Redraw(again);
  }
  int renderings = 0;
};

class CLayersDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!CorpusAvailable()) GTEST_SKIP() << "no corpus";
    host = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(600, 500));
    canvas = new CCountingCanvas(host);
    canvas->SetFileType(FileLoaderTypeGDSIIBinary);
    host->Show();
  }
  void TearDown() override {
    if (host != nullptr) host->Destroy();
  }
  static void Click(wxWindow* dialog, int id) {
    wxCommandEvent event(id == Dialog::kListId ? wxEVT_LISTBOX_DCLICK : wxEVT_BUTTON, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(event);
  }
  static std::vector<bool> Marks(Dialog* dialog) {
    std::vector<bool> marks;
    for (unsigned i = 0; i < dialog->GetList()->GetCount(); ++i)
      marks.push_back(dialog->GetList()->IsChecked(i));
    return marks;
  }
  // The document's visibilities in the dialog's order.
  std::vector<bool> Visible(CVORNBaseApplicationInterface* doc) {
    int16_t count = 0;
    CVORNLayerInfo** infos = nullptr;
    std::vector<bool> visible;
    if (!services.GetLayerInfos(doc, count, infos, true, 1)) return visible;
    for (int i = 0; i < count; ++i) visible.push_back(infos[i]->visible);
    services.FreeLayerInfos(count, infos);
    return visible;
  }
  // Runs the dialog, answered by the given steps; what Run answered.
  bool RunWith(CVORNBaseApplicationInterface* doc, std::function<int(Dialog*)> answer) {
    Dialog dialog(canvas, "Choose the layers to display", doc);
    bool result = false;
    wxTEST_DIALOG(result = dialog.Run(), CExpectDo<Dialog>(std::move(answer)));
    return result;
  }

  CFakeProgramServices services;
  wxFrame* host = nullptr;
  CCountingCanvas* canvas = nullptr;
};

TEST_F(CLayersDialogTest, OpensOnTheLayersAndTheButtonsChangeOnlyTheMarks) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  Dialog dialog(canvas, "Choose the layers to display", gds.doc);
  EXPECT_EQ(dialog.GetTitle(), "Choose the layers to display");
  EXPECT_EQ(dialog.GetParent(), canvas);
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&dialog, wxID_OK));
  const std::vector<std::pair<int, std::string>> buttons{
      {Dialog::kToggleId, "Toggle On/Off"},
      {Dialog::kAllOnId, "All On"},
      {Dialog::kAllOffId, "All Off"},
      {Dialog::kApplyId, "Apply"},
      {Dialog::kWizardId, "Launch Layer Settings Wizard..."},
      {wxID_OK, "OK"},
      {wxID_CANCEL, "Cancel"}};
  for (auto const& [id, label] : buttons) {
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(button, nullptr) << label;
    EXPECT_EQ(button->GetLabel(), label);
  }
  ASSERT_NE(dialog.GetTransparencyPanel(), nullptr);

  // The lines are the label function's texts of the layers, sorted, without the file layers.
  std::vector<std::string> lines;
  for (wxString const& line : dialog.GetList()->GetStrings()) lines.push_back(line.utf8_string());
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2", "3", "3 [datatype=1] ", "4", "5", "6",
                                             "6 [datatype=1] ", "7", "8", "8 [datatype=1] "}));
  {
    int16_t count = 0;
    CVORNLayerInfo** infos = nullptr;
    ASSERT_TRUE(services.GetLayerInfos(gds.doc, count, infos, true, 1));
    ASSERT_EQ(size_t(count), lines.size());
    for (int i = 0; i < count; ++i) EXPECT_EQ(GetLayerLabel(infos[i], 1).utf8_string(), lines[i]);
    services.FreeLayerInfos(count, infos);
  }
  EXPECT_EQ(dialog.GetList()->GetSelection(), 0);
  const std::vector<bool> all(lines.size(), true), none(lines.size(), false);
  ASSERT_EQ(Marks(&dialog), all);

  std::vector<bool> firstOff = all;
  firstOff[0] = false;
  Click(&dialog, Dialog::kToggleId);
  EXPECT_EQ(Marks(&dialog), firstOff);
  Click(&dialog, Dialog::kListId);  // a double click toggles the selected line back
  EXPECT_EQ(Marks(&dialog), all);
  dialog.GetList()->SetSelection(wxNOT_FOUND);
  Click(&dialog, Dialog::kToggleId);
  EXPECT_EQ(Marks(&dialog), all);
  Click(&dialog, Dialog::kAllOffId);
  EXPECT_EQ(Marks(&dialog), none);
  Click(&dialog, Dialog::kAllOnId);
  EXPECT_EQ(Marks(&dialog), all);
  Click(&dialog, Dialog::kAllOffId);
  EXPECT_EQ(Visible(gds.doc), all);  // the document waits for Apply or OK
  EXPECT_EQ(canvas->renderings, 0);
}

// A window of two files: every line ends with the file of its layer.
TEST_F(CLayersDialogTest, TheLinesOfTwoFilesNameTheirFile) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  std::string path = gdsii_test::CorpusDirectory() + "/synthetic/features.gds";
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  SDllLoadOptions options;
  options.fileName = name.data();
  options.callback = &gds.callback;
  options.applicationInterface = gds.doc;
  ASSERT_TRUE(SModelApi::Get().load(&options, 0));
  ASSERT_EQ(options.applicationInterface, gds.doc);
  ASSERT_EQ(gds.doc->GetNumFiles(), 2);

  Dialog dialog(canvas, "Choose the layers to display", gds.doc);
  int16_t count = 0;
  CVORNLayerInfo** infos = nullptr;
  ASSERT_TRUE(services.GetLayerInfos(gds.doc, count, infos, true, 1));
  ASSERT_EQ(dialog.GetList()->GetCount(), unsigned(count));
  std::vector<int> files;
  for (int i = 0; i < count; ++i) {
    const std::string line = dialog.GetList()->GetString(i).utf8_string();
    EXPECT_EQ(line, GetLayerLabel(infos[i], 2).utf8_string());
    const std::string suffix = "  [File = " + std::to_string(infos[i]->fileId + 1) + "]";
    EXPECT_TRUE(line.ends_with(suffix)) << line;
    files.push_back(infos[i]->fileId);
  }
  services.FreeLayerInfos(count, infos);
  EXPECT_EQ(files.front(), 0);
  EXPECT_EQ(files.back(), 1);
}

// Apply moves the marks at once with one rendering; OK keeps what is pending; any other end
// gives back every applied visibility.
TEST_F(CLayersDialogTest, ApplyOkAndCancel) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  const std::vector<bool> all = Visible(gds.doc);
  ASSERT_FALSE(all.empty());
  std::vector<bool> firstOff = all;
  firstOff[0] = false;
  const std::vector<bool> none(all.size(), false);

  struct SCase {
    char const* name;
    std::vector<int> clicks;  // button ids; 0 unmarks line 0
    int end;
    bool answer;
    int renderings;  // asked by the dialog itself
    std::vector<bool> after;
  };
  const std::vector<SCase> cases{
      {"unmark, OK", {0}, wxID_OK, true, 0, firstOff},
      {"unmark, Apply, OK", {0, Dialog::kApplyId}, wxID_OK, false, 1, firstOff},
      {"unmark, Apply, Apply, OK", {0, Dialog::kApplyId, Dialog::kApplyId}, wxID_OK, false, 1,
       firstOff},
      {"All Off, Apply, Cancel", {Dialog::kAllOffId, Dialog::kApplyId}, wxID_CANCEL, true, 1, all},
      {"unmark, Apply, All Off, Apply, Cancel",
       {0, Dialog::kApplyId, Dialog::kAllOffId, Dialog::kApplyId},
       wxID_CANCEL,
       true,
       2,
       all},
      {"unmark, Cancel", {0}, wxID_CANCEL, false, 0, all},
  };
  // The bird's eye hears 1820 (render anew) once per rendering the dialog asks for.
  auto* birdsEye = new CVORNBirdsEyeFrame(nullptr, "bird's eye", wxDefaultPosition, wxDefaultSize);
  int birdsEyeRenderings = 0;
  birdsEye->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++birdsEyeRenderings; }, 1820);
  canvas->SetBirdsEyeFrame(birdsEye);
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->renderings = 0;
    birdsEyeRenderings = 0;
    std::vector<bool> seenAfterApply;
    const bool answer = RunWith(gds.doc, [&](Dialog* dialog) {
      for (int id : c.clicks) {
        if (id == 0) {
          dialog->GetList()->Check(0, false);
        } else {
          Click(dialog, id);
        }
        if (id == Dialog::kApplyId && seenAfterApply.empty()) seenAfterApply = Visible(gds.doc);
      }
      return c.end;
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(canvas->renderings, c.renderings);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(birdsEyeRenderings, c.renderings);
    EXPECT_EQ(Visible(gds.doc), c.after);
    if (!seenAfterApply.empty())  // Apply has hidden in the document at once
      EXPECT_EQ(seenAfterApply, c.clicks[0] == 0 ? firstOff : none);
    // Back to every layer shown for the next case.
    int16_t count = 0;
    CVORNLayerInfo** infos = nullptr;
    ASSERT_TRUE(services.GetLayerInfos(gds.doc, count, infos, true, 1));
    for (int i = 0; i < count; ++i) gds.doc->SetLayerVisibility(infos[i]->index, true);
    services.FreeLayerInfos(count, infos);
  }
  canvas->SetBirdsEyeFrame(nullptr);
  birdsEye->Destroy();
}

TEST_F(CLayersDialogTest, TheTransparencyPanelFollowsTheMainFrame) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  auto slider = [](Dialog* dialog) {
    return dynamic_cast<wxSlider*>(dialog->GetTransparencyPanel()->FindWindow(2221));
  };
  // A fraction of 0.505 opens at 50, and Cancel leaves 0.5 and answers true.
  services.settings.displayUseTransparency = false;
  services.settings.displayTransparencyValue = 0.505;
  int opened = -1;
  EXPECT_TRUE(RunWith(gds.doc, [&](Dialog* dialog) {
    opened = slider(dialog)->GetValue();
    return wxID_CANCEL;
  }));
  EXPECT_EQ(opened, 50);
  EXPECT_DOUBLE_EQ(services.settings.displayTransparencyValue, 0.5);

  // Ticked and moved, OK stores the panel; Cancel after an Apply gives the opening back.
  for (int end : {wxID_OK, wxID_CANCEL}) {
    SCOPED_TRACE(end);
    services.settings.displayUseTransparency = false;
    services.settings.displayTransparencyValue = 0.5;
    bool appliedUse = false;
    EXPECT_TRUE(RunWith(gds.doc, [&](Dialog* dialog) {
      dialog->GetTransparencyPanel()->SetChecked(true);
      dialog->GetTransparencyPanel()->SetValue(37);
      if (end == wxID_CANCEL) {
        Click(dialog, Dialog::kApplyId);
        appliedUse = services.settings.displayUseTransparency;
      }
      return end;
    }));
    EXPECT_EQ(services.settings.displayUseTransparency, end == wxID_OK);
    EXPECT_DOUBLE_EQ(services.settings.displayTransparencyValue, end == wxID_OK ? 0.37 : 0.5);
    EXPECT_EQ(appliedUse, end == wxID_CANCEL);
  }
}

// The wizard button ends a real modal loop as OK does; 1005 reaches the main frame only after.
TEST_F(CLayersDialogTest, TheWizardButtonEndsAsOkThenAsksForTheWizard) {
  CCorpusDocument gds("klayout/gds/t10.gds");
  ASSERT_NE(gds.doc, nullptr);
  std::vector<bool> expected = Visible(gds.doc);
  ASSERT_FALSE(expected.empty());
  expected[0] = false;
  Dialog dialog(canvas, "Choose the layers to display", gds.doc);
  std::vector<int> postedWhileOpen{-1};
  wxTheApp->CallAfter([&] {
    dialog.GetList()->Check(0, false);
    Click(&dialog, Dialog::kWizardId);
    postedWhileOpen = services.postedCommands;
  });
  bool answer = false;
  {
    quillon_test::CRealModalDialogs realModal;
    answer = dialog.Run();
  }
  EXPECT_TRUE(answer);
  EXPECT_TRUE(postedWhileOpen.empty());
  EXPECT_EQ(services.postedCommands, (std::vector<int>{Dialog::kEditLayerSettingsCommand}));
  EXPECT_EQ(Visible(gds.doc), expected);
}

TEST_F(CLayersDialogTest, WithoutCanvasOrDocumentNothingIsShown) {
  // No modal dialog is expected: the test main refuses one.
  Dialog noDocument(canvas, "Choose the layers to display", nullptr);
  EXPECT_FALSE(noDocument.Run());
  EXPECT_EQ(noDocument.GetList(), nullptr);
}

}  // namespace
