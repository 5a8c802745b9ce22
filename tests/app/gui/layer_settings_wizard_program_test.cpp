// The layer-settings wizard in the running program: opened by command 1005 (from the menu and
// from the layers dialog's button), driven by its Next, Back, Finish and Cancel buttons, every
// modal dialog inside answered under wxTEST_DIALOG, over documents opened from the corpus.

#include <gtk/gtk.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/wizard.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_canvas.h"
#include "expect_modal.h"
#include "fill_editor.h"
#include "layer_settings_error_dialog.h"
#include "layer_settings_file.h"
#include "layer_settings_wizard.h"
#include "layers_dialog.h"
#include "new_layer_dialog.h"
#include "open_fixture.h"
#include "pick_colour.h"

namespace {

using Wizard = CVORNLayerSettingsWizard;
using Page = CVORNLayerSettingsWizardPage;

// Answers message boxes from a list (OK when it runs out) and records each one.
class CAnsweringPrompter : public CVORNPrompter {
 public:
  // Installs itself as the prompter in the service registry for its own lifetime and remembers the
  // one it displaced, so a test only has to declare it as a local. Nested instances must go in
  // reverse order of creation, as locals do, or the wrong prompter is put back.
  CAnsweringPrompter() : previous(VORNServiceRegistry().GetPrompter()) {
    VORNServiceRegistry().SetPrompter(this);
  }
  ~CAnsweringPrompter() override { VORNServiceRegistry().SetPrompter(previous); }
  // Not copyable because the registry holds the address of this very object. A copy's destructor
  // would also put the previous prompter back while the original still expects to be installed.
  CAnsweringPrompter(CAnsweringPrompter const&) = delete;
  CAnsweringPrompter& operator=(CAnsweringPrompter const&) = delete;
  // The message is recorded before the list is looked at, so a question counts in messages even
  // when nothing was queued for it. Tests rely on this by comparing the size of messages before
  // and after a step to tell whether something was asked.
  int Ask(wxString const& text, wxString const& caption, long style, wxWindow* parent) override {
    messages.push_back({text, caption, style, parent});
    if (answers.empty()) return wxOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<CRecordingPrompter::SMessage> messages;
  // Taken from the front, one per message box. With {wxNO} queued the first box gets wxNO and the
  // second wxOK, so a yes/no question that must be answered with Yes needs its own wxYES here.
  std::deque<int> answers;

 private:
  CVORNPrompter* previous;
};

std::vector<Wizard*> OpenWizards() {
  std::vector<Wizard*> found;
  for (wxWindow* window : wxTopLevelWindows) {
    // Destroying a top-level window only queues it for deletion in idle time, so a closed wizard
    // can still be in wxTopLevelWindows. Those are left out, and the pointers returned are good
    // only until the event loop next runs.
    if (auto* wizard = dynamic_cast<Wizard*>(window); wizard != nullptr && !wizard->IsBeingDeleted())
      found.push_back(wizard);
  }
  return found;
}

// Presses a button of the wizard's own row (Next/Finish, Back, Cancel) as a click does.
void Press(Wizard* wizard, int id) {
  wxWindow* button = wizard->FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  // The event is handed to the handler directly, so everything it causes has happened when this
  // returns, including a modal dialog opened and answered inside. That is why a press expected to
  // bring up a dialog is wrapped whole in wxTEST_DIALOG. After Cancel or a successful Finish the
  // wizard pointer must not be used again.
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}
void Next(Wizard* wizard) { Press(wizard, wxID_FORWARD); }
void Back(Wizard* wizard) { Press(wizard, wxID_BACKWARD); }

// A click on a control of a page.
void Click(wxWindow* page, int id) {
  wxWindow* control = page->FindWindow(id);
  ASSERT_NE(control, nullptr) << id;
  wxEventType type = wxEVT_BUTTON;
  // The kind of control decides the event type, since a check box handler is bound to
  // wxEVT_CHECKBOX and would not see a wxEVT_BUTTON.
  if (dynamic_cast<wxCheckBox*>(control) != nullptr) type = wxEVT_CHECKBOX;
  wxCommandEvent event(type, id);
  event.SetEventObject(control);
  // A check box event carries the box's state in its integer, which is what IsChecked reads. The
  // box itself is not toggled here; Tick sets it beforehand.
  if (auto* check = dynamic_cast<wxCheckBox*>(control)) event.SetInt(check->GetValue() ? 1 : 0);
  control->GetEventHandler()->ProcessEvent(event);
}

void Tick(wxWindow* page, int id, bool on) {
  auto* check = dynamic_cast<wxCheckBox*>(page->FindWindow(id));
  ASSERT_NE(check, nullptr) << id;
  // SetValue changes the box without sending an event, so the click that follows is what makes the
  // page react. The order matters because Click reads the new state back from the box.
  check->SetValue(on);
  Click(page, id);
}

void Choose(Wizard* wizard, int item) {
  wizard->GetInitialPage()->SetChoice(item);
  // Setting the choice is followed by the radio box event with the same item, so the page reacts
  // as to a user's click. Choosing item 3, for instance, enables the file name field and the
  // Browse button.
  wxCommandEvent event(wxEVT_RADIOBOX, CVORNLayerSettingsWizardPage_InitialSelection::kChoiceId);
  event.SetInt(item);
  wizard->GetInitialPage()->GetRadioBox()->GetEventHandler()->ProcessEvent(event);
}

int CurrentNumber(Wizard* wizard) {
  // A null current page casts to null as well, so 0 stands both for no page and for a page of
  // another class. Real pages are numbered 1 to 4.
  auto* page = dynamic_cast<Page*>(wizard->GetCurrentPage());
  return page != nullptr ? page->GetPageNumber() : 0;
}

std::string ReadBytes(std::filesystem::path const& path) {
  // Binary mode keeps the line ends as written. A file that cannot be opened gives an empty
  // string, so a search in the result fails instead of the read.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CWizardTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    ASSERT_NE(StartOnWholeFiles(), nullptr);
    // A fixed size, followed by a short run of the event loop so that the resize is handled before
    // a test opens or measures anything.
    frame->SetSize(0, 0, 1200, 900);
    quillon_test::PumpFor(std::chrono::milliseconds(50));
  }
  // The wizard on page 2 with the active window's layers (choice 0).
  Wizard* OpenOnPageTwo() {
    Wizard* wizard = OpenByCommand1005();
    if (wizard == nullptr) return nullptr;
    Next(wizard);
    // Null covers every way of not getting there: no wizard, another page (an active DXF window
    // leads to page 3) or a window that gave no layers. Callers can therefore use records[0] after
    // a single null check.
    if (CurrentNumber(wizard) != 2 || wizard->records.empty()) return nullptr;
    return wizard;
  }
  Wizard* OpenByCommand1005() {
    // The command is posted, not run at once, so the event loop has to turn before the wizard
    // exists. Exactly one must be found: a wizard left over from an earlier step gives null
    // instead of being taken for the new one.
    PostCommandTo(frame, 1005);
    Pump([] { return !OpenWizards().empty(); });
    auto wizards = OpenWizards();
    return wizards.size() == 1 ? wizards[0] : nullptr;
  }
  bool Open(std::string const& relative, size_t windows) {
    if (!HaveCorpus()) return false;
    // The count is the total of document windows expected after opening, including those already
    // there: 1 for the first file, 2 for the next. The new one is taken to be the last in
    // Windows().
    if (!OpenByCommand({CorpusFile(relative)}, windows)) return false;
    return WaitUntilShown(Windows().back()->GetCanvas());
  }
  // Pumps until no wizard is left.
  static bool AllGone() {
    return Pump([] { return OpenWizards().empty(); });
  }
  std::filesystem::path Temp(std::string const& name) const { return home / name; }
  void Answer(wxString const& path) {
    chooser->answer.clear();
    chooser->answer.Add(path);
  }
};

TEST_F(CWizardTest, StartShowsPageOneAndCommandTwiceRaisesTheOneWizard) {
  // The page-changed step runs for page 1 at Start.
  auto* wizard = new Wizard(0);
  int changedToFirst = 0;
  wizard->Bind(wxEVT_WIZARD_PAGE_CHANGED, [&](wxWizardEvent& event) {
    if (event.GetPage() == wizard->GetInitialPage()) ++changedToFirst;
    // Skipped so that the wizard's own handling of the page change still runs.
    event.Skip();
  });
  ASSERT_TRUE(wizard->Start(1));
  // Only pages 1 to 4 exist. The refused start must leave the wizard as it was, which the count of
  // 1 on the next line confirms: page 1 was not entered a second time.
  EXPECT_FALSE(wizard->Start(5));
  EXPECT_EQ(changedToFirst, 1);
  EXPECT_TRUE(wizard->IsShown());
  EXPECT_FALSE(wizard->IsModal());
  EXPECT_EQ(wizard->GetTitle(), "Edit layer settings");
  EXPECT_EQ(wizard->GetParent(), frame);
  EXPECT_EQ(wizard->GetPage(0), nullptr);
  // Every page reports the one run-time class.
  for (int n = 1; n <= 4; ++n)
    EXPECT_TRUE(wizard->GetPage(n)->IsKindOf(wxCLASSINFO(CVORNLayerSettingsWizardPage))) << n;
  Press(wizard, wxID_CANCEL);
  ASSERT_TRUE(AllGone());

  Wizard* first = OpenByCommand1005();
  ASSERT_NE(first, nullptr);
  PostCommandTo(frame, 1005);
  // Nothing is supposed to happen here, so there is no condition to wait for; a fixed time gives a
  // second wizard the chance to appear. The comparison below is by pointer and so demands the same
  // object, not merely one wizard.
  quillon_test::PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(OpenWizards(), std::vector<Wizard*>{first});
  EXPECT_TRUE(first->IsShown());
  first->Close();
  EXPECT_TRUE(AllGone());
  EXPECT_EQ(quillon_test::RefusedDialogCount(), 0);
}

TEST_F(CWizardTest, CancelAndTheCloseBoxOnEveryPageSaveAndApplyNothing) {
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 1)) << "needs the corpus";
  CVORNChildCanvas* view = Windows()[0]->GetCanvas();
  std::vector<CVORNLayerDisplaySettings> before;
  ASSERT_TRUE(view->GetLayerSettings(before));
  const std::filesystem::path target = Temp("never.lsm");
  // Two ways of leaving times three depths makes six wizards over the same view. The view is
  // compared once after all of them, so a change let through by any of the six shows up in the
  // end.
  for (bool closeBox : {false, true}) {
    for (int pages = 1; pages <= 3; ++pages) {
      Wizard* wizard = OpenByCommand1005();
      ASSERT_NE(wizard, nullptr);
      // Page 2 with the window's layers, one of them edited; then the save page, set to save.
      if (pages >= 2) {
        Next(wizard);
        ASSERT_EQ(CurrentNumber(wizard), 2);
        // A colour set only in the wizard's records. If leaving applied them, the colour
        // comparison at the end would see 1, 2, 3 in the first layer.
        wizard->records[0].colour = {1, 2, 3, true};
      }
      if (pages >= 3) {
        Next(wizard);
        // Pages 2 and 3 are alternatives, for layers by number and by name, so Next on page 2 goes
        // to 4 and not to 3.
        ASSERT_EQ(CurrentNumber(wizard), 4);
        // On the save page 3861 is the box that turns saving on, 3862 is Browse, 3863 is automatic
        // loading and 3860 is applying to the window. With saving on and a usable name, a Finish
        // here would have written the file.
        Tick(wizard->GetSavePage(), 3861, true);
        wizard->GetSavePage()->fileNameText->ChangeValue(target.string());
      }
      if (closeBox) {
        wizard->Close();
      } else {
        Press(wizard, wxID_CANCEL);
      }
      ASSERT_TRUE(AllGone()) << pages;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(target));
  std::vector<CVORNLayerDisplaySettings> after;
  ASSERT_TRUE(view->GetLayerSettings(after));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].colour, before[i].colour);
  EXPECT_FALSE(frame->loadLayerSettingsAutoById);
}

