#pragma once

#include <wx/fontdata.h>
#include <wx/wx.h>

#include "markup_text_font.h"

// The modal dialog of the Text tool: a multi-line field for the text, empty at the start, and
// "Font..." for the toolkit's font dialog. On OK the caller takes the text and the font record.
class CVORNEnterTextDialog : public wxDialog {
 public:
  CVORNEnterTextDialog(wxWindow* parent, wxFontData const& font);

  // The field's text; empty without the control.
  wxString GetText() const;
  wxFontData& GetFont() { return font; }
  // Whether a font dialog ended with OK.
  bool WasFontPicked() const { return fontPicked; }

 private:
  void OnFont(wxCommandEvent& event);

  wxFontData font;
  wxTextCtrl* text = nullptr;
  bool fontPicked = false;

  wxDECLARE_EVENT_TABLE();
};

// The font-dialog record of a markup text font: the font built from the codes through the
// forward maps as both the initial and the chosen font, and the colour.
wxFontData VORNMarkupFontDataOf(SVORNMarkupTextFont const& font);
// The record of the font a font dialog gave: size, face name (cut) and the codes through the
// reverse maps; the colour is the record's.
SVORNMarkupTextFont VORNMarkupFontOf(wxFontData const& data);
