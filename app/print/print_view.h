#pragma once

#include <wx/string.h>

#include "drawer_params.h"

class CVORNChildCanvas;

// The print commands of a view, as the canvas's Print, PrintPreview and AskPrintOptions call
// them.
bool VORNPrintView(CVORNChildCanvas& canvas, bool askOptions, SVORNPrintOptions options);
bool VORNPreviewView(CVORNChildCanvas& canvas);
bool VORNAskPrintOptions(CVORNChildCanvas& canvas, SVORNPrintOptions& options,
                         wxString const& title, wxString const& rangeLabel);
// The running print jobs now (0 without program services).
int VORNRunningPrintJobs();