TEST_F(CWizardTest, ClosingTheWindowUnderTheWizardThenFinishAppliesNothing) {
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 1)) << "needs the corpus";
  Wizard* wizard = OpenOnPageTwo();
  ASSERT_NE(wizard, nullptr);
  Windows()[0]->Close(true);
  // The window is destroyed only once the event loop runs, so the test waits until it is off the
  // list. The wizard's records survive it, which is why Next can still reach page 4.
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 4);
  // The box stays ticked with no window left, so Finish really does take the path that applies to
  // a window and has to cope with there being none.
  EXPECT_TRUE(wizard->GetSavePage()->applyToWindowCheck->GetValue());
  EXPECT_FALSE(wizard->ApplyToDocument(nullptr, true));
  Next(wizard);  // Finish
  EXPECT_TRUE(AllGone());
}

TEST_F(CWizardTest, Navigation) {
  CAnsweringPrompter prompter;
  // Choice 0 without a window: the message, item 1 selected, page 1 stays.
  Wizard* wizard = OpenByCommand1005();
  ASSERT_NE(wizard, nullptr);
  // With no window open the wizard starts on item 1; with one open it starts on item 0, as seen
  // further down. Item 0 therefore has to be chosen by hand to provoke the message.
  EXPECT_EQ(wizard->GetInitialPage()->GetChoice(), 1);
  Choose(wizard, 0);
  Next(wizard);
  EXPECT_EQ(CurrentNumber(wizard), 1);
  EXPECT_EQ(wizard->GetInitialPage()->GetChoice(), 1);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "Cannot import Layer Settings from current window.\nThere is no active window.");
  EXPECT_EQ(prompter.messages[0].caption, "No window is active");
  EXPECT_EQ(prompter.messages[0].style, wxOK | wxICON_ERROR);
  EXPECT_EQ(prompter.messages[0].parent, nullptr);

  // A load file name of 4 characters is refused, one of 5 accepted (then read).
  Choose(wizard, 3);
  EXPECT_TRUE(wizard->GetInitialPage()->GetFileNameText()->IsEnabled());
  // ChangeValue works although the field is read-only for typing. "a.ls" has 4 characters and is
  // refused by length alone, before any attempt to read a file.
  wizard->GetInitialPage()->GetFileNameText()->ChangeValue("a.ls");
  Next(wizard);
  EXPECT_EQ(CurrentNumber(wizard), 1);
  EXPECT_EQ(prompter.messages.back().caption, "Wrong file name");
  EXPECT_EQ(prompter.messages.back().text,
            "Cannot load the Layer Setting file.\nThe file name is not defined properly.");
  const std::filesystem::path five = Temp("b.lsm");
  // A function called on the spot builds the one record of the file. Its key type is left at the
  // default, which is by number, so the Next that reads it leads to page 2.
  ASSERT_TRUE(CVORNLayerSettingsFile(five.string()).Write({[] {
    CVORNLayerDisplaySettings r;
    r.layerKey = "7";
    return r;
  }()}));
  // A name of five characters, relative to the working directory.
  wizard->GetInitialPage()->GetFileNameText()->ChangeValue(five.filename().string());
  const wxString workingDirectory = wxGetCwd();
  // The name is resolved when Next reads the file, so the directory has to be changed around that
  // call. It belongs to the whole process and is put back before the checks, because a failing
  // ASSERT leaves the test at once.
  wxSetWorkingDirectory(home.string());
  Next(wizard);
  wxSetWorkingDirectory(workingDirectory);
  EXPECT_EQ(CurrentNumber(wizard), 2);
  ASSERT_EQ(wizard->records.size(), 1u);
  EXPECT_EQ(wizard->records[0].layerKey, "7");
  Press(wizard, wxID_CANCEL);
  ASSERT_TRUE(AllGone());

  // Everything above works without the corpus and so has already been checked when the test is
  // skipped here.
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  // Choice 0 with a DXF window: page 3 with its layers; with a GDSII window: page 2.
  ASSERT_TRUE(Open("synthetic/r12_all_entities.dxf", 1));
  wizard = OpenByCommand1005();
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->GetInitialPage()->GetChoice(), 0);
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 3);
  // Mode 2 goes with key type 1, layers by name, and with page 3. The GDSII window later gives key
  // type 0 and page 2.
  EXPECT_EQ(wizard->mode, 2);
  ASSERT_FALSE(wizard->records.empty());
  for (auto const& r : wizard->records) EXPECT_EQ(r.keyType, 1) << r.layerKey;
  // Back and Next again keeps the edited records: no import, no question.
  wizard->records[0].colour = {4, 5, 6, true};
  const size_t held = wizard->records.size();
  const size_t asked = prompter.messages.size();
  Back(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 1);
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 3);
  EXPECT_EQ(wizard->records.size(), held);
  EXPECT_EQ(wizard->records[0].colour, (SVORNColour{4, 5, 6, true}));
  EXPECT_EQ(prompter.messages.size(), asked);
  // "Create new" with records held asks first: No stays, Yes empties.
  Back(wizard);
  Choose(wizard, 2);
  prompter.answers = {wxNO};
  Next(wizard);
  EXPECT_EQ(CurrentNumber(wizard), 1);
  EXPECT_EQ(wizard->records.size(), held);
  ASSERT_EQ(prompter.messages.size(), asked + 1);
  EXPECT_EQ(prompter.messages.back().text,
            "Do you wish to remove the currently edited layer settings?");
  EXPECT_EQ(prompter.messages.back().caption, "Current layer settings can be lost");
  EXPECT_EQ(prompter.messages.back().style, wxYES_NO | wxICON_EXCLAMATION);
  EXPECT_EQ(prompter.messages.back().parent, wizard);
  // The question comes again on each Next as long as records are held. Yes has to be queued, since
  // the prompter's default answer is wxOK and not wxYES.
  prompter.answers = {wxYES};
  Next(wizard);
  EXPECT_EQ(CurrentNumber(wizard), 3);
  EXPECT_TRUE(wizard->records.empty());

  // NAME records held, Back, choice 0 with a GDSII window: page 2, the window's records, no
  // question.
  Back(wizard);
  Choose(wizard, 0);
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 3);  // imported from the DXF window again (records were empty)
  ASSERT_FALSE(wizard->records.empty());
  Back(wizard);
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 2));
  // Opening the GDSII file made it the active window, and choice 0 is still selected. The records
  // held are by name and no longer fit the window, so Next replaces them; the unchanged count
  // shows that this happens without asking.
  const size_t questions = prompter.messages.size();
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 2);
  EXPECT_EQ(prompter.messages.size(), questions);
  ASSERT_FALSE(wizard->records.empty());
  for (auto const& r : wizard->records) EXPECT_EQ(r.keyType, 0) << r.layerKey;
  // Back from the save page returns to page 2 although the DXF window is active again.
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 4);
  Windows()[0]->Activate();
  // Back is only a real test once the frame reports the DXF window as active. A wizard that chose
  // the page by the active window would now go to page 3, while the records held are by number and
  // belong on page 2.
  Pump([&] { return frame->GetActiveDocumentWindow() == Windows()[0]; });
  const size_t records = wizard->records.size();
  Back(wizard);
  EXPECT_EQ(CurrentNumber(wizard), 2);
  EXPECT_EQ(wizard->records.size(), records);
  Press(wizard, wxID_CANCEL);
  EXPECT_TRUE(AllGone());
}

