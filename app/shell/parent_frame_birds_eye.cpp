// The bird's-eye window's toolbar, filled by the main frame with the main toolbar's pictures.

#include "parent_frame.h"
#include "toolbar_pictures.h"

namespace {

struct SBirdsEyeTool {
  int id;  // 0: a separator
  wxItemKind kind;
  char const* shortHelp;
  char const* label;
};

const SBirdsEyeTool kTools[] = {
    {1110, wxITEM_NORMAL, "Zoom Fit", ""},
    {1111, wxITEM_NORMAL, "Zoom X2", ""},
    {1112, wxITEM_NORMAL, "Zoom 1/2", ""},
    {0, wxITEM_SEPARATOR, "", ""},
    {1114, wxITEM_NORMAL, "Zoom Initial", ""},
    {1115, wxITEM_NORMAL, "Zoom Previous", ""},
    {1116, wxITEM_NORMAL, "Zoom Next", ""},
    {1117, wxITEM_NORMAL, "Zoom Last", ""},
    {0, wxITEM_SEPARATOR, "", ""},
    {1120, wxITEM_CHECK, "\"Zoom\" Mode (default)", "Zoom"},
    {1121, wxITEM_CHECK, "\"Pan\" Mode", "Pan"},
    {0, wxITEM_SEPARATOR, "", ""},
};

}  // namespace

void CVORNParentFrame::CreateBirdsEyeToolBar(wxToolBar* toolbar) {
  if (toolbar == nullptr) return;
  toolbar->SetToolBitmapSize(wxSize(16, 16));
  // The x positions of the zoom tools are left out: GTK lays its tools out itself.
  for (SBirdsEyeTool const& tool : kTools) {
    if (tool.id == 0) {
      toolbar->AddSeparator();
      continue;
    }
    toolbar->AddTool(tool.id, tool.label, GetToolbarPicture(tool.id), wxNullBitmap, tool.kind,
                     tool.shortHelp, "");
  }
  toolbar->Realize();
}
