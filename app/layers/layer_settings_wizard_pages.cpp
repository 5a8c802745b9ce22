/*
 * Builds the wizard's pages and turns edits in their controls into changes of the wizard's
 * records. On the two settings pages RefreshRows fills ten fixed rows from the records starting at
 * firstShown; a handler goes back from control id to row to record, changes a copy and stores it.
 * Pages 2 and 3 override the row methods for their own columns and then call the base. The filling
 * flag tells values set by the program from user input, and choosing keeps a second dialog from
 * opening. Pages 1 and 4 have no scroll window, which turns the row methods off for them.
 */
#include <wx/colordlg.h>
#include <wx/statbox.h>

#include <algorithm>

#include "classic_scrollbars.h"
#include "colour_swatch.h"
#include "file_dialogs.h"
#include "fill_editor.h"
#include "fill_pattern.h"
#include "layer_settings_file.h"
#include "layer_settings_rules.h"
#include "layer_settings_wizard.h"
#include "layer_settings_wizard_rules.h"
#include "new_layer_dialog.h"
#include "new_layer_fields.h"
#include "program_services.h"
#include "prompter.h"

namespace {

// The size of the starting swatches. FillRow later redraws at the size of the bitmap a button
// already holds, so a change here carries through.
constexpr int kSwatchWidth = 30;
constexpr int kSwatchHeight = 14;

wxColour ToColour(SVORNColour const& c) { return wxColour(c.r, c.g, c.b); }

// Where both Browse dialogs start; empty without program services.
wxString LastFilePath() {
  CVORNProgramServices* services = GetProgramServices();
  return services != nullptr ? services->GetLiveSettings().lastFilePath : wxString();
}

wxStaticText* HeaderText(wxWindow* parent, wxString const& text) {
  return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                          "staticText");
}

}  // namespace

// The first page's filter keeps its own spelling of the file kind.
const char kVORNWizardLoadWildcard[] = "Layer Settings file(*.lsm)|*.lsm;*.LSM|Any file (*.*)|*";
// A const array at namespace scope would be local to its source file; the extern declaration in
// the included header makes these two visible to the wizard's own code.
const char kVORNWrongFileInvalid[] = "File seems to be invalid.\nPlease select another file.";
const char kVORNWrongFileEmpty[] =
    "File seems to be empty or invalid.\nPlease select another file.";

// The ten controls of one column of the rows, for one event type.
#define VORN_ROW_COLUMN(first, type, handler)                                        \
  EVT_COMMAND_RANGE(CVORNLayerSettingsWizardPage::first,                              \
                    CVORNLayerSettingsWizardPage::first + CVORNLayerSettingsWizardPage::kRows - 1, \
                    type, handler)

// --- the scroll window

wxBEGIN_EVENT_TABLE(CVORNLayerSettingsWizardPageScrollWindow, wxWindow)
  EVT_SCROLLWIN(CVORNLayerSettingsWizardPageScrollWindow::OnScroll)
  EVT_SCROLL(CVORNLayerSettingsWizardPageScrollWindow::OnCommandScroll)
wxEND_EVENT_TABLE()

CVORNLayerSettingsWizardPageScrollWindow::CVORNLayerSettingsWizardPageScrollWindow(
    CVORNLayerSettingsWizardPage* page)
    // The bar stays on view while every record fits, as a disabled bar.
    : wxWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxVSCROLL | wxALWAYS_SHOW_SB | wxBORDER_NONE, "panel"),
      page(page) {
  gtkstyle::UseClassicScrollBars(GetHandle());
  // The width is that of a system scroll bar; the height of -1 is left to the sizer, which
  // stretches the window beside the rows.
  SetMinSize(wxSize(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), -1));
  // Range and thumb are both ten, so there is nothing to scroll until WriteScrollBar sets the real
  // range.
  SetScrollbar(wxVERTICAL, 0, CVORNLayerSettingsWizardPage::kRows,
               CVORNLayerSettingsWizardPage::kRows);
}

void CVORNLayerSettingsWizardPageScrollWindow::OnScroll(wxScrollWinEvent& event) {
  if (page != nullptr) page->OnScroll(event);
}

// Refills the rows from the unchanged firstShown; moving the list is the work of the window scroll
// events above.
void CVORNLayerSettingsWizardPageScrollWindow::OnCommandScroll(wxScrollEvent&) {
  if (page != nullptr) page->RefreshRows(false);
}

// --- the page base

wxIMPLEMENT_DYNAMIC_CLASS(CVORNLayerSettingsWizardPage, wxWizardPage);

// Number columns listen to both the spin and the text event, so arrow clicks and typing are stored
// alike. A column takes ten ids from its base, for example 3100 to 3109 for the colour buttons,
// and a new column's base must keep clear of the ranges in use. The tables of the derived pages
// fall back to this one for the shared columns.
wxBEGIN_EVENT_TABLE(CVORNLayerSettingsWizardPage, wxWizardPage)
  EVT_MENU(CVORNLayerSettingsWizardPage::kRefreshCommand, CVORNLayerSettingsWizardPage::OnRefresh)
  EVT_SCROLL(CVORNLayerSettingsWizardPage::OnCommandScroll)
  EVT_SCROLLWIN(CVORNLayerSettingsWizardPage::OnScroll)
  VORN_ROW_COLUMN(kFileNumberId, wxEVT_SPINCTRL, CVORNLayerSettingsWizardPage::OnFileNumber)
  VORN_ROW_COLUMN(kFileNumberId, wxEVT_TEXT, CVORNLayerSettingsWizardPage::OnFileNumber)
  VORN_ROW_COLUMN(kColourId, wxEVT_BUTTON, CVORNLayerSettingsWizardPage::OnColourButton)
  VORN_ROW_COLUMN(kFillId, wxEVT_BUTTON, CVORNLayerSettingsWizardPage::OnFillButton)
  VORN_ROW_COLUMN(kVisibilityId, wxEVT_CHECKBOX, CVORNLayerSettingsWizardPage::OnVisibility)
  VORN_ROW_COLUMN(kDeleteId, wxEVT_BUTTON, CVORNLayerSettingsWizardPage::OnDeleteRow)
  EVT_BUTTON(CVORNLayerSettingsWizardPage::kCreateLayerId, CVORNLayerSettingsWizardPage::OnCreateLayer)
  EVT_BUTTON(CVORNLayerSettingsWizardPage::kAllOnId, CVORNLayerSettingsWizardPage::OnAllOn)
  EVT_BUTTON(CVORNLayerSettingsWizardPage::kAllOffId, CVORNLayerSettingsWizardPage::OnAllOff)
