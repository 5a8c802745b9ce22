/*
 * Connects a modal layer list to the document, the program services and the view. The constructor
 * reads the layers twice, into a working set that follows what is applied and a set kept as it was
 * at opening, then fills the list from the working set. Run shows the dialog and hands both sets,
 * the marks and the opening transparency to the step functions, which act through the host methods
 * at the end. Both sets must stay alive until the destructor, because Apply and Run pass bare
 * pointers to them.
 */
#include "layers_dialog.h"

#include <utility>

#include "application_interface.h"
#include "checkbox_slider.h"
#include "child_canvas.h"
#include "dialog_buttons.h"
#include "format_text.h"
#include "layer_info.h"
#include "layer_info_arrays.h"
#include "program_services.h"

// Double click and the toggle button end in the same handler. OK and Cancel have no entry here, so
// wxDialog's own handling of those ids ends the modal loop.
wxBEGIN_EVENT_TABLE(CVORNLayersDialog, wxDialog)
  EVT_LISTBOX_DCLICK(CVORNLayersDialog::kListId, CVORNLayersDialog::OnListDoubleClick)
  EVT_BUTTON(CVORNLayersDialog::kToggleId, CVORNLayersDialog::ToggleSelectedLayer)
  EVT_BUTTON(CVORNLayersDialog::kAllOnId, CVORNLayersDialog::OnAllOn)
  EVT_BUTTON(CVORNLayersDialog::kAllOffId, CVORNLayersDialog::OnAllOff)
  EVT_BUTTON(CVORNLayersDialog::kApplyId, CVORNLayersDialog::OnApply)
  EVT_BUTTON(CVORNLayersDialog::kWizardId, CVORNLayersDialog::OnLaunchWizard)
wxEND_EVENT_TABLE()

