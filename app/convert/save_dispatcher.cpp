/*
 * Gathers what a conversion save needs from the running program and passes it with the save record
 * to VORNDispatchSave. The hooks carry the callback, the local time, the registry's picture and
 * PostScript exports bound to this canvas and document, and a way to show messages. A document
 * save also gets a report object, which is both the sink for conversion events and the dialog that
 * shows them.
 */
#include "save_dispatcher.h"

#include <wx/wx.h>

#include <ctime>

#include "conversion_report_dialog.h"
#include "convert_rules.h"
#include "program_services.h"
#include "prompter.h"

namespace {

// The report of one document save: a conversion report dialog, which the libraries reach
// through this sink, and whether a converted save left something out.
class CDialogReport : public CVORNSaveReport, public CVORNReportSink {
 public:
  explicit CDialogReport(wxWindow* parent) : dialog(new CVORNConversionReportDialog(parent)) {}
  // A wx dialog is a top-level window, so it goes through Destroy, which lets pending events
  // finish, not through delete.
  ~CDialogReport() override { dialog->Destroy(); }
  CDialogReport(CDialogReport const&) = delete;
  CDialogReport& operator=(CDialogReport const&) = delete;

  CVORNReportSink* Sink() override { return this; }
  void* Context() override { return VORNReportContext(this); }
  bool HasReport() const override { return dialog->HasReport(); }
  bool SawIncomplete() const override { return incomplete; }
  void Show() override { dialog->ShowModal(); }
  bool OnReportEvent(int code, SVORNBaseEntity* entity) override {
    // Code 10 marks the save as incomplete for good; the dialog still receives this event like the
    // others.
    if (code == 10) incomplete = true;
    return dialog->OnReportEvent(code, entity);
  }

 private:
  CVORNConversionReportDialog* dialog;
  bool incomplete = false;
};

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, where localtime would share a static buffer.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

bool VORNSaveConverted(bool& proceed, SDllSaveOptions* options, wxWindow* parent,
                       CVORNChildCanvas* canvas, CVORNBaseApplicationCallback* callback) {
  // Leaves proceed as the caller set it.
  if (options == nullptr || options->sourceInterface == nullptr) return false;
  CVORNProgramServices* services = GetProgramServices();
  wxWindow* main = services != nullptr ? services->GetWindow() : nullptr;
  CVORNBaseApplicationInterface* document = options->sourceInterface;
  CVORNServiceRegistry const& registry = VORNServiceRegistry();

  SVORNDispatchHooks hooks;
  hooks.callback = callback;
  hooks.now = LocalNow();
  // Without a registered export the hook stays empty. The lambda adds the canvas and document,
  // which the dispatcher's call does not carry.
  if (FVORNSavePicture const& picture = registry.GetSavePicture()) {
    hooks.savePicture = [&](bool& go, int kind, wxString const& name) {
      return picture(canvas, document, go, kind, name);
    };
  }
  if (FVORNSavePostScript const& postScript = registry.GetSavePostScript()) {
    hooks.savePostScript = [&](bool& go, wxString const& name) {
      return postScript(canvas, document, go, name);
    };
  }
  hooks.message = [&](wxString const& text, wxString const& caption, long style) {
    VORNMessageBox(text, caption, style, parent != nullptr ? parent : main);
  };
  const bool document_save = options->outputFileType != FileLoaderTypePicture &&
                             options->outputFileType != FileLoaderTypePostScript;
  if (!document_save) return VORNDispatchSave(proceed, options, hooks);
  // Lives on the stack until the dispatch returns, so hooks.report must not be kept beyond this
  // call.
  CDialogReport report(main);
  hooks.report = &report;
  return VORNDispatchSave(proceed, options, hooks);
}
