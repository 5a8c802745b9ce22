#pragma once

#include <wx/wx.h>

#include "colours_fills_dialog_choice.h"

// The small modal dialog that edits one layer's colour and fill pattern together: the colour
// swatch (a click opens the toolkit's colour chooser) beside the fill swatch, the pattern drawn
// in the colour (a click opens the fill-pattern editor), above OK and Cancel. Both swatches
// follow every change. An owner gives it a colour and a pattern, calls Run once and reads both
// back: after OK the user's choice, after any other end the values it gave. GUI thread only.
class CVORNColorsFillingsDialog : public wxDialog {
 public:
  CVORNColorsFillingsDialog(wxWindow* parent, wxString const& title, wxColour const& colour,
                            wxBitmap const& pattern);
  ~CVORNColorsFillingsDialog() override;

  // Builds the controls and shows the dialog modally; true only when it ended with OK after
  // the colour or the fill changed. Once per dialog.
  bool Run();

  wxColour GetColour() const { return choice.GetColour(); }
  wxBitmap GetPattern() const { return choice.GetPattern(); }

  // Ids of the two swatch buttons.
  static constexpr int kColourId = 1170;
  static constexpr int kFillId = 1171;
  // The size of both swatches.
  static constexpr int kSwatchWidth = 66;
  static constexpr int kSwatchHeight = 34;

 private:
  void OnColourButton(wxCommandEvent& event);
  void OnFillButton(wxCommandEvent& event);
  // Both swatches made again at the size of the bitmap each button shows.
  void UpdateSwatches();

  TVORNColoursFillsChoice<wxColour, wxBitmap> choice;
  wxBitmapButton* colourButton = nullptr;
  wxBitmapButton* fillButton = nullptr;
  bool choosing = false;  // a colour chooser or the fill editor runs: a second click waits

  wxDECLARE_EVENT_TABLE();
};
