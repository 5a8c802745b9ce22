/*
 * Lets the user fill one layer record, with each control event writing straight into
 * layerSettings, so nothing has to be collected when OK is pressed. Numbers pass through a store
 * function that returns the value to show, and the field is corrected when that differs from what
 * was typed. The colour and fill buttons open modal choosers and then redraw both swatches from
 * the record. Mode 2 builds a layer name field, any other mode the id, data type and display name
 * fields.
 */
#include "new_layer_dialog.h"

#include <wx/colordlg.h>

#include "colour_swatch.h"
#include "dialog_buttons.h"
#include "fill_editor.h"
#include "fill_pattern.h"
#include "new_layer_fields.h"

namespace {

// The size of the first swatches only; later ones take the size of the bitmap already on the
// button.
constexpr int kSwatchWidth = 30;
constexpr int kSwatchHeight = 14;

wxColour ToColour(SVORNColour const& c) { return wxColour(c.r, c.g, c.b); }

}  // namespace

// Reads the text first, so the store function sees the number as typed. A text that is no whole
// number, such as an empty field or a lone minus sign, falls back to the control's last value. The
// clamp keeps the conversion to int in range: 2000000 becomes 1000000, still large enough for a
// store function to judge.
int VORNTypedSpinValue(wxSpinCtrl* ctrl) {
  long value = 0;
  if (!ctrl->GetTextValue().ToLong(&value)) return ctrl->GetValue();
  return static_cast<int>(std::clamp(value, -1000000L, 1000000L));
}

// Each number field is bound twice, for the arrows and for typing. The spin event goes through
// EVT_COMMAND because the shared handlers take a wxCommandEvent, while EVT_SPINCTRL expects one
// taking a wxSpinEvent.
wxBEGIN_EVENT_TABLE(CVORNCreateNewLayerDialog, wxDialog)
  EVT_COMMAND(CVORNCreateNewLayerDialog::kFileNumberId, wxEVT_SPINCTRL, CVORNCreateNewLayerDialog::OnFileNumber)
  EVT_TEXT(CVORNCreateNewLayerDialog::kFileNumberId, CVORNCreateNewLayerDialog::OnFileNumber)
  EVT_COMMAND(CVORNCreateNewLayerDialog::kLayerIdId, wxEVT_SPINCTRL, CVORNCreateNewLayerDialog::OnLayerId)
  EVT_TEXT(CVORNCreateNewLayerDialog::kLayerIdId, CVORNCreateNewLayerDialog::OnLayerId)
  EVT_COMMAND(CVORNCreateNewLayerDialog::kDataTypeId, wxEVT_SPINCTRL, CVORNCreateNewLayerDialog::OnDataType)
  EVT_TEXT(CVORNCreateNewLayerDialog::kDataTypeId, CVORNCreateNewLayerDialog::OnDataType)
  EVT_TEXT(CVORNCreateNewLayerDialog::kDisplayNameId, CVORNCreateNewLayerDialog::OnDisplayName)
  EVT_TEXT(CVORNCreateNewLayerDialog::kLayerNameId, CVORNCreateNewLayerDialog::OnLayerName)
  EVT_BUTTON(CVORNCreateNewLayerDialog::kColourId, CVORNCreateNewLayerDialog::OnColourButton)
  EVT_BUTTON(CVORNCreateNewLayerDialog::kFillId, CVORNCreateNewLayerDialog::OnFillButton)
  EVT_CHECKBOX(CVORNCreateNewLayerDialog::kVisibilityId, CVORNCreateNewLayerDialog::OnVisibility)
wxEND_EVENT_TABLE()

