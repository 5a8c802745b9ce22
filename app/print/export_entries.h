#pragma once

#include <wx/string.h>

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;

// The picture and PostScript exports as the save dispatcher calls them, for output types 9 and
// 14. canvas is the source view's canvas: the dialogs' parent and the view that draws. proceed
// is the dispatcher's flag, cleared when the user cancels. Each builds its dialog, runs it once
// and destroys it; the result is the dialog's.
bool SavePicture(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                 bool& proceed, int kind, wxString const& name);
bool SavePostScript(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                    bool& proceed, wxString const& name);

// Saves the view's present image as a picture (the document window's "Save P&icture...").
void VORNSaveViewPicture(CVORNChildCanvas& canvas);