TEST_F(CWizardTest, PageOneBrowse) {
  CAnsweringPrompter prompter;
  Wizard* wizard = OpenByCommand1005();
  ASSERT_NE(wizard, nullptr);
  auto* first = wizard->GetInitialPage();
  EXPECT_FALSE(first->GetFileNameText()->IsEnabled());
  EXPECT_FALSE(first->GetBrowseButton()->IsEnabled());
  EXPECT_FALSE(first->GetFileNameText()->IsEditable());
  Choose(wizard, 3);
  EXPECT_TRUE(first->GetFileNameText()->IsEnabled());
  EXPECT_TRUE(first->GetBrowseButton()->IsEnabled());

  auto write = [&](std::string const& name, std::vector<CVORNLayerDisplaySettings> const& list) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(CVORNLayerSettingsFile(Temp(name).string()).Write(list));
    return wxString(Temp(name).string());
  };
  CVORNLayerDisplaySettings top;
  top.keyType = 1;
  top.layerKey = "TOP";
  const wxString empty = write("empty.lsm", {});
  const wxString byName = write("name.lsm", {top});
  std::ofstream(Temp("foreign.lsm"), std::ios::binary) << "nothing of ours\r\n";
  const wxString foreign(Temp("foreign.lsm").string());
  struct SCase {
    wxString path;
    wxString message;  // empty: none, and the path stays
  };
  // The by-name file has to come last. A refused file leaves the name empty, while the accepted
  // one leaves its path and mode 2 behind, and the steps after the loop go on from there.
  const SCase cases[] = {
      {empty, "File seems to be empty or invalid.\nPlease select another file."},
      {foreign, "File seems to be invalid.\nPlease select another file."},
      {byName, ""},
  };
  for (SCase const& c : cases) {
    Answer(c.path);
    const size_t before = prompter.messages.size();
    Click(first, CVORNLayerSettingsWizardPage_InitialSelection::kBrowseId);
    EXPECT_EQ(chooser->seenMessage, "Load layer settings");
    EXPECT_EQ(chooser->seenWildcard, "Layer Settings file(*.lsm)|*.lsm;*.LSM|Any file (*.*)|*");
    EXPECT_EQ(chooser->seenDirectory, frame->lastFilePath);
    if (c.message.empty()) {
      EXPECT_EQ(prompter.messages.size(), before);
      EXPECT_EQ(first->GetFileName(), c.path);
    } else {
      ASSERT_EQ(prompter.messages.size(), before + 1) << c.path;
      EXPECT_EQ(prompter.messages.back().text, c.message);
      EXPECT_EQ(prompter.messages.back().caption, "Wrong file");
      EXPECT_EQ(prompter.messages.back().style, wxOK | wxICON_ERROR);
      EXPECT_EQ(prompter.messages.back().parent, nullptr);
      EXPECT_EQ(first->GetFileName(), "");
    }
  }
  // The by-name file set mode 2: Next goes to page 3 with its record.
  EXPECT_EQ(wizard->mode, 2);
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 3);
  ASSERT_EQ(wizard->records.size(), 1u);
  // With records held, Browse asks first; No opens no chooser.
  Back(wizard);
  prompter.answers = {wxNO};
  // The chooser's own call count tells that it was not opened; unchanged records alone would not,
  // since a cancelled chooser leaves them too.
  const int calls = chooser->calls;
  Click(first, CVORNLayerSettingsWizardPage_InitialSelection::kBrowseId);
  EXPECT_EQ(chooser->calls, calls);
  EXPECT_EQ(wizard->records.size(), 1u);
  // The file gone since Browse: the same box at Next, page 1 stays.
  std::filesystem::remove(Temp("name.lsm"));
  Next(wizard);
  EXPECT_EQ(CurrentNumber(wizard), 1);
  EXPECT_EQ(prompter.messages.back().text, "File seems to be invalid.\nPlease select another file.");
  Press(wizard, wxID_CANCEL);
  EXPECT_TRUE(AllGone());
}

