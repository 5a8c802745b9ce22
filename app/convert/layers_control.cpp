/*
 * Shows the layer records of a document as rows with check marks and turns the marks back into
 * visible flags. The constructor fetches the records into the model, FillList draws rows from
 * them, and the user's ticks stay in the rows until GetEnabledFlags or OnSetMap hands them to the
 * model. ClearList drops the rows with any marks not yet handed over, while the records keep their
 * flags. The remap dialog's result goes into the model's layer map and records first, and the rows
 * are then redrawn from those.
 */
#include "layers_control.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "application_interface.h"
#include "child_canvas.h"
#include "layer_info_arrays.h"
#include "program_services.h"
#include "remap_layers_dialog.h"

wxBEGIN_EVENT_TABLE(CVORNLayersControl, wxPanel)
  EVT_CHECKBOX(CVORNLayersControl::kFilterId, CVORNLayersControl::OnFilter)
  EVT_LISTBOX_DCLICK(CVORNLayersControl::kListId, CVORNLayersControl::OnToggle)
  EVT_BUTTON(CVORNLayersControl::kToggleId, CVORNLayersControl::OnToggle)
  EVT_BUTTON(CVORNLayersControl::kAllOnId, CVORNLayersControl::OnAllOn)
  EVT_BUTTON(CVORNLayersControl::kAllOffId, CVORNLayersControl::OnAllOff)
  EVT_CHECKBOX(CVORNLayersControl::kRemapId, CVORNLayersControl::OnRemap)
  EVT_BUTTON(CVORNLayersControl::kSetMapId, CVORNLayersControl::OnSetMap)
wxEND_EVENT_TABLE()