wxEND_EVENT_TABLE()

CVORNLayerSettingsWizardPage::CVORNLayerSettingsWizardPage() = default;

CVORNLayerSettingsWizardPage::CVORNLayerSettingsWizardPage(CVORNLayerSettingsWizard* wizard,
                                                           int pageNumber)
    : wxWizardPage(wizard), wizard(wizard), pageNumber(pageNumber) {}

CVORNLayerSettingsWizardPage::~CVORNLayerSettingsWizardPage() = default;

// The page knows no neighbours itself: the wizard works them out from the current choice, mode and
// active window at each call.
wxWizardPage* CVORNLayerSettingsWizardPage::GetPrev() const {
  return wizard != nullptr ? wizard->GetPrevPage(pageNumber) : nullptr;
}

wxWizardPage* CVORNLayerSettingsWizardPage::GetNext() const {
  return wizard != nullptr ? wizard->GetNextPage(pageNumber) : nullptr;
}

// The single path from records to controls. FillRow, EnableRow and DisableRow are virtual, so a
// call on the base also fills the columns that page 2 or 3 adds.
bool CVORNLayerSettingsWizardPage::RefreshRows(bool updateScrollBar) {
  if (scrollBarWindow == nullptr || wizard == nullptr) return false;
  const int count = static_cast<int>(wizard->records.size());
  const SVORNRowWindow window = VORNRowWindow(count, firstShown);
  if (!window.ok) return false;
  // The loop covers the unused rows too. With three used rows, rows 0 to 2 show records and are
  // enabled, while rows 3 to 9 get the default record and are disabled, so no value of a removed
  // record stays on show.
  for (int r = 0; r < kRows; ++r) {
    FillRow(r, window.first + r);
    if (r < window.used) {
      EnableRow(r);
    } else {
      DisableRow(r);
    }
  }
  // OnScroll passes false because it has already set firstShown and written the bar itself.
  if (updateScrollBar) {
    firstShown = window.first;
    WriteScrollBar();
  }
  return true;
}

void CVORNLayerSettingsWizardPage::WriteScrollBar() {
  if (scrollBarWindow == nullptr) return;
  const int count = wizard != nullptr ? static_cast<int>(wizard->records.size()) : 0;
  scrollBarWindow->SetScrollbar(wxVERTICAL, firstShown, kRows, VORNScrollRange(count), true);
  scrollBarWindow->Show();
}

// The result is a copy, so showing a row cannot alter the list, and a row past the end needs no
// record added for it.
CVORNLayerDisplaySettings CVORNLayerSettingsWizardPage::ShownRecord(int recordIndex) const {
  if (wizard != nullptr && recordIndex >= 0 &&
      recordIndex < static_cast<int>(wizard->records.size())) {
    return wizard->records[recordIndex];
  }
  CVORNLayerDisplaySettings record;  // black, solid fill
  record.hasColour = true;
  record.hasBrush = true;
  return record;
}

bool CVORNLayerSettingsWizardPage::FillRow(unsigned row, int recordIndex) {
  if (row >= kRows) return false;
  const CVORNLayerDisplaySettings record = ShownRecord(recordIndex);
  // Setting a control can raise the same event as a user's edit. Without this flag a handler would
  // take the value being shown for input and write it into the record, clamped or half updated.
  filling = true;
  if (wxSpinCtrl* spin = fileNumberCtrls[row]) {
    // The stored file number counts from 0 and the shown one from 1, so fileId 0 appears as 1. The
    // clamp affects the display; the record keeps its value until the user edits the field.
    spin->SetValue(std::clamp(record.fileId + 1, kVORNNewLayerFileMin, kVORNNewLayerFileMax));
    spin->Refresh();
  }
  const wxColour colour = ToColour(record.colour);
  if (wxBitmapButton* button = colourButtons[row]) {
    // The size comes from the bitmap already on the button, so repeated refreshes keep the
    // button's dimensions.
    const wxSize size = button->GetBitmapLabel().GetSize();
    button->SetBitmapLabel(MakeColourSwatch(size.x, size.y, colour));
    button->Refresh();
  }
  if (wxBitmapButton* button = fillButtons[row]) {
    const wxSize size = button->GetBitmapLabel().GetSize();
    // The fill swatch is drawn in the layer's colour, which is why a new colour has to repaint
    // both buttons.
    button->SetBitmapLabel(MakeFillSwatch(size.x, size.y, colour,
                                          VORNMakeFillPatternBitmap(VORNPatternOfBrush(record.brush)),
                                          true));
    button->Refresh();
  }
  if (wxCheckBox* check = visibleChecks[row]) {
    check->SetValue(record.visible);
    check->Refresh();
  }
  filling = false;
  return true;
}

namespace {

template <class T>
void EnableControl(T* control, bool enable) {
  // A page may lack a column, or have no rows at all; its array entries are then null and are
  // passed over.
  if (control == nullptr) return;
  control->Enable(enable);
  control->Refresh();
}

}  // namespace

// Handles the shared columns. Overrides switch their own controls first and finish with this
// method, so that the whole row changes together.
bool CVORNLayerSettingsWizardPage::EnableRow(unsigned row) {
  if (row >= kRows) return false;
  EnableControl(fileNumberCtrls[row], true);
  EnableControl(colourButtons[row], true);
  EnableControl(fillButtons[row], true);
  EnableControl(visibleChecks[row], true);
  EnableControl(deleteButtons[row], true);
  return true;
}

