#pragma once

// Answers the toolkit's font dialog with a font, after handing the font it was opened on to a
// check. The font is set in the dialog's record and in the GTK chooser widget too, for a dialog
// that reads its answer from the widget once its modal call returns.

#include <gtk/gtk.h>
#include <wx/fontdlg.h>
#include <wx/fontutil.h>

#include <functional>

#include "expect_modal.h"

inline CExpectDo<wxFontDialog> PickFont(wxFont font,
                                        std::function<void(wxFont const& start)> check = {}) {
  return CExpectDo<wxFontDialog>([font, check](wxFontDialog* dialog) {
    if (check) check(dialog->GetFontData().GetInitialFont());
    dialog->GetFontData().SetChosenFont(font);
    if (GTK_IS_FONT_CHOOSER(dialog->GetHandle())) {
      PangoFontDescription* description = font.GetNativeFontInfo()->description;
      gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog->GetHandle()), description);
    }
    return wxID_OK;
  });
}
