/*
 * Builds the convert window, keeps its controls enabled according to the chosen format, and runs
 * the save. Two plain records carry the state: GetChoices reads the ticks and selections from the
 * controls, and ApplyEnabled puts the outcome of the enabling rules onto them. A new format, or a
 * click on one of the mutually exclusive boxes, leads to a format event whose handler applies the
 * rules. A save asks for a path, gathers choices and layer callbacks into a record for the program
 * services, and then queues a press of Cancel.
 */
#include "convert_dialog.h"

#include <wx/filename.h>

#include <string>

#include "application_interface.h"
#include "checkbox_spin.h"
#include "child_canvas.h"
#include "dialog_buttons.h"
#include "file_dialogs.h"
#include "format_text.h"
#include "layer_info_arrays.h"
#include "layers_control.h"
#include "option_help_dialog.h"
#include "program_services.h"
#include "prompter.h"
#include "structures_control.h"

wxIMPLEMENT_DYNAMIC_CLASS(CVORNConvertDialog, CVORNBaseTool);

// The three exclusive boxes share one handler and the help buttons another, so both handlers tell
// the sender by the event's id.
wxBEGIN_EVENT_TABLE(CVORNConvertDialog, CVORNBaseTool)
  EVT_COMBOBOX(CVORNConvertDialog::kFormatId, CVORNConvertDialog::OnFormatChanged)
  EVT_COMBOBOX(CVORNConvertDialog::kCompressionId, CVORNConvertDialog::OnCompressionChanged)
  EVT_CHECKBOX(CVORNConvertDialog::kUnionId, CVORNConvertDialog::OnExclusiveClicked)
  EVT_CHECKBOX(CVORNConvertDialog::kConnectId, CVORNConvertDialog::OnExclusiveClicked)
  EVT_CHECKBOX(CVORNConvertDialog::kDisconnectId, CVORNConvertDialog::OnExclusiveClicked)
  EVT_BUTTON(CVORNConvertDialog::kSaveId, CVORNConvertDialog::OnSaveFile)
  EVT_COMMAND_RANGE(CVORNConvertDialog::kFirstHelpId, CVORNConvertDialog::kLastHelpId,
                    wxEVT_BUTTON, CVORNConvertDialog::OnHelp)
wxEND_EVENT_TABLE()

namespace {

constexpr char kSeveralFiles[] =
    "You have several files opened in one window.\nFor now, the conversion to GDS, DXF, and "
    "Gerber is possible for one file only.";

void EnableIf(wxWindow* window, bool enable) {
  if (window != nullptr) window->Enable(enable);
}

// The check box under root with that label, or null.
wxCheckBox* FindCheckBox(wxWindow* root, wxString const& label) {
  // Depth first: a child is tested before its own children, and the first match ends the search.
  // The label must match exactly, so GetEnabledStates depends on the wording of the box it looks
  // for in the structures panel.
  for (wxWindow* child : root->GetChildren()) {
    if (auto* box = dynamic_cast<wxCheckBox*>(child); box != nullptr && box->GetLabel() == label)
      return box;
    if (wxCheckBox* inner = FindCheckBox(child, label)) return inner;
  }
  return nullptr;
}

bool Ticked(wxCheckBox const* box) { return box != nullptr && box->GetValue(); }
// IsThisEnabled reads the window's own flag. IsEnabled would also answer false while a parent is
// disabled, which says nothing about the rules applied here.
bool Enabled(wxWindow const* window) { return window != nullptr && window->IsThisEnabled(); }

}  // namespace

CVORNConvertDialog::CVORNConvertDialog() = default;

CVORNConvertDialog::CVORNConvertDialog(CVORNChildCanvas* canvas,
                                       CVORNBaseApplicationInterface* document, int dimension)
    : CVORNBaseTool(canvas, document, dimension, wxID_ANY, "Convert", wxDefaultPosition,
                    wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialogBox") {
  // The pointers are cleared first, so that a control not yet built reads as null in the checks of
  // the other methods.
  ClearControls();
  BuildControls();
  CentreOnScreen();
  // The rules run from the event loop, after construction has ended; until then the first state
  // set in BuildControls holds.
  PostFormatChanged();
}