TEST_F(CWizardTest, SavePageAndFinish) {
  CAnsweringPrompter prompter;
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 1)) << "needs the corpus";
  Wizard* wizard = OpenOnPageTwo();
  ASSERT_NE(wizard, nullptr);
  // Two records of one layer: the problem dialog; Ignore and Continue goes on.
  wizard->records.push_back(wizard->records[0]);
  wxString shown;
  wxWindow* parent = nullptr;
  wxString problems;
  // The dialog's texts are copied out inside the callback and checked afterwards, because its
  // controls may be gone once Next returns. Only the address of the parent is kept. The returned
  // wxID_OK is the dialog's result, the answer that lets Next go on to page 4.
  wxTEST_DIALOG(Next(wizard), CExpectDo<CVORNCreateLayerSettingsErrorDialog>([&](auto* dialog) {
                  shown = dialog->GetTitle();
                  parent = dialog->GetParent();
                  problems = dialog->GetTextControl()->GetValue();
                  return wxID_OK;
                }));
  EXPECT_EQ(shown, "Layer settings error");
  EXPECT_EQ(parent, wizard);
  EXPECT_EQ(problems, "The following layer is duplicated: " +
                          wxString::FromUTF8(wizard->records[0].layerKey) + " (Id)\n");
  ASSERT_EQ(CurrentNumber(wizard), 4);
  auto* save = wizard->GetSavePage();
  EXPECT_FALSE(save->fileNameText->IsEnabled());
  EXPECT_FALSE(save->browseButton->IsEnabled());
  EXPECT_FALSE(save->autoLoadCheck->IsEnabled());
  Tick(save, 3861, true);
  EXPECT_TRUE(save->browseButton->IsEnabled());
  // Turning saving off disables the automatic loading box but keeps its tick. When saving is
  // turned on again the tick counts once more, and that is why the Finish below registers the file
  // without another click on 3863.
  Tick(save, 3863, true);
  Tick(save, 3861, false);
  EXPECT_FALSE(save->autoLoadCheck->IsEnabled());
  EXPECT_TRUE(save->autoLoadCheck->GetValue());
  Tick(save, 3861, true);
  // Browse: the save chooser, a name without extension gets ".lsm"; cancelled keeps the text.
  Answer(wxString((home / "scheme").string()));
  Click(save, 3862);
  EXPECT_TRUE(chooser->seenSave);
  EXPECT_TRUE(chooser->seenAskOverwrite);
  EXPECT_EQ(chooser->seenMessage, "Save layer settings");
  EXPECT_EQ(chooser->seenWildcard, "Layer settings file(*.lsm)|*.lsm;*.LSM");
  EXPECT_EQ(save->fileNameText->GetValue(), (home / "scheme.lsm").string());
  // A cancelled chooser must leave the text alone. Accepting is switched on again right after, so
  // later uses of the chooser are not affected.
  chooser->accept = false;
  Click(save, 3862);
  chooser->accept = true;
  EXPECT_EQ(save->fileNameText->GetValue(), (home / "scheme.lsm").string());
  // A name of 4 characters stays on page 4.
  save->fileNameText->ChangeValue("x.ls");
  Next(wizard);
  EXPECT_EQ(CurrentNumber(wizard), 4);
  EXPECT_EQ(prompter.messages.back().text,
            "Cannot save the Layer Setting file.\nThe file name is not defined properly.");
  // The problems show again at Finish; Cancel Operation stays.
  save->fileNameText->ChangeValue((home / "scheme.lsm").string());
  wxTEST_DIALOG(Next(wizard), ExpectAnswer<CVORNCreateLayerSettingsErrorDialog>(wxID_CANCEL));
  EXPECT_EQ(CurrentNumber(wizard), 4);
  // Takes the duplicate away again, so the next Finish meets no problem and runs without
  // wxTEST_DIALOG.
  wizard->records.pop_back();
  // Finish: the file holds the records, auto-load by number, the view gets them.
  wizard->records[0].colour = {10, 200, 30, true};
  // Copied before the press, because Finish destroys the wizard and its records with it.
  std::vector<CVORNLayerDisplaySettings> expected = wizard->records;
  Next(wizard);
  ASSERT_TRUE(AllGone());
  std::vector<CVORNLayerDisplaySettings> written;
  ASSERT_TRUE(CVORNLayerSettingsFile((home / "scheme.lsm").string()).Read(written));
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < written.size(); ++i) {
    // SameLayer compares which layer a record is for; the colour is the edited part and is
    // compared on its own. Order is checked too, since both lists are walked by the same index.
    EXPECT_TRUE(SameLayer(written[i], expected[i])) << i;
    EXPECT_EQ(written[i].colour, expected[i].colour) << i;
  }
  EXPECT_TRUE(frame->loadLayerSettingsAutoById);
  EXPECT_EQ(frame->layerSettingsFilenameById, (home / "scheme.lsm").string());
  // The records are keyed by number, so only the by-number file is registered. Each kind has its
  // own flag and file name in the frame.
  EXPECT_FALSE(frame->loadLayerSettingsAutoByName);
  std::vector<CVORNLayerDisplaySettings> view;
  ASSERT_TRUE(Windows()[0]->GetCanvas()->GetLayerSettings(view));
  EXPECT_EQ(view[0].colour, (SVORNColour{10, 200, 30, true}));

  // An unwritable target: the failure message, nothing registered, still applied.
  frame->loadLayerSettingsAutoById = false;
  wizard = OpenOnPageTwo();
  ASSERT_NE(wizard, nullptr);
  wizard->records[0].colour = {90, 80, 70, true};
  Next(wizard);
  save = wizard->GetSavePage();
  Tick(save, 3861, true);
  Tick(save, 3863, true);
  // The directory does not exist, so the file cannot be created, while the name is long enough to
  // pass the length check. Saving and applying are independent: the failure is reported, and the
  // view still gets 90, 80, 70.
  save->fileNameText->ChangeValue((home / "no-such-dir" / "x.lsm").string());
  const size_t before = prompter.messages.size();
  Next(wizard);
  ASSERT_TRUE(AllGone());
  ASSERT_EQ(prompter.messages.size(), before + 1);
  EXPECT_EQ(prompter.messages.back().text, "Operation was completed with errors.");
  EXPECT_EQ(prompter.messages.back().caption, "Failure");
  EXPECT_EQ(prompter.messages.back().style, wxOK | wxICON_EXCLAMATION);
  EXPECT_EQ(prompter.messages.back().parent, nullptr);
  EXPECT_FALSE(frame->loadLayerSettingsAutoById);
  view.clear();
  ASSERT_TRUE(Windows()[0]->GetCanvas()->GetLayerSettings(view));
  EXPECT_EQ(view[0].colour, (SVORNColour{90, 80, 70, true}));

  // Finish with nothing ticked changes nothing.
  wizard = OpenOnPageTwo();
  ASSERT_NE(wizard, nullptr);
  wizard->records[0].colour = {1, 1, 1, true};
  Next(wizard);
  // Applying is ticked by default and saving is not, so clearing this one box leaves Finish with
  // nothing to do. The view must keep 90, 80, 70 from the step before and not take 1, 1, 1.
  Tick(wizard->GetSavePage(), 3860, false);
  Next(wizard);
  ASSERT_TRUE(AllGone());
  view.clear();
  ASSERT_TRUE(Windows()[0]->GetCanvas()->GetLayerSettings(view));
  EXPECT_EQ(view[0].colour, (SVORNColour{90, 80, 70, true}));
}

