/*
 * Runs each export dialog as a local object, so it is gone by the time the caller gets the result.
 */
#include "export_entries.h"

#include "save_picture_dialog.h"
#include "save_postscript_dialog.h"

bool SavePicture(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                 bool& proceed, int kind, wxString const& name) {
  CVORNSavePictureDialog dialog(canvas, document);
  return dialog.SavePicture(proceed, kind, name);
}

bool SavePostScript(CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                    bool& proceed, wxString const& name) {
  // Returns before proceed is touched, so a missing canvas does not look like a cancel.
  if (canvas == nullptr) return false;
  CVORNSavePostScriptDialog dialog(canvas, document);
  return dialog.SavePostScript(proceed, name);
}
