/*
 * Lets the user edit a fill pattern cell by cell in an enlarged grid, inside a modal dialog that
 * also offers twelve standard patterns. The canvas keeps the working pattern as a bitmap: an edit
 * reads it into a CVORNFillPattern, changes that and writes a new bitmap through Replace, which
 * also repaints. The dialog holds its own pattern_, the one it was opened with, and takes over the
 * canvas's pattern only when Run ends with OK. Painting and hit testing both start from the
 * current client size, so a click finds the cell that is drawn there.
 */
#include "fill_editor.h"

#include <vector>

#include "colour_swatch.h"
#include "dialog_buttons.h"

wxBEGIN_EVENT_TABLE(CVORNFillingEditorCanvas, wxScrolledWindow)
  EVT_MOUSE_EVENTS(CVORNFillingEditorCanvas::OnMouse)
wxEND_EVENT_TABLE()

CVORNFillingEditorCanvas::CVORNFillingEditorCanvas(wxWindow* parent, wxPoint const& position,
                                                   wxSize const& size, wxBitmap const& pattern)
    : wxScrolledWindow(parent, wxID_ANY, position, size, wxSUNKEN_BORDER | wxCLIP_CHILDREN),
      pattern_(pattern) {
  SetBackgroundColour(*wxWHITE);
}

CVORNFillingEditorCanvas::~CVORNFillingEditorCanvas() = default;

wxBitmap CVORNFillingEditorCanvas::GetStandardPattern(int k) {
  return VORNMakeFillPatternBitmap(CVORNFillPattern::Standard(k));
}

wxBitmap CVORNFillingEditorCanvas::GetStandardPatternSwatch(int k) {
  // The false keeps the background white, so these pictures do not depend on the program's view
  // background.
  return MakeFillSwatch(24, 24, *wxBLACK, GetStandardPattern(k), false);
}

void CVORNFillingEditorCanvas::SetPattern(wxBitmap const& pattern) {
  pattern_ = pattern;
  Refresh();
}

void CVORNFillingEditorCanvas::Replace(CVORNFillPattern const& pattern) {
  pattern_ = VORNMakeFillPatternBitmap(pattern);
  Refresh();
}

void CVORNFillingEditorCanvas::SetAllPixels(bool set) {
  // Changes a copy read from the bitmap; nothing shows until Replace stores it and asks for a
  // repaint.
  CVORNFillPattern p = VORNReadFillPattern(pattern_);
  p.SetAll(set);
  Replace(p);
}