// A disabled row stays visible but greyed out, which keeps the grid's layout the same for any
// number of records.
bool CVORNLayerSettingsWizardPage::DisableRow(unsigned row) {
  if (row >= kRows) return false;
  EnableControl(fileNumberCtrls[row], false);
  EnableControl(colourButtons[row], false);
  EnableControl(fillButtons[row], false);
  EnableControl(visibleChecks[row], false);
  EnableControl(deleteButtons[row], false);
  return true;
}

void CVORNLayerSettingsWizardPage::OnScroll(wxScrollWinEvent& event) {
  if (scrollBarWindow == nullptr || wizard == nullptr) return;
  if (event.GetOrientation() != wxVERTICAL) return;
  const wxEventType type = event.GetEventType();
  // The thumb request is the default because tracking and releasing the thumb share it; the last
  // branch below drops event types that are none of the listed ones.
  eVORNScrollRequest request = VORN_SCROLL_THUMB;
  if (type == wxEVT_SCROLLWIN_LINEUP) {
    request = VORN_SCROLL_LINE_UP;
  } else if (type == wxEVT_SCROLLWIN_LINEDOWN) {
    request = VORN_SCROLL_LINE_DOWN;
  } else if (type == wxEVT_SCROLLWIN_PAGEUP) {
    request = VORN_SCROLL_PAGE_UP;
  } else if (type == wxEVT_SCROLLWIN_PAGEDOWN) {
    request = VORN_SCROLL_PAGE_DOWN;
  } else if (type == wxEVT_SCROLLWIN_TOP) {
    request = VORN_SCROLL_TOP;
  } else if (type == wxEVT_SCROLLWIN_BOTTOM) {
    request = VORN_SCROLL_BOTTOM;
  } else if (type != wxEVT_SCROLLWIN_THUMBTRACK && type != wxEVT_SCROLLWIN_THUMBRELEASE) {
    return;
  }
  // The step starts from the page's own firstShown, not from the bar, which the toolkit may have
  // moved already. The event position is passed along for thumb moves.
  firstShown = VORNScrollStep(firstShown, static_cast<int>(wizard->records.size()), request,
                              event.GetPosition());
  // The bar is written before the rows are filled, so RefreshRows can leave it alone.
  WriteScrollBar();
  RefreshRows(false);
}

void CVORNLayerSettingsWizardPage::OnCommandScroll(wxScrollEvent&) { RefreshRows(false); }

void CVORNLayerSettingsWizardPage::OnRefresh(wxCommandEvent&) { RefreshRows(true); }

// Undoes the id arithmetic of the controls: with first 3100, id 3107 is row 7, while 3150 belongs
// to another column and gives -1.
int CVORNLayerSettingsWizardPage::RowOf(int id, int first) {
  return id >= first && id < first + kRows ? id - first : -1;
}

// Row handlers rely on this test before they index records or a control array. With 12 records and
// number 10 shown first, row 1 is record 11 and row 2 has none. It also answers -1 while a page is
// still being built, since the scroll window does not exist yet.
int CVORNLayerSettingsWizardPage::RecordOfRow(int row) const {
  if (row < 0 || scrollBarWindow == nullptr || wizard == nullptr) return -1;
  return VORNRowRecord(static_cast<int>(wizard->records.size()), firstShown, row);
}

// The index is tested again because a colour chooser or fill editor may have run since the handler
// looked it up.
void CVORNLayerSettingsWizardPage::Store(int index, CVORNLayerDisplaySettings const& record) {
  if (wizard == nullptr || index < 0 || index >= static_cast<int>(wizard->records.size())) return;
  wizard->records[index] = record;
}

bool CVORNLayerSettingsWizardPage::RefuseLongTyping(wxTextCtrl* ctrl, wxString& held) {
  const wxString text = ctrl->GetValue();
  // Growth is refused, not length alone. If the limit is L and a loaded name has L + 5 characters,
  // deleting one leaves L + 4, which is still too long but shorter than held and so accepted; the
  // user can work such a name down. Typing one more character instead puts the held text back.
  if (text.length() > static_cast<size_t>(kVORNNewLayerTextMax) && text.length() > held.length()) {
    filling = true;
    ctrl->ChangeValue(held);
    ctrl->SetInsertionPointEnd();
    filling = false;
    return true;
  }
  // Accepted text becomes the measure for the next change, so held must follow the field at each
  // edit.
  held = text;
  return false;
}

// Shared by the number columns, which differ just in the store function. That function puts the
// value into the record copy and returns the number the control should show.
void CVORNLayerSettingsWizardPage::StoreSpin(int row, wxSpinCtrl* spin, FSpinStore store) {
  if (filling) return;
  const int index = RecordOfRow(row);
  if (index < 0 || spin == nullptr) return;
  CVORNLayerDisplaySettings record = wizard->records[index];
  const int typed = VORNTypedSpinValue(spin);
  const int shown = store(typed, record);
  // A value that was accepted as typed is not set again, which leaves the field undisturbed while
  // the user types. When it differs, filling keeps the correction from coming back here as a new
  // edit.
  if (shown != typed) {
    filling = true;
    spin->SetValue(shown);
    filling = false;
  }
  Store(index, record);
}

void CVORNLayerSettingsWizardPage::OnFileNumber(wxCommandEvent& event) {
  const int row = RowOf(event.GetId(), kFileNumberId);
  // The row is tested before the call because fileNumberCtrls[row] is read to pass the argument,
  // earlier than the checks inside StoreSpin.
  if (row >= 0) StoreSpin(row, fileNumberCtrls[row], VORNNewLayerFileNumber);
}

