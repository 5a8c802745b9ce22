// The markup properties panel in the main window's side window.

#include "markup_helper_window.h"

#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/laywin.h>

#include "child_canvas.h"
#include "colour_swatch.h"
#include "enter_text_dialog.h"
#include "markup.h"
#include "markup_text.h"
#include "markup_tool.h"
#include "program_services.h"
#include "prompter.h"

namespace {

wxWindow* SideParent() {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? services->GetSideLayoutWindow() : nullptr;
}

// The order matters: entries 0 to 8 stand at the index equal to their pixel width, and index 9 is
// the custom entry. OnLineWidth and the range check in the constructor both rely on this.
constexpr char const* kWidths[] = {"0 pixel",  "1 pixel",  "2 pixels", "3 pixels", "4 pixels",
                                   "5 pixels", "6 pixels", "7 pixels", "8 pixels", "Custom..."};

}  // namespace

// The ids are repeated as plain numbers where the constructor makes the controls; a changed id
// must change in both places or the control goes dead.
wxBEGIN_EVENT_TABLE(CVORNMarkupHelperWindow, wxPanel)
  EVT_CLOSE(CVORNMarkupHelperWindow::OnClose)
  EVT_BUTTON(1781, CVORNMarkupHelperWindow::OnColourButton)
  EVT_COMBOBOX(1782, CVORNMarkupHelperWindow::OnLineWidth)
  EVT_BUTTON(1800, CVORNMarkupHelperWindow::OnFontButton)
  EVT_BUTTON(1783, CVORNMarkupHelperWindow::OnApply)
  EVT_BUTTON(1784, CVORNMarkupHelperWindow::OnUndo)
  EVT_BUTTON(1786, CVORNMarkupHelperWindow::OnFinalize)
  EVT_BUTTON(1787, CVORNMarkupHelperWindow::OnMove)
  EVT_BUTTON(1788, CVORNMarkupHelperWindow::OnEdit)
  EVT_BUTTON(1789, CVORNMarkupHelperWindow::OnDelete)
wxEND_EVENT_TABLE()

CVORNMarkupHelperWindow::CVORNMarkupHelperWindow(CVORNMarkup* owner, CVORNMarkupBaseEntity* tool,
                                                 CVORNChildCanvas* canvas, int, int flags)
    : wxPanel(SideParent(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              "panel"),
      owner(owner),
      canvas(canvas),
      tool(tool) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  const int sizerFlags = wxALL | wxALIGN_CENTER;
  if (flags & VORN_PANEL_COLOUR) {
    unsigned char rgb[3] = {0, 0, 0};
    // The swatch starts in the tool's present colour, or black without a tool, so the tool must
    // have its colour before the panel is built.
    if (tool != nullptr) tool->GetColour(rgb);
    colourButton = new wxBitmapButton(this, 1781, MakeColourSwatch(30, 12, wxColour(rgb[0], rgb[1], rgb[2])),
                                      wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                                      wxDefaultValidator, "button");
    inner->Add(colourButton, 0, sizerFlags, 5);
  }
  if (flags & VORN_PANEL_WIDTH) {
    wxArrayString labels;
    for (char const* label : kWidths) labels.Add(label);
    widthChoice = new wxComboBox(this, 1782, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 labels, wxCB_DROPDOWN | wxCB_READONLY, wxDefaultValidator,
                                 "comboBox");
    const int index = tool != nullptr ? tool->GetWidthIndex() : 0;
    // An index outside the ten entries selects the first one.
    widthChoice->SetSelection(index >= 0 && index < 10 ? index : 0);
    inner->Add(widthChoice, 0, sizerFlags, 5);
  }
  // One row for each optional button: the flag bit that asks for it, its event id, its label, the
  // member that receives it and whether it starts enabled. Undo, Finalize, Move, Edit and Delete
  // start greyed out and need Switch to enable them.
  struct SButton {
    int bit;
    int id;
    char const* label;
    wxButton** slot;
    bool enabled;
  } buttons[] = {{VORN_PANEL_FONT, 1800, "Font...", &fontButton, true},
                 {VORN_PANEL_APPLY, 1783, "Apply", &applyButton, true},
                 {VORN_PANEL_UNDO, 1784, "Undo", &undoButton, false},
                 {VORN_PANEL_FINALIZE, 1786, "Finalize", &finalizeButton, false},
                 {VORN_PANEL_MOVE, 1787, "Move", &moveButton, false},
                 {VORN_PANEL_EDIT, 1788, "Edit", &editButton, false},
                 {VORN_PANEL_DELETE, 1789, "Delete", &deleteButton, false}};
  for (SButton const& b : buttons) {
    if (!(flags & b.bit)) continue;
    *b.slot = new wxButton(this, b.id, b.label, wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "button");
    if (!b.enabled) (*b.slot)->Disable();
    inner->Add(*b.slot, 0, sizerFlags, 5);
  }
  outer->Add(inner, 0, sizerFlags, 5);
  if (flags & VORN_PANEL_LIST) {
    wxArrayString lines;
    // The heading is an ordinary row of the list box, so it takes index 0.
    lines.Add("Markup Entities");
    listBox = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(120, 360), lines,
                            wxLB_SINGLE | wxLB_HSCROLL | wxVSCROLL, wxDefaultValidator,
                            "listBox");
    outer->Add(listBox, 0, sizerFlags, 5);
  }
  SetAutoLayout(true);
  SetSizer(outer);
  // The panel shrinks to its controls here; ShowPanel later takes this size for the side window.
  outer->Fit(this);
  outer->SetSizeHints(this);
  // Stays hidden until ShowPanel has made room for it in the side window.
  Hide();
}

