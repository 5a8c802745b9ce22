/*
 * Runs the modeless layer-settings wizard: builds its four pages, decides when a page may be left,
 * and holds the one record list the pages edit. A move goes through OnPageChanging, which can veto
 * it, and then OnPageChanged, which settles mode and may import from the active view. Finish
 * passes LeaveSavePage before OnFinished writes, registers and applies the records. mode is 1 for
 * records by ID and 2 for records by name, and showing the page of the other kind empties the
 * list.
 */
#include "layer_settings_wizard.h"

#include "child_canvas.h"
#include "layer_settings_error_dialog.h"
#include "layer_settings_file.h"
#include "layer_settings_rules.h"
#include "layer_settings_view.h"
#include "layer_settings_wizard_rules.h"
#include "program_services.h"
#include "prompter.h"

wxBEGIN_EVENT_TABLE(CVORNLayerSettingsWizard, wxWizard)
  EVT_CLOSE(CVORNLayerSettingsWizard::OnCloseWindow)
  EVT_WIZARD_CANCEL(wxID_ANY, CVORNLayerSettingsWizard::OnCancel)
  EVT_WIZARD_PAGE_CHANGING(wxID_ANY, CVORNLayerSettingsWizard::OnPageChanging)
  EVT_WIZARD_PAGE_CHANGED(wxID_ANY, CVORNLayerSettingsWizard::OnPageChanged)
  EVT_WIZARD_FINISHED(wxID_ANY, CVORNLayerSettingsWizard::OnFinished)
wxEND_EVENT_TABLE()

namespace {

wxWindow* MainWindow() {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? services->GetWindow() : nullptr;
}

// The wizard's own pages; any other page is left to the toolkit.
CVORNLayerSettingsWizardPage* OwnPage(wxWizardPage* page) {
  return dynamic_cast<CVORNLayerSettingsWizardPage*>(page);
}

}  // namespace

CVORNLayerSettingsWizard::CVORNLayerSettingsWizard(int mode)
    : wxWizard(MainWindow(), wxID_ANY, "Edit layer settings", wxNullBitmap, wxDefaultPosition,
               wxDEFAULT_DIALOG_STYLE),
      mode(mode) {
  // GetPage creates the pages here, so the handlers can use page1 and page4 without a null test.
  // In the page area sizer they also make the wizard large enough for the biggest page.
  for (int number = 1; number <= 4; ++number) GetPageAreaSizer()->Add(GetPage(number));
  Centre(wxBOTH);
}

CVORNLayerSettingsWizard::~CVORNLayerSettingsWizard() = default;

CVORNChildCanvas* CVORNLayerSettingsWizard::ActiveView(int* fileType) {
  CVORNProgramServices* services = GetProgramServices();
  int type = 0;
  CVORNChildCanvas* view = services != nullptr ? services->GetActiveDocumentView(&type) : nullptr;
  // Without a view the type is -1, since 0 is the starting value of type and would look like a
  // real answer.
  if (fileType != nullptr) *fileType = view != nullptr ? type : -1;
  return view;
}

bool CVORNLayerSettingsWizard::Start(int page) {
  CVORNLayerSettingsWizardPage* first = GetPage(page);
  if (first == nullptr) return false;
  // ShowPage raises the page-changed event, so OnPageChanged prepares the first page as well.
  // Show, unlike RunWizard, returns at once.
  ShowPage(first, true);
  Show();
  return true;
}

CVORNLayerSettingsWizardPage* CVORNLayerSettingsWizard::GetPage(int number) {
  switch (number) {
    case 1:
      if (page1 == nullptr) page1 = new CVORNLayerSettingsWizardPage_InitialSelection(this);
      return page1;
    case 2:
      if (page2 == nullptr) page2 = new CVORNLayerSettingsWizardPage_LayerSettingsById(this);
      return page2;
    case 3:
      if (page3 == nullptr) page3 = new CVORNLayerSettingsWizardPage_LayerSettingsByName(this);
      return page3;
    case 4:
      if (page4 == nullptr) page4 = new CVORNLayerSettingsWizardPage_SaveLayerSettings(this);
      return page4;
    default: return nullptr;
  }
}

namespace {

// The state is gathered anew for each question about the page order, so it follows the current
// choice on page 1 and the window that is active now.
SVORNWizardPageState PageState(CVORNLayerSettingsWizardPage_InitialSelection const* first,
                               int mode, int enteredFrom) {
  SVORNWizardPageState state;
  state.choice = first != nullptr ? first->GetChoice() : -1;
  state.mode = mode;
  CVORNLayerSettingsWizard::ActiveView(&state.activeFileType);
  state.page4EnteredFrom = enteredFrom;
  return state;
}

}  // namespace

