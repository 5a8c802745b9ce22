#pragma once

#include <wx/panel.h>

class wxCheckBox;
class wxCommandEvent;
class wxSpinCtrl;
class wxSpinEvent;

// A check box with a spin control to its right whose value counts only while the box is
// ticked (the convert window's "Arc/circle resolution [6...4096]"). A new control is disabled
// whatever its state; Enable lets the spin control follow the box. GUI thread only.
class CVORNCheckBoxSpinControl : public wxPanel {
 public:
  static constexpr int kCheckId = 2210;
  static constexpr int kSpinId = 2211;

  CVORNCheckBoxSpinControl(wxWindow* parent, wxString const& label, int minimum, int maximum,
                           int initial, wxString const& initialText);

  // The box enabled, the spin control enabled exactly while the box is ticked.
  void Enable();
  void Disable();
  // Ticks or clears the box; the spin control's enabled state waits for Enable or a click.
  void SetChecked(bool checked);
  bool IsChecked() const;
  void SetValue(int value);
  int GetValue() const;

  wxCheckBox* GetCheckBox() const { return check; }
  wxSpinCtrl* GetSpinControl() const { return spin; }

 private:
  void OnCheck(wxCommandEvent& event);
  void OnSpin(wxSpinEvent& event);
  void OnSpinText(wxCommandEvent& event);
  // Puts the spin control's value back within its range.
  void Clamp();

  wxCheckBox* check = nullptr;
  wxSpinCtrl* spin = nullptr;

  wxDECLARE_EVENT_TABLE();
};
