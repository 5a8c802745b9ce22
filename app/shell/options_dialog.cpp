/*
 * Shows the main frame's live settings as controls on a modal notebook and, after OK, stores what
 * was entered and makes the active document window reload or render where needed. Run drives it:
 * BuildPages creates the controls and keeps pointers to them, ShowModal waits for the user, and
 * ApplyOk gathers the values into one SVORNOptionsControls for StoreOptionsControls. Two settings
 * take another way back: the background colour waits in the frame's backgroundColorEdit, which the
 * swatch button changes, and the transparency is read from its own panel. ApplyOk reads through
 * the stored pointers, so the pages must be built first.
 */
#include "options_dialog.h"

#include <wx/colordlg.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>

#include "checkbox_slider.h"
#include "child_canvas.h"
#include "child_frame.h"
#include "colour_swatch.h"
#include "dialog_buttons.h"
#include "file_dialogs.h"
#include "layer_settings_file.h"
#include "opening_rules.h"
#include "options_values.h"
#include "parent_frame.h"

namespace {

// The event tables bind these ids to handlers, so a button reaches its handler only if it is
// created with the same constant.
constexpr int kBrowseByIdId = 1950;
constexpr int kBrowseByNameId = 1951;
constexpr int kSwatchId = 1600;
constexpr int kSwatchWidth = 42;
constexpr int kSwatchHeight = 18;
constexpr int kFileNameWidth = 150;

// Alpha stays at wxColour's opaque default, so two colours converted here are equal exactly when
// red, green and blue match.
wxColour ToWxColour(SVORNColorRGB const& c) { return wxColour(c.red, c.green, c.blue); }

// Alpha is dropped: a colour that passes through here and back through ToWxColour comes out
// opaque.
SVORNColorRGB ToColorRGB(wxColour const& c) {
  return SVORNColorRGB{c.Red(), c.Green(), c.Blue()};
}

// The page, as parent window, owns the box and the sizer only places it, so callers may keep the
// returned pointer for reading but must not delete it.
wxCheckBox* AddCheckBox(wxWindow* page, wxSizer* sizer, wxString const& label, bool value) {
  auto* box = new wxCheckBox(page, wxID_ANY, label);
  box->SetValue(value);
  sizer->Add(box, 0, wxALL, 15);
  return box;
}

// A spin control at its best size (a narrower GTK spin control cannot lay out its buttons),
// then its label.
wxSpinCtrl* AddSpinRow(wxWindow* page, wxSizer* sizer, wxString const& label, int minimum,
                       int maximum, int value) {
  auto* spin = new wxSpinCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS);
  // The range has to come before the value: a new wxSpinCtrl starts with 0 to 100, so a size of
  // 500 set first could be held to 100.
  spin->SetRange(minimum, maximum);
  spin->SetValue(value);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(spin, 0, wxEXPAND | wxALL, 5);
  row->Add(new wxStaticText(page, wxID_ANY, label), 0, wxEXPAND | wxALL, 5);
  sizer->Add(row, 0, wxALL, 10);
  return spin;
}

// Choices in one row.
wxRadioBox* AddRadioBox(wxWindow* page, wxSizer* sizer, wxString const& label,
                        wxArrayString const& choices, int selection) {
  // With wxRA_SPECIFY_COLS the major dimension counts columns, so passing the number of choices, 3
  // for the view types, leaves a single row.
  auto* radio = new wxRadioBox(page, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, choices,
                               int(choices.size()), wxRA_SPECIFY_COLS);
  radio->SetSelection(selection);
  sizer->Add(radio, 0, wxALL, 10);
  return radio;
}

// wxTAB_TRAVERSAL lets the Tab key move between the controls. The notebook is the parent, so the
// page and the controls on it are destroyed with the dialog.
wxPanel* MakePage(wxNotebook* notebook) {
  return new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxTAB_TRAVERSAL | wxNO_BORDER);
}

}  // namespace

// Button clicks are command events and travel up from the page through the notebook, which is how
// the dialog receives them although it is not the buttons' parent.
wxBEGIN_EVENT_TABLE(CVORNOptionsDialog, wxDialog)
  EVT_BUTTON(kBrowseByIdId, CVORNOptionsDialog::OnBrowseLayerSettingsById)
  EVT_BUTTON(kBrowseByNameId, CVORNOptionsDialog::OnBrowseLayerSettingsByName)