wxWizardPage* CVORNLayerSettingsWizard::GetNextPage(int number) {
  // A number outside 1 to 4 makes GetPage return null, which the toolkit takes as the end of the
  // chain and shows Finish instead of Next.
  return GetPage(VORNWizardNextPage(number, PageState(page1, mode, page4EnteredFrom)));
}

wxWizardPage* CVORNLayerSettingsWizard::GetPrevPage(int number) {
  return GetPage(VORNWizardPrevPage(number, PageState(page1, mode, page4EnteredFrom)));
}

bool CVORNLayerSettingsWizard::CheckRecords() {
  const std::string problems = VORNCheckLayerSettingsRecords(records);
  if (problems.empty()) return true;
  CVORNCreateLayerSettingsErrorDialog dialog(this, "Layer settings error");
  return dialog.Run(wxString::FromUTF8(problems));
}

bool CVORNLayerSettingsWizard::ConfirmDiscard() {
  if (records.empty()) return true;
  // Any answer but Yes keeps the records and makes the caller stop or skip its replacement.
  if (VORNMessageBox("Do you wish to remove the currently edited layer settings?",
                     "Current layer settings can be lost", wxYES_NO | wxICON_EXCLAMATION,
                     this) != wxYES) {
    return false;
  }
  records.clear();
  return true;
}

bool CVORNLayerSettingsWizard::ImportFromDocument(CVORNChildCanvas* canvas) {
  if (canvas == nullptr) canvas = ActiveView(nullptr);
  return VORNTakeLayerSettingsOfView(canvas, records);
}

bool CVORNLayerSettingsWizard::ApplyToDocument(CVORNChildCanvas* canvas, bool redraw) {
  if (canvas == nullptr) canvas = ActiveView(nullptr);
  if (canvas == nullptr) return false;
  // Both ways pass the same flags to the view. Without redraw the view's own result is returned
  // and no rendering is requested here.
  if (redraw) return VORNApplyLayerSettingsToView(canvas, records);
  return canvas->ApplyLayerSettings(records, false, false);
}

// With merge, a layer present in both ends up once, with the wizard's values; without it the
// records are appended and such a layer appears twice.
bool CVORNLayerSettingsWizard::RecordsToVector(std::vector<CVORNLayerDisplaySettings>& vector,
                                               bool merge) const {
  if (merge) {
    VORNMergeLayerSettings(vector, records);
  } else {
    vector.insert(vector.end(), records.begin(), records.end());
  }
  return true;
}

// The reverse direction of RecordsToVector: on a merge the values of vector win over those of the
// wizard.
bool CVORNLayerSettingsWizard::VectorToRecords(
    std::vector<CVORNLayerDisplaySettings> const& vector, bool merge) {
  if (merge) {
    VORNMergeLayerSettings(records, vector);
  } else {
    records.insert(records.end(), vector.begin(), vector.end());
  }
  return true;
}

void CVORNLayerSettingsWizard::RefreshCurrentPage() {
  CVORNLayerSettingsWizardPage* page = OwnPage(GetCurrentPage());
  if (page == nullptr) return;
  // Records replaced since the page was last shown (a load, a switch of kind) may be fewer than
  // its first shown record: the rows then start from the top instead of keeping stale rows.
  page->ResetFirstShownOutside(static_cast<int>(records.size()));
  page->RefreshRows(true);
}

// Nothing else deletes a modeless wizard, and closing it would merely hide it. Destroy defers the
// deletion, so the running event handler can still return.
void CVORNLayerSettingsWizard::OnCloseWindow(wxCloseEvent&) { Destroy(); }

void CVORNLayerSettingsWizard::OnCancel(wxWizardEvent&) { Destroy(); }

void CVORNLayerSettingsWizard::ShowWrongFile(wxString const& text) {
  VORNMessageBox(text, "Wrong file", wxOK | wxICON_ERROR, nullptr);
}

