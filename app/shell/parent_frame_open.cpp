// The main frame's binding of the document library and the opening of files: the Open
// command, dropped files, the recent files, one file per window or several in one.

#include <wx/weakref.h>

#include "child_canvas.h"
#include "child_frame.h"
#include "document_library.h"
#include "file_dialogs.h"
#include "opening_rules.h"
#include "parent_frame.h"
#include "program_callback.h"
#include "vorn_options.h"
#include "application_interface.h"

namespace {

// Sets a flag for the life of the object and clears it again.
class CFlagScope {
 public:
  CFlagScope(bool& flag, bool value) : flag(flag), restore(!value) { flag = value; }
  ~CFlagScope() { flag = restore; }
  CFlagScope(CFlagScope const&) = delete;
  CFlagScope& operator=(CFlagScope const&) = delete;

 private:
  bool& flag;
  bool restore;
};

}  // namespace

// --- the document library

CVORNBaseApplicationInterface* CVORNParentFrame::CreateApplicationInterface() {
  return CVORNDocumentLibrary(appInterfaceLibrary).CreateApplicationInterface();
}

bool CVORNParentFrame::DeleteApplicationInterface(CVORNBaseApplicationInterface** document) {
  return CVORNDocumentLibrary(appInterfaceLibrary).DeleteApplicationInterface(document);
}

bool CVORNParentFrame::DeleteApplicationInterface(CVORNBaseApplicationInterface*& document) {
  return DeleteApplicationInterface(&document);
}

bool CVORNParentFrame::LoadFileInto(int* fileType, char const* fileName,
                                    CVORNBaseApplicationInterface** document) {
  return CVORNDocumentLibrary(appInterfaceLibrary)
      .LoadFileInto(fileType, fileName, document, {applicationCallback, gerberOvalApertureType});
}

// --- commands

void CVORNParentFrame::OnOpen(wxCommandEvent&) { OpenFiles(); }

void CVORNParentFrame::OnDropFiles(wxDropFilesEvent& event) {
  if (event.GetNumberOfFiles() < 1) return;
  wxArrayString paths;
  for (int i = 0; i < event.GetNumberOfFiles(); ++i) paths.Add(event.GetFiles()[i]);
  OpenPaths(paths);
}

void CVORNParentFrame::OnRecentFile1(wxCommandEvent&) { OpenRecentFile(0); }
void CVORNParentFrame::OnRecentFile2(wxCommandEvent&) { OpenRecentFile(1); }
void CVORNParentFrame::OnRecentFile3(wxCommandEvent&) { OpenRecentFile(2); }
void CVORNParentFrame::OnRecentFile4(wxCommandEvent&) { OpenRecentFile(3); }

void CVORNParentFrame::SetFileChooser(std::unique_ptr<CVORNFileChooser> chooser) {
  fileChooser = std::move(chooser);
  VORNServiceRegistry().SetFileChooser(fileChooser.get());
}

// --- opening

void CVORNParentFrame::OpenFiles() {
  CVORNFileChooser* chooser = GetFileChooser();
  if (chooser == nullptr) return;
  wxArrayString paths;
  if (!chooser->ChooseFiles(this, "Open files", lastFilePath, paths)) return;
  OpenPaths(paths);
}

void CVORNParentFrame::OpenPaths(wxArrayString const& paths) {
  const size_t n = paths.size();
  if (n == 0) return;
  if (n > 1 && AskOpenSeveralFiles() == 1) {
    OpenAllInOneWindow(paths);
    return;
  }
  // No format question while one action opens several files.
  std::unique_ptr<CFlagScope> quiet;
  if (n > 1) quiet = std::make_unique<CFlagScope>(questionsAllowed, false);
  for (size_t i = 0; i < n; ++i) {
    const wxFileName file(paths[i]);
    if (OpenFileInNewWindow(file, i > 0)) lastFilePath = GetLastFilePathOf(file);
  }
}

void CVORNParentFrame::OpenAllInOneWindow(wxArrayString const& paths) {
  CVORNBaseApplicationInterface* document = CreateApplicationInterface();
  if (document == nullptr) return;
  CFlagScope quiet(questionsAllowed, false);
  // The codecs report each file's type; no open window may take it. The new window gets the
  // first file's type from here.
  CFlagScope group(groupLoadRunning, true);
  int firstType = 0;
  if (LoadFileInto(&firstType, paths[0].fn_str(), &document)) {
    lastFilePath = GetLastFilePathOf(wxFileName(paths[0]));
  }
  for (size_t i = 1; i < paths.size(); ++i) {
    int ignored = 0;
    LoadFileInto(&ignored, paths[i].fn_str(), &document);
  }
  // A document no window took goes back to the library.
  if (!CreateWindowForDocument(&document, paths[0], firstType)) {
    DeleteApplicationInterface(&document);
  }
}

bool CVORNParentFrame::ReplaceActiveDocumentWindow() {
  CVORNChildFrame* active = GetActiveDocumentWindow();
  if (active == nullptr) return false;
  // On GTK closing an MDI child deletes it at once: only a window that still exists is
  // destroyed, so it goes exactly once, and before the new one is made.
  wxWeakRef<CVORNChildFrame> alive(active);
  if (!active->Close(false)) return false;
  if (alive) alive->Destroy();
  return true;
}

