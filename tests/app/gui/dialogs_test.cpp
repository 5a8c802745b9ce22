// The file-format question and the several-files question, answered under wxTEST_DIALOG.

#include <wx/stattext.h>

#include "dialog_keys.h"
#include "grid_options_dialog.h"
#include "open_fixture.h"
#include "options_dialog.h"

namespace {

// Drives each dialog through a callback that stands in for the user, sets radio boxes and returns
// the id of the button to end with. For the format question, AskFormat builds the dialog, runs the
// callback inside the modal call and copies the three getters into an SFormatAnswer while the
// dialog still exists. The layout test reads dialogs it never shows, and another test reaches the
// same dialog through CVORNApplicationCallback. Start() must succeed first in each test, since the
// dialogs depend on the main frame.
struct SFormatAnswer {
  // The getters answer from 0 to 3 in these tests, so -1 marks a field that was never filled.
  int choice = -1;
  int unit = -1;
  int zeros = -1;
};

// Builds the dialog as the callback does, lets act answer it, and reads the answers.
SFormatAnswer AskFormat(std::vector<enumFileLoaderType> candidates, bool askZeros, bool askUnit,
                        std::function<int(CVORNFileFormatDialog*)> act) {
  // The dialog gets a bare pointer and a count; candidates is a by-value parameter, so the array
  // outlives the dialog.
  CVORNFileFormatDialog dialog(GetMainFrame(), static_cast<int>(candidates.size()),
                               candidates.data(), askZeros, askUnit);
  // The result of ShowModalOk is dropped on purpose: the answers are read after Cancel as well as
  // after OK. wxTEST_DIALOG itself fails the test if the expected dialog does not appear.
  wxTEST_DIALOG(dialog.ShowModalOk(), CAnswer<CVORNFileFormatDialog>(act));
  // Filled by position, so the order must stay choice, unit, zeros.
  return {dialog.GetFormatSelection(), dialog.GetLengthUnit(), dialog.GetCoordinateFormat()};
}

// Taking the base wxDialog lets this convert to the std::function that AskFormat expects.
int Ok(wxDialog*) { return wxID_OK; }

TEST_F(COpenTest, FileFormatDialogAnswers) {
  ASSERT_NE(Start(), nullptr);
  const std::vector<enumFileLoaderType> both = {FileLoaderTypeGerber, FileLoaderTypeExcellon};

  SFormatAnswer at_once = AskFormat(both, true, true, Ok);
  EXPECT_EQ(at_once.choice, 0);
  // An asked part left untouched answers 1, which stays distinct from the 0 of a part that was not
  // asked.
  EXPECT_EQ(at_once.unit, 1);
  EXPECT_EQ(at_once.zeros, 1);

  SFormatAnswer chosen = AskFormat(both, true, true, [](CVORNFileFormatDialog* d) {
    FindRadio(d, "File Format")->SetStringSelection("Excellon drill");
    FindRadio(d, "Length Unit")->SetStringSelection("Inch");
    FindRadio(d, "Coordinate Format")->SetStringSelection("Leading Zeros");
    return wxID_OK;
  });
  // The choice is an index into the candidates, not an enumFileLoaderType value: Excellon stands
  // second in both, hence 1.
  EXPECT_EQ(chosen.choice, 1);
  EXPECT_EQ(chosen.unit, 2);
  EXPECT_EQ(chosen.zeros, 2);

  // The close box ends the dialog with Cancel; the selections shown still count.
  SFormatAnswer closed = AskFormat(both, true, true, [](CVORNFileFormatDialog* d) {
    FindRadio(d, "Length Unit")->SetStringSelection("Metric");
    return wxID_CANCEL;
  });
  // Metric was selected before the Cancel and gives 3; the untouched coordinate format keeps its
  // 1.
  EXPECT_EQ(closed.unit, 3);
  EXPECT_EQ(closed.zeros, 1);
}

TEST_F(COpenTest, FileFormatDialogLayout) {
  ASSERT_NE(Start(), nullptr);
  const enumFileLoaderType only[] = {FileLoaderTypeExcellon};
  CVORNFileFormatDialog dialog(frame, 1, only, false, false);
  EXPECT_EQ(dialog.GetTitle(), "File Format");
  std::vector<std::string> controls;
  // Children come in creation order, so the expected list also fixes the order of the controls.
  // Kinds other than the three tested here are left out.
  for (wxWindow* child : dialog.GetChildren()) {
    if (auto* text = dynamic_cast<wxStaticText*>(child)) {
      controls.push_back("text " + text->GetLabel().ToStdString());
    } else if (auto* radio = dynamic_cast<wxRadioBox*>(child)) {
      // The number is the count of entries in the box, one for each candidate.
      controls.push_back("radio " + radio->GetLabel().ToStdString() + " " +
                         std::to_string(radio->GetCount()));
    } else if (auto* button = dynamic_cast<wxButton*>(child)) {
      // The trailing 1 says that the button carries wxID_OK, whatever its label.
      controls.push_back("button " + button->GetLabel().ToStdString() + " " +
                         std::to_string(button->GetId() == wxID_OK));
    }
  }
  EXPECT_EQ(controls,
            (std::vector<std::string>{"text Please select the correct file format. Most "
                                      "probably, this is a Excellon drill file.",
                                      "radio File Format 1", "button Ok 1"}));

  // Without the format choice the answer is 0; unasked parts answer 0.
  CVORNFileFormatDialog empty(frame, 0, nullptr, false, false);
  EXPECT_EQ(FindRadio(&empty, "File Format"), nullptr);
  EXPECT_EQ(empty.GetFormatSelection(), 0);
  EXPECT_EQ(empty.GetLengthUnit(), 0);
  EXPECT_EQ(empty.GetCoordinateFormat(), 0);
}

// The callback through the frame's own question: the dialog, and only what was asked.
TEST_F(COpenTest, TheCallbackAsksWithTheDialog) {
  ASSERT_NE(Start(), nullptr);
  CVORNApplicationCallback callback;
  enumFileLoaderType candidates[] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
  int choice = -1;
  // No entry of the dialog yields 99, so finding it afterwards proves that the unit was not
  // written.
  auto unit = static_cast<enumLengthUnit>(99);
  auto zeros = CoordsZeroFormatDetect;
  bool answered = false;
  wxTEST_DIALOG(answered = callback.AskForFileFormat(choice, unit, zeros, 2, candidates, true,
                                                     false),
                CAnswer<CVORNFileFormatDialog>([](CVORNFileFormatDialog* d) {
                  FindRadio(d, "Coordinate Format")->SetStringSelection("Trailing Zeros");
                  return wxID_CANCEL;
                }));
  // Cancel still counts as an answer, and the untouched format choice moves from -1 to 0.
  EXPECT_TRUE(answered);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(zeros, CoordsZeroFormatTrailingKept);
  // The last argument left the unit unasked, so the caller's value survives.
  EXPECT_EQ(unit, static_cast<enumLengthUnit>(99));
}

TEST_F(COpenTest, OpenSeveralFilesDialogAnswers) {
  ASSERT_NE(Start(), nullptr);
  struct SCase {
    char const* what;
    std::function<int(CVORNOpenSeveralFilesDialog*)> act;
    int selection;
  } const cases[] = {
      {"OK at once", [](CVORNOpenSeveralFilesDialog*) { return wxID_OK; }, 0},
      {"all in one",
       [](CVORNOpenSeveralFilesDialog* d) {
         FindRadio(d, "")->SetSelection(1);
         return wxID_OK;
       },
       1},
      {"close box after choosing",
       [](CVORNOpenSeveralFilesDialog* d) {
         FindRadio(d, "")->SetSelection(1);
         return wxID_CANCEL;
       },
       1},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh dialog for each case, so a selection made in one cannot leak into the next.
    CVORNOpenSeveralFilesDialog dialog;
    EXPECT_EQ(dialog.GetTitle(), "Opening several files");
    EXPECT_EQ(dialog.GetParent(), frame);
    // Starting from 0 shows that the 1 came from Run, which returns it for Cancel as well as for
    // OK.
    int run = 0;
    wxTEST_DIALOG(run = dialog.Run(), CAnswer<CVORNOpenSeveralFilesDialog>(c.act));
    EXPECT_EQ(run, 1);
    EXPECT_EQ(dialog.GetSelection(), c.selection);
  }
}

}  // namespace

