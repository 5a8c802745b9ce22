/*
 * Builds the filter strip and keeps three things in step: the spin controls, the main frame's two
 * filter values, and the structure choice of the attached view. Attaching a canvas passes it, with
 * its view number, to the choice memory, which drives the structures control through a small
 * adapter. Spin changes go straight into the main frame, and Apply stores them again before
 * queuing a refresh. Showing, hiding and resizing only set a default height, which takes effect
 * when the MDI frame is next laid out.
 */
#include "sash_window_top.h"

#include <wx/scrolwin.h>

#include "child_frame.h"
#include "parent_frame.h"
#include "quillon_app.h"
#include "structure_view_calls.h"
#include "structures_control.h"

namespace {

constexpr int kMinEntitySizeId = 1902;
constexpr int kMaxDepthId = 1903;
constexpr int kApplyId = 1904;
constexpr int kRefreshCommand = 1100;
constexpr int kSpinMaximum = 9999;

// The structures control as the choice memory drives it.
class CControlChooser : public CVORNStructureChooser {
 public:
  // Holds a reference, not ownership: the control must outlive the chooser. Callers here make one
  // on the stack for a single call into the memory.
  explicit CControlChooser(CVORNStructuresControl& control) : control(control) {}
  void BindView(CVORNChildCanvas* canvas) override { control.SetDocument(canvas, true); }
  bool IsTopOnly() override { return control.IsTopOnly(); }
  void SetTopOnly(bool topOnly) override { control.SetTopOnly(topOnly); }
  void Fill(bool topOnly) override { control.Fill(topOnly); }
  int SelectStructure(int position) override { return control.SelectStructure(position); }
  void Clear() override { control.Clear(); }

 private:
  CVORNStructuresControl& control;
};

wxSpinCtrl* MakeSpin(wxWindow* parent, int id) {
  auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 0, 100, 0, "wxSpinCtrl");
  // The toolkit's spin controls need more than a fixed pixel width for four digits; the height
  // stays the toolkit's own, which it never lets go below its minimum.
  spin->SetInitialSize(wxSize(spin->GetSizeFromText("9999").x, -1));
  // Replaces the 0 to 100 range given to the constructor. The width above is measured for four
  // digits, so a larger maximum needs a longer sample text there too.
  spin->SetRange(0, kSpinMaximum);
  return spin;
}

}  // namespace

wxBEGIN_EVENT_TABLE(CVORNSashWindowTop, wxSashLayoutWindow)
  EVT_SPINCTRL(kMinEntitySizeId, CVORNSashWindowTop::OnMinEntitySize)
  EVT_SPINCTRL(kMaxDepthId, CVORNSashWindowTop::OnMaxHierarchyDepth)
  EVT_BUTTON(kApplyId, CVORNSashWindowTop::OnApply)
  EVT_SIZE(CVORNSashWindowTop::OnSize)
wxEND_EVENT_TABLE()

