#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

// The layout the report and the help share: into column, a read-only multi-line text control of
// 320 x 200 pixels (long lines wrap) and a "Close" button (the OK id) that Enter and Escape
// press; the column becomes the dialog's sizer and the dialog is fitted and centred. Answers
// the text control.
wxTextCtrl* VORNBuildTextAndClose(wxDialog* dialog, wxBoxSizer* column);