CVORNCreateNewLayerDialog::CVORNCreateNewLayerDialog(wxWindow* parent, int mode)
    : wxDialog(parent, wxID_ANY, "Create a new layer", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      mode(mode),
      layerSettings(VORNNewLayerRecord(mode)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 10, 10);
  // The two limits are passed as maximum and starting value, so the field begins at the lowest
  // file number.
  fileNumberCtrl = AddSpin(grid, "File Number", kFileNumberId, kVORNNewLayerFileMax,
                           kVORNNewLayerFileMin, "32000");
  fileNumberCtrl->SetRange(kVORNNewLayerFileMin, kVORNNewLayerFileMax);
  // The choice made here decides which handlers have a control to read; those for the other fields
  // return without touching the record.
  if (mode == 2) {
    layerNameCtrl = AddText(grid, "Layer Name", kLayerNameId);
  } else {
    layerIdCtrl = AddSpin(grid, wxString::Format("ID [0...%d]", kVORNNewLayerIdMax), kLayerIdId,
                          kVORNNewLayerIdMax, 0, "32767");
    dataTypeCtrl = AddSpin(grid, wxString::Format("Data type [0...%d]", kVORNNewLayerDataTypeMax),
                           kDataTypeId, kVORNNewLayerDataTypeMax, 0, "32767");
    displayNameCtrl = AddText(grid, "Display Name (optional)", kDisplayNameId);
  }
  // The first swatches show the record's own colour and fill: black and solid.
  grid->Add(new wxStaticText(this, wxID_ANY, "Color", wxDefaultPosition, wxDefaultSize, 0,
                             "staticText"));
  colourButton = new wxBitmapButton(
      this, kColourId, MakeColourSwatch(kSwatchWidth, kSwatchHeight, ToColour(layerSettings.colour)),
      wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  grid->Add(colourButton);
  grid->Add(new wxStaticText(this, wxID_ANY, "Fill", wxDefaultPosition, wxDefaultSize, 0,
                             "staticText"));
  fillButton = new wxBitmapButton(
      this, kFillId,
      MakeFillSwatch(kSwatchWidth, kSwatchHeight, ToColour(layerSettings.colour), Pattern(), true),
      wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
  grid->Add(fillButton);
  grid->Add(new wxStaticText(this, wxID_ANY, "Visibility", wxDefaultPosition, wxDefaultSize, 0,
                             "staticText"));
  visibilityCheck = new wxCheckBox(this, kVisibilityId, "", wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
  // SetValue raises no checkbox event, so this line changes the tick alone and leaves the record's
  // own visible flag as it was created.
  visibilityCheck->SetValue(true);
  grid->Add(visibilityCheck);
  top->Add(grid, 0, wxALL | wxALIGN_CENTER, 10);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  wxButton* ok = new wxButton(this, wxID_OK, "OK", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  buttons->Add(VORNMakeDefaultButton(ok, false), 0, wxALL | wxALIGN_CENTER, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALL | wxALIGN_CENTER, 5);
  top->Add(buttons, 0, wxALL | wxALIGN_CENTER, 5);
  SetAutoLayout(true);
  SetSizerAndFit(top);
  SetMinSize(GetSize());
  Centre(wxBOTH);
}

CVORNCreateNewLayerDialog::~CVORNCreateNewLayerDialog() = default;

// Adds the label and then the field, an order the two-column grid depends on: a missing or extra
// item would shift every later row.
wxSpinCtrl* CVORNCreateNewLayerDialog::AddSpin(wxFlexGridSizer* grid, wxString const& label,
                                               int id, int maximum, int value,
                                               wxString const& widest) {
  grid->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                             "staticText"));
  // The lower limit follows from the id: the file number has its own minimum, the other numbers
  // start at 0.
  auto* spin = new wxSpinCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, id == kFileNumberId ? kVORNNewLayerFileMin : 0,
                              maximum, value, "wxSpinCtrl");
  // GTK3's spin buttons are far wider than a fixed width allows for the digits.
  spin->SetMinSize(spin->GetSizeFromTextSize(spin->GetTextExtent(widest).x));
  grid->Add(spin);
  return spin;
}

wxTextCtrl* CVORNCreateNewLayerDialog::AddText(wxFlexGridSizer* grid, wxString const& label,
                                               int id) {
  grid->Add(new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                             "staticText"));
  auto* text = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0,
                              wxDefaultValidator, "text");
  // Stops typing at the limit, before the text reaches a handler.
  text->SetMaxLength(kVORNNewLayerTextMax);
  grid->Add(text);
  return text;
}

// Shared by the number fields: the store function writes the record and returns the value the
// field should show.
void CVORNCreateNewLayerDialog::StoreNumber(wxSpinCtrl* field, FStore store) {
  if (field == nullptr) return;
  const int typed = VORNTypedSpinValue(field);
  const int shown = store(typed, layerSettings);
  // Written back only on a difference. SetValue can raise a text event that leads here again, and
  // the chain ends once the typed and the returned value agree. It also leaves the text alone
  // while the user is typing an accepted number.
  if (shown != typed) field->SetValue(shown);
}

void CVORNCreateNewLayerDialog::OnFileNumber(wxCommandEvent&) {
  StoreNumber(fileNumberCtrl, VORNNewLayerFileNumber);
}