CVORNSashWindowTop::CVORNSashWindowTop(CVORNParentFrame* frame)
    : wxSashLayoutWindow(frame, 1900, wxDefaultPosition, wxDefaultSize,
                         wxSW_3D | wxNO_BORDER | wxCLIP_CHILDREN, "layoutWindow"),
      parentFrame(frame) {
  panel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxSUNKEN_BORDER, "panel");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // No view exists yet, hence the two nulls; BindView supplies the canvas later.
  structuresControl = new CVORNStructuresControl(
      panel, nullptr, nullptr,
      VORN_STRUCTURES_ENABLED | VORN_STRUCTURES_APERTURES_LABEL | VORN_STRUCTURES_LIVE);
  row->Add(structuresControl, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);

  auto* filters = new wxStaticBoxSizer(
      new wxStaticBox(panel, wxID_ANY, "Filters", wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
      wxHORIZONTAL);
  wxStaticBox* box = filters->GetStaticBox();
  // A border of 3 and an Apply button as wide as its text keep the whole strip within a main
  // window of the default width (960 pixels).
  auto addToFilters = [&](wxWindow* w) { filters->Add(w, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3); };
  addToFilters(new wxStaticText(box, wxID_ANY, "Min Entity Size:", wxDefaultPosition,
                                wxDefaultSize, 0, "staticText"));
  minEntitySizeSpin = MakeSpin(box, kMinEntitySizeId);
  addToFilters(minEntitySizeSpin);
  addToFilters(new wxStaticText(box, wxID_ANY, "Max Hierarchy Depth:", wxDefaultPosition,
                                wxDefaultSize, 0, "staticText"));
  maxDepthSpin = MakeSpin(box, kMaxDepthId);
  addToFilters(maxDepthSpin);
  applyButton = new wxButton(box, kApplyId, "Apply", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                             wxDefaultValidator, "button");
  addToFilters(applyButton);
  row->Add(filters, 0, wxALIGN_CENTER_VERTICAL);
  // Needs both spin controls to exist. If the main frame is not yet available, both start at 0,
  // and AttachCanvas loads the real values later.
  LoadSpinValues();

  panel->SetSizer(row);
  row->Fit(panel);
  row->SetSizeHints(panel);
  auto* outer = new wxBoxSizer(wxHORIZONTAL);
  // Proportion 0 for now, so that Fit measures the controls' natural size. The fitted width and
  // height must be read before the panel is allowed to stretch, since later decisions about the
  // scroll bar compare against them.
  outer->Add(panel, 0);
  SetSizer(outer);
  outer->Fit(this);
  const wxSize fitted = panel->GetSize();
  fittedWidth = fitted.GetWidth();
  fittedHeight = fitted.GetHeight();
  // The panel spans the strip; a main frame narrower than the controls scrolls them sideways.
  outer->GetItem(panel)->SetProportion(1);
  outer->GetItem(panel)->SetFlag(wxEXPAND);
  // Scrolls sideways in steps of 10 pixels; the 0 turns vertical scrolling off.
  panel->SetScrollRate(10, 0);
  panel->ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_NEVER);

  SetAlignment(wxLAYOUT_TOP);
  SetOrientation(wxLAYOUT_HORIZONTAL);
  SetStripHeight(fittedHeight);
}

// Records the height and offers it to the layout algorithm, but moves nothing itself: a caller
// that wants the change on screen must run a layout afterwards.
void CVORNSashWindowTop::SetStripHeight(int height) {
  defaultHeight = height;
  SetDefaultSize(wxSize(fittedWidth, height));
}

CVORNSashWindowTop::~CVORNSashWindowTop() {
  // The child control still exists here, because the base class destroys child windows only after
  // this body has run.
  if (structuresControl != nullptr) structuresControl->Clear();
}

CVORNParentFrame* CVORNSashWindowTop::MainFrame() const { return GetMainFrame(); }

void CVORNSashWindowTop::LoadSpinValues() {
  CVORNParentFrame* frame = MainFrame();
  minEntitySizeSpin->SetValue(frame != nullptr ? frame->entityPixelThreshold : 0);
  maxDepthSpin->SetValue(frame != nullptr ? frame->maxStructureDepth : 0);
}

// With controls 900 wide and 40 high and a scroll bar 17 high, a client width of 800 gives 57,
// while 900 or more gives 40.
int CVORNSashWindowTop::ShownHeight() const {
  const bool narrow = parentFrame != nullptr && parentFrame->GetClientSize().x < fittedWidth;
  return fittedHeight + (narrow ? wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, panel) : 0);
}

void CVORNSashWindowTop::OnSize(wxSizeEvent& event) {
  // Lets the base class handle the size event as well; without it the sash window would not
  // arrange its contents.
  event.Skip();
  // The sideways scroll bar of a narrow frame takes room of its own below the controls.
  if (parentFrame == nullptr || !parentFrame->filtersShown) return;
  const int height = ShownHeight();
  // Ends the cycle: the layout below can resize the strip and raise another size event, which
  // finds the height already right and stops here.
  if (defaultHeight == height) return;
  SetStripHeight(height);
  // Deferred so that the frame is not laid out from inside a size event that may itself come from
  // a layout. The call is queued on this window and is dropped if the window is destroyed first.
  CallAfter([this] {
    wxLayoutAlgorithm layout;
    layout.LayoutMDIFrame(parentFrame);
  });
}

