#pragma once

// Helpers of the tests that open files into document windows: a file chooser with set
// answers, answers for the program's own dialogs, the corpus, and finding controls.

#include <wx/radiobox.h>
#include <wx/testing.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "child_canvas.h"
#include "child_frame.h"
#include "file_dialogs.h"
#include "markup_controller.h"
#include "prompter.h"
#include "service_registry.h"

// Answers the file dialogs with a set list of paths (the first for one file), counts how often
// it was asked and records what it was asked with.
class CFakeChooser : public CVORNFileChooser {
 public:
  bool ChooseFiles(wxWindow*, wxString const& message, wxString const& directory,
                   wxArrayString& paths) override {
    ++calls;
    seenMessage = message;
    seenDirectory = directory;
    if (!accept) return false;
    paths = answer;
    return true;
  }
  bool ChooseFile(wxWindow* parent, wxString const& message, wxString const& directory,
                  wxString const& defaultFile, wxString const& wildcard,
                  wxString& path) override {
    seenSave = false;
    return AnswerOne(parent, message, directory, defaultFile, wildcard, path);
  }
  bool ChooseSaveFile(wxWindow* parent, wxString const& message, wxString const& directory,
                      wxString const& defaultFile, wxString const& wildcard, bool askOverwrite,
                      wxString& path, int* filterIndex = nullptr) override {
    seenSave = true;
    seenAskOverwrite = askOverwrite;
    const bool accepted = AnswerOne(parent, message, directory, defaultFile, wildcard, path);
    if (accepted && filterIndex != nullptr) *filterIndex = answerFilterIndex;
    return accepted;
  }
  wxArrayString answer;
  // The filter index a save question answers with.
  int answerFilterIndex = 0;
  bool accept = true;
  int calls = 0;
  wxWindow* seenParent = nullptr;
  wxString seenMessage;
  wxString seenDirectory;
  wxString seenDefaultFile;
  wxString seenWildcard;
  bool seenSave = false;  // the last one-file question was for a file to write
  bool seenAskOverwrite = false;

 private:
  bool AnswerOne(wxWindow* parent, wxString const& message, wxString const& directory,
                 wxString const& defaultFile, wxString const& wildcard, wxString& path) {
    ++calls;
    seenParent = parent;
    seenMessage = message;
    seenDirectory = directory;
    seenDefaultFile = defaultFile;
    seenWildcard = wildcard;
    if (!accept) return false;
    path = answer.empty() ? wxString() : answer[0];
    return true;
  }
};

// Answers every message box with OK and records each one, while it is the registry's prompter.
class CRecordingPrompter : public CVORNPrompter {
 public:
  struct SMessage {
    wxString text;
    wxString caption;
    long style;
    wxWindow* parent;
  };
  CRecordingPrompter() : previous(VORNServiceRegistry().GetPrompter()) {
    VORNServiceRegistry().SetPrompter(this);
  }
  ~CRecordingPrompter() override { VORNServiceRegistry().SetPrompter(previous); }
  CRecordingPrompter(CRecordingPrompter const&) = delete;
  CRecordingPrompter& operator=(CRecordingPrompter const&) = delete;
  int Ask(wxString const& text, wxString const& caption, long style, wxWindow* parent) override {
    messages.push_back({text, caption, style, parent});
    return wxOK;
  }
  std::vector<SMessage> messages;

 private:
  CVORNPrompter* previous;
};

// The message a document window shows when a layer-settings file cannot be read.
inline wxString LayerSettingsLoadFailure(wxString const& fileName) {
  return "Could not load the layer settings file: \n" + fileName +
         "\n\nPlease set the correct layer settings file\nor disable it in the Options dialog.";
}

// Answers a modal dialog of type T under wxTEST_DIALOG with what act returns.
template <class T>
class CAnswer : public wxExpectModalBase<T, CAnswer<T>> {
 public:
  explicit CAnswer(std::function<int(T*)> act) : act(std::move(act)) {}

 protected:
  int OnInvoked(T* dialog) const override { return act(dialog); }