void CVORNLayerSettingsWizardPage::OnColourButton(wxCommandEvent& event) {
  // While one dialog is open, choosing blocks the other buttons that open one, and Delete as well,
  // so the index taken below keeps pointing at the same record.
  if (filling || choosing) return;
  const int row = RowOf(event.GetId(), kColourId);
  const int index = RecordOfRow(row);
  if (index < 0) return;
  CVORNLayerDisplaySettings record = wizard->records[index];
  choosing = true;
  wxColourData data;
  data.SetChooseFull(true);
  data.SetColour(ToColour(record.colour));
  wxColourDialog dialog(this, &data);
  dialog.SetTitle("Choose the layer color");
  const bool ok = dialog.ShowModal() == wxID_OK;
  // Reset before the cancel test; otherwise a cancelled dialog would leave the page's dialog
  // buttons dead.
  choosing = false;
  if (!ok) return;
  const wxColour chosen = dialog.GetColourData().GetColour();
  const SVORNColour colour{chosen.Red(), chosen.Green(), chosen.Blue(), chosen.IsOk()};
  // The rule works on the copy. When it reports false, the stored record and the swatches stay as
  // they are.
  if (!VORNChooseRowColour(record, colour)) return;
  Store(index, record);
  // Refilling the row repaints the colour swatch and the fill swatch, since the pattern is drawn
  // in the new colour.
  FillRow(row, index);
}

void CVORNLayerSettingsWizardPage::OnFillButton(wxCommandEvent& event) {
  if (filling || choosing) return;
  const int row = RowOf(event.GetId(), kFillId);
  const int index = RecordOfRow(row);
  if (index < 0) return;
  CVORNLayerDisplaySettings record = wizard->records[index];
  choosing = true;
  uint8_t rows[8];
  bool accepted = false;
  {
    // The editor starts from the record's current brush turned into a pattern bitmap. The
    // enclosing block destroys it before choosing is reset and the record is stored.
    CVORNFillingEditorFrame editor(this, wxID_ANY,
                                   VORNMakeFillPatternBitmap(VORNPatternOfBrush(record.brush)));
    // The pattern is read after an accepted run alone, and rows counts as filled if ToRows
    // succeeds. Either failure leaves accepted false, so the uninitialised rows array is not used.
    accepted = editor.Run() && VORNReadFillPattern(editor.GetPattern()).ToRows(rows);
  }
  choosing = false;
  if (!accepted) return;
  VORNAcceptRowFill(record, rows);
  Store(index, record);
  FillRow(row, index);
}

// No refill is needed afterwards, because the check box already shows the new state.
void CVORNLayerSettingsWizardPage::OnVisibility(wxCommandEvent& event) {
  if (filling) return;
  const int row = RowOf(event.GetId(), kVisibilityId);
  const int index = RecordOfRow(row);
  // The index test must come first: for an id outside the column row is -1 and must not reach the
  // array.
  if (index < 0 || visibleChecks[row] == nullptr) return;
  CVORNLayerDisplaySettings record = wizard->records[index];
  record.visible = visibleChecks[row]->GetValue();
  Store(index, record);
}

void CVORNLayerSettingsWizardPage::OnDeleteRow(wxCommandEvent& event) {
  if (filling || choosing) return;
  const int index = RecordOfRow(RowOf(event.GetId(), kDeleteId));
  if (index < 0) return;
  VORNDeleteRecord(wizard->records, index);
  // Rows after the deleted one now stand for other records, so the whole window is refilled and
  // the bar gets its new range.
  RefreshRows(true);
}

// The full list is handed over, so records scrolled out of view change together with the ten on
// show.
void CVORNLayerSettingsWizardPage::OnAllOn(wxCommandEvent&) {
  if (wizard == nullptr) return;
  VORNSetAllVisible(wizard->records, true);
  RefreshRows(true);
}

void CVORNLayerSettingsWizardPage::OnAllOff(wxCommandEvent&) {
  if (wizard == nullptr) return;
  VORNSetAllVisible(wizard->records, false);
  RefreshRows(true);
}

void CVORNLayerSettingsWizardPage::OnCreateLayer(wxCommandEvent&) {
  if (wizard == nullptr || choosing) return;
  int newMode = 0;
  // The kind of the new layer follows from the page the button sits on: 1 on the ID page, 2 on the
  // name page. On another page newMode stays 0 and nothing opens.
  if (this == wizard->GetByIdPage()) newMode = 1;
  if (this == wizard->GetByNamePage()) newMode = 2;
  if (newMode == 0) return;
  choosing = true;
  {
    CVORNCreateNewLayerDialog dialog(this, newMode);
    if (dialog.ShowModal() == wxID_OK) wizard->records.push_back(dialog.GetLayerDisplaySettings());
  }
  choosing = false;
  if (scrollBarWindow != nullptr) {
    // A created record is appended at the end, possibly below the visible rows, so the first shown
    // record is worked out again from the new count.
    firstShown = VORNPositionAfterCreate(static_cast<int>(wizard->records.size()));
    WriteScrollBar();
  }
  RefreshRows(true);
}

// --- building the settings pages

wxSpinCtrl* CVORNLayerSettingsWizardPage::MakeSpin(int id, int minimum, int maximum,
                                                   wxString const& widest) {
  // The limits hold for the arrows; a typed number goes through StoreSpin, whose store function
  // decides what is kept. The widest text serves for measuring and is not shown.
  auto* spin = new wxSpinCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, minimum, maximum, minimum, "wxSpinCtrl");
  // GTK3's spin buttons are far wider than a fixed width allows for the digits.
  spin->SetMinSize(spin->GetSizeFromTextSize(spin->GetTextExtent(widest).x));
  return spin;
}

wxTextCtrl* CVORNLayerSettingsWizardPage::MakeText(int id) {
  // No SetMaxLength: GTK would cut a longer name the program shows; the handlers limit typing.
  return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1),
                        wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
}

void CVORNLayerSettingsWizardPage::AddLeadingHeader(wxFlexGridSizer* grid) {
  grid->Add(HeaderText(this, "File Number"));
}

