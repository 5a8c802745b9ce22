// The structure windows' calls on the program's document view, CVORNChildCanvas, and the
// view's own opener of the Structures dialog.

#include "child_canvas.h"
#include "service_registry.h"
#include "structure_view_calls.h"
#include "structures_dialog.h"

namespace {

// Forwards each call to the canvas and answers for a null one itself, so the canvas methods are
// not called through a null pointer.
class CCanvasCalls : public CVORNStructureViewCalls {
 public:
  // Needs no test: a null canvas converts to a null window.
  wxWindow* GetWindow(CVORNChildCanvas* canvas) override { return canvas; }
  int GetViewId(CVORNChildCanvas* canvas) override {
    return canvas != nullptr ? canvas->GetViewId() : 0;
  }
  CVORNBaseApplicationInterface* GetApplicationInterface(CVORNChildCanvas* canvas) override {
    return canvas != nullptr ? canvas->GetApplicationInterface() : nullptr;
  }
  bool SetTopStructures(CVORNChildCanvas* canvas, bool replace, int count,
                        SVORNBaseEntity** array) override {
    return canvas != nullptr && canvas->SetTopStructures(replace, count, array);
  }
  int GetTopStructureCount(CVORNChildCanvas* canvas) override {
    return canvas != nullptr ? canvas->GetTopStructureCount() : 0;
  }
  bool GetTopStructures(CVORNChildCanvas* canvas, int count, SVORNBaseEntity** out) override {
    return canvas != nullptr && canvas->GetTopStructures(count, out);
  }
  void ShowChangedTopStructures(CVORNChildCanvas* canvas) override {
    if (canvas == nullptr) return;
    canvas->ClearTool();
    canvas->ClearZoomHistory();
    // Fitted without drawing because the redraw that follows renders anyway; fitting after it
    // would leave the picture at the old zoom.
    canvas->ZoomFit(false);
    canvas->Redraw(true);
    canvas->NotifyBirdsEye(true);
  }
};

}  // namespace

void InstallCanvasStructureViewCalls() {
  // The registry is handed the address, so the object has to outlive this function. Being static,
  // it is made once, and a repeated call installs the same object.
  static CCanvasCalls calls;
  VORNServiceRegistry().SetStructureViewCalls(&calls);
}

void CVORNChildCanvas::ShowStructuresWindow() { ShowStructuresWindowOf(this); }