TEST_F(CWizardTest, Rows) {
  Wizard* wizard = OpenByCommand1005();
  ASSERT_NE(wizard, nullptr);
  Choose(wizard, 1);
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 2);
  auto* page = wizard->GetByIdPage();
  // The controls of a column have consecutive ids, so the base id plus the row, 0 to 9, finds each
  // one. The row counts from the top of the visible part, not from the first record.
  auto spin = [&](int id) { return dynamic_cast<wxSpinCtrl*>(page->FindWindow(id)); };
  auto text = [&](wxWindow* p, int id) { return dynamic_cast<wxTextCtrl*>(p->FindWindow(id)); };
  // The empty list: ten disabled rows of defaults.
  for (int r = 0; r < 10; ++r) {
    // File numbers are shown one higher than stored: file id 0 appears as 1, and the 4 used below
    // as 5.
    EXPECT_EQ(spin(Page::kFileNumberId + r)->GetValue(), 1);
    EXPECT_EQ(spin(Page::kLayerIdId + r)->GetValue(), 0);
    EXPECT_EQ(spin(Page::kDataTypeId + r)->GetValue(), 0);
    EXPECT_EQ(text(page, Page::kDisplayNameId + r)->GetValue(), "");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(page->FindWindow(Page::kVisibilityId + r))->GetValue());
    EXPECT_FALSE(spin(Page::kFileNumberId + r)->IsEnabled());
    EXPECT_FALSE(page->FindWindow(Page::kDeleteId + r)->IsEnabled());
  }
  // Records shown: file id 4 as 5, data type 17, key 63; a by-name record as 0, its key kept.
  CVORNLayerDisplaySettings a;
  a.layerKey = "63";
  a.fileId = 4;
  a.dataType = 17;
  a.displayName = std::string(40, 'n');  // longer than typing allows, shown whole
  CVORNLayerDisplaySettings named;
  named.keyType = 1;
  named.layerKey = "TOP";
  // The records are changed behind the page's back, so the rows show them only after
  // RefreshCurrentPage.
  wizard->records = {a, named};
  wizard->RefreshCurrentPage();
  EXPECT_EQ(spin(Page::kFileNumberId)->GetValue(), 5);
  EXPECT_EQ(spin(Page::kDataTypeId)->GetValue(), 17);
  EXPECT_EQ(spin(Page::kLayerIdId)->GetValue(), 63);
  EXPECT_EQ(text(page, Page::kDisplayNameId)->GetValue(), wxString(40, 'n'));
  EXPECT_EQ(spin(Page::kLayerIdId + 1)->GetValue(), 0);
  EXPECT_TRUE(spin(Page::kLayerIdId + 1)->IsEnabled());
  EXPECT_FALSE(spin(Page::kLayerIdId + 2)->IsEnabled());
  // What the rows show is not what the records hold: "TOP" appears as 0. Refreshing must not write
  // that 0, or a shortened name, back into the records.
  page->RefreshRows(true);
  EXPECT_EQ(wizard->records[1].layerKey, "TOP");
  EXPECT_EQ(wizard->records[0].displayName, std::string(40, 'n'));
  // The ID control's change replaces the key, the key type stays.
  spin(Page::kLayerIdId + 1)->SetValue(12);
  // Setting a spin control's value from code sends no event, so the change is announced by hand.
  // This event is what replaces the key; the mere display of 0 never did.
  wxCommandEvent changed(wxEVT_SPINCTRL, Page::kLayerIdId + 1);
  changed.SetEventObject(spin(Page::kLayerIdId + 1));
  spin(Page::kLayerIdId + 1)->GetEventHandler()->ProcessEvent(changed);
  EXPECT_EQ(wizard->records[1].layerKey, "12");
  EXPECT_EQ(wizard->records[1].keyType, 1);

  // Typing: at most 31 characters into an empty name, and growth refused on a longer one.
  wizard->records = {a};
  wizard->records[0].displayName.clear();
  wizard->RefreshCurrentPage();
  wxTextCtrl* field = text(page, Page::kDisplayNameId);
  // The simulator produces real key presses, which go to whatever has the focus, so the field
  // needs it first.
  field->SetFocus();
  wxUIActionSimulator sim;
  sim.Text(std::string(35, 'k').c_str());
  // A backspace after the letters: once it has arrived, every letter has.
  sim.Char(WXK_BACK);
  // Keys arrive through the event loop, so the test waits for the end state. Of 35 letters typed
  // 31 are taken, and the backspace removes one, which leaves 30.
  ASSERT_TRUE(Pump([&] { return field->GetValue() == wxString(30, 'k'); })) << field->GetValue();
  EXPECT_EQ(wizard->records[0].displayName, std::string(30, 'k'));

  // All Off with 30 records while 10 to 19 are shown hides all 30.
  wizard->records.assign(30, a);
  // Each key equals its index, so a record can be recognised after the list has moved: with record
  // 13 deleted, the key at index 13 is "14".
  for (int i = 0; i < 30; ++i) wizard->records[i].layerKey = std::to_string(i);
  wizard->RefreshCurrentPage();
  wxScrollWinEvent down(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
  page->GetScrollWindow()->GetEventHandler()->ProcessEvent(down);
  // One page is the ten visible rows, so the first shown goes from 0 to 10. The scroll bar counts
  // in records: its position is the first shown one and its range the total of 30.
  EXPECT_EQ(page->GetFirstShown(), 10);
  EXPECT_EQ(page->GetScrollWindow()->GetScrollPos(wxVERTICAL), 10);
  EXPECT_EQ(page->GetScrollWindow()->GetScrollRange(wxVERTICAL), 30);
  EXPECT_EQ(spin(Page::kLayerIdId)->GetValue(), 10);
  Click(page, Page::kAllOffId);
  for (auto const& r : wizard->records) EXPECT_FALSE(r.visible);
  // Delete row 3 at first shown 10 removes record 13.
  Click(page, Page::kDeleteId + 3);
  ASSERT_EQ(wizard->records.size(), 29u);
  EXPECT_EQ(wizard->records[13].layerKey, "14");

  // Colour, fill and create through their real dialogs. Fewer records than the first shown
  // one: the rows start from the top again.
  wizard->records = {a};
  wizard->RefreshCurrentPage();
  EXPECT_EQ(page->GetFirstShown(), 0);
  EXPECT_TRUE(page->FindWindow(Page::kColourId)->IsEnabled());
  wxTEST_DIALOG(Click(page, Page::kColourId),
                PickColour(*wxRED, *wxBLACK, "Choose the layer color"));
  EXPECT_TRUE(wizard->records[0].hasColour);
  EXPECT_EQ(wizard->records[0].colour, (SVORNColour{255, 0, 0, true}));
  wxTEST_DIALOG(Click(page, Page::kFillId),
                CExpectDo<CVORNFillingEditorFrame>([](CVORNFillingEditorFrame* editor) {
                  Click(editor, CVORNFillingEditorFrame::kStandardPatternId + 4);
                  return wxID_OK;
                }));
  EXPECT_TRUE(wizard->records[0].hasBrush);
  uint8_t rows[8];
  // The expected pattern comes from the same table of standard patterns as the button offset of 4,
  // as eight bytes with one byte for each row.
  ASSERT_TRUE(CVORNFillPattern::Standard(4).ToRows(rows));
  EXPECT_EQ(wizard->records[0].brush.style, VORN_BRUSH_STIPPLE);
  EXPECT_TRUE(std::equal(rows, rows + 8, wizard->records[0].brush.rows));
  // The red swatch and the pattern's set pixels red on the fill button.
  wxImage swatch =
      dynamic_cast<wxBitmapButton*>(page->FindWindow(Page::kColourId))->GetBitmapLabel().ConvertToImage();
  EXPECT_EQ(swatch.GetRed(10, 7), 255);
  EXPECT_EQ(swatch.GetGreen(10, 7), 0);
  // A red record with a pattern of alternating rows shows the set rows red and the clear ones
  // in the view background; one whose brush is no pattern shows a solid red fill.
  auto fillPixel = [&](int row, int x, int y) {
    wxImage image = dynamic_cast<wxBitmapButton*>(page->FindWindow(Page::kFillId + row))
                        ->GetBitmapLabel()
                        .ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  };
  CVORNLayerDisplaySettings striped = a;
  striped.colour = {255, 0, 0, true};
  // The brush is white while the record is red, so red pixels prove that the button draws with the
  // record's colour. Even rows are set and odd ones clear: y = 2 is red and y = 3 shows the
  // background. The solid brush below is red at y = 3 as well.
  striped.brush = SVORNBrush::Stipple({255, 255, 255, true}, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0});
  CVORNLayerDisplaySettings plain = striped;
  plain.brush = SVORNBrush::Solid({255, 255, 255, true});
  const std::vector<CVORNLayerDisplaySettings> held = wizard->records;
  wizard->records = {striped, plain};
  wizard->RefreshCurrentPage();
  EXPECT_EQ(fillPixel(0, 5, 2), *wxRED);
  EXPECT_EQ(fillPixel(0, 5, 3), *wxWHITE);
  EXPECT_EQ(fillPixel(1, 5, 3), *wxRED);
  // The single record is put back, so the new layer created next makes the count 2 and lands at
  // index 1.
  wizard->records = held;
  wizard->RefreshCurrentPage();
  wxTEST_DIALOG(Click(page, Page::kCreateLayerId), ExpectAnswer<CVORNCreateNewLayerDialog>(wxID_OK));
  ASSERT_EQ(wizard->records.size(), 2u);
  EXPECT_EQ(wizard->records[1].layerKey, "0");
  Press(wizard, wxID_CANCEL);
  EXPECT_TRUE(AllGone());
}