CVORNLayersControl::CVORNLayersControl(wxWindow* parent, CVORNChildCanvas* view,
                                       CVORNBaseApplicationInterface* doc, wxSize const& listSize,
                                       bool withRemap)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      canvas(view),
      document(doc) {
  CVORNProgramServices* services = GetProgramServices();
  if (canvas != nullptr && document != nullptr && services != nullptr) {
    const bool sorted = VORNListsLayersById(canvas->GetFileType());
    int16_t count = 0;
    CVORNLayerInfo** array = nullptr;
    if (services->GetLayerInfos(document, count, array, sorted, sorted ? 1 : 0)) {
      model.SetLayers(count, array);
    }
  }
  // Without a view or a document no control is created and the pointers stay null, which is why
  // the public methods test filter, list, remap and setMap before using them.
  if (canvas == nullptr || document == nullptr) return;

  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Layers");
  wxStaticBox* box = group->GetStaticBox();
  filter = new wxCheckBox(box, kFilterId, "Filter by layers");
  group->Add(filter, 0, wxALL, 10);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  list = new wxCheckListBox(box, kListId, wxDefaultPosition, listSize, 0, nullptr,
                            wxLB_HSCROLL | wxLB_ALWAYS_SB);
  row->Add(list, 1, wxEXPAND | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  toggle = new wxButton(box, kToggleId, "Toggle On/Off");
  allOn = new wxButton(box, kAllOnId, "All On");
  allOff = new wxButton(box, kAllOffId, "All Off");
  for (wxButton* button : {toggle, allOn, allOff}) {
    button->Disable();
    buttons->Add(button, 0, wxEXPAND | wxALL, 3);
  }
  row->Add(buttons, 0, wxALL, 2);
  group->Add(row, 1, wxEXPAND);
  if (withRemap) {
    auto* remapRow = new wxBoxSizer(wxHORIZONTAL);
    remap = new wxCheckBox(box, kRemapId, "Remap layers");
    setMap = new wxButton(box, kSetMapId, "Set layer map");
    setMap->Disable();
    remapRow->Add(remap, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    remapRow->Add(setMap, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    group->Add(remapRow, 0, wxALL, 5);
  }
  SetSizer(group);
  group->SetSizeHints(this);
  filter->SetValue(false);
  // Has to come after the controls exist: it empties the list and also disables the remap box,
  // which was created enabled. The panel thus starts in the state that belongs to an unticked
  // filter.
  ClearList();
}

CVORNLayersControl::~CVORNLayersControl() {
  CVORNProgramServices* services = GetProgramServices();
  int16_t count = model.GetCount();
  CVORNLayerInfo** array = model.GetArray();
  // The model lets go of the array before it is freed, so it never holds freed records; count and
  // pointer are therefore read beforehand.
  model.SetLayers(0, nullptr);
  if (services != nullptr && count > 0) services->FreeLayerInfos(count, array);
}

void CVORNLayersControl::Enable() {
  // Remembered even without remap controls, because HasLayerMap passes it to the model and
  // FillList uses it to restore the controls after ClearList disabled them.
  remapAllowed = true;
  if (remap != nullptr) remap->Enable(true);
  // setMap is created together with remap, so a non-null setMap means remap can be used too.
  if (setMap != nullptr) setMap->Enable(remap->IsChecked());
}

void CVORNLayersControl::Disable() {
  remapAllowed = false;
  if (remap != nullptr) remap->Disable();
  if (setMap != nullptr) setMap->Disable();
}

void CVORNLayersControl::EnableFilter() {
  if (filter == nullptr) return;
  filter->Enable(true);
  if (!filter->IsChecked()) {
    ClearList();
    return;
  }
  // Rows that already show the records keep the user's unsaved marks.
  if (list->IsEnabled() && list->GetCount() == static_cast<unsigned>(model.GetCount()) &&
      model.HasLayers()) {
    return;
  }
  FillList();
}

void CVORNLayersControl::DisableFilter() {
  if (filter == nullptr) return;
  filter->Disable();
  ClearList();
}

void CVORNLayersControl::SetFilter(bool on) {
  // Setting the value from code sends no checkbox event, so OnFilter does not run and the rows
  // stay as they are until EnableFilter or FillList is called.
  if (filter != nullptr) filter->SetValue(on);
}

bool CVORNLayersControl::IsFilter() const { return filter != nullptr && filter->IsChecked(); }

// One flag per row, where row i stands for record i of the model's array. The result is empty
// before the list exists and after ClearList.
std::vector<bool> CVORNLayersControl::RowChecks() const {
  std::vector<bool> rows;
  if (list == nullptr) return rows;
  const unsigned n = list->GetCount();
  rows.reserve(n);
  for (unsigned i = 0; i < n; ++i) rows.push_back(list->IsChecked(i));
  return rows;
}

bool CVORNLayersControl::GetEnabledFlags(int16_t count, CVORNLayerInfo** array) {
  return model.GetEnabledFlags(RowChecks(), count, array);
}

int16_t CVORNLayersControl::GetTargetLayer(CVORNLayerInfo const* record) const {
  return model.GetTargetLayer(record);
}

bool CVORNLayersControl::HasLayerMap() const {
  return model.HasLayerMap({IsFilter(), remapAllowed, remap != nullptr,
                            remap != nullptr && remap->IsChecked()});
}

// The records stay in the model and are still freed by the destructor. With document null, a later
// FillList adds no rows.
void CVORNLayersControl::Detach() {
  canvas = nullptr;
  document = nullptr;
  ClearList();
}

void CVORNLayersControl::FillList() {
  if (list == nullptr) return;
  if (model.HasLayers() && document != nullptr) {
    list->Set(model.GetRowLabels(document->GetNumFiles()));
    CVORNLayerInfo** array = model.GetArray();
    for (int16_t i = 0; i < model.GetCount(); ++i) {
      // The ticks come from the records, so marks not yet passed to the model are overwritten; a
      // null record gives an unticked row.
      list->Check(i, array[i] != nullptr && array[i]->visible);
    }
    // A selected first row gives the toggle button something to act on at once.
    list->SetSelection(0);
    list->SetFirstItem(0);
  }
  list->Enable();
  for (wxButton* button : {toggle, allOn, allOff}) button->Enable();
  if (remap != nullptr) remap->Enable(remapAllowed);
  // Needs both the permission from Enable and a ticked remap box; remap is non-null whenever
  // setMap is.
  if (setMap != nullptr) setMap->Enable(remapAllowed && remap->IsChecked());
}

void CVORNLayersControl::ClearList() {
  if (list == nullptr) return;
  list->Clear();
  list->Disable();
  for (wxButton* button : {toggle, allOn, allOff}) button->Disable();
  if (remap != nullptr) remap->Disable();
  if (setMap != nullptr) setMap->Disable();
}

void CVORNLayersControl::Toggle() {
  const int selected = list->GetSelection();
  if (selected == wxNOT_FOUND) return;
  list->Check(selected, !list->IsChecked(selected));
}

void CVORNLayersControl::SetAll(bool on) {
  for (unsigned i = 0; i < list->GetCount(); ++i) list->Check(i, on);
}

void CVORNLayersControl::OnFilter(wxCommandEvent&) {
  if (filter->IsChecked()) {
    FillList();
  } else {
    ClearList();
  }
}

void CVORNLayersControl::OnToggle(wxCommandEvent&) { Toggle(); }
void CVORNLayersControl::OnAllOn(wxCommandEvent&) { SetAll(true); }
void CVORNLayersControl::OnAllOff(wxCommandEvent&) { SetAll(false); }

void CVORNLayersControl::OnRemap(wxCommandEvent&) {
  if (remap->IsEnabled()) setMap->Enable(remap->IsChecked());
}

void CVORNLayersControl::OnSetMap(wxCommandEvent&) {
  // The rows the user changed count: they go into the records the dialog starts from.
  model.GetEnabledFlags(RowChecks(), model.GetCount(), model.GetArray());
  CVORNRemapLayersDialog dialog(this, model.GetCount(), model.GetArray());
  if (!model.GetLayerMap().empty()) dialog.SetPreviousMap(model.GetLayerMap());
  // On cancel the layer map stays as it was; the row marks have already gone into the records.
  if (!dialog.Run()) return;
  // GetUserTargets only adds or overwrites entries, so without clearing, a layer set back to Auto
  // would keep its old target.
  model.GetLayerMap().clear();
  dialog.GetUserTargets(model.GetLayerMap());
  dialog.CopyEnabledFlags(model.GetCount(), model.GetArray());
  // The dialog may have switched layers on or off, so the rows are drawn again from the updated
  // records.
  FillList();
}
