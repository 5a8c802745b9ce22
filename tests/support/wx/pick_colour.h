#pragma once

// Answers the toolkit's colour chooser with a colour, after checking its title and the colour it
// was opened with. The GTK chooser (a GtkColorSelectionDialog in this toolkit version) takes its
// answer from the native widget once its modal call returns, so the colour is set there too.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/colordlg.h>

#include "expect_modal.h"

inline CExpectDo<wxColourDialog> PickColour(wxColour colour, wxColour expectedStart,
                                            wxString const& title) {
  return CExpectDo<wxColourDialog>([colour, expectedStart, title](wxColourDialog* chooser) {
    EXPECT_EQ(chooser->GetTitle(), title);
    EXPECT_EQ(chooser->GetColourData().GetColour(), expectedStart);
    chooser->GetColourData().SetColour(colour);
    const GdkRGBA rgba = {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0, 1};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* selection = gtk_color_selection_dialog_get_color_selection(
        GTK_COLOR_SELECTION_DIALOG(chooser->GetHandle()));
    gtk_color_selection_set_current_rgba(GTK_COLOR_SELECTION(selection), &rgba);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return wxID_OK;
  });
}