TEST_F(CWizardTest, EndToEndFromTheLayersDialogToTheNextOpen) {
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 1)) << "needs the corpus";
  CVORNChildCanvas* view = Windows()[0]->GetCanvas();
  std::vector<CVORNLayerDisplaySettings> layers;
  ASSERT_TRUE(view->GetLayerSettings(layers));
  // A layer with pixels of its own colour in the fitted view.
  auto count = [](CVORNChildCanvas* v, uint32_t pixel) {
    // Counts the pixels of exactly one colour in the drawn image. Pixels are compared as 0xRRGGBB,
    // so the colour 0x12, 0xC3, 0x5A is looked for as 0x12C35A.
    CVORNRasterSurface const& image = v->GetPresentationImage();
    uint32_t const* p = image.Pixels();
    return size_t(std::count(p, p + size_t(image.Width()) * size_t(image.Height()), pixel));
  };
  int chosen = -1;
  for (size_t i = 0; i < layers.size() && chosen < 0; ++i) {
    const uint32_t pixel = layers[i].colour.Pixel();
    // A colour used by another layer would not show which of them was drawn. Comparing addresses
    // keeps the layer from being matched with itself.
    const bool shared = std::any_of(layers.begin(), layers.end(), [&](auto const& other) {
      return &other != &layers[i] && other.colour.Pixel() == pixel;
    });
    if (!shared && count(view, pixel) > 0) chosen = int(i);
  }
  ASSERT_GE(chosen, 0);
  // The page opens with record 0 in its first row, so for an index below 10 the row and the record
  // number are the same and the index can be added to a control id.
  ASSERT_LT(chosen, 10);  // on the first rows of the page
  const wxColour newColour(0x12, 0xC3, 0x5A);
  // The new colour must not be in the image beforehand, or finding it later would prove nothing.
  ASSERT_EQ(count(view, 0x12C35A), 0u);

  // The layers dialog's button hands over to the wizard.
  wxTEST_DIALOG(Windows()[0]->ShowLayersDialog(),
                CExpectDo<CVORNLayersDialog>([](CVORNLayersDialog* dialog) {
                  Click(dialog, CVORNLayersDialog::kWizardId);
                  return wxID_OK;
                }));
  // The layers dialog is modal and has already ended here; the wizard turns up from the event loop
  // afterwards.
  ASSERT_TRUE(Pump([] { return !OpenWizards().empty(); }));
  Wizard* wizard = OpenWizards()[0];
  EXPECT_EQ(wizard->GetInitialPage()->GetChoice(), 0);
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 2);
  // The wizard's records are in the same order as the view's layers, so the chosen index is valid
  // in both.
  ASSERT_EQ(wizard->records.size(), layers.size());
  auto* page = wizard->GetByIdPage();
  wxTEST_DIALOG(Click(page, Page::kColourId + chosen),
                PickColour(newColour, wxColour(layers[chosen].colour.r, layers[chosen].colour.g,
                                               layers[chosen].colour.b),
                           "Choose the layer color"));
  wxTEST_DIALOG(Click(page, Page::kFillId + chosen),
                CExpectDo<CVORNFillingEditorFrame>([](CVORNFillingEditorFrame* editor) {
                  Click(editor, CVORNFillingEditorFrame::kStandardPatternId + 4);
                  return wxID_OK;
                }));
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 4);
  auto* save = wizard->GetSavePage();
  Tick(save, 3861, true);
  const std::filesystem::path target = home / "t10 colours.lsm";
  Answer(wxString(target.string()));
  Click(save, 3862);
  Tick(save, 3863, true);
  Next(wizard);
  ASSERT_TRUE(AllGone());

  const std::string text = ReadBytes(target);
  // The file holds the colour in decimal: 0x12 is 18, 0xC3 is 195 and 0x5A is 90.
  EXPECT_NE(text.find("COLOR=18,195,90"), std::string::npos);
  EXPECT_NE(text.find("BRUSH=8,8,129,66,36,24,24,36,66,129"), std::string::npos);
  EXPECT_TRUE(frame->loadLayerSettingsAutoById);
  EXPECT_EQ(frame->layerSettingsFilenameById, target.string());
  ASSERT_TRUE(WaitUntilShown(view));
  EXPECT_GT(count(view, 0x12C35A), 0u);

  // Opened again, the first finished drawing shows it with no command.
  Windows()[0]->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 1));
  EXPECT_GT(count(Windows()[0]->GetCanvas(), 0x12C35A), 0u);

  // By name: a new layer of the DXF file in a colour of its own, saved and loaded after opens.
  ASSERT_TRUE(Open("synthetic/r12_all_entities.dxf", 2));
  std::vector<CVORNLayerDisplaySettings> dxfLayers;
  ASSERT_TRUE(Windows()[1]->GetCanvas()->GetLayerSettings(dxfLayers));
  std::string layerName;
  for (auto const& r : dxfLayers) {
    // The layer has to have visible pixels in the drawing, because the proof at the end is again a
    // count of pixels in the new colour.
    if (r.keyType == 1 && count(Windows()[1]->GetCanvas(), r.colour.Pixel()) > 0) {
      layerName = r.layerKey;
      break;
    }
  }
  ASSERT_FALSE(layerName.empty());
  Wizard* byName = OpenByCommand1005();
  ASSERT_NE(byName, nullptr);
  // Item 2 starts an empty list by name. The wizard is new and holds no records, so no question
  // about losing them comes up.
  Choose(byName, 2);
  Next(byName);
  ASSERT_EQ(CurrentNumber(byName), 3);
  const wxColour dxfColour(0xA1, 0x07, 0xE4);
  wxTEST_DIALOG(Click(byName->GetByNamePage(), Page::kCreateLayerId),
                CExpectDo<CVORNCreateNewLayerDialog>([&](CVORNCreateNewLayerDialog* dialog) {
                  auto* name = dynamic_cast<wxTextCtrl*>(
                      dialog->FindWindow(CVORNCreateNewLayerDialog::kLayerNameId));
                  // The new record gets the name of a layer that exists in the DXF file; by that
                  // name the saved settings find the layer when the file is opened again.
                  name->SetValue(wxString::FromUTF8(layerName));
                  // The colour dialog opens while the create dialog is being answered, so its
                  // expectation is nested and covers just this click.
                  wxTEST_DIALOG(Click(dialog, CVORNCreateNewLayerDialog::kColourId),
                                PickColour(dxfColour, *wxBLACK, "Choose the layer color"));
                  return wxID_OK;
                }));
  ASSERT_EQ(byName->records.size(), 1u);
  EXPECT_EQ(byName->records[0].layerKey, layerName);
  Next(byName);
  ASSERT_EQ(CurrentNumber(byName), 4);
  const std::filesystem::path dxfTarget = home / "dxf.lsm";
  Tick(byName->GetSavePage(), 3861, true);
  byName->GetSavePage()->fileNameText->ChangeValue(dxfTarget.string());
  Tick(byName->GetSavePage(), 3863, true);
  Next(byName);
  ASSERT_TRUE(AllGone());
  EXPECT_TRUE(frame->loadLayerSettingsAutoByName);
  EXPECT_EQ(frame->layerSettingsFilenameByName, dxfTarget.string());
  ASSERT_TRUE(Open("synthetic/r12_all_entities.dxf", 3));
  EXPECT_GT(count(Windows()[2]->GetCanvas(), 0xA107E4), 0u);

  // The settings file holds the automatic loading by number.
  Finish();
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("LOAD_LAYER_SETTINGS_AUTO_BY_ID=1"), std::string::npos);
  EXPECT_NE(ini.find("LAYER_SETTINGS_FILENAME_BY_ID=" + target.string()), std::string::npos);
}

