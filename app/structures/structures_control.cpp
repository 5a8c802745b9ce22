/*
 * Keeps a choice of structures, a TOP-only box and an optional filter box in step, and turns the
 * chosen entry into what a view shows. Fill rebuilds the list and the choice together, so a
 * position in the choice is also an entry of the list. The selection field holds the position last
 * taken over from the choice, and Apply works from that field, not from the control. On a live
 * panel the user's events lead to Apply; otherwise they only update the panel, and Apply waits for
 * a call from outside. Binding another document leaves the old entries in place until Fill runs.
 */
#include "structures_control.h"

#include "program_services.h"
#include "sash_window_top.h"
#include "structure.h"
#include "structure_view_calls.h"

namespace {

constexpr int kChoiceId = 2200;
constexpr int kTopOnlyId = 2201;
constexpr int kFilterId = 2202;
constexpr int kChoiceWidth = 240;

// May answer null, so callers test the result before using it.
CVORNSashWindowTop* FiltersPanel() {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? services->GetFiltersPanel() : nullptr;
}

}  // namespace

// Two event types share the selection handler: the owner-drawn combo box sends wxEVT_COMBOBOX,
// while OnTopOnlyClicked queues a wxEVT_CHOICE with the same id.
wxBEGIN_EVENT_TABLE(CVORNStructuresControl, wxPanel)
  EVT_CHECKBOX(kFilterId, CVORNStructuresControl::OnFilterClicked)
  EVT_CHOICE(kChoiceId, CVORNStructuresControl::OnStructureSelected)
  EVT_COMBOBOX(kChoiceId, CVORNStructuresControl::OnStructureSelected)
  EVT_CHECKBOX(kTopOnlyId, CVORNStructuresControl::OnTopOnlyClicked)
wxEND_EVENT_TABLE()