CVORNChildFrame* CVORNParentFrame::MakeShownDocumentWindow(wxString const& title,
                                                           CVORNChildCanvas*& canvas) {
  CVORNChildFrame* window = CreateDocumentWindow(this, title);
  if (window == nullptr) return nullptr;
  canvas = CreateCanvas(window);
  if (canvas == nullptr) {
    window->Destroy();
    return nullptr;
  }
  window->SetCanvas(canvas);
  window->Show();
  // The codecs' file type goes to the active window while the file loads.
  window->Activate();
  return window;
}

bool CVORNParentFrame::OpenFileInNewWindow(wxFileName const& file, bool laterFile) {
  if (!laterFile && !newWindowForEachFile) ReplaceActiveDocumentWindow();

  CVORNBeginBusy();
  SetStatusMessage(wxString("Loading..."));
  CVORNBaseApplicationInterface* document = nullptr;
  int type = 0;
  std::string message;
  const bool loaded =
      CVORNDocumentLibrary(appInterfaceLibrary)
          .CreateAndLoad(&type, file.GetFullPath().fn_str(), &document,
                         {applicationCallback, gerberOvalApertureType, &message});
  AddToRecentFiles(file);
  // The window comes only for a file that loaded: one made and destroyed again before the
  // toolkit had activated it left the main frame's menu bar attached twice.
  CVORNChildCanvas* canvas = nullptr;
  CVORNChildFrame* window =
      loaded ? MakeShownDocumentWindow(file.GetFullName(), canvas) : nullptr;
  if (window == nullptr) {
    // A file that did not load leaves no window behind, only the reader's word on it.
    if (document != nullptr) DeleteApplicationInterface(&document);
    SetStatusMessage(wxString());
    CVORNEndBusy();
    UpdateFileTypeStatus();
    UpdateCommandStates();
    if (!loaded) ShowLoadFailure(file, message);
    return false;
  }
  canvas->SetApplicationInterface(document);
  window->SetFileType(type);
  LoadAutoLayerSettings(window);
  // The load is over: the texts below need not paint at once, while the new window is laid out.
  CVORNEndBusy();
  UpdateFileTypeStatus();
  SetStatusMessage(wxString());
  UpdateCommandStates();
  canvas->ZoomFit(true);
  FVORNTopStructureChooser const& chooser = VORNServiceRegistry().GetTopStructureChooser();
  if (window->GetFileType() == 1 && chooser) chooser(canvas);
  return true;
}

bool CVORNParentFrame::CreateWindowForDocument(CVORNBaseApplicationInterface** document,
                                               wxString const& title, int fileType) {
  if (document == nullptr || *document == nullptr) return false;
  CVORNChildCanvas* canvas = nullptr;
  CVORNChildFrame* window = MakeShownDocumentWindow(title, canvas);
  if (window == nullptr) return false;
  canvas->SetApplicationInterface(*document);
  *document = nullptr;
  window->SetFileType(fileType);
  LoadAutoLayerSettings(window);
  UpdateFileTypeStatus();
  UpdateCommandStates();
  canvas->ZoomFit(false);
  return true;
}

void CVORNParentFrame::LoadAutoLayerSettings(CVORNChildFrame* window) {
  wxString fileName;
  if (ChooseAutoLayerSettingsFile(window->GetFileType(), *this, fileName)) {
    window->LoadLayerSettingsFile(fileName);
  }
}

void CVORNParentFrame::ShowLoadFailure(wxFileName const& file, std::string const& message) {
  const wxString text =
      message.empty() ? wxString::Format("Could not load the file:\n%s", file.GetFullPath())
                      : wxString(message.c_str(), wxConvFile);
  wxMessageBox(text, "Error", wxOK | wxICON_ERROR, this);
}

int CVORNParentFrame::AskOpenSeveralFiles() {
  CVORNOpenSeveralFilesDialog dialog;
  dialog.Run();
  return dialog.GetSelection();
}

// --- recent files

bool CVORNParentFrame::OpenRecentFile(int index) {
  if (index < 0 || index >= kRecentFileCount) return false;
  SVORNRecentFile const entry = lastLoadedFiles[index];
  if (entry.fileName.empty() || entry.directory.empty()) return false;
  const wxFileName file(entry.directory, entry.fileName);
  // Whatever is there under the name is offered to the load, which says what it is not.
  if (file.Exists()) {
    const bool opened = OpenFileInNewWindow(file, false);
    if (opened) lastFilePath = GetLastFilePathOf(file);
    return opened;
  }
  const wxString text = wxString::Format("Could not find the file:\n%s%s\n\nOpen another file?",
                                         entry.directory, entry.fileName);
  if (wxMessageBox(text, "Error", wxYES_NO | wxICON_ERROR, this) != wxYES) return false;
  OpenFiles();
  return true;
}

void CVORNParentFrame::AddToRecentFiles(wxFileName const& file) {
  ::AddToRecentFiles(lastLoadedFiles, file);
  RelabelRecentFiles();
}

void CVORNParentFrame::RelabelRecentFiles() {
  SetRecentFileLabels(GetMenuBar());
  for (CVORNChildFrame* window : documentWindows) SetRecentFileLabels(window->GetMenuBar());
}