wxEND_EVENT_TABLE()

CVORNOptionsDialog::CVORNOptionsDialog(CVORNParentFrame* frame)
    : wxDialog(frame, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      mainFrame(frame) {}

// Nothing is deleted by hand: the toolkit destroys the child windows with the dialog, and the
// frame is not the dialog's to delete.
CVORNOptionsDialog::~CVORNOptionsDialog() = default;

// Meant to be called once per dialog object, because BuildPages adds a new notebook and a new set
// of controls each time.
bool CVORNOptionsDialog::Run() {
  if (mainFrame == nullptr) return false;
  // Starts the edit copy equal to the stored colour, so that a difference found after OK can only
  // come from a choice made in this dialog.
  mainFrame->backgroundColorEdit = ToWxColour(mainFrame->backgroundColor);
  BuildPages();
  // The end of the modal loop hides the dialog but does not destroy it, so ApplyOk can still read
  // the controls.
  if (ShowModal() == wxID_OK) ApplyOk();
  // Cancel undoes nothing else: nothing else was written.
  mainFrame->backgroundColorEdit = ToWxColour(mainFrame->backgroundColor);
  // The button still belongs to the window tree. Clearing the pointer makes ChooseBackgroundColour
  // return at once, so the edit copy cannot change after it was reset.
  colorButton = nullptr;
  return true;
}

void CVORNOptionsDialog::BuildPages() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
  top->Add(notebook, 1, wxEXPAND, 10);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // The stock ids need no entry in the event table: wxDialog itself ends the modal loop with them,
  // and Run compares the result with wxID_OK.
  buttons->Add(VORNMakeDefaultButton(new wxButton(this, wxID_OK, "OK")), 0, wxALL | wxALIGN_BOTTOM, 10);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL | wxALIGN_BOTTOM, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);

  // One snapshot fills all three pages. It is gone when this method returns; ApplyOk reads the
  // controls instead.
  const SVORNOptionsControls shown = GetOptionsControls(*mainFrame);
  notebook->AddPage(BuildGeneralPage(notebook, shown), "General", false);
  notebook->AddPage(BuildDisplayPage(notebook, shown), "Display", false);
  notebook->AddPage(BuildFilesPage(notebook, shown), "Files", false);

  SetAutoLayout(true);
  SetSizer(top);
  // Fit measures the finished layout, so it must follow the pages and buttons; SetSizeHints then
  // makes that size the minimum, and centring needs the final size.
  top->Fit(this);
  top->SetSizeHints(this);
  CentreOnScreen(wxBOTH);
}