CVORNStructuresControl::CVORNStructuresControl(wxWindow* parent, CVORNChildCanvas* view,
                                               CVORNBaseApplicationInterface* doc, int flags)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "panel"),
      canvas(view),
      document(doc),
      live((flags & VORN_STRUCTURES_LIVE) != 0) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* frame = new wxStaticBoxSizer(
      wxVERTICAL, this,
      (flags & VORN_STRUCTURES_APERTURES_LABEL) ? "Structures/Blocks/Apertures" : "Structures/Blocks");
  wxStaticBox* box = frame->GetStaticBox();
  // Without this flag filterBox stays null, which is why the methods below test it. Flags 13 (1 +
  // 4 + 8), for instance, give no filter box, the longer label, a live panel and enabled controls.
  if (flags & VORN_STRUCTURES_FILTER_BOX) {
    filterBox = new wxCheckBox(box, kFilterId, "Filter by structure/block");
    frame->Add(filterBox, 0, wxALL, 5);
  }
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  choice = new wxOwnerDrawnComboBox(box, kChoiceId, wxEmptyString, wxDefaultPosition,
                                    wxSize(kChoiceWidth, -1), 0, nullptr, wxCB_READONLY);
  choice->Disable();
  row->Add(choice, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  topOnlyBox = new wxCheckBox(box, kTopOnlyId, "Show TOP only");
  topOnlyBox->SetValue(false);
  topOnlyBox->Disable();
  row->Add(topOnlyBox, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  frame->Add(row, 0, wxEXPAND);
  sizer->Add(frame, 0, wxEXPAND);
  SetSizerAndFit(sizer);

  // Needs the choice built above. A failed fill is not fatal: the choice stays empty and the flags
  // still decide what is enabled.
  Fill(false);
  if (flags & VORN_STRUCTURES_ENABLED) {
    // SetValue sends no event, so the selection controls are enabled or disabled explicitly next
    // to it.
    if (filterBox != nullptr) filterBox->SetValue(true);
    EnableSelection();
  } else {
    if (filterBox != nullptr) filterBox->SetValue(false);
    DisableSelection();
  }
}

CVORNStructuresControl::~CVORNStructuresControl() { Clear(); }

int CVORNStructuresControl::Fill(bool topOnly) {
  // Emptying first means that a failed fill leaves no entries of the former document behind.
  Clear();
  if (!list.Fill(document, topOnly)) return 0;
  // One call for the whole list: a document of many structures fills at once.
  choice->Set(list.Labels());
  choice->SetSelection(0);
  if (!live) {
    if (CVORNSashWindowTop* panel = FiltersPanel()) {
      const int entry = list.EntryOf(panel->GetSelectedStructure());
      // Entry 0 is already selected, so only a listed structure, entry 1 or higher, moves the
      // selection.
      if (entry > 0) choice->SetSelection(entry);
    }
  }
  selection = choice->GetSelection();
  return 1;
}

int CVORNStructuresControl::Clear() {
  if (choice != nullptr) choice->Clear();
  list.Clear();
  selection = -1;
  return 1;
}

void CVORNStructuresControl::SetDocument(CVORNChildCanvas* view, bool takeDocument) {
  canvas = view;
  if (view == nullptr)
    document = nullptr;
  else if (takeDocument)
    document = StructureViewCalls().GetApplicationInterface(view);
}

void CVORNStructuresControl::SetApplicationInterface(CVORNBaseApplicationInterface* doc) {
  document = doc;
}

bool CVORNStructuresControl::IsFilter() const {
  return filterBox != nullptr && filterBox->GetValue();
}

void CVORNStructuresControl::SetFilter(bool filter) {
  if (filterBox != nullptr) filterBox->SetValue(filter);
}

int CVORNStructuresControl::Enable() {
  if (filterBox == nullptr) return 0;
  filterBox->Enable(true);
  if (filterBox->GetValue())
    EnableSelection();
  else
    DisableSelection();
  return 1;
}

int CVORNStructuresControl::Disable() {
  if (filterBox == nullptr) return 0;
  filterBox->Enable(false);
  // The tick is left as it is, so a later Enable restores the selection controls to match it.
  DisableSelection();
  return 1;
}

int CVORNStructuresControl::EnableSelection() {
  if (choice != nullptr) choice->Enable(true);
  if (topOnlyBox != nullptr) topOnlyBox->Enable(true);
  return 1;
}

int CVORNStructuresControl::DisableSelection() {
  if (choice != nullptr) choice->Enable(false);
  if (topOnlyBox != nullptr) topOnlyBox->Enable(false);
  return 1;
}

bool CVORNStructuresControl::IsTopOnly() const {
  return topOnlyBox != nullptr && topOnlyBox->GetValue();
}

int CVORNStructuresControl::SetTopOnly(bool topOnly) {
  if (topOnlyBox == nullptr) return 0;
  topOnlyBox->SetValue(topOnly);
  return 1;
}

int CVORNStructuresControl::SelectStructure(int position) {
  if (choice == nullptr) return -1;
  const int p = list.ClampPosition(position);
  // The clamped position is checked against the choice too: after a failed fill the count is 0, so
  // even position 0 is refused.
  if (p < 0 || static_cast<unsigned>(p) >= choice->GetCount()) return -1;
  choice->SetSelection(p);
  selection = choice->GetSelection();
  return selection;
}

SVORN2DBaseStructure* CVORNStructuresControl::GetSelectedStructure() const {
  if (choice == nullptr) return nullptr;
  return list.StructureAt(choice->GetSelection());
}

int CVORNStructuresControl::CountStructures(bool topOnly) const {
  return list.CountStructures(topOnly);
}

int CVORNStructuresControl::Apply() {
  CVORNProgramServices* services = GetProgramServices();
  if (canvas == nullptr || services == nullptr) return 0;
  CVORNStructureViewCalls& view = StructureViewCalls();
  // An empty choice has selection -1 and takes the whole-file branch, like entry 0.
  const int s = selection;
  if (s >= 1) {
    SVORN2DBaseStructure* structure = list.StructureAt(s);
    if (structure == nullptr) return 0;
    // The call takes an array of base entity pointers, so the structure pointer is converted into
    // a one-element array first.
    SVORNBaseEntity* top[1] = {structure};
    view.SetTopStructures(canvas, true, 1, top);
  } else {
    view.SetTopStructures(canvas, true, 0, nullptr);
  }
  if (CVORNSashWindowTop* panel = services->GetFiltersPanel())
    panel->ApplyFilters(canvas, s, IsTopOnly());
  // Comes last so that the view is shown with both the new top list and the filters in place.
  view.ShowChangedTopStructures(canvas);
  return 1;
}

void CVORNStructuresControl::OnFilterClicked(wxCommandEvent&) {
  if (filterBox == nullptr) return;
  if (filterBox->GetValue())
    EnableSelection();
  else
    DisableSelection();
}

void CVORNStructuresControl::OnTopOnlyClicked(wxCommandEvent&) {
  if (topOnlyBox == nullptr) return;
  Fill(topOnlyBox->GetValue());
  if (!live) return;
  // The fill selected "<Whole File>"; the queued selection event applies it once handled.
  selection = -1;
  wxQueueEvent(this, new wxCommandEvent(wxEVT_CHOICE, kChoiceId));
}

void CVORNStructuresControl::OnStructureSelected(wxCommandEvent&) {
  if (choice == nullptr) return;
  const int previous = selection;
  selection = choice->GetSelection();
  if (!live) return;
  // Choosing the current entry again does not apply it a second time, but the focus still goes
  // back to the view.
  if (selection != previous) Apply();
  if (wxWindow* window = StructureViewCalls().GetWindow(canvas)) window->SetFocus();
}
