/*
 * Holds the one pointer through which the program reaches its installed services.
 */
#include "program_services.h"

#include <wx/window.h>

#include "layer_info_arrays.h"

namespace {
CVORNProgramServices* installed = nullptr;
}  // namespace

CVORNProgramServices* GetProgramServices() { return installed; }
void SetProgramServices(CVORNProgramServices* services) { installed = services; }

// A cross cast at run time: null for a null parent or a window that does not implement the calls.
CVORNDocumentWindowCalls* VORNDocumentWindowOf(wxWindow* parent) {
  return dynamic_cast<CVORNDocumentWindowCalls*>(parent);
}

bool CVORNProgramServices::CopyLayerInfos(int16_t& count, CVORNLayerInfo**& array,
                                          int16_t sourceCount, CVORNLayerInfo* const* source) {
  // Without the leading colons the name would find this member, which would call itself.
  return ::CopyLayerInfos(count, array, sourceCount, source);
}