// Adds four cells: colour, fill, visibility, delete. AddSwatchColumns must add its controls in the
// same order and number, because the grid places children strictly in the order they come.
void CVORNLayerSettingsWizardPage::AddTrailingHeader(wxFlexGridSizer* grid) {
  grid->Add(HeaderText(this, "Color"));
  grid->Add(HeaderText(this, "Fill"));
  // The label and the two buttons share one cell, so the buttons stand above the column of check
  // boxes they set.
  auto* visibility = new wxBoxSizer(wxVERTICAL);
  visibility->Add(HeaderText(this, "Visibility"), 0, wxALIGN_CENTER);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // At least 40 x 20 pixels, wider where the theme needs it for the label.
  for (auto [id, label] : {std::pair{kAllOnId, "All On"}, std::pair{kAllOffId, "All Off"}}) {
    auto* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    const wxSize best = button->GetBestSize();
    // A best size of 30 x 18 becomes 40 x 20, and one of 50 x 28 becomes 58 x 28.
    button->SetMinSize(wxSize(std::max(best.x + 8, 40), std::max(best.y, 20)));
    buttons->Add(button, 0, wxALIGN_CENTER);
  }
  visibility->Add(buttons, 0, wxALIGN_CENTER);
  grid->Add(visibility);
  grid->Add(HeaderText(this, "Delete Layer Setting"));
}

// The row is added to the column's base id, so row 4 gets 3454; RowOf relies on this to find the
// row again.
void CVORNLayerSettingsWizardPage::AddFileNumber(wxFlexGridSizer* grid, int row) {
  fileNumberCtrls[row] =
      MakeSpin(kFileNumberId + row, kVORNNewLayerFileMin, kVORNNewLayerFileMax, "32000");
  grid->Add(fileNumberCtrls[row]);
}

void CVORNLayerSettingsWizardPage::AddSwatchColumns(wxFlexGridSizer* grid, int row) {
  // The starting swatches: black, and the solid pattern in black.
  const wxBitmap colour = MakeColourSwatch(kSwatchWidth, kSwatchHeight, *wxBLACK);
  // The third argument starts the 8 x 8 pattern fully set, which draws as a solid fill. It is a
  // placeholder until FillRow shows a record.
  const wxBitmap fill = MakeFillSwatch(kSwatchWidth, kSwatchHeight, *wxBLACK,
                                       VORNMakeFillPatternBitmap(CVORNFillPattern(8, 8, true)),
                                       true);
  colourButtons[row] = new wxBitmapButton(this, kColourId + row, colour, wxDefaultPosition,
                                          wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator,
                                          "button");
  grid->Add(colourButtons[row]);
  fillButtons[row] = new wxBitmapButton(this, kFillId + row, fill, wxDefaultPosition,
                                        wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  grid->Add(fillButtons[row]);
  visibleChecks[row] = new wxCheckBox(this, kVisibilityId + row, wxEmptyString, wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "check");
  visibleChecks[row]->SetValue(true);
  grid->Add(visibleChecks[row]);
  deleteButtons[row] = new wxButton(this, kDeleteId + row, "Delete", wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "button");
  grid->Add(deleteButtons[row]);
}

// Must come last in a settings page's constructor. Creating the scroll window turns on RefreshRows
// and the row handlers, which before that give up early, so events raised while the controls are
// built do no harm.
void CVORNLayerSettingsWizardPage::FinishRowsPage(wxFlexGridSizer* grid) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  line->Add(grid, 0, wxALIGN_CENTER | wxALL, 10);
  scrollBarWindow = new CVORNLayerSettingsWizardPageScrollWindow(this);
  // wxEXPAND makes the bar as tall as the grid next to it.
  line->Add(scrollBarWindow, 0, wxEXPAND | wxALL, 10);
  column->Add(line, 0, wxALIGN_CENTER);
  createLayerButton = new wxButton(this, kCreateLayerId, "Create new layer");
  column->Add(createLayerButton, 0, wxALIGN_CENTER | wxALL, 10);
  SetSizer(column);
  // Gives the page a minimum size that fits its contents, from which the wizard takes its own
  // size.
  column->SetSizeHints(this);
}

// --- page 1

wxBEGIN_EVENT_TABLE(CVORNLayerSettingsWizardPage_InitialSelection, CVORNLayerSettingsWizardPage)
  EVT_RADIOBOX(CVORNLayerSettingsWizardPage_InitialSelection::kChoiceId,
               CVORNLayerSettingsWizardPage_InitialSelection::OnChoice)
  EVT_BUTTON(CVORNLayerSettingsWizardPage_InitialSelection::kBrowseId,
             CVORNLayerSettingsWizardPage_InitialSelection::OnBrowse)
wxEND_EVENT_TABLE()

CVORNLayerSettingsWizardPage_InitialSelection::CVORNLayerSettingsWizardPage_InitialSelection(
    CVORNLayerSettingsWizard* wizard)
    : CVORNLayerSettingsWizardPage(wizard, 1) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  // The order carries meaning: the index is what GetChoice returns, and LeaveInitialPage and the
  // file controls act on it. Reordering or inserting items means changing those tests too.
  const wxString items[] = {
      "Edit Layer Settings for the currently active window.",
      "Create new ID-driven Layer Settings (for GDSII files).",
      "Create new NAME-driven Layer Settings (for GERBER and DXF files).",
      "Load and edit previously saved Layer Settings file."};
  radioBox = new wxRadioBox(this, kChoiceId, "What to do?", wxDefaultPosition, wxDefaultSize, 4,
                            items, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
  // Creating settings by ID is the fallback; editing the active window is preselected if there is
  // one when the page is built.
  radioBox->SetSelection(1);
  if (CVORNLayerSettingsWizard::ActiveView(nullptr) != nullptr) radioBox->SetSelection(0);
  column->Add(radioBox, 0, wxALL | wxALIGN_CENTER, 10);
  auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, "Load Layer Settings file");
  // Read-only, so a name gets here through Browse, which has tried the file first.
  fileNameText = new wxTextCtrl(group->GetStaticBox(), kFileNameId, wxEmptyString,
                                wxDefaultPosition, wxSize(150, -1), wxTE_READONLY,
                                wxDefaultValidator, "text");
  group->Add(fileNameText, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  browseButton = new wxButton(group->GetStaticBox(), kBrowseId, "Browse...");
  group->Add(browseButton, 0, wxALL, 5);
  column->Add(group, 0, wxALL | wxEXPAND, 10);
  // Item 3, the one that loads a file, is not selected at the start.
  EnableFileChoice(false);
  SetSizer(column);
  column->SetSizeHints(this);
}