void CVORNConvertDialog::ClearControls() {
  formatChoice = compressionChoice = nullptr;
  createPolygonsBox = circlesBox = connectBox = disconnectBox = nullptr;
  flattenBox = extraPointBox = noZBox = unionBox = noTextBox = nullptr;
  arcControl = nullptr;
  stepRepeatBox = squaresBox = nullptr;
  layersPanel = nullptr;
  structuresPanel = nullptr;
}

wxCheckBox* CVORNConvertDialog::NewBox(wxString const& label, int id) {
  return new wxCheckBox(this, id, label);
}

wxSizer* CVORNConvertDialog::BuildOptionGroup(
    wxString const& label, std::initializer_list<std::pair<wxWindow*, int>> rows) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, label);
  // One row for each option: the control in the growing column and its help button beside it.
  auto* grid = new wxFlexGridSizer(static_cast<int>(rows.size()), 2, 5, 5);
  grid->AddGrowableCol(0);
  for (auto const& [control, helpId] : rows) {
    // The controls were made as children of the dialog, but the windows in a static box sizer
    // belong under its box, so each is moved there before it is added.
    control->Reparent(group->GetStaticBox());
    grid->Add(control, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxButton(group->GetStaticBox(), helpId, "?", wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT),
              0, wxALIGN_CENTER_VERTICAL);
  }
  group->Add(grid, 0, wxEXPAND | wxALL, 5);
  return group;
}

