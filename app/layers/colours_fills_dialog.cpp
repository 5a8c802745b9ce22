/*
 * Runs the dialog around one choice object, which holds the current colour and pattern as well as
 * the ones given at the start. Run builds the controls, shows the dialog and lets choice decide
 * the answer. Each button handler opens a child dialog, passes an accepted result to choice and
 * has UpdateSwatches remake both pictures from it. The handlers share the choosing flag, so only
 * one child dialog is open at a time.
 */
#include "colours_fills_dialog.h"

#include <wx/colordlg.h>

#include "colour_swatch.h"
#include "dialog_buttons.h"
#include "fill_editor.h"

wxBEGIN_EVENT_TABLE(CVORNColorsFillingsDialog, wxDialog)
  EVT_BUTTON(CVORNColorsFillingsDialog::kColourId, CVORNColorsFillingsDialog::OnColourButton)
  EVT_BUTTON(CVORNColorsFillingsDialog::kFillId, CVORNColorsFillingsDialog::OnFillButton)
wxEND_EVENT_TABLE()

CVORNColorsFillingsDialog::CVORNColorsFillingsDialog(wxWindow* parent, wxString const& title,
                                                     wxColour const& colour,
                                                     wxBitmap const& pattern)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      choice(colour, pattern) {}

CVORNColorsFillingsDialog::~CVORNColorsFillingsDialog() = default;

bool CVORNColorsFillingsDialog::Run() {
  // The first Run sets colourButton and nothing clears it, so it also marks that the controls
  // exist. A second call answers false without showing the dialog.
  if (colourButton != nullptr) return false;  // run once only
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* swatches = new wxBoxSizer(wxHORIZONTAL);
  colourButton = new wxBitmapButton(
      this, kColourId, MakeColourSwatch(kSwatchWidth, kSwatchHeight, choice.GetColour()));
  fillButton = new wxBitmapButton(this, kFillId,
                                  MakeFillSwatch(kSwatchWidth, kSwatchHeight, choice.GetColour(),
                                                 choice.GetPattern(), true));
  swatches->Add(colourButton, 0, wxALL, 5);
  swatches->Add(fillButton, 0, wxALL, 5);
  top->Add(swatches, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  auto* answers = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  answers->Add(VORNMakeDefaultButton(ok, false), 0, wxALL, 5);
  answers->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  top->Add(answers, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  SetSizerAndFit(top);
  // The fitted size becomes the minimum, so the controls keep their room.
  SetMinSize(GetSize());
  Centre(wxBOTH);

  // Finish must come after ShowModal has returned: on any end but OK it puts the given colour and
  // pattern back, so the getters return those even after edits.
  return choice.Finish(ShowModal() == wxID_OK);
}

void CVORNColorsFillingsDialog::OnColourButton(wxCommandEvent&) {
  // ShowModal below runs its own event loop, so a click can arrive while this handler is still
  // active. Such a click is dropped, not queued.
  if (choosing) return;
  choosing = true;
  wxColourData data;
  data.SetChooseFull(true);  // GTK's chooser has no such switch; kept for the others
  data.SetColour(choice.GetColour());
  wxColourDialog chooser(this, &data);
  chooser.SetTitle("Choose the layer color");
  // ChooseColour ignores a colour equal to the current one, so OK on an unchanged colour does not
  // make Run answer true.
  if (chooser.ShowModal() == wxID_OK) choice.ChooseColour(chooser.GetColourData().GetColour());
  UpdateSwatches();  // whether or not the colour changed
  choosing = false;
}

void CVORNColorsFillingsDialog::OnFillButton(wxCommandEvent&) {
  if (choosing) return;
  choosing = true;
  {
    // Opens on the current pattern, which may already differ from the one the owner gave. The
    // inner block destroys the editor before choosing is cleared.
    CVORNFillingEditorFrame editor(this, wxID_ANY, choice.GetPattern());
    if (editor.Run()) {
      choice.TakePattern(editor.GetPattern());
      UpdateSwatches();
    }
  }
  choosing = false;
}

void CVORNColorsFillingsDialog::UpdateSwatches() {
  const wxColour colour = choice.GetColour();
  if (colourButton != nullptr) {
    // The size comes from the bitmap on show, so the new picture fits the button without another
    // layout.
    const wxSize size = colourButton->GetBitmapLabel().GetSize();
    colourButton->SetBitmapLabel(MakeColourSwatch(size.x, size.y, colour));
  }
  if (fillButton != nullptr) {
    const wxSize size = fillButton->GetBitmapLabel().GetSize();
    // The fill swatch is drawn in the layer's colour, so it has to be remade after a change of
    // colour as well as of pattern.
    fillButton->SetBitmapLabel(MakeFillSwatch(size.x, size.y, colour, choice.GetPattern(), true));
  }
  Refresh();
}