TEST_F(CWizardTest, EndingTheProgramWithTheWizardOpen) {
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 1)) << "needs the corpus";
  Wizard* wizard = OpenOnPageTwo();
  ASSERT_NE(wizard, nullptr);
  // The program ends with the wizard on page 2 and nobody answering anything, so the wizard has to
  // go down with the frame without holding up the exit.
  Finish();
  EXPECT_TRUE(OpenWizards().empty());
}

// The modal dialog shown now, for the screenshots that end it themselves.
class CShownDialog : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    current = dialog;
    // wxID_NONE tells wxWidgets to show the dialog as usual; any other value would be taken as its
    // result and it would never appear.
    return wxID_NONE;
  }
  void Exit(wxDialog*) override { current = nullptr; }

 public:
  wxDialog* current = nullptr;
};

void SaveScreen(const char* name) {
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
}

// Runs open, which shows a modal dialog for real; once it is on the screen the screen is saved
// and the dialog ended with end.
void ShootModal(const char* name, std::function<void()> const& open,
                std::function<void(wxDialog*)> const& end) {
  CShownDialog shown;
  shown.Register();
  quillon_test::CRealModalDialogs realModal;
  wxTimer timer;
  // The dialog runs its own event loop inside open, and the timer fires there. A tick that comes
  // before any dialog is shown does nothing, and the next one tries again after 600 ms.
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (shown.current == nullptr) return;
    // Stopped before the picture is taken, so that no further tick can end the dialog twice.
    timer.Stop();
    SaveScreen(name);
    // This has to close the dialog, because open does not return until it is closed.
    end(shown.current);
  });
  timer.Start(600);
  open();
  // Needed when open came back without showing a dialog, in which case the handler never stopped
  // the timer.
  timer.Stop();
  shown.Unregister();
}