void CVORNConvertDialog::BuildControls() {
  CVORNProgramServices* services = GetProgramServices();
  // Without services the rules get null instead of settings and supply the choices on their own.
  const SVORNConvertChoices c =
      VORNInitialConvertChoices(services != nullptr ? &services->GetLiveSettings() : nullptr);

  wxArrayString formats;
  // A name's position in the list is the format number that GetSelection gives later, so the names
  // in both branches must follow that numbering.
  if (services != nullptr) {
    for (int f = 0; f < kConvertFormatCount; ++f) formats.Add(GetFileTypeName(VORNConvertOutputType(f)));
  } else {
    for (char const* text :
         {"DXF ASCII", "GDSII Binary", "Picture", "PostScript", "GERBER", "Excellon drill"})
      formats.Add(text);
  }
  auto* formatGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Choose the file format");
  // The initial format and compression index their arrays directly, so both must be valid
  // positions, not -1.
  formatChoice = new wxComboBox(formatGroup->GetStaticBox(), kFormatId, formats[c.format],
                                wxDefaultPosition, wxDefaultSize, formats, wxCB_READONLY | wxCB_DROPDOWN);
  formatChoice->SetSelection(c.format);
  formatGroup->Add(formatChoice, 0, wxEXPAND | wxALL, 5);
  auto* compressionGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Compression");
  wxArrayString compressions;
  compressions.Add("None");
  compressions.Add("GZ");
  compressionChoice = new wxComboBox(compressionGroup->GetStaticBox(), kCompressionId,
                                     compressions[c.compression], wxDefaultPosition,
                                     wxDefaultSize, compressions, wxCB_READONLY | wxCB_DROPDOWN);
  compressionChoice->SetSelection(c.compression);
  compressionGroup->Add(compressionChoice, 0, wxEXPAND | wxALL, 5);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(formatGroup, 1, wxEXPAND | wxALL, 5);
  top->Add(compressionGroup, 0, wxEXPAND | wxALL, 5);

  createPolygonsBox = NewBox("Create polygons where possible", wxID_ANY);
  circlesBox = NewBox("Transform circles into polygons", wxID_ANY);
  connectBox = NewBox("Connect consecutive lines into polylines where possible", kConnectId);
  disconnectBox = NewBox("Disconnect polylines and polygons into set of lines", kDisconnectId);
  flattenBox = NewBox("Do not use block/structure insertions (i.e. flatten data)", wxID_ANY);
  extraPointBox = NewBox("Save the extra end point in polygon", wxID_ANY);
  noZBox = NewBox("Do not save the Z-coordinates", wxID_ANY);
  unionBox = NewBox("Perform Boolean UNION", kUnionId);
  noTextBox = NewBox("Do not save text", wxID_ANY);
  arcControl = new CVORNCheckBoxSpinControl(this, "Arc/circle resolution [6...4096]", 6, 4096, 32,
                                            "32");
  stepRepeatBox = NewBox("Try to write Step-And-Repeat commands", wxID_ANY);
  squaresBox = NewBox("Transform squares to drills", wxID_ANY);
  // SetValue sends no click event, so OnExclusiveClicked does not run here. Any conflict between
  // the three exclusive boxes must already be settled in the initial choices.
  createPolygonsBox->SetValue(c.createPolygons);
  circlesBox->SetValue(c.circles);
  connectBox->SetValue(c.connect);
  disconnectBox->SetValue(c.disconnect);
  flattenBox->SetValue(c.flatten);
  extraPointBox->SetValue(c.extraPoint);
  noZBox->SetValue(c.noZ);
  unionBox->SetValue(c.booleanUnion);
  noTextBox->SetValue(c.noText);
  arcControl->SetChecked(c.arcResolution);
  arcControl->SetValue(c.arcResolutionValue);
  stepRepeatBox->SetValue(c.stepRepeat);
  squaresBox->SetValue(c.squares);

  auto* left = new wxBoxSizer(wxVERTICAL);
  // The number in each pair is the id of the help button beside that control. It must lie between
  // kFirstHelpId and kLastHelpId to reach OnHelp, which derives the help text from it.
  left->Add(BuildOptionGroup("DXF Options", {{unionBox, 1348},
                                             {connectBox, 1342},
                                             {disconnectBox, 1343},
                                             {createPolygonsBox, 1340},
                                             {circlesBox, 1341},
                                             {flattenBox, 1344},
                                             {extraPointBox, 1345},
                                             {noZBox, 1346}}),
            0, wxEXPAND | wxALL, 5);
  left->Add(BuildOptionGroup("GDS Options", {{noTextBox, 1349}, {arcControl, 1354}}), 0,
            wxEXPAND | wxALL, 5);
  left->Add(BuildOptionGroup("Gerber Options", {{stepRepeatBox, 1355}}), 0, wxEXPAND | wxALL, 5);
  left->Add(BuildOptionGroup("Excellon Drill Options", {{squaresBox, 1356}}), 0,
            wxEXPAND | wxALL, 5);

  layersPanel = new CVORNLayersControl(this, canvas, document, wxSize(200, 100), true);
  layersPanel->SetFilter(c.layerFilter);
  structuresPanel = new CVORNStructuresControl(this, canvas, document, VORN_STRUCTURES_FILTER_BOX);
  structuresPanel->SetFilter(c.structureFilter);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(layersPanel, 1, wxEXPAND | wxALL, 5);
  right->Add(structuresPanel, 0, wxEXPAND | wxALL, 5);

  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(left, 0, wxEXPAND);
  middle->Add(right, 1, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* save = new wxButton(this, kSaveId, "Save File");
  buttons->Add(save, 0, wxALL, 5);
  buttons->Add(new wxButton(this, 1201, "Cancel"), 0, wxALL, 5);
  // Enter saves and Escape closes the window, wherever the focus is.
  VORNMakeDefaultButton(save, false);
  SetEscapeId(1201);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(top, 0, wxEXPAND);
  column->Add(middle, 1, wxEXPAND);
  column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  // The first state; the rules follow when the posted format event is handled.
  const SVORNConvertEnabled first = VORNFirstConvertEnabled(
      c.format, canvas != nullptr, canvas != nullptr ? canvas->GetFileType() : 0, c.booleanUnion);
  EnableDxfBoxes(first);
  // These four start disabled for every format, until ApplyEnabled runs for the posted event.
  // Without a canvas they stay so, because OnFormatChanged then returns early.
  noTextBox->Disable();
  arcControl->Disable();
  stepRepeatBox->Disable();
  squaresBox->Disable();
  compressionChoice->Enable(first.compression);

  // Comes last, because the fit measures the complete column; it also makes that size the smallest
  // one allowed.
  SetSizerAndFit(column);
}

void CVORNConvertDialog::PostFormatChanged() {
  // The event has the type and id of a choice made by the user, so OnFormatChanged serves both. It
  // is handled only after the current code has returned, and the queue owns it.
  wxQueueEvent(this, new wxCommandEvent(wxEVT_COMBOBOX, kFormatId));
}

bool CVORNConvertDialog::ShowTool() {
  if (document == nullptr) {
    // Without a document the window removes itself, so a caller that gets false must drop its
    // pointer.
    Destroy();
    return false;
  }
  return Show();
}

bool CVORNConvertDialog::UpdateOverlay(bool viewDrawn) {
  // The answer tells whether the base class was asked to update, not what came of it.
  if (closing || canvas == nullptr) return false;
  CVORNBaseTool::UpdateOverlay(viewDrawn);
  return true;
}

void CVORNConvertDialog::DetachCanvas() {
  CVORNBaseTool::DetachCanvas();
  // From here on OnSaveFile returns at once and ShowTool would destroy the window. The panels were
  // given the same document when they were built, so they have to let go of it too.
  document = nullptr;
  if (layersPanel != nullptr) layersPanel->Detach();
  if (structuresPanel != nullptr) structuresPanel->SetDocument(nullptr, false);
}

SVORNConvertChoices CVORNConvertDialog::GetChoices() const {
  SVORNConvertChoices c;
  // Without the control the format is -1, the value GetSelection also gives when nothing is
  // selected.
  c.format = formatChoice != nullptr ? formatChoice->GetSelection() : -1;
  c.compression = compressionChoice != nullptr ? compressionChoice->GetSelection() : 0;
  // The ticks are read whether or not the boxes are enabled. A choice made for one format
  // therefore survives a change to another, and it is reported even where that format disables its
  // box.
  c.createPolygons = Ticked(createPolygonsBox);
  c.circles = Ticked(circlesBox);
  c.connect = Ticked(connectBox);
  c.disconnect = Ticked(disconnectBox);
  c.flatten = Ticked(flattenBox);
  c.extraPoint = Ticked(extraPointBox);
  c.noZ = Ticked(noZBox);
  c.booleanUnion = Ticked(unionBox);
  c.noText = Ticked(noTextBox);
  c.arcResolution = arcControl != nullptr && arcControl->IsChecked();
  c.arcResolutionValue = arcControl != nullptr ? arcControl->GetValue() : 32;
  c.stepRepeat = Ticked(stepRepeatBox);
  c.squares = Ticked(squaresBox);
  c.layerFilter = layersPanel != nullptr && layersPanel->IsFilter();
  c.structureFilter = structuresPanel != nullptr && structuresPanel->IsFilter();
  return c;
}

SVORNConvertEnabled CVORNConvertDialog::GetEnabledStates() const {
  SVORNConvertEnabled e;
  // Reads the states back from the controls themselves; a missing control counts as disabled.
  e.compression = Enabled(compressionChoice);
  e.createPolygons = Enabled(createPolygonsBox);
  e.circles = Enabled(circlesBox);
  e.connect = Enabled(connectBox);
  e.disconnect = Enabled(disconnectBox);
  e.flatten = Enabled(flattenBox);
  e.extraPoint = Enabled(extraPointBox);
  e.noZ = Enabled(noZBox);
  e.booleanUnion = Enabled(unionBox);
  e.noText = Enabled(noTextBox);
  // The check box stands for the whole control. The spin control would be the wrong one to ask,
  // since it is also disabled when the option is available but not ticked.
  e.arcResolution = arcControl != nullptr && Enabled(arcControl->GetCheckBox());
  e.stepRepeat = Enabled(stepRepeatBox);
  e.squares = Enabled(squaresBox);
  if (layersPanel != nullptr) {
    wxWindow* filter = FindWindowById(CVORNLayersControl::kFilterId, layersPanel);
    wxWindow* remap = FindWindowById(CVORNLayersControl::kRemapId, layersPanel);
    e.layerFilter = Enabled(filter);
    e.remap = Enabled(remap);
  }
  if (structuresPanel != nullptr)
    e.structureFilter = Enabled(FindCheckBox(structuresPanel, "Filter by structure/block"));
  return e;
}

void CVORNConvertDialog::ApplyEnabled(SVORNConvertEnabled const& e) {
  EnableIf(compressionChoice, e.compression);
  if (layersPanel != nullptr) {
    // There are three cases. With filter and remap the panel is enabled, with the filter alone it
    // is disabled, and in both EnableFilter comes afterwards so that the filter has the last word.
    // Without the filter only DisableFilter is called and remap is not looked at.
    if (e.layerFilter) {
      if (e.remap) layersPanel->Enable();
      else layersPanel->Disable();
      layersPanel->EnableFilter();
    } else {
      layersPanel->DisableFilter();
    }
  }
  if (structuresPanel != nullptr) {
    if (e.structureFilter) structuresPanel->Enable();
    else structuresPanel->Disable();
  }
  EnableDxfBoxes(e);
  EnableIf(noTextBox, e.noText);
  if (arcControl != nullptr) {
    // The control's own Enable is needed here, not EnableIf: it lets the spin control follow the
    // tick, while wxWindow's Enable would act on the panel around them.
    if (e.arcResolution) arcControl->Enable();
    else arcControl->Disable();
  }
  EnableIf(stepRepeatBox, e.stepRepeat);
  EnableIf(squaresBox, e.squares);
}

void CVORNConvertDialog::EnableDxfBoxes(SVORNConvertEnabled const& e) {
  EnableIf(createPolygonsBox, e.createPolygons);
  EnableIf(circlesBox, e.circles);
  EnableIf(connectBox, e.connect);
  EnableIf(disconnectBox, e.disconnect);
  EnableIf(flattenBox, e.flatten);
  EnableIf(extraPointBox, e.extraPoint);
  EnableIf(noZBox, e.noZ);
  EnableIf(unionBox, e.booleanUnion);
}

void CVORNConvertDialog::OnFormatChanged(wxCommandEvent&) {
  if (formatChoice == nullptr || canvas == nullptr) return;
  // The rules depend on the target format, the type of the open file and the UNION tick, all read
  // when the event is handled, so a posted event sees the latest values.
  ApplyEnabled(VORNConvertEnabled(formatChoice->GetSelection(), canvas->GetFileType(),
                                  Ticked(unionBox)));
}

void CVORNConvertDialog::OnCompressionChanged(wxCommandEvent&) {}

void CVORNConvertDialog::OnExclusiveClicked(wxCommandEvent& event) {
  if (unionBox == nullptr || connectBox == nullptr || disconnectBox == nullptr) return;
  // The clicked box has already changed, so the choices hold its new tick; the id tells the rule
  // which of the three was clicked. Only these three boxes are written back.
  SVORNConvertChoices c = GetChoices();
  VORNClickExclusiveBox(c, event.GetId());
  unionBox->SetValue(c.booleanUnion);
  connectBox->SetValue(c.connect);
  disconnectBox->SetValue(c.disconnect);
  // The UNION tick is an input of the enabling rules, so the states have to be worked out again.
  PostFormatChanged();
}

void CVORNConvertDialog::OnHelp(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id < kFirstHelpId || id > kLastHelpId) return;
  // The help number follows from the button's id: 1340 gives 1, and 1348, the button beside UNION,
  // gives 9.
  CVORNSimpleHelpDialog help(this, id - 1339);
  help.ShowModal();
}