bool CVORNSashWindowTop::ToggleShown(bool& shown) {
  if (panel == nullptr) return false;
  // Hiding means a height of 0, not destroying or emptying anything, so the controls keep their
  // contents until the strip is shown again.
  SetStripHeight(shown ? 0 : ShownHeight());
  if (parentFrame != nullptr) {
    wxLayoutAlgorithm layout;
    layout.LayoutMDIFrame(parentFrame);
  }
  shown = !shown;
  return true;
}

bool CVORNSashWindowTop::AttachCanvas(CVORNChildCanvas* canvas) {
  if (canvas == nullptr) {
    if (structuresControl != nullptr) {
      CControlChooser chooser(*structuresControl);
      // Also unbinds the control, so nothing can reach a document that may be gone.
      memory.Detach(chooser);
    }
  } else {
    SwitchToCanvas(canvas);
  }
  EnableStructureChoice(canvas != nullptr);
  // The check matters because LoadSpinValues writes zeros when there is no main frame; skipping it
  // keeps the numbers now shown.
  if (MainFrame() != nullptr) LoadSpinValues();
  return true;
}

bool CVORNSashWindowTop::SwitchToCanvas(CVORNChildCanvas* canvas) {
  if (canvas == nullptr || structuresControl == nullptr) return false;
  CVORNStructureViewCalls& view = StructureViewCalls();
  CControlChooser chooser(*structuresControl);
  // The memory gets the view number as well as the canvas, since choices are kept by number. The
  // third argument tells it whether the view has a document yet.
  return memory.SwitchTo(canvas, view.GetViewId(canvas),
                         view.GetApplicationInterface(canvas) != nullptr, chooser);
}

// Concerns the structure choice only, despite the name; the entity size and depth filters travel
// through OnApply.
bool CVORNSashWindowTop::ApplyFilters(CVORNChildCanvas* canvas, int structureIndex,
                                      bool topOnly) {
  if (canvas == nullptr) return false;
  // The strip always has its control (made in the constructor).
  CControlChooser chooser(*structuresControl);
  return memory.Apply(canvas, StructureViewCalls().GetViewId(canvas), structureIndex, topOnly,
                      chooser);
}

SVORN2DBaseStructure* CVORNSashWindowTop::GetSelectedStructure() const {
  return structuresControl != nullptr ? structuresControl->GetSelectedStructure() : nullptr;
}

void CVORNSashWindowTop::EnableStructureChoice(bool enable) {
  if (structuresControl == nullptr) return;
  if (enable)
    structuresControl->EnableSelection();
  else
    structuresControl->DisableSelection();
}

// Empties the control alone. The remembered choices stay in memory, so a later SwitchToCanvas can
// still use them.
bool CVORNSashWindowTop::ClearStructures() {
  if (structuresControl == nullptr) return false;
  structuresControl->Clear();
  return true;
}

bool CVORNSashWindowTop::HasActiveDocumentWindow() const {
  CVORNParentFrame* frame = MainFrame();
  return frame != nullptr && frame->GetActiveDocumentWindow() != nullptr;
}

// Stores the value at once but requests no redraw; that waits for Apply.
void CVORNSashWindowTop::OnMinEntitySize(wxSpinEvent&) {
  if (CVORNParentFrame* frame = MainFrame())
    frame->entityPixelThreshold = minEntitySizeSpin->GetValue();
}

void CVORNSashWindowTop::OnMaxHierarchyDepth(wxSpinEvent&) {
  if (CVORNParentFrame* frame = MainFrame()) frame->maxStructureDepth = maxDepthSpin->GetValue();
}

void CVORNSashWindowTop::OnApply(wxCommandEvent&) {
  CVORNParentFrame* frame = MainFrame();
  if (frame != nullptr) {
    // Read again from the controls because a number typed into a field need not have raised a spin
    // event before the button was pressed.
    frame->entityPixelThreshold = minEntitySizeSpin->GetValue();
    frame->maxStructureDepth = maxDepthSpin->GetValue();
  }
  // A true result also proves that frame is not null. The queue takes ownership of the event and
  // delivers it later, so the status update below runs before the refresh does.
  if (HasActiveDocumentWindow())
    wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, kRefreshCommand));
  if (frame != nullptr) frame->UpdateFilterStatus();
}
