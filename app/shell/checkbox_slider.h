#pragma once

#include <wx/wx.h>
#include <wx/slider.h>

// The "Transparency" panel: a check box "Transparent view (slow)" (id 2220) that switches the
// transparent display on and off and, below it, a slider (id 2221, 200 pixels wide) between the
// fixed labels "0%" and "100%". The slider can be moved only while the box is ticked. The panel
// stores no setting: its owner builds it from the settings and asks IsChanged on OK.
//
// The panel keeps the range it was given: the toolkit widens an empty range (a GTK slider built
// with 50..50 reports 50..51), and GetValue answers from the range as given. The slider's
// scroll events end at the panel; they never reach the window around it. GUI thread only.
class CVORNCheckBoxSliderControl : public wxPanel {
 public:
  // The slider starts enabled exactly when the box is ticked; the given state is remembered.
  CVORNCheckBoxSliderControl(wxWindow* parent, bool checked, int position, int minimum,
                             int maximum, long sliderStyle);
  ~CVORNCheckBoxSliderControl() override = default;

  // The box's state; false without a box.
  bool IsChecked() const;
  // Ticks or unticks the box; whether the slider is enabled does not change.
  void SetChecked(bool checked);
  void EnableSlider();
  void DisableSlider();
  void SetValue(int position);
  // The slider position; 0 without a slider.
  int GetSliderValue() const;
  // The position divided by (maximum - minimum) of the range as given, 0.5 when the maximum is
  // not above the minimum, 0 without a slider. The minimum is not subtracted: for the ranges
  // from 0 the program uses this is the fraction of the range (37 of 0..100 gives 0.37).
  double GetValue() const;
  // The current state becomes the reference of IsChanged.
  void RememberState();
  // True when the box or, else, the slider position differs from the remembered state; false
  // without a box or slider. Moving away and back counts as no change.
  bool IsChanged() const;

 private:
  void OnCheckBox(wxCommandEvent& event);
  void OnSliderScroll(wxScrollEvent& event);

  wxCheckBox* checkBox = nullptr;
  wxSlider* slider = nullptr;
  bool rememberedChecked = false;
  int rememberedPosition = 0;
  int rangeMinimum = 0;
  int rangeMaximum = 0;

  wxDECLARE_EVENT_TABLE();
};
