/*
 * Edits a long array of layers through a fixed set of row controls. firstIndex links the two: row
 * r shows the record at firstIndex + r, and a handler uses PositionOfRow to find the record it
 * must change. Handlers write to the model, and SetRow then redraws the row from the model and the
 * record, so the controls hold no state of their own that matters. A caller gives the previous map
 * first, calls Run, and fetches targets and flags only after it returned true.
 */
#include "remap_layers_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "dialog_buttons.h"
#include "format_text.h"
#include "layer_settings_error_dialog.h"
#include "program_services.h"

namespace {
constexpr int kRows = CVORNRemapLayersModel::kPageRows;
}  // namespace

CVORNRemapLayersDialogPageScrollWindow::CVORNRemapLayersDialogPageScrollWindow(
    CVORNRemapLayersDialog* owner)
    : wxWindow(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "panel"),
      dialog(owner) {
  bar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  // Range and thumb size are equal, so there is nothing to scroll until RefreshPage sets the real
  // range.
  bar->SetScrollbar(0, kRows, kRows, kRows);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(bar, 1, wxEXPAND);
  SetSizer(sizer);
  SetMinSize(wxSize(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), -1));
  bar->SetMinSize(wxSize(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), -1));
  bar->Bind(wxEVT_SCROLL_TOP, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
  bar->Bind(wxEVT_SCROLL_BOTTOM, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
  bar->Bind(wxEVT_SCROLL_LINEUP, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
  bar->Bind(wxEVT_SCROLL_LINEDOWN, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
  bar->Bind(wxEVT_SCROLL_PAGEUP, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
  bar->Bind(wxEVT_SCROLL_PAGEDOWN, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
  bar->Bind(wxEVT_SCROLL_THUMBTRACK, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
  bar->Bind(wxEVT_SCROLL_THUMBRELEASE, &CVORNRemapLayersDialogPageScrollWindow::OnScroll, this);
}

void CVORNRemapLayersDialogPageScrollWindow::OnScroll(wxScrollEvent& event) {
  if (dialog != nullptr) dialog->OnPageScroll(event);
}

// Both ends of a range are included, hence the - 1. The first ids of the three blocks lie 50
// apart, so more than 50 rows on a page would make the ranges overlap.
wxBEGIN_EVENT_TABLE(CVORNRemapLayersDialog, wxDialog)
  EVT_COMMAND_RANGE(CVORNRemapLayersDialog::kFirstCheckId,
                    CVORNRemapLayersDialog::kFirstCheckId + kRows - 1, wxEVT_CHECKBOX,
                    CVORNRemapLayersDialog::OnRowCheck)
  EVT_COMMAND_RANGE(CVORNRemapLayersDialog::kFirstTypeId,
                    CVORNRemapLayersDialog::kFirstTypeId + kRows - 1, wxEVT_RADIOBOX,
                    CVORNRemapLayersDialog::OnRowType)
  EVT_COMMAND_RANGE(CVORNRemapLayersDialog::kFirstTargetId,
                    CVORNRemapLayersDialog::kFirstTargetId + kRows - 1, wxEVT_TEXT,
                    CVORNRemapLayersDialog::OnRowTargetText)
  EVT_BUTTON(CVORNRemapLayersDialog::kAllAutoId, CVORNRemapLayersDialog::OnAllAuto)
  EVT_BUTTON(CVORNRemapLayersDialog::kAllUserSetId, CVORNRemapLayersDialog::OnAllUserSet)
wxEND_EVENT_TABLE()

CVORNRemapLayersDialog::CVORNRemapLayersDialog(wxWindow* parent, int16_t callerCount,
                                               CVORNLayerInfo** callerArray)
    : wxDialog(parent, wxID_ANY, "Remap layers", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {
  if (CVORNProgramServices* services = GetProgramServices()) {
    if (!services->CopyLayerInfos(count, array, callerCount, callerArray)) {
      // A failed copy leaves the dialog with no layers, and the zero count keeps the destructor
      // from freeing anything.
      count = 0;
      array = nullptr;
    }
  }
  // The model stores this same pointer rather than a copy: flags changed through the model are the
  // ones SetRow reads from array.
  model = std::make_unique<CVORNRemapLayersModel>(count, array);

  // Two lines more than the layer rows: one for the headings and one for the two "All" buttons.
  // The empty texts fill the cells on both sides of those buttons, since the grid places items
  // strictly in order.
  auto* grid = new wxFlexGridSizer(kRows + 2, 3, 5, 5);
  grid->Add(new wxStaticText(this, wxID_ANY, "Original Layer"));
  grid->Add(new wxStaticText(this, wxID_ANY, "Mapping Type"));
  grid->Add(new wxStaticText(this, wxID_ANY, "Target ID"));
  grid->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
  auto* allButtons = new wxBoxSizer(wxHORIZONTAL);
  allButtons->Add(new wxButton(this, kAllAutoId, "All Auto"));
  allButtons->Add(new wxButton(this, kAllUserSetId, "All User Set"));
  grid->Add(allButtons);
  grid->Add(new wxStaticText(this, wxID_ANY, wxEmptyString));
  const wxString choices[] = {"Auto", "User Set"};
  for (int row = 0; row < kRows; ++row) {
    checks[row] = new wxCheckBox(this, kFirstCheckId + row, wxEmptyString, wxDefaultPosition,
                                 wxSize(200, -1));
    types[row] = new wxRadioBox(this, kFirstTypeId + row, wxEmptyString, wxDefaultPosition,
                                wxDefaultSize, 2, choices, 1, wxRA_SPECIFY_ROWS);
    targets[row] = new wxSpinCtrl(this, kFirstTargetId + row, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, 0,
                                  CVORNRemapLayersModel::kMaxTarget, 0);
    // Wide enough for five digits beside the arrows on every theme.
    targets[row]->SetInitialSize(
        targets[row]->GetSizeFromTextSize(targets[row]->GetTextExtent("99999").x));
    // Arrow steps arrive here as spin events, while typed digits arrive as text events through the
    // event table; both end in the model's SetTarget.
    targets[row]->Bind(wxEVT_SPINCTRL, &CVORNRemapLayersDialog::OnRowTarget, this);
    // SetRow enables the field again for a switched-on layer of type "User Set".
    targets[row]->Disable();
    grid->Add(checks[row], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(types[row], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(targets[row], 0, wxALIGN_CENTER_VERTICAL);
  }
  scroller = new CVORNRemapLayersDialogPageScrollWindow(this);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 0, wxALL, 5);
  top->Add(scroller, 0, wxEXPAND | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  buttons->Add(ok, 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(top, 0, wxALL, 5);
  column->Add(buttons, 0, wxALL | wxALIGN_CENTER, 5);
  SetSizer(column);
  column->SetSizeHints(this);
  VORNMakeDefaultButton(ok);
  Centre(wxBOTH);
}

CVORNRemapLayersDialog::~CVORNRemapLayersDialog() {
  CVORNProgramServices* services = GetProgramServices();
  if (services != nullptr && count > 0) services->FreeLayerInfos(count, array);
}

// Changes only the model and redraws nothing, so it belongs before Run, which fills the rows.
void CVORNRemapLayersDialog::SetPreviousMap(CVORNRemapLayersModel::LayerMap const& previous) {
  model->SetPreviousMap(previous);
}

void CVORNRemapLayersDialog::GetUserTargets(CVORNRemapLayersModel::LayerMap& result) const {
  model->GetUserTargets(result);
}

bool CVORNRemapLayersDialog::CopyEnabledFlags(int16_t callerCount,
                                              CVORNLayerInfo** callerArray) const {
  return model->CopyEnabledFlags(callerCount, callerArray);
}

int16_t CVORNRemapLayersDialog::GetTargetId(CVORNLayerInfo const* record) const {
  return model->GetTargetId(record);
}

// With 4 layers and firstIndex 0, row 3 gives position 3 and row 5 gives -1. Handlers ignore -1,
// so an event from an unused row changes nothing.
int CVORNRemapLayersDialog::PositionOfRow(int row) const {
  const int position = firstIndex + row;
  return position >= 0 && position < count ? position : -1;
}

// Redraws one row from the record and its mapping. A null record gives a disabled row that shows
// "Auto" and the lowest target.
void CVORNRemapLayersDialog::SetRow(int row, CVORNLayerInfo const* record) {
  filling = true;
  wxSpinCtrl* spin = targets[row];
  if (record == nullptr) {
    checks[row]->Disable();
    types[row]->SetSelection(0);
    types[row]->Disable();
    spin->SetValue(spin->GetMin());
    spin->Disable();
    // Each way out has to clear the flag, because the row handlers drop events for as long as it
    // is set.
    filling = false;
    return;
  }
  checks[row]->Enable();
  checks[row]->SetValue(record->visible);
  checks[row]->SetLabel(GetLayerLabel(record, 1));
  // The mapping type of a switched-off layer cannot be edited, and neither can its target below;
  // the values remain in the model and become editable when the layer is switched on again.
  types[row]->Enable(record->visible);
  CVORNRemapLayersModel::eMappingType type;
  int16_t target = 0;
  // Fails for a record with a negative index, for which the model keeps no mapping; the target
  // field is then disabled.
  if (model->GetMapping(record->index, type, target)) {
    types[row]->SetSelection(type == CVORNRemapLayersModel::eMappingUserSet ? 1 : 0);
    spin->SetValue(target);
    spin->Enable(type == CVORNRemapLayersModel::eMappingUserSet && record->visible);
  } else {
    spin->SetValue(spin->GetMin());
    spin->Disable();
  }
  filling = false;
}

void CVORNRemapLayersDialog::RefreshPage(bool resetBar) {
  CVORNRemapLayersModel::SPage page;
  if (!CVORNRemapLayersModel::PageAt(count, firstIndex, page)) return;
  // PageAt may pull the start back to keep the page full: with 25 layers and ten rows, a start of
  // 20 becomes 15. The corrected value must be stored, or PositionOfRow would point the handlers
  // at other layers than those shown.
  firstIndex = page.first;
  for (int row = 0; row < kRows; ++row) {
    if (row < page.rows) {
      SetRow(row, array[page.first + row]);
      continue;
    }
    // Reached only when there are fewer layers than rows, so the surplus rows are blanked and
    // disabled.
    checks[row]->SetLabel(wxEmptyString);
    checks[row]->Disable();
    types[row]->Disable();
    targets[row]->Disable();
    checks[row]->Refresh();
    types[row]->Refresh();
    targets[row]->Refresh();
  }
  // The "All" buttons pass false, since they change mappings but not the page shown.
  if (resetBar) {
    const int range = CVORNRemapLayersModel::ScrollRange(count);
    scroller->GetScrollBarControl()->SetScrollbar(firstIndex, kRows, range, kRows);
  }
}

void CVORNRemapLayersDialog::OnPageScroll(wxScrollEvent& event) {
  if (event.GetOrientation() != wxVERTICAL) return;
  using Model = CVORNRemapLayersModel;
  // Both thumb events keep this value; an event type not named below is ignored.
  Model::eScrollRequest request = Model::eScrollThumb;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_SCROLL_TOP) request = Model::eScrollTop;
  else if (type == wxEVT_SCROLL_BOTTOM) request = Model::eScrollBottom;
  else if (type == wxEVT_SCROLL_LINEUP) request = Model::eScrollLineUp;
  else if (type == wxEVT_SCROLL_LINEDOWN) request = Model::eScrollLineDown;
  else if (type == wxEVT_SCROLL_PAGEUP) request = Model::eScrollPageUp;
  else if (type == wxEVT_SCROLL_PAGEDOWN) request = Model::eScrollPageDown;
  else if (type != wxEVT_SCROLL_THUMBTRACK && type != wxEVT_SCROLL_THUMBRELEASE) return;
  // The event's position counts only for a thumb request. Other requests step from firstIndex, so
  // a line down from 3 gives 4 wherever the bar itself has moved.
  firstIndex = Model::Scroll(count, firstIndex, request, event.GetPosition());
  // Puts the bar on the computed start as well, replacing its own idea of the position.
  RefreshPage(true);
}

void CVORNRemapLayersDialog::OnRowCheck(wxCommandEvent& event) {
  const int row = event.GetId() - kFirstCheckId;
  const int position = PositionOfRow(row);
  if (filling || position < 0) return;
  model->SetEnabled(position, checks[row]->IsChecked());
  // The new state decides whether type and target can be edited, so the row is redrawn.
  SetRow(row, array[position]);
}

void CVORNRemapLayersDialog::OnRowType(wxCommandEvent& event) {
  const int row = event.GetId() - kFirstTypeId;
  const int position = PositionOfRow(row);
  if (filling || position < 0) return;
  model->SetMappingType(position, types[row]->GetSelection() == 1
                                      ? CVORNRemapLayersModel::eMappingUserSet
                                      : CVORNRemapLayersModel::eMappingAuto);
  // Going back to "Auto" resets the target in the model to the layer's own number; the redraw
  // shows that number and locks the field.
  SetRow(row, array[position]);
}

void CVORNRemapLayersDialog::OnRowTarget(wxSpinEvent& event) {
  const int row = event.GetId() - kFirstTargetId;
  const int position = PositionOfRow(row);
  if (filling || position < 0) return;
  // No redraw here: the control already shows the value, and nothing else in the row depends on
  // it.
  model->SetTarget(position, targets[row]->GetValue());
}

void CVORNRemapLayersDialog::OnRowTargetText(wxCommandEvent& event) {
  const int row = event.GetId() - kFirstTargetId;
  const int position = PositionOfRow(row);
  if (filling || position < 0) return;
  // The typed text as far as it is a number; the field itself is left as typed.
  long value = 0;
  // Empty text or text with other characters in it is not a number, so the control's own value is
  // used instead.
  if (!event.GetString().ToLong(&value)) value = targets[row]->GetValue();
  // Limited while still a long, because a very long number could change its value in the
  // conversion to int below.
  if (value > CVORNRemapLayersModel::kMaxTarget) value = CVORNRemapLayersModel::kMaxTarget;
  if (value < 0) value = 0;
  model->SetTarget(position, static_cast<int>(value));
}

void CVORNRemapLayersDialog::OnAllAuto(wxCommandEvent&) {
  model->SetAllAuto();
  RefreshPage(false);
}

void CVORNRemapLayersDialog::OnAllUserSet(wxCommandEvent&) {
  model->SetAllUserSet();
  RefreshPage(false);
}

bool CVORNRemapLayersDialog::CheckConflicts() {
  CVORNRemapLayersModel::SConflicts conflicts = model->CheckConflicts();
  // Without conflicts the OK is accepted without a further question. Otherwise the problem dialog
  // decides: true accepts the map despite the conflicts, false sends the user back to the rows.
  if (conflicts.pairs == 0) return true;
  CVORNCreateLayerSettingsErrorDialog problems(this, "Remap layers problems");
  return problems.Run(wxString::From8BitData(conflicts.text.data(), conflicts.text.size()));
}

// Fills the rows first, since the constructor leaves them without layers. After a refused conflict
// the same dialog is shown again with the edits still in the model. The caller's records are not
// touched here; CopyEnabledFlags has to be called for that.
bool CVORNRemapLayersDialog::Run() {
  RefreshPage(true);
  while (ShowModal() == wxID_OK) {
    if (CheckConflicts()) return true;
  }
  return false;
}