void CVORNCreateNewLayerDialog::OnLayerId(wxCommandEvent&) {
  StoreNumber(layerIdCtrl, VORNNewLayerId);
}

void CVORNCreateNewLayerDialog::OnDataType(wxCommandEvent&) {
  StoreNumber(dataTypeCtrl, VORNNewLayerDataType);
}

void CVORNCreateNewLayerDialog::OnDisplayName(wxCommandEvent&) {
  if (displayNameCtrl == nullptr) return;
  // Stored as UTF-8, so a name with accented letters has more bytes than characters.
  VORNNewLayerText(layerSettings.displayName, displayNameCtrl->GetValue().utf8_string());
}

void CVORNCreateNewLayerDialog::OnLayerName(wxCommandEvent&) {
  if (layerNameCtrl == nullptr) return;
  VORNNewLayerText(layerSettings.layerKey, layerNameCtrl->GetValue().utf8_string());
}

void CVORNCreateNewLayerDialog::OnColourButton(wxCommandEvent&) {
  // The flag is shared with the fill button, so a further click while either chooser is open does
  // nothing.
  if (choosing) return;
  choosing = true;
  wxColourData data;
  data.SetChooseFull(true);  // GTK's chooser has no such switch; kept for the others
  data.SetColour(ToColour(layerSettings.colour));
  wxColourDialog dialog(this, &data);
  dialog.SetTitle("Choose the layer color");
  if (dialog.ShowModal() == wxID_OK) {
    const wxColour chosen = dialog.GetColourData().GetColour();
    const SVORNColour c{chosen.Red(), chosen.Green(), chosen.Blue(), true};
    // Only the three channels count. Confirming black for a black record leaves both the colour
    // and hasColour as they were.
    if (c.r != layerSettings.colour.r || c.g != layerSettings.colour.g ||
        c.b != layerSettings.colour.b) {
      layerSettings.colour = c;
      layerSettings.hasColour = true;
    }
  }
  // Needed for both buttons, since the fill swatch is drawn in the layer colour too.
  UpdateSwatches();
  choosing = false;
}

void CVORNCreateNewLayerDialog::OnFillButton(wxCommandEvent&) {
  if (choosing) return;
  choosing = true;
  {
    // The inner block destroys the editor before the swatches are redrawn and the flag is
    // released.
    CVORNFillingEditorFrame editor(this, wxID_ANY, Pattern());
    uint8_t rows[8];
    // The order of the conditions matters: the pattern is read only after the editor was accepted,
    // and the rows are used only when ToRows succeeded.
    if (editor.Run() && VORNReadFillPattern(editor.GetPattern()).ToRows(rows)) {
      // Unlike the colour there is no comparison, so accepting the pattern unchanged still turns a
      // non-stipple brush into a stipple and sets hasBrush. The brush keeps its own colour.
      layerSettings.brush = SVORNBrush::Stipple(layerSettings.brush.colour, rows);
      layerSettings.hasBrush = true;
    }
  }
  UpdateSwatches();
  choosing = false;
}

void CVORNCreateNewLayerDialog::OnVisibility(wxCommandEvent&) {
  if (visibilityCheck == nullptr) return;
  layerSettings.visible = visibilityCheck->GetValue();
}

// Gives the fill swatch and the editor the same picture, so the editor opens on what the button
// shows. A brush that is no stipple has no rows to draw from and gets a fixed standard pattern.
wxBitmap CVORNCreateNewLayerDialog::Pattern() const {
  if (layerSettings.brush.style == VORN_BRUSH_STIPPLE)
    return VORNMakeFillPatternBitmap(CVORNFillPattern::FromRows(layerSettings.brush.rows));
  return VORNMakeFillPatternBitmap(CVORNFillPattern::Standard(11));
}

// Draws from the record alone, which makes it harmless to call after a cancelled chooser.
void CVORNCreateNewLayerDialog::UpdateSwatches() {
  const wxColour colour = ToColour(layerSettings.colour);
  if (colourButton != nullptr) {
    // Taking the size from the current bitmap keeps the button from changing its size.
    const wxSize size = colourButton->GetBitmapLabel().GetSize();
    colourButton->SetBitmapLabel(MakeColourSwatch(size.x, size.y, colour));
    colourButton->Refresh();
  }
  if (fillButton != nullptr) {
    const wxSize size = fillButton->GetBitmapLabel().GetSize();
    fillButton->SetBitmapLabel(MakeFillSwatch(size.x, size.y, colour, Pattern(), true));
    fillButton->Refresh();
  }
}
