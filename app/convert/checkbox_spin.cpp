/*
 * Keeps a spin control's enabled state in step with its check box, and its value within the range
 * given at construction. A click on the box runs the same code as a call of Enable, so both lead
 * to the same state. A spin step or Enter in the number field ends in Clamp, which reads the
 * limits back from the control.
 */
#include "checkbox_spin.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include "spin_clamp.h"

wxBEGIN_EVENT_TABLE(CVORNCheckBoxSpinControl, wxPanel)
  EVT_CHECKBOX(CVORNCheckBoxSpinControl::kCheckId, CVORNCheckBoxSpinControl::OnCheck)
  EVT_SPINCTRL(CVORNCheckBoxSpinControl::kSpinId, CVORNCheckBoxSpinControl::OnSpin)
  EVT_TEXT_ENTER(CVORNCheckBoxSpinControl::kSpinId, CVORNCheckBoxSpinControl::OnSpinText)
wxEND_EVENT_TABLE()

CVORNCheckBoxSpinControl::CVORNCheckBoxSpinControl(wxWindow* parent, wxString const& label,
                                                   int minimum, int maximum, int initial,
                                                   wxString const& initialText)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel") {
  check = new wxCheckBox(this, kCheckId, label, wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "check");
  spin = new wxSpinCtrl(this, kSpinId, initialText, wxDefaultPosition, wxDefaultSize,
                        wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0, 100, 0, "wxSpinCtrl");
  // Wide enough for five digits beside the arrows on every theme.
  spin->SetInitialSize(spin->GetSizeFromTextSize(spin->GetTextExtent("99999").x));
  // The control was made with the range 0 to 100, so the real range must come before the value:
  // with 6 to 4096, an initial 500 would otherwise lie outside.
  spin->SetRange(minimum, maximum);
  spin->SetValue(initial);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(check, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
  row->Add(spin, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 5);
  SetSizer(row);
  row->SetSizeHints(this);
  // This is the class's own Disable, which hides the one of wxWindow: it acts on the two children
  // and leaves the panel itself enabled.
  Disable();
}

void CVORNCheckBoxSpinControl::Enable() {
  check->Enable(true);
  spin->Enable(check->IsChecked());
}

void CVORNCheckBoxSpinControl::Disable() {
  check->Enable(false);
  spin->Enable(false);
}

void CVORNCheckBoxSpinControl::SetChecked(bool checked) {
  if (check != nullptr) check->SetValue(checked);
}

bool CVORNCheckBoxSpinControl::IsChecked() const { return check != nullptr && check->IsChecked(); }

void CVORNCheckBoxSpinControl::SetValue(int value) {
  if (spin != nullptr) spin->SetValue(value);
}

int CVORNCheckBoxSpinControl::GetValue() const { return spin != nullptr ? spin->GetValue() : 0; }

// The box has already changed when its event arrives, so Enable reads the new tick.
void CVORNCheckBoxSpinControl::OnCheck(wxCommandEvent&) { Enable(); }

void CVORNCheckBoxSpinControl::OnSpin(wxSpinEvent&) { Clamp(); }

void CVORNCheckBoxSpinControl::OnSpinText(wxCommandEvent&) { Clamp(); }

void CVORNCheckBoxSpinControl::Clamp() {
  spin->SetValue(VORNClampSpinValue(spin->GetValue(), spin->GetMin(), spin->GetMax()));
}
