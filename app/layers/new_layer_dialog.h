#pragma once

#include <wx/spinctrl.h>
#include <wx/wx.h>

#include "layer_display_settings.h"

// A spin control's value read through its text, which may hold a number typed outside its range
// (the control's own value is clamped already); the value when the text is no number.
int VORNTypedSpinValue(wxSpinCtrl* ctrl);

// The modal dialog "Create a new layer": one new layer setting described by its fields, by ID
// (mode 1: file number, ID, data type, display name) or by name (mode 2: file number, layer
// name), each with colour, fill and visibility. The record follows the fields as they change;
// after ShowModal answered OK the owner takes GetLayerDisplaySettings. Nothing is checked.
class CVORNCreateNewLayerDialog : public wxDialog {
 public:
  CVORNCreateNewLayerDialog(wxWindow* parent, int mode);
  ~CVORNCreateNewLayerDialog() override;

  CVORNLayerDisplaySettings GetLayerDisplaySettings() const { return layerSettings; }

  // Ids of the fields.
  static constexpr int kColourId = 3100;
  static constexpr int kFillId = 3150;
  static constexpr int kVisibilityId = 3200;
  static constexpr int kLayerIdId = 3300;
  static constexpr int kLayerNameId = 3350;
  static constexpr int kDisplayNameId = 3400;
  static constexpr int kFileNumberId = 3450;
  static constexpr int kDataTypeId = 3500;

 private:
  void OnFileNumber(wxCommandEvent& event);
  void OnLayerId(wxCommandEvent& event);
  void OnDataType(wxCommandEvent& event);
  void OnDisplayName(wxCommandEvent& event);
  void OnLayerName(wxCommandEvent& event);
  void OnColourButton(wxCommandEvent& event);
  void OnFillButton(wxCommandEvent& event);
  void OnVisibility(wxCommandEvent& event);
  void UpdateSwatches();
  // A number field's change: the value typed, clamped to the field's range and shown again
  // when it was outside, goes into the record through store.
  using FStore = int (*)(int value, CVORNLayerDisplaySettings& record);
  void StoreNumber(wxSpinCtrl* field, FStore store);
  // The record's pattern as a bitmap; the solid pattern when its fill holds none.
  wxBitmap Pattern() const;
  wxSpinCtrl* AddSpin(wxFlexGridSizer* grid, wxString const& label, int id, int maximum,
                      int value, wxString const& widest);
  wxTextCtrl* AddText(wxFlexGridSizer* grid, wxString const& label, int id);

  int mode = 1;
  wxSpinCtrl* fileNumberCtrl = nullptr;
  wxSpinCtrl* layerIdCtrl = nullptr;
  wxSpinCtrl* dataTypeCtrl = nullptr;
  wxTextCtrl* displayNameCtrl = nullptr;
  wxTextCtrl* layerNameCtrl = nullptr;
  wxBitmapButton* colourButton = nullptr;
  wxBitmapButton* fillButton = nullptr;
  wxCheckBox* visibilityCheck = nullptr;
  CVORNLayerDisplaySettings layerSettings;
  bool choosing = false;  // a colour chooser or the fill editor runs: a second click waits

  wxDECLARE_EVENT_TABLE();
};
