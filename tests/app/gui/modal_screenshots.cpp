// Screenshots for a person of what the main frame's commands show modally, each really modal as
// a user sees it: the window list over two document windows, the About box, the Text
// Parameters pop-up menu at its tool, the layer-settings load and save choosers and the load's
// "Failure" message over a document window; last the t10 view after a layer-settings load. A timer saves the screen with ImageMagick's import while
// the dialog or menu runs its own loop, then ends it. Unlike the window tests, no modal dialog
// is refused here: the program is started in this process with a fresh home directory.
//   quillon_modal_screenshots <corpus folder> <screenshot folder>
// Exit status 0 when every shot was taken inside its dialog or menu; 77 (skipped) without the
// corpus.

#include <gtk/gtk.h>
#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_canvas.h"
#include "child_frame.h"
#include "layer_settings_file.h"
#include "parent_frame.h"
#include "quillon_app.h"

namespace {

namespace fs = std::filesystem;

void PumpFor(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  do {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    wxTheApp->ProcessPendingEvents();
    if (loop != nullptr) {
      while (loop->Pending()) loop->Dispatch();
      loop->DispatchTimeout(2);
    }
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  } while (std::chrono::steady_clock::now() < end);
}

// Remembers the modal dialog that is up, and lets every dialog run.
class CCurrentDialog : public wxModalDialogHook {
 public:
  wxDialog* current = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    current = dialog;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override { current = nullptr; }
};

// Saves the screen after a while, then runs the end step; from inside a modal loop.
class CShotTimer : public wxTimer {
 public:
  CShotTimer(std::string path, std::function<bool()> end) : path(std::move(path)), end(std::move(end)) {}
  void Notify() override {
    const std::string command = "import -window root '" + path + "'";
    saved = std::system(command.c_str()) == 0;
    ended = end();
  }
  bool saved = false;
  bool ended = false;

 private:
  std::string path;
  std::function<bool()> end;
};

// Starts the timer, runs the step that shows the dialog or menu (it returns when the timer has
// ended it), and says whether the shot was taken inside.
bool Shoot(fs::path const& folder, char const* name, std::function<void()> const& show,
           std::function<bool()> const& end) {
  CShotTimer timer((folder / name).string(), end);
  timer.StartOnce(600);
  show();
  const bool ok = timer.saved && timer.ended;
  std::printf("%s: %s\n", name, ok ? "saved" : "NOT taken inside");
  return ok;
}

void SendCommand(wxWindow* window, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  window->ProcessWindowEvent(command);
}

// The screen position of a toolbar tool's centre, from its GTK item.
wxPoint ToolCentre(wxToolBar* toolBar, int id) {
  GtkToolItem* item = gtk_toolbar_get_nth_item(toolBar->GTKGetToolbar(), toolBar->GetToolPos(id));
  if (item == nullptr) return toolBar->GetScreenPosition();
  GtkAllocation box;
  gtk_widget_get_allocation(GTK_WIDGET(item), &box);
  return toolBar->GetScreenPosition() + wxPoint(box.x + box.width / 2, box.y + box.height / 2);
}

int Run(fs::path const& corpus, fs::path const& shots) {
  if (!wxTheApp->CallOnInit()) return 1;
  CVORNParentFrame* frame = GetMainFrame();
  if (frame == nullptr) return 1;
  VORNServiceRegistry().SetTopStructureChooser(nullptr);
  frame->SetSize(0, 0, 1280, 900);
  PumpFor(std::chrono::milliseconds(200));
  for (char const* file : {"klayout/gds/t10.gds", "synthetic/features.gds"}) {
    frame->OpenFileInNewWindow(wxFileName(wxString::FromUTF8((corpus / file).string())), false);
    PumpFor(std::chrono::milliseconds(300));
  }
  PumpFor(std::chrono::milliseconds(500));

  CCurrentDialog dialogs;
  dialogs.Register();
  bool ok = true;
  ok &= Shoot(
      shots, "quillon-window-list.png", [&] { SendCommand(frame, 1504); },
      [&] {
        auto* list = dynamic_cast<wxSingleChoiceDialog*>(dialogs.current);
        if (list == nullptr) return false;
        list->EndModal(wxID_CANCEL);
        return true;
      });
  PumpFor(std::chrono::milliseconds(200));
  ok &= Shoot(
      shots, "quillon-about.png", [&] { SendCommand(frame, 5014); },
      [&] {
        auto* box = dynamic_cast<wxMessageDialog*>(dialogs.current);
        if (box == nullptr || box->GetHandle() == nullptr) return false;
        gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_OK);
        return true;
      });
  PumpFor(std::chrono::milliseconds(200));

