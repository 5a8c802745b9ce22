#pragma once

#include <wx/panel.h>

#include "layer_filter_model.h"

class CVORNBaseApplicationInterface;
class CVORNChildCanvas;
class wxButton;
class wxCheckBox;
class wxCheckListBox;
class wxCommandEvent;

// The "Layers" group of the convert window: restricts a conversion to the ticked layers of the
// document and, when built with the remap controls, keeps a layer map from the remap dialog.
// The layers are read once, at construction, through the program services (without them the
// panel has none) and given back in the destructor. GUI thread only.
class CVORNLayersControl : public wxPanel {
 public:
  static constexpr int kFilterId = 1169;
  static constexpr int kListId = 1162;
  static constexpr int kToggleId = 1165;
  static constexpr int kAllOnId = 1167;
  static constexpr int kAllOffId = 1168;
  static constexpr int kRemapId = 1970;
  static constexpr int kSetMapId = 1971;

  CVORNLayersControl(wxWindow* parent, CVORNChildCanvas* canvas,
                     CVORNBaseApplicationInterface* document, wxSize const& listSize,
                     bool withRemap);
  ~CVORNLayersControl() override;

  // Remapping allowed: the remap box enabled, "Set layer map" while it is ticked.
  void Enable();
  void Disable();
  // The filter box enabled; the rows filled while it is ticked (rows already showing the
  // records stay as the user set them), else emptied.
  void EnableFilter();
  void DisableFilter();
  void SetFilter(bool on);
  bool IsFilter() const;
  // The rows into the panel's records and the caller's (CVORNLayerFilterModel).
  bool GetEnabledFlags(int16_t count, CVORNLayerInfo** array);
  int16_t GetTargetLayer(CVORNLayerInfo const* record) const;
  bool HasLayerMap() const;
  // Forgets the view and the document (the convert window loses its view) and empties the list.
  void Detach();

  void FillList();
  void ClearList();

  CVORNLayerFilterModel& GetModel() { return model; }
  wxCheckListBox* GetList() const { return list; }

 private:
  std::vector<bool> RowChecks() const;
  void Toggle();
  void OnFilter(wxCommandEvent& event);
  void OnToggle(wxCommandEvent& event);
  void OnAllOn(wxCommandEvent& event);
  void OnAllOff(wxCommandEvent& event);
  void OnRemap(wxCommandEvent& event);
  void OnSetMap(wxCommandEvent& event);
  void SetAll(bool on);

  CVORNChildCanvas* canvas = nullptr;
  CVORNBaseApplicationInterface* document = nullptr;
  CVORNLayerFilterModel model;
  wxCheckBox* filter = nullptr;
  wxCheckListBox* list = nullptr;
  wxButton* toggle = nullptr;
  wxButton* allOn = nullptr;
  wxButton* allOff = nullptr;
  bool remapAllowed = false;
  wxCheckBox* remap = nullptr;
  wxButton* setMap = nullptr;

  wxDECLARE_EVENT_TABLE();
};