// Gives the side window only while it is this panel's parent; null tells ShowPanel and OnClose to
// leave the layout alone.
wxSashLayoutWindow* CVORNMarkupHelperWindow::SideWindow() const {
  CVORNProgramServices* services = GetProgramServices();
  wxSashLayoutWindow* side = services != nullptr ? services->GetSideLayoutWindow() : nullptr;
  return side != nullptr && GetParent() == side ? side : nullptr;
}

bool CVORNMarkupHelperWindow::ShowPanel(bool show) {
  wxSashLayoutWindow* side = SideWindow();
  if (side == nullptr) return false;
  if (show) {
    // The side window shows one panel: the newest. Others (of other document windows) hide.
    for (wxWindow* child : side->GetChildren())
      if (child != this && child->IsShown()) child->Hide();
    const wxSize size = GetSize();
    side->SetDefaultSize(size);
    // SetSizer deletes the side window's earlier sizer but not the windows it managed, so hidden
    // panels of other documents live on.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(this, 0, wxALL, 0);
    side->SetAutoLayout(true);
    side->SetSizer(sizer);
    sizer->Fit(side);
    sizer->SetSizeHints(side);
    GetProgramServices()->LayoutSideWindow();
  }
  // Hiding changes only the panel's visibility and leaves the side window's width alone. The
  // result is false also when the panel was already in the wanted state.
  return wxWindow::Show(show);
}

void CVORNMarkupHelperWindow::OnClose(wxCloseEvent&) {
  // The panel outlives its close until the event loop is idle, so a second close event can still
  // arrive, and detaching from the tool may lead back here.
  if (closing) return;
  closing = true;
  if (tool != nullptr) {
    CVORNMarkupBaseEntity* attached = tool;
    // Cleared before the call, so that nothing reached from DetachPanel, and no later handler,
    // uses the tool through this panel.
    tool = nullptr;
    attached->DetachPanel();
  }
  Hide();
  if (wxSashLayoutWindow* side = SideWindow()) {
    // Detach takes the panel out of the sizer without destroying it, so the sizer holds no pointer
    // to a window that is about to go.
    if (wxSizer* sizer = side->GetSizer()) sizer->Detach(this);
    // Width 0 folds the side window away while its height is kept.
    side->SetDefaultSize(wxSize(0, GetSize().GetHeight()));
    GetProgramServices()->LayoutSideWindow();
  }
  // The close may run inside the tool's destructor, inside a handler of this panel: the panel
  // goes once the event loop is idle again.
  if (wxTheApp != nullptr)
    wxTheApp->ScheduleForDestruction(this);
  else
    Destroy();
}

void CVORNMarkupHelperWindow::SetColour(wxColour const& colour) {
  if (tool != nullptr) {
    unsigned char rgb[3] = {colour.Red(), colour.Green(), colour.Blue()};
    tool->SetColour(rgb);
    // The picked colour is also stored as the default, so later tools of this kind start with it.
    tool->StoreDefaults();
  }
  if (colourButton != nullptr) {
    const wxBitmap current = colourButton->GetBitmapLabel();
    // The new swatch copies the size of the old one, so the button keeps its dimensions.
    const int w = current.IsOk() ? current.GetWidth() : 0;
    const int h = current.IsOk() ? current.GetHeight() : 0;
    colourButton->SetBitmapLabel(MakeColourSwatch(w, h, colour));
    colourButton->Refresh();
  }
}

void CVORNMarkupHelperWindow::Redraw() {
  if (canvas != nullptr) canvas->Redraw(false);
}

void CVORNMarkupHelperWindow::OnColourButton(wxCommandEvent&) {
  unsigned char rgb[3] = {0, 0, 0};
  if (tool != nullptr) tool->GetColour(rgb);
  wxColourData data;
  data.SetColour(wxColour(rgb[0], rgb[1], rgb[2]));
  data.SetChooseFull(true);
  wxColourDialog dialog(this, &data);
  dialog.SetTitle("Choose the background color");
  if (dialog.ShowModal() != wxID_OK) return;
  SetColour(dialog.GetColourData().GetColour());
  Redraw();
}