int CVORNLayerSettingsWizardPage_InitialSelection::GetChoice() const {
  return radioBox != nullptr ? radioBox->GetSelection() : -1;
}

void CVORNLayerSettingsWizardPage_InitialSelection::SetChoice(int item) {
  if (radioBox == nullptr) return;
  radioBox->SetSelection(item);
  // Selecting from code raises no radio box event, so OnChoice does not run and the file controls
  // have to be switched here.
  EnableFileChoice(item == 3);
}

wxString CVORNLayerSettingsWizardPage_InitialSelection::GetFileName() const {
  return fileNameText != nullptr ? fileNameText->GetValue() : wxString();
}

void CVORNLayerSettingsWizardPage_InitialSelection::ClearFileName() {
  if (fileNameText != nullptr) fileNameText->ChangeValue(wxEmptyString);
}

void CVORNLayerSettingsWizardPage_InitialSelection::EnableFileChoice(bool enable) {
  if (fileNameText != nullptr) fileNameText->Enable(enable);
  if (browseButton != nullptr) browseButton->Enable(enable);
}

void CVORNLayerSettingsWizardPage_InitialSelection::OnChoice(wxCommandEvent&) {
  EnableFileChoice(GetChoice() == 3);
}

void CVORNLayerSettingsWizardPage_InitialSelection::OnBrowse(wxCommandEvent&) {
  // The question comes before the file dialog. After No the dialog does not open; after Yes the
  // list is empty, so leaving the page does not ask a second time.
  if (wizard == nullptr || !wizard->ConfirmDiscard()) return;
  CVORNFileChooser* chooser = VORNServiceRegistry().GetFileChooser();
  if (chooser == nullptr) return;
  wxString path;
  if (!chooser->ChooseFile(this, "Load layer settings", LastFilePath(), wxString(),
                           kVORNWizardLoadWildcard, path)) {
    return;
  }
  fileNameText->ChangeValue(path);
  // A trial read that finds the file's kind. These records are dropped at the end of the method,
  // and LeaveInitialPage reads the file again on Next.
  std::vector<CVORNLayerDisplaySettings> read;
  CVORNLayerSettingsFile file(path);
  const bool done = file.Read(read);
  const eVORNLayerFileKind kind = VORNClassifyLayerFile(done, read);
  // Mode 0 stands for a file that cannot be used. Another value is kept in the wizard, where the
  // page order takes it into account, so it must be set before the user presses Next.
  if (const int fileMode = VORNModeOfLayerFile(kind); fileMode != 0) {
    wizard->mode = fileMode;
    return;
  }
  // A file that cannot be read says so too, instead of leaving its name for a silent Next.
  VORNMessageBox(kind == VORN_LAYER_FILE_EMPTY ? kVORNWrongFileEmpty : kVORNWrongFileInvalid,
                 "Wrong file", wxOK | wxICON_ERROR, nullptr);
  // With the field empty, Next stops at the name length test instead of trying the rejected file
  // again.
  ClearFileName();
}

// --- page 2

wxBEGIN_EVENT_TABLE(CVORNLayerSettingsWizardPage_LayerSettingsById, CVORNLayerSettingsWizardPage)
  VORN_ROW_COLUMN(kLayerIdId, wxEVT_SPINCTRL,
                  CVORNLayerSettingsWizardPage_LayerSettingsById::OnLayerId)
  VORN_ROW_COLUMN(kLayerIdId, wxEVT_TEXT, CVORNLayerSettingsWizardPage_LayerSettingsById::OnLayerId)
  VORN_ROW_COLUMN(kDataTypeId, wxEVT_SPINCTRL,
                  CVORNLayerSettingsWizardPage_LayerSettingsById::OnDataType)
  VORN_ROW_COLUMN(kDataTypeId, wxEVT_TEXT,
                  CVORNLayerSettingsWizardPage_LayerSettingsById::OnDataType)
  VORN_ROW_COLUMN(kDisplayNameId, wxEVT_TEXT,
                  CVORNLayerSettingsWizardPage_LayerSettingsById::OnDisplayName)
  VORN_ROW_COLUMN(kDisplayNameId, wxEVT_TEXT_ENTER,
                  CVORNLayerSettingsWizardPage_LayerSettingsById::OnDisplayName)
wxEND_EVENT_TABLE()

CVORNLayerSettingsWizardPage_LayerSettingsById::CVORNLayerSettingsWizardPage_LayerSettingsById(
    CVORNLayerSettingsWizard* wizard)
    : CVORNLayerSettingsWizardPage(wizard, 2) {
  // Eleven rows are the header plus ten records. The eight columns are file number, ID, data type
  // and display name, then the four shared ones; adding a column means changing this count, the
  // header and the loop together.
  auto* grid = new wxFlexGridSizer(11, 8, 10, 10);
  AddLeadingHeader(grid);
  grid->Add(HeaderText(this, wxString::Format("ID [0...%d]", kVORNNewLayerIdMax)));
  grid->Add(HeaderText(this, "Data Type"));
  grid->Add(HeaderText(this, "Display Name (optional)"));
  AddTrailingHeader(grid);
  for (int r = 0; r < kRows; ++r) {
    AddFileNumber(grid, r);
    layerIdCtrls[r] = MakeSpin(kLayerIdId + r, 0, kVORNNewLayerIdMax, "32767");
    grid->Add(layerIdCtrls[r]);
    dataTypeCtrls[r] = MakeSpin(kDataTypeId + r, 0, kVORNNewLayerDataTypeMax, "32767");
    grid->Add(dataTypeCtrls[r]);
    displayNameCtrls[r] = MakeText(kDisplayNameId + r);
    grid->Add(displayNameCtrls[r]);
    AddSwatchColumns(grid, r);
  }
  FinishRowsPage(grid);
}