bool CVORNLayerSettingsWizard::LeaveInitialPage() {
  switch (page1->GetChoice()) {
    case 0:
      // The import itself waits for OnPageChanged; this test just makes sure there is a window to
      // import from.
      if (ActiveView(nullptr) != nullptr) return true;
      page1->SetChoice(1);
      VORNMessageBox("Cannot import Layer Settings from current window.\nThere is no active window.",
                     "No window is active", wxOK | wxICON_ERROR, nullptr);
      return false;
    case 1:
    case 2: return ConfirmDiscard();
    case 3: {
      const wxString name = page1->GetFileName();
      // Four characters are no more than the extension ".lsm" itself; the shortest accepted name,
      // such as "x.lsm", has five.
      if (name.length() <= 4) {
        VORNMessageBox("Cannot load the Layer Setting file.\nThe file name is not defined properly.",
                       "Wrong file name", wxOK | wxICON_ERROR, nullptr);
        return false;
      }
      std::vector<CVORNLayerDisplaySettings> read;
      CVORNLayerSettingsFile file(name);
      const bool done = file.Read(read);
      const eVORNLayerFileKind kind = VORNClassifyLayerFile(done, read);
      if (kind == VORN_LAYER_FILE_EMPTY) {
        ShowWrongFile(kVORNWrongFileEmpty);
        return false;
      }
      // A file that can no longer be read keeps the page, with the message Browse gives.
      if (kind == VORN_LAYER_FILE_UNREADABLE || kind == VORN_LAYER_FILE_INVALID) {
        ShowWrongFile(kVORNWrongFileInvalid);
        return false;
      }
      mode = VORNModeOfLayerFile(kind);
      // The merge reduces repeated layers in the file to one record holding the last values.
      if (ConfirmDiscard()) VectorToRecords(read, true);
      return true;
    }
    default: return true;
  }
}

bool CVORNLayerSettingsWizard::LeaveSavePage() {
  // The name and the records are checked here just for saving; applying to the window needs no
  // file name.
  if (!page4->saveToFileCheck->GetValue()) return true;
  if (page4->fileNameText->GetValue().length() <= 4) {
    VORNMessageBox("Cannot save the Layer Setting file.\nThe file name is not defined properly.",
                   "Wrong file name", wxOK | wxICON_ERROR, nullptr);
    return false;
  }
  return CheckRecords();
}

// For this event GetPage is the page being left. The "!GetDirection() ||" tests let a step back
// pass without running checks or opening message boxes.
void CVORNLayerSettingsWizard::OnPageChanging(wxWizardEvent& event) {
  CVORNLayerSettingsWizardPage* page = OwnPage(event.GetPage());
  if (page == nullptr) return;
  bool leave = true;
  switch (page->GetPageNumber()) {
    case 1: leave = !event.GetDirection() || LeaveInitialPage(); break;
    case 2:
    case 3:
      leave = !event.GetDirection() || CheckRecords();
      // Recorded once the page may be left, because the page state hands it to the rule that finds
      // the page before page 4.
      if (leave && event.GetDirection()) page4EnteredFrom = page->GetPageNumber();
      break;
    case 4: leave = !event.GetDirection() || LeaveSavePage(); break;
    default: break;
  }
  if (!leave) event.Veto();
}

void CVORNLayerSettingsWizard::OnPageChanged(wxWizardEvent& event) {
  CVORNLayerSettingsWizardPage* page = OwnPage(event.GetPage());
  if (page == nullptr) return;
  const int number = page->GetPageNumber();
  if (number == 2 || number == 3) {
    const int own = number == 2 ? 1 : 2;
    // Page 2 owns mode 1 and page 3 mode 2. Arriving on page 3 with mode 1 drops the by-ID
    // records; mode 0 means no kind is settled yet and keeps them.
    if (mode != 0 && mode != own) records.clear();
    mode = own;
    // Importing into an empty list alone keeps edits when the user goes back to page 1 and forward
    // again. It must follow the clear above, which can be what empties the list.
    if (page1 != nullptr && page1->GetChoice() == 0 && records.empty()) {
      if (CVORNChildCanvas* view = ActiveView(nullptr)) ImportFromDocument(view);
    }
  }
  // Last, so that the rows show the list as the clear and the import left it.
  RefreshCurrentPage();
}

void CVORNLayerSettingsWizard::OnFinished(wxWizardEvent&) {
  const wxString fileName = page4->fileNameText->GetValue();
  bool written = false;
  if (page4->saveToFileCheck->GetValue()) {
    CVORNLayerSettingsFile file(fileName);
    written = file.Write(records);
    // A failed write is told, and the file is not registered for loading after every open.
    if (!written) {
      VORNMessageBox("Operation was completed with errors.", "Failure",
                     wxOK | wxICON_EXCLAMATION, nullptr);
    }
  }
  if (written && page4->autoLoadCheck->IsEnabled() && page4->autoLoadCheck->GetValue()) {
    if (CVORNProgramServices* services = GetProgramServices()) {
      // The last argument tells the two kinds apart: true for by-ID settings, false for by-name
      // ones. With any other mode nothing is registered.
      if (mode == 1) services->SetLayerSettingsAutoLoad(true, fileName, true);
      if (mode == 2) services->SetLayerSettingsAutoLoad(true, fileName, false);
    }
  }
  // Independent of saving: the records reach the window even if the write failed.
  if (page4->applyToWindowCheck->GetValue()) ApplyToDocument(nullptr, true);
  Destroy();
}