void CVORNFillingEditorCanvas::OnDraw(wxDC& dc) {
  const CVORNFillPattern p = VORNReadFillPattern(pattern_);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  const int w = p.Width(), h = p.Height();
  // The canvas has been cleared by now, so a pattern whose cells cannot be shown leaves it plain
  // white.
  if (!VORNShowsCells(w, h)) return;
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  const wxSize client = GetClientSize();
  // Indices 0 to w are used: column i lies between xs[i] and xs[i + 1], and xs[w] is the right
  // edge of the grid.
  const std::vector<int> xs = VORNCellBoundaries(client.x, w);
  const std::vector<int> ys = VORNCellBoundaries(client.y, h);
  const wxPoint frame[5] = {{0, 0}, {xs[w], 0}, {xs[w], ys[h]}, {0, ys[h]}, {0, 0}};
  dc.DrawLines(5, frame);
  // Starts at 1 and stops before w because the frame has already drawn the outer lines.
  for (int i = 1; i < w; ++i) dc.DrawLine(xs[i], 0, xs[i], ys[h]);
  for (int j = 1; j < h; ++j) dc.DrawLine(0, ys[j], xs[w], ys[j]);
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) {
      const bool set = p.IsSet(i, j);
      // DrawRectangle outlines with the pen, so pen and brush take the same colour to fill the
      // cell evenly.
      dc.SetPen(set ? *wxBLACK_PEN : *wxWHITE_PEN);
      dc.SetBrush(set ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
      // Stays inside the grid lines: between boundaries 20 and 40 the rectangle starts at 21 and
      // is 19 wide, covering 21 to 39.
      dc.DrawRectangle(xs[i] + 1, ys[j] + 1, xs[i + 1] - xs[i] - 1, ys[j + 1] - ys[j] - 1);
    }
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

void CVORNFillingEditorCanvas::OnMouse(wxMouseEvent& event) {
  bool toggle = false;
  if (event.LeftDown()) {
    toggle = true;
    pressSinceRelease_ = true;
  } else if (event.LeftDClick()) {
    // Makes two quick clicks toggle twice, whichever events the toolkit sends. If the double click
    // replaces the second press, the flag is false after the release and the cell toggles here. If
    // a second press came first, it has already toggled and set the flag, so this event does
    // nothing.
    toggle = !pressSinceRelease_;
  } else if (event.LeftUp()) {
    pressSinceRelease_ = false;
  }
  // Skipped before any return, so the default mouse handling still runs whether or not a cell
  // toggles.
  event.Skip();
  if (!toggle) return;
  CVORNFillPattern p = VORNReadFillPattern(pattern_);
  const wxSize client = GetClientSize();
  int column = 0, row = 0;
  // A point that hits no cell leaves the pattern unchanged and causes no repaint.
  if (!VORNHitCell(p.Width(), p.Height(), client.x, client.y, event.GetX(), event.GetY(), column,
                   row)) {
    return;
  }
  p.Toggle(column, row);
  Replace(p);
}

// The range covers twelve ids, the first up to the first + 11, and must match the loop in the
// constructor that creates the buttons.
wxBEGIN_EVENT_TABLE(CVORNFillingEditorFrame, wxDialog)
  EVT_COMMAND_RANGE(CVORNFillingEditorFrame::kStandardPatternId,
                    CVORNFillingEditorFrame::kStandardPatternId + 11, wxEVT_BUTTON,
                    CVORNFillingEditorFrame::OnStandardPattern)
  EVT_BUTTON(CVORNFillingEditorFrame::kRestoreId, CVORNFillingEditorFrame::OnRestore)
  EVT_BUTTON(CVORNFillingEditorFrame::kAllOnId, CVORNFillingEditorFrame::OnAllOn)
  EVT_BUTTON(CVORNFillingEditorFrame::kAllOffId, CVORNFillingEditorFrame::OnAllOff)
wxEND_EVENT_TABLE()

CVORNFillingEditorFrame::CVORNFillingEditorFrame(wxWindow* parent, wxWindowID id,
                                                 wxBitmap const& pattern)
    : wxDialog(parent, id, "Create your fill pattern"), pattern_(pattern) {
  const CVORNFillPattern p = VORNReadFillPattern(pattern);
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  // Each pattern pixel gets about 20 screen pixels: an 8 x 8 pattern asks for a canvas of 165 x
  // 165.
  canvas_ = new CVORNFillingEditorCanvas(this, wxDefaultPosition,
                                         wxSize(p.Width() * 20 + 5, p.Height() * 20 + 5), pattern);
  row->Add(canvas_, 0, wxALL | wxALIGN_CENTER, 5);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Standard patterns");
  auto* grid = new wxGridSizer(4, 3, 5, 5);
  for (int k = 0; k < 12; ++k)
    grid->Add(new wxBitmapButton(group->GetStaticBox(), kStandardPatternId + k,
                                 MakePatternButtonBitmap(k)));
  group->Add(grid, 0, wxALL | wxALIGN_CENTER, 5);
  row->Add(group, 0, wxALL | wxALIGN_CENTER, 5);
  top->Add(row, 0, wxALL | wxALIGN_CENTER, 5);

  auto* edits = new wxBoxSizer(wxHORIZONTAL);
  edits->Add(new wxButton(this, kRestoreId, "Restore"), 0, wxALL, 5);
  edits->Add(new wxButton(this, kAllOnId, "All On"), 0, wxALL, 5);
  edits->Add(new wxButton(this, kAllOffId, "All Off"), 0, wxALL, 5);
  top->Add(edits, 0, wxALL | wxALIGN_CENTER, 5);

  auto* answers = new wxBoxSizer(wxHORIZONTAL);
  answers->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "OK")), 0, wxALL, 5);
  answers->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
  top->Add(answers, 0, wxALL | wxALIGN_CENTER, 5);

  SetSizerAndFit(top);
  SetMinSize(GetSize());
  Centre(wxBOTH);
}

CVORNFillingEditorFrame::~CVORNFillingEditorFrame() = default;

wxBitmap CVORNFillingEditorFrame::MakePatternButtonBitmap(int k) {
  return CVORNFillingEditorCanvas::GetStandardPatternSwatch(k);
}

bool CVORNFillingEditorFrame::Run() {
  if (ShowModal() != wxID_OK) return false;
  // The only change to pattern_ after construction; on any other end it keeps the pattern the
  // dialog was opened with.
  pattern_ = canvas_->GetPattern();
  return true;
}

void CVORNFillingEditorFrame::OnStandardPattern(wxCommandEvent& event) {
  // The distance from the first id is the pattern number: kStandardPatternId + 3 loads pattern 3.
  // It replaces the working pattern as a whole.
  canvas_->SetPattern(CVORNFillingEditorCanvas::GetStandardPattern(event.GetId() -
                                                                   kStandardPatternId));
}

// Edits do not reach pattern_ while the dialog is open, so this goes back to the opening pattern
// however many changes were made.
void CVORNFillingEditorFrame::OnRestore(wxCommandEvent&) { canvas_->SetPattern(pattern_); }

void CVORNFillingEditorFrame::OnAllOn(wxCommandEvent&) { canvas_->SetAllPixels(true); }

void CVORNFillingEditorFrame::OnAllOff(wxCommandEvent&) { canvas_->SetAllPixels(false); }