// Fills the page's three own columns and leaves the shared ones to the base, which sets and clears
// the filling flag for its part again.
bool CVORNLayerSettingsWizardPage_LayerSettingsById::FillRow(unsigned row, int recordIndex) {
  if (row >= kRows) return false;
  const CVORNLayerDisplaySettings record = ShownRecord(recordIndex);
  filling = true;
  if (wxSpinCtrl* spin = layerIdCtrls[row]) {
    // A layer number below 0 is shown as 0 and one above the maximum as the maximum, without
    // changing the record.
    spin->SetValue(std::clamp<int>(record.GetLayerNumber(), 0, kVORNNewLayerIdMax));
    spin->Refresh();
  }
  if (wxSpinCtrl* spin = dataTypeCtrls[row]) {
    spin->SetValue(std::clamp<int>(record.dataType, 0, kVORNNewLayerDataTypeMax));
    spin->Refresh();
  }
  if (wxTextCtrl* text = displayNameCtrls[row]) {
    // The shown name also becomes the held text of the typing limit. If it kept the name of the
    // record formerly in this row, the next edit would be measured against, or replaced by, the
    // wrong text.
    typedNames[row] = wxString::FromUTF8(record.displayName);
    text->ChangeValue(typedNames[row]);
    text->Refresh();
  }
  filling = false;
  return CVORNLayerSettingsWizardPage::FillRow(row, recordIndex);
}

// The own columns go first and the base call finishes the row; the result is false for a row above
// 9.
bool CVORNLayerSettingsWizardPage_LayerSettingsById::EnableRow(unsigned row) {
  if (row >= kRows) return false;
  EnableControl(layerIdCtrls[row], true);
  EnableControl(dataTypeCtrls[row], true);
  EnableControl(displayNameCtrls[row], true);
  return CVORNLayerSettingsWizardPage::EnableRow(row);
}

bool CVORNLayerSettingsWizardPage_LayerSettingsById::DisableRow(unsigned row) {
  if (row >= kRows) return false;
  EnableControl(layerIdCtrls[row], false);
  EnableControl(dataTypeCtrls[row], false);
  EnableControl(displayNameCtrls[row], false);
  return CVORNLayerSettingsWizardPage::DisableRow(row);
}

void CVORNLayerSettingsWizardPage_LayerSettingsById::OnLayerId(wxCommandEvent& event) {
  const int row = RowOf(event.GetId(), kLayerIdId);
  // The store function decides the accepted range and the number shown afterwards; the row test
  // protects the array access in the argument.
  if (row >= 0) StoreSpin(row, layerIdCtrls[row], VORNNewLayerId);
}

void CVORNLayerSettingsWizardPage_LayerSettingsById::OnDataType(wxCommandEvent& event) {
  const int row = RowOf(event.GetId(), kDataTypeId);
  if (row >= 0) StoreSpin(row, dataTypeCtrls[row], VORNNewLayerDataType);
}

void CVORNLayerSettingsWizardPage_LayerSettingsById::OnDisplayName(wxCommandEvent& event) {
  if (IsFilling()) return;
  const int row = RowOf(event.GetId(), kDisplayNameId);
  const int index = RecordOfRow(row);
  // An id outside the column gives row -1 and index -1, so this order keeps the array from being
  // read with a negative row.
  if (index < 0 || displayNameCtrls[row] == nullptr) return;
  // Refused text has already been replaced by the held one, so there is nothing left to store.
  if (RefuseLongTyping(displayNameCtrls[row], typedNames[row])) return;
  CVORNLayerDisplaySettings record = wizard->records[index];
  // The rule receives the field's text as UTF-8 and changes the copy's display name; the copy goes
  // back if the rule reports true.
  if (VORNNewLayerText(record.displayName, displayNameCtrls[row]->GetValue().utf8_string()))
    Store(index, record);
}

// --- page 3

wxBEGIN_EVENT_TABLE(CVORNLayerSettingsWizardPage_LayerSettingsByName, CVORNLayerSettingsWizardPage)
  VORN_ROW_COLUMN(kLayerNameId, wxEVT_TEXT,
                  CVORNLayerSettingsWizardPage_LayerSettingsByName::OnLayerName)
  VORN_ROW_COLUMN(kLayerNameId, wxEVT_TEXT_ENTER,
                  CVORNLayerSettingsWizardPage_LayerSettingsByName::OnLayerName)
wxEND_EVENT_TABLE()

CVORNLayerSettingsWizardPage_LayerSettingsByName::CVORNLayerSettingsWizardPage_LayerSettingsByName(
    CVORNLayerSettingsWizard* wizard)
    : CVORNLayerSettingsWizardPage(wizard, 3) {
  // Six columns here: file number and layer name, then the four shared ones, under a header row
  // and above no more than ten records.
  auto* grid = new wxFlexGridSizer(11, 6, 10, 10);
  AddLeadingHeader(grid);
  grid->Add(HeaderText(this, "Layer Name"));
  AddTrailingHeader(grid);
  for (int r = 0; r < kRows; ++r) {
    AddFileNumber(grid, r);
    layerNameCtrls[r] = MakeText(kLayerNameId + r);
    grid->Add(layerNameCtrls[r]);
    AddSwatchColumns(grid, r);
  }
  FinishRowsPage(grid);
}

