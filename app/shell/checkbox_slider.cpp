/*
 * Builds the transparency panel and keeps its slider enabled in step with the user's clicks on the
 * check box. The constructor sets both controls and records their starting state; RememberState
 * moves that reference, and IsChanged compares the controls with it. GetValue turns the position
 * into a fraction using the stored range.
 */
#include "checkbox_slider.h"

namespace {

constexpr int kCheckBoxId = 2220;
constexpr int kSliderId = 2221;
constexpr int kSliderWidth = 200;

}  // namespace

// The table matches events by id, so the controls must be created with these same two ids.
wxBEGIN_EVENT_TABLE(CVORNCheckBoxSliderControl, wxPanel)
  EVT_CHECKBOX(kCheckBoxId, CVORNCheckBoxSliderControl::OnCheckBox)
  EVT_COMMAND_SCROLL(kSliderId, CVORNCheckBoxSliderControl::OnSliderScroll)
wxEND_EVENT_TABLE()

CVORNCheckBoxSliderControl::CVORNCheckBoxSliderControl(wxWindow* parent, bool checked,
                                                       int position, int minimum, int maximum,
                                                       long sliderStyle)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      rangeMinimum(minimum),
      rangeMaximum(maximum) {
  // The static box is created before the controls it surrounds, so that it lies behind them in the
  // stacking order.
  auto* box = new wxStaticBox(this, wxID_ANY, "Transparency");
  checkBox = new wxCheckBox(this, kCheckBoxId, "Transparent view (slow)");
  checkBox->SetValue(checked);
  auto* low = new wxStaticText(this, wxID_ANY, "0%");
  slider = new wxSlider(this, kSliderId, position, minimum, maximum, wxDefaultPosition,
                        wxSize(kSliderWidth, -1), sliderStyle);
  auto* high = new wxStaticText(this, wxID_ANY, "100%");

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(low, 0, wxALIGN_CENTER);
  row->Add(slider, 0, wxALIGN_CENTER);
  row->Add(high, 0, wxALIGN_CENTER);
  auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
  group->Add(checkBox, 0, wxBOTTOM, 5);
  group->Add(row, 0, wxTOP, 5);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(group, 0, wxALL, 5);
  SetAutoLayout(true);
  SetSizer(top);
  // Fits the panel to its contents and makes that size its minimum.
  top->SetSizeHints(this);

  // Setting a check box from code sends no event, so OnCheckBox has not run and the slider must be
  // set here.
  if (checked) {
    EnableSlider();
  } else {
    DisableSlider();
  }
  // The reference is taken from the arguments, not read back from the controls.
  rememberedChecked = checked;
  rememberedPosition = position;
}

bool CVORNCheckBoxSliderControl::IsChecked() const {
  return checkBox != nullptr && checkBox->GetValue();
}

// OnCheckBox does not run for this either; a caller that wants the slider to follow calls
// EnableSlider or DisableSlider.
void CVORNCheckBoxSliderControl::SetChecked(bool checked) {
  if (checkBox != nullptr) checkBox->SetValue(checked);
}

void CVORNCheckBoxSliderControl::EnableSlider() {
  if (slider != nullptr) slider->Enable(true);
}

void CVORNCheckBoxSliderControl::DisableSlider() {
  if (slider != nullptr) slider->Enable(false);
}

void CVORNCheckBoxSliderControl::SetValue(int position) {
  if (slider != nullptr) slider->SetValue(position);
}

int CVORNCheckBoxSliderControl::GetSliderValue() const {
  return slider != nullptr ? slider->GetValue() : 0;
}

double CVORNCheckBoxSliderControl::GetValue() const {
  if (slider == nullptr) return 0.0;
  // Avoids dividing by zero: a range of 50 to 50 gives 0.5 wherever the slider stands.
  if (rangeMaximum <= rangeMinimum) return 0.5;
  // The casts matter, since in whole numbers 37 / 100 would give 0.
  return double(slider->GetValue()) / double(rangeMaximum - rangeMinimum);
}

void CVORNCheckBoxSliderControl::RememberState() {
  rememberedChecked = IsChecked();
  rememberedPosition = GetSliderValue();
}

bool CVORNCheckBoxSliderControl::IsChanged() const {
  if (checkBox == nullptr || slider == nullptr) return false;
  if (checkBox->GetValue() != rememberedChecked) return true;
  // The position counts even while the slider is disabled.
  return slider->GetValue() != rememberedPosition;
}

void CVORNCheckBoxSliderControl::OnCheckBox(wxCommandEvent&) {
  if (IsChecked()) {
    EnableSlider();
  } else {
    DisableSlider();
  }
}

// Not skipped: the dialog around the panel never sees the slider's scrolling.
void CVORNCheckBoxSliderControl::OnSliderScroll(wxScrollEvent&) {}
