#include "program_services.h"

#include <wx/window.h>

namespace {
CVORNProgramServices* installed = nullptr;
}  // namespace

CVORNProgramServices* GetProgramServices() { return installed; }
void SetProgramServices(CVORNProgramServices* services) { installed = services; }

CVORNDocumentWindowCalls* VORNDocumentWindowOf(wxWindow* parent) {
  return dynamic_cast<CVORNDocumentWindowCalls*>(parent);
}