void CVORNConvertDialog::OnSaveFile(wxCommandEvent&) {
  if (canvas == nullptr || document == nullptr || formatChoice == nullptr) return;
  SaveFile();
}

void CVORNConvertDialog::SaveFile() {
  const int f = formatChoice->GetSelection();
  // Refuses the -1 of an empty selection before the number is used for the wildcard and the file
  // extension.
  if (f < 0 || f >= kConvertFormatCount) return;
  // Two open files with DXF chosen end here with the message, while picture and PostScript go on.
  // The return comes before the closing event is queued, so the window stays open for another
  // choice.
  if (document->GetNumFiles() >= 2 && f != VORN_CONVERT_TO_PICTURE &&
      f != VORN_CONVERT_TO_POSTSCRIPT) {
    VORNMessageBox(kSeveralFiles, "Converting", wxOK | wxICON_ERROR, this);
    return;
  }
  CVORNProgramServices* services = GetProgramServices();
  CVORNDocumentWindowCalls* window = VORNDocumentWindowOf(canvas->GetParent());
  const wxString title = window != nullptr ? window->GetDocumentTitle() : wxString();
  wxString directory;
  wxString file;
  VORNConvertDialogPlace(title, services != nullptr ? services->GetLiveSettings().lastFilePath
                                                    : wxString(),
                         f, directory, file);

  CVORNFileDialogChooser ownChooser;
  // A chooser in the registry goes before the local one. The local one is declared in the
  // function's outer scope, so the pointer to it stays valid for the call below.
  CVORNFileChooser* chooser = VORNServiceRegistry().GetFileChooser();
  if (chooser == nullptr) chooser = &ownChooser;
  wxString path;
  int filterIndex = 0;
  bool accepted = chooser->ChooseSaveFile(this, "Save the converted file", directory, file,
                                          VORNConvertWildcard(f), true, path, &filterIndex);
  if (accepted) {
    // The extension depends on the format and on the filter picked in the file dialog, so it can
    // only be settled once that dialog has returned.
    const wxString named = VORNWithFilterExtension(path, f, filterIndex);
    // The dialog asked about the name as typed; a name that got its extension here is asked
    // about now.
    if (named != path && wxFileName::Exists(named) &&
        VORNMessageBox(wxString::Format("The file \"%s\" already exists.\nDo you want to "
                                        "replace it?",
                                        named),
                       "Save the converted file", wxYES_NO | wxICON_EXCLAMATION,
                       this) != wxYES) {
      accepted = false;
    }
    // Also runs after a refusal to replace the file, but the path is then not used, because
    // accepted is false.
    path = named;
  }
  if (accepted && services != nullptr) {
    SVORNFillInput input;
    input.choices = GetChoices();
    // f was read before the file dialog opened. Setting it here ties the choices to the format for
    // which the name and its extension were chosen.
    input.choices.format = f;
    input.sourceType = canvas->GetFileType();
    input.document = document;
    // The buffer holds the converted bytes and has to live until they are copied. Null data
    // becomes an empty name, since a std::string must not be built from null.
    const wxCharBuffer bytes = path.fn_str();
    input.fileName = bytes.data() != nullptr ? std::string(bytes.data()) : std::string();
    input.filterIndex = filterIndex;
    input.structure = structuresPanel != nullptr ? structuresPanel->GetSelectedStructure() : nullptr;
    // The callbacks below copy plain pointers and not this. They own nothing, so they may be
    // called only while the services, the document and the panel exist.
    CVORNBaseApplicationInterface* doc = document;
    // The type of the open file decides both last arguments of GetLayerInfos: true and 1, or false
    // and 0.
    const bool sorted = VORNListsLayersById(input.sourceType);
    input.takeLayers = [services, doc, sorted](int16_t& count, CVORNLayerInfo**& array) {
      return services->GetLayerInfos(doc, count, array, sorted, sorted ? 1 : 0);
    };
    // The counterpart of takeLayers: the array goes back to the same services object that supplied
    // it.
    input.giveBackLayers = [services](int16_t& count, CVORNLayerInfo**& array) {
      services->FreeLayerInfos(count, array);
    };
    CVORNLayersControl* panel = layersPanel;
    // Without a panel the flags, the layer map and the target callback keep the defaults of the
    // input.
    if (panel != nullptr) {
      input.enabledFlags = [panel](int16_t count, CVORNLayerInfo** array) {
        return panel->GetEnabledFlags(count, array);
      };
      input.hasLayerMap = panel->HasLayerMap();
      input.targetLayer = [panel](CVORNLayerInfo const* record) {
        return panel->GetTargetLayer(record);
      };
    }
    SDllSaveOptions record;
    CVORNSaveRecordFiller filler;
    // Only a record that was filled successfully reaches SaveConverted; otherwise the user gets
    // the failure message and no save is started.
    if (filler.Fill(record, input)) {
      bool proceed = true;
      // The record is a local object passed by address, so it must not be used after this function
      // has ended.
      services->SaveConverted(proceed, &record, this, canvas);
    } else {
      VORNMessageBox(VORNSaveFailureMessage(nullptr), "Converting", wxOK | wxICON_ERROR, this);
    }
  }
  // Reached after a save, a failed fill, a cancelled file dialog and a refused replacement alike,
  // so each of them ends with the press of Cancel. Only the early returns above leave the window
  // as it is.
  wxQueueEvent(this, new wxCommandEvent(wxEVT_BUTTON, 1201));
}

// Must run before the convert tool is first requested from the registry. A second call changes
// nothing, because it finds the factory of the first.
void VORNInstallConvertToolFactory() {
  // A factory installed before (a test's) stays.
  if (VORNServiceRegistry().GetToolFactory(VORN_TOOL_CONVERT).make) return;
  SVORNToolFactory factory;
  factory.classInfo = wxCLASSINFO(CVORNConvertDialog);
  factory.make = [](CVORNChildCanvas* canvas, CVORNBaseApplicationInterface* document,
                    int dimension) -> CVORNBaseTool* {
    // The new window is handed over as a plain pointer and, like other top-level windows, goes by
    // Destroy and not by delete.
    return new CVORNConvertDialog(canvas, document, dimension);
  };
  VORNServiceRegistry().SetToolFactory(VORN_TOOL_CONVERT, std::move(factory));
}