void CVORNMarkupHelperWindow::OnLineWidth(wxCommandEvent&) {
  if (widthChoice == nullptr || tool == nullptr) return;
  const int index = widthChoice->GetSelection();
  // The index is the width itself: choosing "3 pixels" gives index 3 and pen width 3.
  if (index >= 0 && index <= 8) {
    tool->SetWidthIndex(index);
    tool->SetPenWidth(index);
  } else if (index == 9) {
    // Only the index moves to the custom entry; the pen width stays what it was.
    tool->SetWidthIndex(9);
    VORNMessageBox("The feature is not done yet.", "Line Width Custom",
                   wxOK | wxICON_EXCLAMATION, nullptr);
  } else {
    tool->SetWidthIndex(0);
    tool->SetPenWidth(0.0);
  }
  // Tested again because the message box runs its own event loop, in which OnClose may have
  // cleared the tool.
  if (tool != nullptr) tool->StoreDefaults();
  Redraw();
}

// The font dialog of the text tool, opened on its font; the picked font becomes the tool's and
// the defaults. The colour stays the tool's (the toolkit's dialog here has no colour control).
void CVORNMarkupHelperWindow::OnFontButton(wxCommandEvent&) {
  auto* text = dynamic_cast<CVORNMarkupText*>(tool);
  if (text == nullptr) return;
  wxFontDialog dialog(this, VORNMarkupFontDataOf(text->GetFontData()));
  // The tool may have gone while the dialog was open; OnClose then cleared the member, and the
  // local pointer must not be used any more.
  if (dialog.ShowModal() != wxID_OK || tool != text) return;
  SVORNMarkupTextFont picked = VORNMarkupFontOf(dialog.GetFontData());
  // The dialog's font data replaces the tool's whole font record, colour included, so the present
  // colour is put back first.
  picked.colour = text->GetColourValue();
  text->SetFontData(picked);
  text->StoreDefaults();
  Redraw();
}

// This and the following button handlers go through the canvas instead of calling the tool, so a
// button acts on whatever markup the canvas holds at that moment.
void CVORNMarkupHelperWindow::OnApply(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupApply();
}
void CVORNMarkupHelperWindow::OnUndo(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupUndo();
}
void CVORNMarkupHelperWindow::OnFinalize(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupFinalize();
}
void CVORNMarkupHelperWindow::OnMove(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupMove();
}
void CVORNMarkupHelperWindow::OnEdit(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupEdit();
}
void CVORNMarkupHelperWindow::OnDelete(wxCommandEvent&) {
  if (canvas != nullptr) canvas->MarkupDelete();
}

// Accepts null, since a button whose flag was not given may not exist, and skips the repaint when
// the state is already right.
void CVORNMarkupHelperWindow::Switch(wxButton* button, bool enable) {
  if (button == nullptr || button->IsEnabled() == enable) return;
  button->Enable(enable);
  button->Refresh();
}

// Brings the side window in line with the given canvas: its tool's panel is shown, or, when there
// is no such panel, every visible markup panel is hidden and the side window folded.
void VORNShowMarkupPanelOf(CVORNChildCanvas* canvas) {
  CVORNProgramServices* services = GetProgramServices();
  wxSashLayoutWindow* side = services != nullptr ? services->GetSideLayoutWindow() : nullptr;
  if (side == nullptr) return;
  // A missing canvas, controller, tool or panel each ends in a null panel and so takes the folding
  // path below.
  auto* markup = canvas != nullptr ? dynamic_cast<CVORNMarkup*>(canvas->GetMarkupController()) : nullptr;
  CVORNMarkupBaseEntity* tool = markup != nullptr ? markup->GetTool() : nullptr;
  auto* panel = tool != nullptr ? dynamic_cast<CVORNMarkupHelperWindow*>(tool->GetPanel()) : nullptr;
  if (panel != nullptr) {
    // A panel already on screen is left alone, which avoids a needless new layout.
    if (!panel->IsShown()) panel->ShowPanel(true);
    return;
  }
  bool shown = false;
  for (wxWindow* child : side->GetChildren()) {
    if (dynamic_cast<CVORNMarkupHelperWindow*>(child) != nullptr && child->IsShown()) {
      child->Hide();
      shown = true;
    }
  }
  // The width is tested too, so a side window left open with no visible panel is folded as well,
  // while one already at width 0 causes no layout.
  if (shown || side->GetSize().GetWidth() != 0) {
    side->SetDefaultSize(wxSize(0, side->GetSize().GetHeight()));
    services->LayoutSideWindow();
  }
}