// Each helper appends to the sizer, so the order of the calls is the order on the page. A new
// option needs a control pointer here, a field in SVORNOptionsControls, and a line each in
// GetOptionsControls, ApplyOk and StoreOptionsControls.
wxWindow* CVORNOptionsDialog::BuildGeneralPage(wxNotebook* notebook,
                                              SVORNOptionsControls const& shown) {
  wxPanel* page = MakePage(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SControls& c = controls;
  c.closeActiveWindow = AddCheckBox(
      page, sizer, "Close the active window before opening a new file", shown.closeActiveWindow);
  c.panModeDynamic = AddCheckBox(page, sizer, "\"Pan\" Mode is dynamic", shown.panModeDynamic);
  c.magnifyGlassSize =
      AddSpinRow(page, sizer, "\"Magnifying Glass\" size", 0, 500, shown.magnifyGlassSize);
  c.magnifyGlassZoomFactor = AddSpinRow(page, sizer, "\"Magnifying Glass\" zoom factor", 2, 100,
                                        shown.magnifyGlassZoomFactor);
  c.magnifyWindowZoomFactor = AddSpinRow(page, sizer, "\"Magnifying Window\" zoom factor", 2,
                                         100, shown.magnifyWindowZoomFactor);
  c.entityPixelThresholdSnap = AddSpinRow(page, sizer, "Minimal entity size to snap", 0, 9999,
                                          shown.entityPixelThresholdSnap);
  c.inverseMouseWheelZoom =
      AddCheckBox(page, sizer, "Inverse the mouse wheel zoom", shown.inverseMouseWheelZoom);
  c.printForceToBlack = AddCheckBox(page, sizer, "Print in black only", shown.printForceToBlack);
  // Hands the sizer over to the page and gives the page its minimum size, from which the notebook
  // works out its own when BuildPages fits the dialog.
  page->SetSizerAndFit(sizer);
  return page;
}

wxWindow* CVORNOptionsDialog::BuildDisplayPage(wxNotebook* notebook,
                                              SVORNOptionsControls const& shown) {
  wxPanel* page = MakePage(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SControls& c = controls;

  auto* group = new wxStaticBoxSizer(
      new wxStaticBox(page, wxID_ANY, "Try to load a layer settings file automatically"),
      wxVERTICAL);
  // box and field are references to the member pointers, so each call leaves its controls where
  // ApplyOk and Browse look for them. The id selects the handler and thereby the text field that
  // Browse fills, so the id and the field of one call must belong together.
  auto addFileRow = [&](wxString const& label, bool checked, wxString const& fileName,
                        int browseId, wxCheckBox*& box, wxTextCtrl*& field) {
    box = new wxCheckBox(page, wxID_ANY, label);
    box->SetValue(checked);
    group->Add(box, 0, wxALL, 5);
    // A height of -1 leaves the height to the toolkit. The field can grow past its 150 pixels,
    // because proportion 1 gives it the row's spare width.
    field = new wxTextCtrl(page, wxID_ANY, fileName, wxDefaultPosition, wxSize(kFileNameWidth, -1));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxButton(page, browseId, "Browse..."), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    group->Add(row, 0, wxEXPAND | wxALL, 5);
  };
  addFileRow("For ID-driven files (GDSII)", shown.loadLayerSettingsAutoById,
             shown.layerSettingsFilenameById, kBrowseByIdId, c.loadById,
             layerSettingsFileByIdText);
  addFileRow("For Name-driven files (DXF, GERBER)", shown.loadLayerSettingsAutoByName,
             shown.layerSettingsFilenameByName, kBrowseByNameId, c.loadByName,
             layerSettingsFileByNameText);
  sizer->Add(group, 0, wxALL, 10);

  // The button's parent is the page, so the dialog is passed separately for the click handler. The
  // stored colour is right for the first swatch, as Run has just made the edit copy equal to it.
  colorButton = new CVORNColorBitmapButton(
      page, kSwatchId,
      MakeColourSwatch(kSwatchWidth, kSwatchHeight, ToWxColour(mainFrame->backgroundColor)),
      this);
  auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
  colourRow->Add(colorButton, 0, wxALL, 5);
  colourRow->Add(new wxStaticText(page, wxID_ANY, "Background Color"), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 5);
  sizer->Add(colourRow, 0, wxALL, 10);

  c.entityPixelThreshold = AddSpinRow(page, sizer, "Minimal entity size to display", 0, 9999,
                                      shown.entityPixelThreshold);
  c.maxStructureDepth =
      AddSpinRow(page, sizer, "Deepest structure level to display\n(0 for unlimited level)", 0,
                 9999, shown.maxStructureDepth);
  // The position in this list is the stored selection: 0, 1 and 2 become display modes 1, 2 and 3
  // in GetDisplayModeOfSelection, so a new order must be matched there and in
  // GetViewTypeSelection.
  wxArrayString viewTypes;
  for (char const* choice : {"Outlined", "Filled", "Solid"}) viewTypes.Add(choice);
  c.viewType = AddRadioBox(page, sizer, "View Type", viewTypes, shown.viewTypeSelection);
  c.displayForceToBlack =
      AddCheckBox(page, sizer, "Display in black only", shown.displayForceToBlack);

  // The panel starts from the snapshot like the other controls, but ApplyOk asks it directly
  // whether it changed and does not copy it into the entered values.
  transparencyControl = new CVORNCheckBoxSliderControl(
      page, shown.useTransparency, shown.transparencyPosition, 0, 100, wxSL_HORIZONTAL);
  sizer->Add(transparencyControl, 0, wxALL, 5);
  page->SetSizerAndFit(sizer);
  return page;
}

wxWindow* CVORNOptionsDialog::BuildFilesPage(wxNotebook* notebook,
                                              SVORNOptionsControls const& shown) {
  wxPanel* page = MakePage(notebook);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(page, wxID_ANY,
                              "NOTE: The open files should be reloaded\nfor these options to "
                              "take effect."),
             0, wxALIGN_CENTER | wxALL, 10);
  // Position 0 is stored as aperture type 1 and position 1 as type 2. A change here asks for no
  // reload, in keeping with the note above.
  wxArrayString apertures;
  apertures.Add("Obround");
  apertures.Add("Oval");
  controls.gerberApertures = AddRadioBox(page, sizer, "Gerber Obround/Oval Apertures", apertures,
                                         shown.gerberApertureSelection);
  page->SetSizerAndFit(sizer);
  return page;
}

// Stores everything before any window reloads or renders, because the choice of the layer settings
// file is made from the frame's live settings and would otherwise see the old names.
void CVORNOptionsDialog::ApplyOk() {
  SControls const& c = controls;
  // The two transparency fields keep their defaults here; StoreOptionsControls does not read them.
  SVORNOptionsControls entered;
  entered.closeActiveWindow = c.closeActiveWindow->GetValue();
  entered.panModeDynamic = c.panModeDynamic->GetValue();
  entered.magnifyGlassSize = c.magnifyGlassSize->GetValue();
  entered.magnifyGlassZoomFactor = c.magnifyGlassZoomFactor->GetValue();
  entered.magnifyWindowZoomFactor = c.magnifyWindowZoomFactor->GetValue();
  entered.entityPixelThresholdSnap = c.entityPixelThresholdSnap->GetValue();
  entered.inverseMouseWheelZoom = c.inverseMouseWheelZoom->GetValue();
  entered.printForceToBlack = c.printForceToBlack->GetValue();
  entered.loadLayerSettingsAutoById = c.loadById->GetValue();
  entered.layerSettingsFilenameById = layerSettingsFileByIdText->GetValue();
  entered.loadLayerSettingsAutoByName = c.loadByName->GetValue();
  entered.layerSettingsFilenameByName = layerSettingsFileByNameText->GetValue();
  entered.entityPixelThreshold = c.entityPixelThreshold->GetValue();
  entered.maxStructureDepth = c.maxStructureDepth->GetValue();
  entered.viewTypeSelection = c.viewType->GetSelection();
  entered.displayForceToBlack = c.displayForceToBlack->GetValue();
  entered.gerberApertureSelection = c.gerberApertures->GetSelection();
  const SVORNOptionsFollowUp followUp = StoreOptionsControls(entered, *mainFrame);
  bool redraw = followUp.redraw;

  // Can switch redraw on but never off, so a redraw already asked for by the store is kept.
  ApplyBackgroundColour(redraw);

  if (transparencyControl != nullptr && transparencyControl->IsChanged()) {
    mainFrame->displayUseTransparency = transparencyControl->IsChecked();
    mainFrame->displayTransparencyValue = transparencyControl->GetValue();
    redraw = true;
  }

  CVORNChildFrame* active = mainFrame->GetActiveDocumentWindow();
  if (followUp.reload && active != nullptr) {
    wxString fileName;
    // When no file is chosen the window keeps its layer settings, but the redraw below still
    // follows, since the store sets both flags together.
    if (ChooseAutoLayerSettingsFile(active->GetFileType(), *mainFrame, fileName)) {
      active->LoadLayerSettingsFile(fileName);
    }
  }
  // Comes after the load so that the view renders with the new layer settings, and one call serves
  // every reason to redraw.
  if (redraw && active != nullptr) active->RefreshDisplay(true);
  // Runs without a document window too, because the toolbar shows the display mode and the
  // black-only setting just stored.
  mainFrame->UpdateCommandStates();
}

// Only a colour that really changed reaches the views: otherwise every OK with a document
// window open would render the active view again, whatever was edited.
void CVORNOptionsDialog::ApplyBackgroundColour(bool& redraw) {
  if (mainFrame->backgroundColorEdit == ToWxColour(mainFrame->backgroundColor)) return;
  // Stored even when no document window is open; the loop then finds nothing and redraw stays as
  // it was.
  mainFrame->backgroundColor = ToColorRGB(mainFrame->backgroundColorEdit);
  // Converted back from the stored value, so the canvases get the opaque colour that the setting
  // holds.
  const wxColour colour = ToWxColour(mainFrame->backgroundColor);
  for (CVORNChildFrame* window : mainFrame->GetDocumentWindows()) {
    CVORNChildCanvas* canvas = window->GetCanvas();
    if (canvas == nullptr) continue;
    // Each view renders with it when it is next painted.
    canvas->SetBackgroundColour(colour);
    redraw = true;
  }
}

void CVORNOptionsDialog::OnBrowseLayerSettingsById(wxCommandEvent&) {
  Browse(layerSettingsFileByIdText);
}

void CVORNOptionsDialog::OnBrowseLayerSettingsByName(wxCommandEvent&) {
  Browse(layerSettingsFileByNameText);
}

void CVORNOptionsDialog::Browse(wxTextCtrl* field) {
  CVORNFileChooser* chooser = mainFrame != nullptr ? mainFrame->GetFileChooser() : nullptr;
  if (chooser == nullptr) return;
  wxString path;
  // The path comes back through the last argument; a false result leaves the text field as it was.
  if (!chooser->ChooseFile(this, "Load layer settings", mainFrame->lastFilePath, wxString(),
                           kLayerSettingsWildcard, path)) {
    return;
  }
  if (field == nullptr) return;
  // Nothing is stored before OK of the options dialog, and lastFilePath stays.
  field->SetValue(path);
  field->Refresh();
}

// Works only while Run has the dialog up: colorButton is null before the pages are built and again
// after the modal loop.
void CVORNOptionsDialog::ChooseBackgroundColour() {
  if (mainFrame == nullptr || colorButton == nullptr) return;
  wxColourData data;
  data.SetColour(mainFrame->backgroundColorEdit);
  // The full chooser, with its custom-colour controls. Only the Windows dialog has a smaller
  // form; the toolkit ignores the flag on GTK, where the chooser opens as it always does.
  data.SetChooseFull(true);
  wxColourDialog chooser(this, &data);
  chooser.SetTitle("Choose the background color");
  if (chooser.ShowModal() != wxID_OK) return;
  const wxColour chosen = chooser.GetColourData().GetColour();
  if (chosen == mainFrame->backgroundColorEdit) return;
  // Only the edit copy changes here. ApplyBackgroundColour moves it into the setting after OK, and
  // Run overwrites it after Cancel.
  mainFrame->backgroundColorEdit = chosen;
  // The new swatch takes the size of the present one, so the button does not change its size; 42
  // by 18 serves when there is no valid bitmap to measure.
  const wxBitmap shown = colorButton->GetBitmapLabel();
  const int width = shown.IsOk() ? shown.GetWidth() : kSwatchWidth;
  const int height = shown.IsOk() ? shown.GetHeight() : kSwatchHeight;
  // The toolkit's setter lets the button take the new bitmap itself.
  colorButton->SetBitmapLabel(MakeColourSwatch(width, height, chosen));
  colorButton->GetParent()->Refresh(true);
}

// --- the swatch button

wxBEGIN_EVENT_TABLE(CVORNColorBitmapButton, wxBitmapButton)
  EVT_BUTTON(kSwatchId, CVORNColorBitmapButton::OnClick)
wxEND_EVENT_TABLE()

CVORNColorBitmapButton::CVORNColorBitmapButton(wxWindow* parent, int id, wxBitmap const& bitmap,
                                               CVORNOptionsDialog* dialog)
    : wxBitmapButton(parent, id, bitmap, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                     wxDefaultValidator, "button"),
      optionsDialog(dialog) {}

CVORNColorBitmapButton::~CVORNColorBitmapButton() = default;

// The button's own table is searched before its parents', and without Skip the click goes no
// further up to the page or the dialog.
void CVORNColorBitmapButton::OnClick(wxCommandEvent&) {
  // The chooser runs its own event loop, in which another click could arrive.
  if (choosing || optionsDialog == nullptr) return;
  // ChooseBackgroundColour returns only when its modal chooser has closed, so the flag covers that
  // whole time, and its early returns also lead back to the reset.
  choosing = true;
  optionsDialog->ChooseBackgroundColour();
  choosing = false;
}