// Every dialog of the shell and of the opening answers Enter with its OK and Escape with its
// Cancel, or with its OK where it has no Cancel. (The structure dialogs: structure_dialogs_test.)
TEST_F(COpenTest, EveryDialogAnswersEnterAndEscape) {
  ASSERT_NE(Start(), nullptr);
  const enumFileLoaderType both[] = {FileLoaderTypeGerber, FileLoaderTypeExcellon};
  CVORNFileFormatDialog format(frame, 2, both, true, true);
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&format, wxID_OK));
  CVORNOpenSeveralFilesDialog several;
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&several, wxID_OK));
  CVORNGridOptionsDialog grid(nullptr, frame, nullptr);
  // The grid dialog's OK (1138) checks the two entries before it ends the dialog.
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&grid, 1138));
  bool optionsSeen = false;
  // The options dialog is a temporary that lives only for this expression, so its keys have to be
  // tried from inside the callback, while Run is in progress.
  wxTEST_DIALOG(CVORNOptionsDialog(frame).Run(),
                CAnswer<CVORNOptionsDialog>([&](CVORNOptionsDialog* options) {
                  optionsSeen = true;
                  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(options, wxID_OK));
                  return wxID_CANCEL;
                }));
  // Proves that the key check in the callback really ran.
  EXPECT_TRUE(optionsSeen);
}