CVORNLayersDialog::CVORNLayersDialog(CVORNChildCanvas* view, wxString const& title,
                                     CVORNBaseApplicationInterface* doc)
    : wxDialog(view, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      canvas(view),
      document(doc) {
  // Must come before CreateControls, which takes the number of lines, their labels and their marks
  // from what is read here.
  ReadLayerInfos();
  CVORNProgramServices* services = GetProgramServices();
  // Taken before the user can press Apply, because a later restore needs the values from before
  // any change. The conditions keep the settings from being read when there are no services.
  opening = VORNOpeningTransparency(
      services != nullptr,
      services != nullptr && services->GetLiveSettings().displayUseTransparency,
      services != nullptr ? services->GetLiveSettings().displayTransparencyValue : 0.0);
  if (canvas != nullptr && document != nullptr) CreateControls();
}

CVORNLayersDialog::~CVORNLayersDialog() {
  CVORNProgramServices* services = GetProgramServices();
  if (services == nullptr) return;
  if (layerCount > 0) services->FreeLayerInfos(layerCount, layerInfos);
  if (openingCount > 0) services->FreeLayerInfos(openingCount, openingLayerInfos);
}

// An early return without document, canvas or services leaves both counts at zero, which gives an
// empty list.
void CVORNLayersDialog::ReadLayerInfos() {
  CVORNProgramServices* services = GetProgramServices();
  if (document == nullptr || canvas == nullptr || services == nullptr) return;
  const bool sorted = VORNListsLayersById(canvas->GetFileType());
  // Both reads below must use the same order and kinds, or entry i would mean different layers in
  // the two sets.
  const unsigned long kinds = sorted ? 1 : 0;
  if (!services->GetLayerInfos(document, layerCount, layerInfos, sorted, kinds)) return;
  // A second read is needed rather than a copy of the pointer: applying writes into the working
  // entries, and restoring compares them with these untouched ones.
  if (!services->GetLayerInfos(document, openingCount, openingLayerInfos, sorted, kinds)) return;
  // Both arrays are read by one index: a second read of another length counts as failed.
  if (openingCount != layerCount) services->FreeLayerInfos(openingCount, openingLayerInfos);
}

void CVORNLayersDialog::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  layerList = new wxCheckListBox(this, kListId, wxDefaultPosition, wxSize(200, 200), 0, nullptr,
                                 wxLB_SINGLE | wxLB_HSCROLL | wxLB_ALWAYS_SB);
  row->Add(layerList, 1, wxEXPAND | wxALL, 10);
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (auto [id, label] : {std::pair{kToggleId, "Toggle On/Off"}, std::pair{kAllOnId, "All On"},
                           std::pair{kAllOffId, "All Off"}, std::pair{kApplyId, "Apply"}}) {
    column->Add(new wxButton(this, id, label), 0, wxEXPAND | wxALL, 5);
  }
  row->Add(column, 0, wxALL, 10);
  top->Add(row, 1, wxALIGN_RIGHT);

  transparencyPanel =
      new CVORNCheckBoxSliderControl(this, opening.use, opening.percent, 0, 100, wxSL_HORIZONTAL);
  top->Add(transparencyPanel, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  top->Add(new wxButton(this, kWizardId, "Launch Layer Settings Wizard..."), 0,
           wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  auto* answers = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  answers->Add(ok, 0, wxALL, 5);
  answers->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  top->Add(answers, 0, wxALIGN_CENTER_HORIZONTAL);

  // The lines exactly as many as the entries: an entry that is missing shows an empty line.
  const int files = document->GetNumFiles();
  // The labels are gathered first, so the list is filled by one Set call instead of line by line.
  wxArrayString labels;
  labels.reserve(layerCount);
  for (int i = 0; i < layerCount; ++i) labels.Add(GetLayerLabel(layerInfos[i], files));
  layerList->Freeze();
  layerList->Set(labels);
  // Ticks come after Set, since Set replaces the lines together with their check state.
  for (int i = 0; i < layerCount; ++i)
    if (layerInfos[i] != nullptr && layerInfos[i]->visible) layerList->Check(i, true);
  layerList->Thaw();
  // With the first line selected the toggle button works at once; an empty list stays without
  // selection.
  if (layerCount > 0) layerList->SetSelection(0);

  // The order matters: only after fitting does GetSize give the size that holds all controls,
  // which then becomes the minimum.
  SetSizerAndFit(top);
  SetMinSize(GetSize());
  VORNMakeDefaultButton(ok);
  Centre(wxBOTH);
}

bool CVORNLayersDialog::Run() {
  if (canvas == nullptr || document == nullptr) return false;
  const int answer = ShowModal();
  // Built after the modal loop, so it sees what Apply did meanwhile. If a layer was visible at
  // opening and Apply hid it, Cancel finds false against true and makes it visible again, while OK
  // only acts on marks changed since that Apply.
  SVORNLayersDialogState state{layerCount, layerInfos, openingLayerInfos, opening};
  const bool changed = answer == wxID_OK ? VORNLayersDialogFinishOk(state, Marks(), *this)
                                         : VORNLayersDialogRestore(state, *this);
  // Queued only now: from inside the modal loop the main frame would build the wizard while
  // this dialog still disables the other windows.
  if (wizardRequested) {
    if (CVORNProgramServices* services = GetProgramServices())
      services->PostCommand(kEditLayerSettingsCommand);
  }
  return changed;
}

std::vector<bool> CVORNLayersDialog::Marks() const {
  // The test keeps a negative count from turning into a huge vector size.
  std::vector<bool> marks(layerCount > 0 ? layerCount : 0, false);
  if (layerList == nullptr) return marks;
  const unsigned lines = layerList->GetCount();
  // Bounded by both lengths: with 5 entries and 3 lines, marks 3 and 4 stay false.
  for (unsigned i = 0; i < marks.size() && i < lines; ++i) marks[i] = layerList->IsChecked(i);
  return marks;
}

void CVORNLayersDialog::Apply() {
  // The state is temporary, but its pointers lead to the dialog's own entries, so the visibilities
  // written by this call are still there for the next Apply and for Run.
  SVORNLayersDialogState state{layerCount, layerInfos, openingLayerInfos, opening};
  VORNLayersDialogApply(state, Marks(), *this);
}

void CVORNLayersDialog::MarkAll(bool mark) {
  if (layerList == nullptr) return;
  for (unsigned i = 0; i < layerList->GetCount(); ++i) layerList->Check(i, mark);
}

void CVORNLayersDialog::OnListDoubleClick(wxCommandEvent& event) { ToggleSelectedLayer(event); }

void CVORNLayersDialog::ToggleSelectedLayer(wxCommandEvent&) {
  if (layerList == nullptr) return;
  const int line = layerList->GetSelection();
  // An empty list has no selection, and Check needs a line that exists.
  if (line == wxNOT_FOUND || line >= int(layerList->GetCount())) return;
  layerList->Check(line, !layerList->IsChecked(line));
}

void CVORNLayersDialog::OnAllOn(wxCommandEvent&) { MarkAll(true); }

void CVORNLayersDialog::OnAllOff(wxCommandEvent&) { MarkAll(false); }

void CVORNLayersDialog::OnApply(wxCommandEvent&) { Apply(); }

void CVORNLayersDialog::OnLaunchWizard(wxCommandEvent&) {
  // Ends the dialog as OK does; Run hands over to the wizard after the modal loop.
  wizardRequested = true;
  // Queued instead of handled here, so this handler returns before the dialog closes. QueueEvent
  // takes ownership of the event, which is why it is made with new and not deleted.
  auto* click = new wxCommandEvent(wxEVT_BUTTON, wxID_OK);
  click->SetEventObject(FindWindow(wxID_OK));
  GetEventHandler()->QueueEvent(click);
}

// --- the steps' host

void CVORNLayersDialog::SetLayerVisibility(int32_t index, bool visible) {
  // The index is the one stored in the layer entry, which can differ from the line in the list.
  if (document != nullptr) document->SetLayerVisibility(index, visible);
}

bool CVORNLayersDialog::HasTransparency() const {
  return GetProgramServices() != nullptr && transparencyPanel != nullptr;
}

bool CVORNLayersDialog::UseTransparency() const {
  // Reads the live setting at each call, not the one of the opening; the restore step relies on
  // the difference between the two.
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr && services->GetLiveSettings().displayUseTransparency;
}

double CVORNLayersDialog::TransparencyValue() const {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? services->GetLiveSettings().displayTransparencyValue : 0.0;
}

void CVORNLayersDialog::SetTransparency(bool use, double value) {
  if (CVORNProgramServices* services = GetProgramServices())
    services->SetDisplayTransparency(use, value);
}

bool CVORNLayersDialog::PanelChanged() const {
  return transparencyPanel != nullptr && transparencyPanel->IsChanged();
}

bool CVORNLayersDialog::PanelChecked() const {
  return transparencyPanel != nullptr && transparencyPanel->IsChecked();
}

double CVORNLayersDialog::PanelValue() const {
  // Restoring reads this directly after PanelSetPercent, so it has to reflect the new position at
  // once.
  return transparencyPanel != nullptr ? transparencyPanel->GetValue() : 0.0;
}

void CVORNLayersDialog::PanelRemember() {
  if (transparencyPanel != nullptr) transparencyPanel->RememberState();
}

void CVORNLayersDialog::PanelSetPercent(int percent) {
  if (transparencyPanel != nullptr) transparencyPanel->SetValue(percent);
}

void CVORNLayersDialog::Redraw() {
  if (canvas == nullptr) return;
  // Reached through Apply alone; after OK or Cancel the result of Run leaves rendering to the
  // caller.
  canvas->Redraw(true);
  canvas->NotifyBirdsEye(true);
}