  // The pop-up opens at the pointer: over the Text Parameters tool, pressed as a click leaves it.
  wxToolBar* toolBar = frame->GetToolBar();
  wxUIActionSimulator user;
  user.MouseMove(ToolCentre(toolBar, 1134));
  PumpFor(std::chrono::milliseconds(200));
  toolBar->ToggleTool(1134, true);
  wxMenu* shown = nullptr;
  frame->textParametersPopup = [&](wxMenu& menu) {
    shown = &menu;
    frame->PopupMenu(&menu);
    shown = nullptr;
  };
  ok &= Shoot(
      shots, "quillon-text-parameters.png", [&] { SendCommand(frame, 1134); },
      [&] {
        if (shown == nullptr || !shown->m_popupShown) return false;
        gtk_menu_popdown(GTK_MENU(shown->m_menu));
        return true;
      });

  // The layer-settings dialogs of the active window (features.gds).
  auto endFileDialog = [&] {
    auto* chooser = dynamic_cast<wxFileDialog*>(dialogs.current);
    if (chooser == nullptr) return false;
    chooser->EndModal(wxID_CANCEL);
    return true;
  };
  ok &= Shoot(shots, "quillon-load-layer-settings.png", [&] { SendCommand(frame, 1002); },
              endFileDialog);
  PumpFor(std::chrono::milliseconds(200));
  ok &= Shoot(shots, "quillon-save-layer-settings.png", [&] { SendCommand(frame, 1008); },
              endFileDialog);
  PumpFor(std::chrono::milliseconds(200));
  std::vector<CVORNChildFrame*> windows = frame->GetDocumentWindows();
  const fs::path home = wxGetHomeDir().utf8_string();
  ok &= Shoot(
      shots, "quillon-layer-settings-failure.png",
      [&] {
        windows.back()->LoadLayerSettingsFile(wxString::FromUTF8((home / "missing.lsm").string()));
      },
      [&] {
        auto* box = dynamic_cast<wxMessageDialog*>(dialogs.current);
        if (box == nullptr || box->GetHandle() == nullptr) return false;
        gtk_dialog_response(GTK_DIALOG(box->GetHandle()), GTK_RESPONSE_OK);
        return true;
      });
  dialogs.Unregister();
  PumpFor(std::chrono::milliseconds(200));

  // t10 with every layer in one colour (17, 201, 83), solid.
  if (!windows.empty()) {
    CVORNChildFrame* t10 = windows.front();
    std::vector<CVORNLayerDisplaySettings> records;
    if (t10->GetCanvas() != nullptr && t10->GetCanvas()->GetLayerSettings(records)) {
      for (CVORNLayerDisplaySettings& record : records) {
        record.colour = {17, 201, 83, true};
        record.brush = SVORNBrush::Stipple(record.colour, {255, 255, 255, 255, 255, 255, 255, 255});
      }
      const wxString path = wxString::FromUTF8((home / "green.lsm").string());
      CVORNLayerSettingsFile file(path);
      ok &= file.Write(records) && t10->LoadLayerSettingsFile(path);
      t10->Activate();
      PumpFor(std::chrono::milliseconds(1500));
      const std::string command =
          "import -window root '" + (shots / "quillon-t10-layer-settings.png").string() + "'";
      ok &= std::system(command.c_str()) == 0;
    }
  }

  frame->Close(true);
  PumpFor(std::chrono::milliseconds(300));
  wxTheApp->OnExit();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> <screenshot folder>\n", argv[0]);
    return 2;
  }
  const fs::path corpus = argv[1];
  const fs::path shots = argv[2];
  if (!fs::exists(corpus / "synthetic/features.gds")) {
    std::printf("no shared corpus: nothing to show\n");
    return 77;
  }
  fs::create_directories(shots);
  std::string pattern = (fs::temp_directory_path() / "quillon-shots-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  setenv("HOME", pattern.c_str(), 1);

  wxApp::SetInstance(new CVORNApp);
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(wxArgc, wxArgv)) {
    std::fprintf(stderr, "%s: the window system cannot be reached (is DISPLAY set?)\n", argv[0]);
    return 1;
  }
  int result = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    result = Run(corpus, shots);
  }
  wxEntryCleanup();
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  return result;
}
