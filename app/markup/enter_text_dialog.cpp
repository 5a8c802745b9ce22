// The Enter Text dialog of the markup Text tool, and the font records between the tool and the
// toolkit's font dialog.

#include "enter_text_dialog.h"

#include <wx/fontdlg.h>

#include "font_codes.h"

// Only the font button needs an entry. OK and Cancel carry the toolkit's standard ids, which
// wxDialog handles itself by ending ShowModal with that id.
wxBEGIN_EVENT_TABLE(CVORNEnterTextDialog, wxDialog)
  EVT_BUTTON(1800, CVORNEnterTextDialog::OnFont)
wxEND_EVENT_TABLE()

CVORNEnterTextDialog::CVORNEnterTextDialog(wxWindow* parent, wxFontData const& record)
    : wxDialog(parent, wxID_ANY, "Enter Text", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      font(record) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  text = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(200, 100),
                        wxTE_MULTILINE | wxHSCROLL, wxDefaultValidator, "text");
  top->Add(text, 0, wxALL | wxALIGN_CENTER, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // The id 1800 must stay the same as in the event table, or "Font..." does nothing.
  struct {
    int id;
    char const* label;
  } const items[] = {{1800, "Font..."}, {wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}};
  for (auto const& item : items)
    buttons->Add(new wxButton(this, item.id, item.label, wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button"),
                 0, wxALL | wxALIGN_CENTER, 5);
  top->Add(buttons, 0, wxALL | wxALIGN_CENTER, 5);
  SetAutoLayout(true);
  SetSizer(top);
  top->Fit(this);
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

wxString CVORNEnterTextDialog::GetText() const { return text != nullptr ? text->GetValue() : wxString(); }

void CVORNEnterTextDialog::OnFont(wxCommandEvent&) {
  wxFontDialog dialog(this, font);
  if (dialog.ShowModal() != wxID_OK) return;
  font = dialog.GetFontData();
  // The font dialog opens on the initial font, so the pick is copied there. Without this a second
  // "Font..." would start from the font before the pick.
  font.SetInitialFont(font.GetChosenFont());
  // The flag is not taken back: cancelling a later font dialog keeps the earlier pick and its
  // font.
  fontPicked = true;
}

wxFontData VORNMarkupFontDataOf(SVORNMarkupTextFont const& f) {
  // The legacy constructor takes the codes' 90/91/92 weights as the maps give them.
  wxFont font(f.pointSize, static_cast<wxFontFamily>(MarkupFontFamilyToWx(f.familyCode)),
              static_cast<wxFontStyle>(MarkupFontStyleToWx(f.styleCode)),
              static_cast<wxFontWeight>(MarkupFontWeightToWx(f.weightCode)),
              MarkupFontIsUnderlined(f.underlineCode), wxString::FromUTF8(f.faceName));
  wxFontData data;
  data.SetInitialFont(font);
  // VORNMarkupFontOf reads the chosen font, so it is set here too; a record that never passed
  // through a font dialog can then still be read back.
  data.SetChosenFont(font);
  data.SetColour(wxColour(f.colour.r, f.colour.g, f.colour.b));
  return data;
}

SVORNMarkupTextFont VORNMarkupFontOf(wxFontData const& data) {
  SVORNMarkupTextFont f;
  const wxFont font = data.GetChosenFont();
  f.pointSize = font.GetPointSize();
  f.faceName = VORNMarkupCutFaceName(font.GetFaceName().utf8_string());
  f.familyCode = MarkupFontFamilyCode(font.GetFamily());
  f.styleCode = MarkupFontStyleCode(font.GetStyle());
  // The reverse map gets the toolkit's numeric weight, such as 400 for normal or 700 for bold, not
  // the 90/91/92 of the forward direction.
  f.weightCode = MarkupFontWeightCode(font.GetNumericWeight());
  f.underlineCode = MarkupFontUnderlineCode(font.GetUnderlined());
  const wxColour c = data.GetColour();
  // A record without a valid colour leaves the colour that a new SVORNMarkupTextFont starts with.
  if (c.IsOk()) f.colour = {c.Red(), c.Green(), c.Blue()};
  return f;
}