TEST_F(CWizardTest, ScreenWizardPages) {
  ASSERT_TRUE(Open("klayout/gds/t10.gds", 1)) << "needs the corpus";
  Wizard* wizard = OpenByCommand1005();
  ASSERT_NE(wizard, nullptr);
  quillon_test::PumpFor(std::chrono::milliseconds(400));
  SaveScreen("quillon-wizard-page1.png");

  // Page 2 with 25 records, scrolled to the middle.
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 2);
  while (wizard->records.size() < 25) {
    CVORNLayerDisplaySettings extra = wizard->records[wizard->records.size() % 3];
    // The key is derived from the current count, so the copies differ from one another: with 10
    // records held, record 1 is copied under the key 110. Equal keys would bring up the problem
    // dialog at the next step.
    extra.layerKey = std::to_string(100 + wizard->records.size());
    extra.displayName = "extra " + extra.layerKey;
    wizard->records.push_back(extra);
  }
  wizard->RefreshCurrentPage();
  auto* page = wizard->GetByIdPage();
  // Releasing the thumb at position 8 makes record 8 the first shown one.
  wxScrollWinEvent thumb(wxEVT_SCROLLWIN_THUMBRELEASE, 8, wxVERTICAL);
  page->GetScrollWindow()->GetEventHandler()->ProcessEvent(thumb);
  ASSERT_EQ(page->GetFirstShown(), 8);
  quillon_test::PumpFor(std::chrono::milliseconds(400));
  SaveScreen("quillon-wizard-page2.png");

  // Page 4 with "Save to file" ticked.
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 4);
  Tick(wizard->GetSavePage(), 3861, true);
  wizard->GetSavePage()->fileNameText->ChangeValue((home / "t10.lsm").string());
  quillon_test::PumpFor(std::chrono::milliseconds(400));
  SaveScreen("quillon-wizard-page4.png");

  // The problem dialog with several lines.
  Back(wizard);
  wizard->records.push_back(wizard->records[0]);
  wizard->records.push_back(wizard->records[1]);
  wizard->records.push_back(wizard->records[1]);
  // Together with the layers repeated above, a key that is no number on the by-number page gives
  // the dialog problems of different kinds to list.
  wizard->records[2].layerKey = "abc";
  ShootModal("quillon-wizard-problems.png", [&] { Next(wizard); },
             [](wxDialog* dialog) { dialog->EndModal(wxID_CANCEL); });
  EXPECT_EQ(CurrentNumber(wizard), 2);

  // The discard question.
  Back(wizard);
  Choose(wizard, 1);
  ShootModal("quillon-wizard-discard.png", [&] { Next(wizard); }, [](wxDialog* dialog) {
    // The question is a native GTK message dialog, which waits for a GTK response, so it is
    // answered with one and not through EndModal. No keeps the records, and the wizard stays on
    // page 1.
    gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_NO);
  });
  EXPECT_EQ(CurrentNumber(wizard), 1);
  Press(wizard, wxID_CANCEL);
  ASSERT_TRUE(AllGone());

  // Page 3 over a DXF file's layers.
  ASSERT_TRUE(Open("synthetic/r12_all_entities.dxf", 2));
  wizard = OpenByCommand1005();
  ASSERT_NE(wizard, nullptr);
  Next(wizard);
  ASSERT_EQ(CurrentNumber(wizard), 3);
  quillon_test::PumpFor(std::chrono::milliseconds(400));
  SaveScreen("quillon-wizard-page3.png");
  Press(wizard, wxID_CANCEL);
  EXPECT_TRUE(AllGone());
}

}  // namespace