bool CVORNLayerSettingsWizardPage_LayerSettingsByName::FillRow(unsigned row, int recordIndex) {
  if (row >= kRows) return false;
  if (wxTextCtrl* text = layerNameCtrls[row]) {
    filling = true;
    // The name comes from a rule over the whole record, not from one field, and typing goes back
    // through VORNTypeLayerName. As on page 2, the shown text starts the typing limit.
    typedNames[row] = wxString::FromUTF8(VORNShownLayerName(ShownRecord(recordIndex)));
    text->ChangeValue(typedNames[row]);
    text->Refresh();
    filling = false;
  }
  // The base fills the shared columns even when this row has no name control.
  return CVORNLayerSettingsWizardPage::FillRow(row, recordIndex);
}

bool CVORNLayerSettingsWizardPage_LayerSettingsByName::EnableRow(unsigned row) {
  if (row >= kRows) return false;
  EnableControl(layerNameCtrls[row], true);
  return CVORNLayerSettingsWizardPage::EnableRow(row);
}

bool CVORNLayerSettingsWizardPage_LayerSettingsByName::DisableRow(unsigned row) {
  if (row >= kRows) return false;
  EnableControl(layerNameCtrls[row], false);
  return CVORNLayerSettingsWizardPage::DisableRow(row);
}

void CVORNLayerSettingsWizardPage_LayerSettingsByName::OnLayerName(wxCommandEvent& event) {
  if (IsFilling()) return;
  const int row = RowOf(event.GetId(), kLayerNameId);
  const int index = RecordOfRow(row);
  if (index < 0 || layerNameCtrls[row] == nullptr) return;
  if (RefuseLongTyping(layerNameCtrls[row], typedNames[row])) return;
  CVORNLayerDisplaySettings record = wizard->records[index];
  // The whole copy is passed because the rule, not this page, knows what a typed name changes in a
  // record. On false the stored record stays as it was.
  if (VORNTypeLayerName(record, layerNameCtrls[row]->GetValue().utf8_string()))
    Store(index, record);
}

// --- page 4

wxBEGIN_EVENT_TABLE(CVORNLayerSettingsWizardPage_SaveLayerSettings, CVORNLayerSettingsWizardPage)
  EVT_CHECKBOX(CVORNLayerSettingsWizardPage_SaveLayerSettings::kSaveToFileId,
               CVORNLayerSettingsWizardPage_SaveLayerSettings::OnSaveToFileCheck)
  EVT_BUTTON(CVORNLayerSettingsWizardPage_SaveLayerSettings::kBrowseId,
             CVORNLayerSettingsWizardPage_SaveLayerSettings::OnBrowse)
wxEND_EVENT_TABLE()

CVORNLayerSettingsWizardPage_SaveLayerSettings::CVORNLayerSettingsWizardPage_SaveLayerSettings(
    CVORNLayerSettingsWizard* wizard)
    : CVORNLayerSettingsWizardPage(wizard, 4) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* apply = new wxStaticBoxSizer(wxVERTICAL, this, "Apply to current window");
  applyToWindowCheck = new wxCheckBox(apply->GetStaticBox(), kApplyId,
                                      "Apply to current window (if open)");
  // Finish applies the records to the active window unless the user clears this box; without an
  // open window that step simply finds no view.
  applyToWindowCheck->SetValue(true);
  apply->Add(applyToWindowCheck, 0, wxALL | wxALIGN_CENTER, 5);
  column->Add(apply, 0, wxALL | wxEXPAND, 10);

  auto* save = new wxStaticBoxSizer(wxVERTICAL, this, "Save to file");
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  saveToFileCheck = new wxCheckBox(save->GetStaticBox(), kSaveToFileId, "Save to file");
  line->Add(saveToFileCheck, 0, wxALL | wxALIGN_CENTER, 5);
  browseButton = new wxButton(save->GetStaticBox(), kBrowseId, "Browse...");
  line->Add(browseButton, 0, wxALL | wxALIGN_CENTER, 5);
  fileNameText = new wxTextCtrl(save->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                                wxSize(150, -1), wxTE_READONLY);
  line->Add(fileNameText, 1, wxALL | wxALIGN_CENTER, 5);
  save->Add(line, 0, wxEXPAND);
  autoLoadCheck = new wxCheckBox(save->GetStaticBox(), kAutoLoadId,
                                 "Load automatically with all files");
  save->Add(autoLoadCheck, 0, wxALL | wxALIGN_CENTER, 5);
  column->Add(save, 0, wxALL | wxEXPAND, 10);
  // These three depend on the save box, which starts unticked. OnSaveToFileCheck has to switch the
  // same three controls.
  fileNameText->Disable();
  browseButton->Disable();
  autoLoadCheck->Disable();
  SetSizer(column);
  column->SetSizeHints(this);
}

// Just the enabled state changes. A chosen name and a ticked auto-load box survive unticking, so
// OnFinished asks whether the auto-load box is enabled as well as ticked.
void CVORNLayerSettingsWizardPage_SaveLayerSettings::OnSaveToFileCheck(wxCommandEvent&) {
  const bool on = saveToFileCheck->GetValue();
  fileNameText->Enable(on);
  browseButton->Enable(on);
  autoLoadCheck->Enable(on);
}

void CVORNLayerSettingsWizardPage_SaveLayerSettings::OnBrowse(wxCommandEvent&) {
  CVORNFileChooser* chooser = VORNServiceRegistry().GetFileChooser();
  if (chooser == nullptr) return;
  wxString path;
  // Cancelling leaves the name chosen before in place.
  if (!chooser->ChooseSaveFile(this, "Save layer settings", LastFilePath(), wxString(),
                               kLayerSettingsSaveWildcard, true, path)) {
    return;
  }
  // The toolkit does not add the filter's extension to a name typed without one.
  const std::string chosen(path.fn_str());
  // The name goes to file-system bytes and back with the matching converter, so characters outside
  // ASCII survive. A chosen "/tmp/out" becomes "/tmp/out.lsm", while "/tmp/out.txt" is kept.
  // Showing the final name here lets the user see what Finish will write.
  fileNameText->ChangeValue(wxString(VORNLayerSettingsSavePath(chosen).c_str(), *wxConvFileName));
}