 private:
  std::function<int(T*)> act;
};

inline std::string Corpus() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }
inline bool HaveCorpus() { return std::filesystem::exists(Corpus() + "/synthetic/features.gds"); }
inline wxString CorpusFile(std::string const& relative) {
  return wxString::FromUTF8((std::filesystem::path(Corpus()) / relative).string());
}

// The radio box of the dialog with that label, or null.
inline wxRadioBox* FindRadio(wxWindow* dialog, wxString const& label) {
  for (wxWindow* child : dialog->GetChildren()) {
    auto* radio = dynamic_cast<wxRadioBox*>(child);
    if (radio != nullptr && radio->GetLabel() == label) return radio;
  }
  return nullptr;
}

// Pumps until the view's last rendering is on the window and no thread draws for it.
inline bool WaitUntilShown(CVORNChildCanvas* view) {
  return quillon_test::PumpUntil(
      [&] {
        return !view->GetRedrawRequest() && view->GetImageState() == 0 && !view->IsDrawing() &&
               !view->GetRefreshTimer().IsRunning();
      },
      std::chrono::milliseconds(20000));
}

inline void PostCommandTo(wxWindow* frame, int id) {
  wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, id));
}

// A fixture that installs a fake chooser in the started frame.
class COpenTest : public CAppRunTest {
 protected:
  CVORNParentFrame* StartWithChooser() {
    if (Start() == nullptr) return nullptr;
    auto owned = std::make_unique<CFakeChooser>();
    chooser = owned.get();
    frame->SetFileChooser(std::move(owned));
    return frame;
  }
  // As StartWithChooser, and every file opens whole: no question which of its TOP structures a
  // GDSII view shows.
  CVORNParentFrame* StartOnWholeFiles() {
    if (StartWithChooser() == nullptr) return nullptr;
    VORNServiceRegistry().SetTopStructureChooser(nullptr);
    return frame;
  }
  // Posts Open (5000) for the paths and pumps until the command has run (it asks the chooser
  // first and ends before the next pump) and the number of document windows is expected.
  bool OpenByCommand(std::vector<wxString> const& paths, size_t expectedWindows) {
    chooser->answer.clear();
    for (wxString const& path : paths) chooser->answer.Add(path);
    const int before = chooser->calls;
    PostCommandTo(frame, 5000);
    return Pump([&] {
      return chooser->calls > before && frame->GetDocumentWindows().size() == expectedWindows;
    });
  }
  std::vector<CVORNChildFrame*> Windows() const { return frame->GetDocumentWindows(); }
  wxString StatusField(int i) const { return frame->GetStatusBar()->GetStatusText(i); }

  CFakeChooser* chooser = nullptr;
};

// A markup controller that logs every call and takes the tool asked for, or a substitute.
class CFakeMarkup : public CVORNMarkupController {
 public:
  struct SLog {
    std::vector<std::string> calls;
    int toolType = 0;
    // Answers a request for these types with this type instead.
    std::map<int, int> substitutes;
  };
  explicit CFakeMarkup(SLog& log) : log(log) { log.calls.push_back("made"); }
  ~CFakeMarkup() override { log.calls.push_back("deleted"); }
  bool Open(bool add) override { return Note(add ? "open add" : "open"); }
  bool Save() override { return Note("save"); }
  void DeleteLastEntity() override { Note("delete last"); }
  void Apply() override { Note("apply"); }
  void Undo() override { Note("undo"); }
  void Reset() override { Note("reset"); }
  void Finalize() override { Note("finalize"); }
  void Move() override { Note("move"); }
  void Edit() override { Note("edit"); }
  void Delete() override { Note("delete"); }
  void SetTool(int type) override {
    auto found = log.substitutes.find(type);
    log.toolType = found != log.substitutes.end() ? found->second : type;
    Note("tool " + std::to_string(type));
  }
  int GetToolType() override { return log.toolType; }

 private:
  bool Note(std::string const& call) {
    log.calls.push_back(call);
    return true;
  }
  SLog& log;
};

